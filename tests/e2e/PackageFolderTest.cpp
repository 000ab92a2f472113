// setup.exe started as the package starts it from its unpack folder: the
// folder held open as a directory handle without delete sharing, that one
// handle inherited, its value in TSL_PACKAGE_FOLDER_HANDLE. From its own
// folder the payload is moved into place and takes the permissions of the
// install folder; from any other folder nothing of it changes.
// The package starts setup with the handle list of Windows Vista and later.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0600
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Handles.h"
#include "tests/e2e/SilentSetupFixture.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FolderSnapshot.h"

namespace {

constexpr char kVariable[] = "TSL_PACKAGE_FOLDER_HANDLE";
constexpr DWORD kRunTimeoutMs = 60000;

UniqueFile OpenFolderAsThePackageDoes(const CString& folder) {
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  return UniqueFile(CreateFileA(folder, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// Starts setup.exe with `handle` alone inherited and the variable set to
// `value` in its environment; its exit status, or 0xFFFFFFFF.
DWORD RunAsThePackage(const CSetupFolder& setup, const CString& arguments, HANDLE handle, const std::string& value) {
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return 0xFFFFFFFF;
  HANDLE inherited[] = {handle};
  const bool listed = UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                                sizeof inherited, nullptr, nullptr);
  STARTUPINFOEXA startup = {};
  startup.StartupInfo.cb = sizeof startup;
  startup.lpAttributeList = attributes;
  std::string commandLine = "\"" + setup.GetSetupPath().Str() + "\" " + arguments.Str();
  PROCESS_INFORMATION info = {};
  // The variable lives in this process only while the child starts.
  SetEnvironmentVariableA(kVariable, value.c_str());
  const BOOL started = listed && CreateProcessA(setup.GetSetupPath(), &commandLine[0], nullptr, nullptr, TRUE,
                                                EXTENDED_STARTUPINFO_PRESENT, nullptr, setup.GetPath(),
                                                &startup.StartupInfo, &info);
  SetEnvironmentVariableA(kVariable, nullptr);
  DeleteProcThreadAttributeList(attributes);
  if (!started) return 0xFFFFFFFF;
  UniqueHandle process(info.hProcess), thread(info.hThread);
  DWORD code = 0xFFFFFFFF;
  if (WaitForSingleObject(process.Get(), kRunTimeoutMs) == WAIT_OBJECT_0)
    GetExitCodeProcess(process.Get(), &code);
  else
    TerminateProcess(process.Get(), 1);
  return code;
}

// The file's access list in SDDL form, as Windows gives it back.
std::string ReadAccessList(const CString& path) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  PACL dacl = nullptr;
  if (GetNamedSecurityInfoA(path, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                            &descriptor) != ERROR_SUCCESS)
    return "<unreadable>";
  char* text = nullptr;
  std::string sddl = "<unconvertible>";
  if (ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                           &text, nullptr)) {
    sddl = text;
    LocalFree(text);
  }
  LocalFree(descriptor);
  return sddl;
}

// What the package's protected folder gives its files: administrators and
// SYSTEM alone, inheriting nothing. The file is made again with that
// descriptor (Wine takes a descriptor when a file is made).
bool ProtectAsThePackageFolderDoes(const CString& path) {
  const std::string bytes = ReadFileBytes(path);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!DeleteFileA(path) ||
      !ConvertStringSecurityDescriptorToSecurityDescriptorA("D:P(A;;FA;;;BA)(A;;FA;;;SY)", SDDL_REVISION_1,
                                                            &descriptor, nullptr))
    return false;
  SECURITY_ATTRIBUTES protectedFile = {sizeof protectedFile, descriptor, FALSE};
  UniqueFile file(CreateFileA(path, GENERIC_WRITE, 0, &protectedFile, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  LocalFree(descriptor);
  DWORD written = 0;
  return file && WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

class PackageFolderTest : public SilentSetupFixture {};

}  // namespace

// From the package's own folder each payload file is moved, once, and takes
// the install folder's permissions as a copy does; the payload list and the
// running setup.exe stay, and so does a file that two records take. Over an
// earlier installation the moved file replaces the earlier one whole.
TEST_F(PackageFolderTest, OwnFolderMovesThePayloadWithTheInstallFoldersPermissions) {
  const CString dir = GetDefaultInstallDir();
  for (const bool upgrade : {false, true}) {
    SCOPED_TRACE(upgrade ? "over an earlier installation" : "first installation");
    if (upgrade) {
      CSetupFolder earlier;
      SetupFolderContents earlierContents;
      earlierContents.m_strVersion = "6.1.0.0";
      ASSERT_TRUE(earlier.Make(earlierContents));
      ASSERT_EQ(0u, RunSilently(earlier, "-s"));
    }
    CSetupFolder setup;
    SetupFolderContents contents;
    contents.m_files.push_back({"twice.txt", "taken by two records"});
    contents.m_payloadList.push_back("File Copy: twice.txt");
    contents.m_payloadList.push_back("File Copy: twice.txt > again.txt");
    contents.m_payloadList.push_back("File Copy: setup.exe > TslUnInst.exe");
    ASSERT_TRUE(setup.Make(contents));
    const std::string program = ReadFileBytes(setup.PathOf("TslyCap6.exe"));
    const std::string readme = ReadFileBytes(setup.PathOf("readme.txt"));
    for (const char* file : {"TslyCap6.exe", "readme.txt"})
      ASSERT_TRUE(ProtectAsThePackageFolderDoes(setup.PathOf(file))) << file;
    const std::string restricted = ReadAccessList(setup.PathOf("TslyCap6.exe"));

    UniqueFile folder = OpenFolderAsThePackageDoes(setup.GetPath());
    ASSERT_TRUE(folder);
    EXPECT_EQ(0u, RunAsThePackage(setup, "-s", folder.Get(), std::to_string(reinterpret_cast<UINT_PTR>(folder.Get()))));
    folder.Reset();

    EXPECT_EQ(program, ReadFileBytes(dir + "\\TslyCap6.exe"));
    EXPECT_EQ(readme, ReadFileBytes(dir + "\\readme.txt"));
    for (const char* moved : {"TslyCap6.exe", "readme.txt"})
      EXPECT_FALSE(PathExists(setup.PathOf(moved))) << moved << " was copied, not moved";
    for (const char* kept : {"TslUnInst.log", "setup.exe", "twice.txt"})
      EXPECT_TRUE(PathExists(setup.PathOf(kept))) << kept;
    EXPECT_EQ("taken by two records", ReadFileBytes(dir + "\\again.txt"));
    EXPECT_EQ("taken by two records", ReadFileBytes(dir + "\\twice.txt"));
    EXPECT_FALSE(PathExists(dir + "\\~tslnew.tmp"));

    // A file copied into the install folder now shows what it passes on.
    ASSERT_TRUE(CopyFileA(setup.PathOf("twice.txt"), dir + "\\probe.txt", FALSE));
    const std::string inherited = ReadAccessList(dir + "\\probe.txt");
    DeleteFileA(dir + "\\probe.txt");
    ASSERT_NE(restricted, inherited) << "the fixture shows no difference to inherit";
    // The first file moved into the folder and the one after it alike.
    for (const char* file : {"TslyCap6.exe", "readme.txt"})
      EXPECT_EQ(inherited, ReadAccessList(dir + "\\" + file)) << file << " kept the package folder's: " << restricted;
    ASSERT_TRUE(m_cleanup.Clear());
  }
}

// A folder that is not the package's own is never altered, whatever the
// variable says: another folder's handle, a value that is no handle, none.
TEST_F(PackageFolderTest, AnyOtherFolderIsLeftAsItWas) {
  CScratchFolder decoy("decoy");
  struct Case {
    const char* name;
    bool decoyHandle;
    std::string value;
  };
  UniqueFile decoyHandle = OpenFolderAsThePackageDoes(decoy.GetPath());
  ASSERT_TRUE(decoyHandle);
  const Case cases[] = {
      {"another folder's handle", true, std::to_string(reinterpret_cast<UINT_PTR>(decoyHandle.Get()))},
      {"no handle at that value", true, "4000000"},
      {"garbage", true, "12abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSetupFolder setup;
    ASSERT_TRUE(setup.Make(SetupFolderContents()));
    const auto before = TakeSnapshot(setup.GetPath(), SnapshotDetail::kAttributesAndBytes);
    EXPECT_EQ(0u, RunAsThePackage(setup, "-s", decoyHandle.Get(), c.value));
    EXPECT_EQ(before, TakeSnapshot(setup.GetPath(), SnapshotDetail::kAttributesAndBytes));
    EXPECT_EQ(ReadFileBytes(setup.PathOf("TslyCap6.exe")), ReadFileBytes(GetDefaultInstallDir() + "\\TslyCap6.exe"));
    ASSERT_TRUE(m_cleanup.Clear());
  }
}
