#include "core/PackageFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "framework/Handles.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScratchFolder.h"

namespace {

constexpr char kVariable[] = "TSL_PACKAGE_FOLDER_HANDLE";

UniqueFile OpenFolderAsThePackageDoes(const std::string& folder) {
  return UniqueFile(CreateFileA(folder.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                nullptr));
}

std::string ValueOf(HANDLE handle) { return std::to_string(reinterpret_cast<UINT_PTR>(handle)); }

bool VariableIsSet() {
  char buffer[64];
  SetLastError(ERROR_SUCCESS);
  return GetEnvironmentVariableA(kVariable, buffer, sizeof buffer) != 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
}

}  // namespace

// Only a directory handle of the very folder setup runs from makes it the
// package's own; every other value, however near, leaves it a folder that is
// never altered. The variable is gone after the question, whatever it held.
TEST(PackageFolderTest, OnlyAHandleOfTheSetupFolderItselfCounts) {
  CScratchFolder root("pkgfolder");
  const std::string setup = root.MakeSubfolder("setup");
  const std::string other = root.MakeSubfolder("other");
  const std::string file = setup + "\\setup.exe";
  ASSERT_TRUE(WriteFileBytes(file, "program"));
  UniqueFile setupHandle = OpenFolderAsThePackageDoes(setup);
  UniqueFile otherHandle = OpenFolderAsThePackageDoes(other);
  UniqueFile fileHandle(CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  UniqueHandle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(setupHandle && otherHandle && fileHandle && event);
  HANDLE closed = INVALID_HANDLE_VALUE;
  {
    UniqueFile gone = OpenFolderAsThePackageDoes(setup);
    closed = gone.Get();
  }
  const std::string own = ValueOf(setupHandle.Get());

  struct Case {
    const char* name;
    std::string value;  // kNone: no variable
    std::string folder;
    bool expected;
  };
  const std::string kNone = "<none>";
  const Case cases[] = {
      {"the setup folder's handle", own, setup, true},
      {"the same folder written with a trailing backslash", own, setup + "\\", true},
      {"no variable", kNone, setup, false},
      {"empty value", "", setup, false},
      {"another folder's handle", ValueOf(otherHandle.Get()), setup, false},
      {"a file's handle", ValueOf(fileHandle.Get()), setup, false},
      {"an event's handle", ValueOf(event.Get()), setup, false},
      {"a closed handle", ValueOf(closed), setup, false},
      {"the handle asked about another folder", own, other, false},
      {"trailing garbage", own + "x", setup, false},
      {"leading blank", " " + own, setup, false},
      {"leading zero", "0" + own, setup, false},
      {"a sign", "+" + own, setup, false},
      {"more than a handle holds", "340282366920938463463374607431768211456", setup, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SetEnvironmentVariableA(kVariable, c.value == kNone ? nullptr : c.value.c_str()) || c.value == kNone);
    EXPECT_EQ(c.expected, IsOwnPackageFolder(c.folder.c_str()));
    EXPECT_FALSE(VariableIsSet());
    EXPECT_FALSE(IsOwnPackageFolder(c.folder.c_str())) << "a second question finds no variable";
  }
}
