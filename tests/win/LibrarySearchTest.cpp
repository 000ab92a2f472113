// setup.exe narrows where Windows looks for libraries before any of its
// static objects runs: a library beside the program is not taken by the
// first load, which the same program without that start does take.
#include <windows.h>

#include <gtest/gtest.h>

#include "core/SystemPaths.h"
#include "framework/Handles.h"

namespace {

// The exit status of a program beside this one, or a status no probe gives.
DWORD RunBeside(const char* name) {
  CString commandLine = CString("\"") + GetModuleDir() + "\\" + name + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started = {};
  if (!CreateProcessA(nullptr, commandLine.GetBuffer(commandLine.GetLength()), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &started))
    return 0xFFFFFFFF;
  UniqueHandle process(started.hProcess);
  UniqueHandle thread(started.hThread);
  if (WaitForSingleObject(process.Get(), 30000) != WAIT_OBJECT_0) {
    TerminateProcess(process.Get(), 1);
    return 0xFFFFFFFE;
  }
  DWORD status = 0;
  GetExitCodeProcess(process.Get(), &status);
  return status;
}

TEST(LibrarySearchTest, NarrowedBeforeTheFirstStaticObject) {
  ASSERT_EQ(10u, RunBeside("library_search_control.exe")) << "without the narrowing the library beside it loads";
  EXPECT_EQ(20u, RunBeside("library_search_probe.exe"));
}

}  // namespace
