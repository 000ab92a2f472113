#pragma once
// Registry values for the uninstall runs, read and written from outside as
// the shipped 32-bit program sees them (the 32-bit view of HKEY_LOCAL_MACHINE
// "SOFTWARE"), and put back when a test ends.
#include <windows.h>

#include <string>
#include <vector>

#include "framework/Handles.h"
#include "tests/win/PlacementFixture.h"
#include "tests/win/UninstallTestSupport.h"

namespace uninstall_e2e {

// The primitives the in-process uninstall tests use, all in the 32-bit view.
using uninstall_test::DeleteTree;
using uninstall_test::GetText;
using uninstall_test::KeyExists;
using uninstall_test::MakeKey;
using uninstall_test::SetText;

// One value as it was, put back by Restore (also when it was missing).
class CSavedText {
 public:
  CSavedText(HKEY root, std::string path, std::string name)
      : m_root(root), m_path(std::move(path)), m_name(std::move(name)), m_text(GetText(m_root, m_path, Name())) {}
  void Restore() const {
    if (m_text != "<missing>") {
      SetText(m_root, m_path, Name(), m_text);
      return;
    }
    UniqueRegKey key;
    if (RegOpenKeyExA(m_root, m_path.c_str(), 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, key.Receive()) == ERROR_SUCCESS)
      RegDeleteValueA(key.Get(), Name());
  }

 private:
  const char* Name() const { return m_name.c_str(); }
  HKEY m_root;
  std::string m_path;
  std::string m_name;
  std::string m_text;
};

// A pending delete of exactly this file: its path, then an empty target.
inline bool IsDeletePending(const std::string& path) {
  for (const PendingOperation& operation : ReadPendingOperations())
    if (lstrcmpiA(operation.m_strSource.c_str(), path.c_str()) == 0 && operation.m_strTarget.empty()) return true;
  return false;
}

}  // namespace uninstall_e2e
