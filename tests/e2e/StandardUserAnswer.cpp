// Linked into a build of setup.exe that answers "not elevated", as a
// standard user's process would: Wine gives every process administrator
// rights, so the token could never say so here. Under Wine every process
// may elevate too, so the request for an elevated start is shown: each one
// is written as a line to the file that TSL_ELEVATION_RECORD names, and
// TSL_ELEVATION_ANSWER "declined" answers as a person who declines the
// prompt; otherwise Windows' own call makes the start.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "app/ElevatedStart.h"
#include "core/Elevation.h"

namespace {

bool AnswerNotElevated() { return false; }

std::string EnvironmentValue(const char* name) {
  char value[MAX_PATH] = "";
  const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
  return length > 0 && length < sizeof value ? std::string(value) : std::string();
}

const char* TextOf(const char* text) { return text != nullptr ? text : ""; }

BOOL WINAPI RecordElevatedStart(SHELLEXECUTEINFOA* info) {
  const std::string record = EnvironmentValue("TSL_ELEVATION_RECORD");
  if (!record.empty()) {
    if (FILE* file = std::fopen(record.c_str(), "a")) {
      std::fprintf(file, "%s|%s|%s|%s|%lu\n", TextOf(info->lpVerb), TextOf(info->lpFile), TextOf(info->lpParameters),
                   TextOf(info->lpDirectory), static_cast<unsigned long>(info->fMask));
      std::fclose(file);
    }
  }
  if (EnvironmentValue("TSL_ELEVATION_ANSWER") == "declined") {
    SetLastError(ERROR_CANCELLED);
    return FALSE;
  }
  return ShellExecuteExA(info);
}

// Set during static initialisation, before the program asks.
const bool g_bAnswerSet = (SetElevationAnswer(AnswerNotElevated), SetElevatedStartCall(RecordElevatedStart), true);

}  // namespace
