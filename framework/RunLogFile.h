#pragma once
// The file of the run log that "-log <file>" names, shared by setup, the
// uninstaller's stages and the package's stub. The program may run as an
// administrator or as SYSTEM, often with the log in a folder that every
// user may write: what lies at the log's name must not decide which file
// such a run appends to or creates. So an elevated run
// - opens the file only where it is a plain file of one name, made by
//   this run or owned by the user who runs it, SYSTEM or Administrators:
//   never through a symbolic link, junction or mount point (on Windows with
//   the final path at hand, none in its folders either), never a second
//   hard link;
// - creates a missing file itself (never through a link at its name), and
//   deletes again, through its own handle, a file it made and then refused.
// Every run shares the open file for reading only, and the stages of one
// run write through one handle, handed on to the next stage, never
// reopened by name.
#include <windows.h>

#include "framework/Handles.h"

enum class RunLogRefusal {
  kNone,
  kCannotOpen,   // Windows' own refusal; GetLastError tells why
  kNotAFile,     // a folder or a device
  kLink,         // a reparse point, or a path that leads elsewhere
  kSecondName,   // more than one hard link
  kForeignOwner  // owned by another user
};

// Opens `path` (a full path) for appending. Invalid, with the reason, when
// it cannot be opened or, elevated, is not to be trusted.
UniqueFile OpenRunLogFile(const wchar_t* path, bool elevated, RunLogRefusal* refusal);

// The log that the stage before this one handed on, if it handed on the
// file at `path` (checked as OpenRunLogFile checks it); invalid otherwise.
// The offer is taken back either way, so that nothing this process starts
// inherits it.
UniqueFile TakeHandedOnRunLog(const wchar_t* path, bool elevated);

// Offers `file` to the processes that this one starts from now on: their
// handle inherits it and the environment names it. Withdrawn by
// EndRunLogHandOn once they are started.
bool HandOnRunLog(HANDLE file);
void EndRunLogHandOn(HANDLE file);

// What the stages of the uninstaller and the package use: the environment
// variable that names the handed-on handle.
inline constexpr wchar_t kRunLogHandleVariable[] = L"TslRunLogHandle";
