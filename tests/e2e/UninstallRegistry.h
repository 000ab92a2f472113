#pragma once
// Registry values for the uninstall runs, read and written from outside as
// the shipped 32-bit program sees them (the 32-bit view of HKEY_LOCAL_MACHINE
// "SOFTWARE"), and the restart's pending deletes.
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/DelayedOperations.h"
#include "tests/support/Registry32.h"

namespace uninstall_e2e {

// The primitives the in-process uninstall tests use, all in the 32-bit view.
using registry32::CSavedValue;
using registry32::DeleteTree;
using registry32::GetText;
using registry32::KeyExists;
using registry32::MakeKey;
using registry32::SetText;

// A pending delete of exactly this file: its path, then an empty target.
inline bool IsDeletePending(const std::string& path) {
  for (const PendingOperation& operation : ReadPendingOperations())
    if (lstrcmpiA(operation.m_strSource.c_str(), path.c_str()) == 0 && operation.m_strTarget.empty()) return true;
  return false;
}

}  // namespace uninstall_e2e
