// Libraries planted under the names that setup.exe uses (imported once, or
// loaded at run time) beside setup.exe, beside the installed uninstaller
// and in the temporary folder that the uninstaller's copy runs from. Wine
// is told to prefer such a library to its own, as Windows prefers the
// program's folder for any library that is not a known one. A setup, an
// uninstall and the temporary copy's run load none of them; the control
// program, built without the hardening, does.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/Handles.h"
#include "tests/e2e/BuiltPrograms.h"
#include "tests/e2e/EnvironmentValue.h"
#include "tests/support/FileBytes.h"
#include "tests/e2e/SetupFolder.h"
#include "tests/e2e/TestProcess.h"
#include "tests/e2e/UninstallFixture.h"
#include "tests/e2e/UninstallStages.h"

using namespace uninstall_e2e;

namespace {

const char* const kPlantedNames[] = {"version.dll", "psapi.dll"};

// Wine's load order for one library, native first, for the programs that
// start while the object lives: the registry's form of
// WINEDLLOVERRIDES="name=n,b", which Wine reads only from the environment
// it was started with. What was there before is put back.
class CNativeFirst {
 public:
  explicit CNativeFirst(const char* library) : m_strLibrary(library) {
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kOverridesKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                        m_key.Receive(), nullptr) != ERROR_SUCCESS)
      return;
    char saved[256] = "";
    DWORD size = sizeof saved - 1;
    DWORD type = 0;
    m_bHadValue = RegQueryValueExA(m_key.Get(), library, nullptr, &type, reinterpret_cast<BYTE*>(saved), &size) ==
                      ERROR_SUCCESS &&
                  type == REG_SZ;
    if (m_bHadValue) m_strSaved = saved;
    m_bSet = SetValue("native,builtin");
  }
  ~CNativeFirst() {
    if (!m_key) return;
    if (m_bHadValue)
      SetValue(m_strSaved);
    else
      RegDeleteValueA(m_key.Get(), m_strLibrary);
  }
  CNativeFirst(const CNativeFirst&) = delete;
  CNativeFirst& operator=(const CNativeFirst&) = delete;

  bool IsSet() const { return m_bSet; }

 private:
  static constexpr const char* kOverridesKey = "Software\\Wine\\DllOverrides";

  bool SetValue(const CString& value) const {
    return RegSetValueExA(m_key.Get(), m_strLibrary, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.GetString()),
                          static_cast<DWORD>(value.GetLength() + 1)) == ERROR_SUCCESS;
  }

  CString m_strLibrary;
  UniqueRegKey m_key;
  CString m_strSaved;
  bool m_bHadValue = false;
  bool m_bSet = false;
};

class PlantedLibraryTest : public CUninstallFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CUninstallFixture::SetUp());
    m_strMarker = m_scratch.GetPathOf("planted-library-loaded.txt");
    m_marker = std::make_unique<CEnvironmentValue>("TSL_PLANTED_MARKER", m_strMarker);
    for (const char* name : kPlantedNames) {
      m_overrides.push_back(std::make_unique<CNativeFirst>(CString(name).Left(CString(name).Find('.'))));
      ASSERT_TRUE(m_overrides.back()->IsSet()) << name;
    }
  }
  void TearDown() override {
    m_overrides.clear();
    m_marker.reset();
    CUninstallFixture::TearDown();
  }

  static void PlantInto(const CString& folder) {
    for (const char* name : kPlantedNames)
      ASSERT_TRUE(CopyFileA(GetPlantedLibraryPath(), folder + "\\" + name, FALSE)) << folder.Str() << " " << name;
  }

  // What the planted libraries wrote, line by line, in lower case; none
  // when none was loaded.
  std::vector<std::string> ReadMarker() const {
    std::vector<std::string> lines;
    if (!PathExists(m_strMarker)) return lines;
    std::istringstream text(ReadFileBytes(m_strMarker));
    for (std::string line; std::getline(text, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::transform(line.begin(), line.end(), line.begin(), [](unsigned char c) { return std::tolower(c); });
      lines.push_back(line);
    }
    return lines;
  }

  static std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }

  static bool HasLine(const std::vector<std::string>& lines, const std::string& part1, const std::string& part2) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(part1) != std::string::npos && line.find(part2) != std::string::npos;
    });
  }

  CString m_strMarker;
  std::unique_ptr<CEnvironmentValue> m_marker;
  std::vector<std::unique_ptr<CNativeFirst>> m_overrides;
};

TEST_F(PlantedLibraryTest, SetupUninstallerAndTemporaryCopyLoadNoneOfThem) {
  // The control first: the same planting, a program without the hardening.
  const CString control = m_scratch.GetPathOf("control");
  ASSERT_TRUE(MakeFolders(control));
  ASSERT_TRUE(CopyFileA(GetUnhardenedProgramPath(), control + "\\unhardened.exe", FALSE));
  ASSERT_NO_FATAL_FAILURE(PlantInto(control));
  CTestProcess unhardened;
  ASSERT_TRUE(unhardened.Start(control + "\\unhardened.exe", "", control));
  ASSERT_TRUE(unhardened.WaitForExit(kStageTimeoutMs));
  const std::vector<std::string> controlMarker = ReadMarker();
  for (const char* name : kPlantedNames)
    EXPECT_TRUE(HasLine(controlMarker, std::string(name) + " loaded", "unhardened.exe"))
        << "the control did not load its planted " << name << "; the test could not see a load";
  for (const char* call : {"called getfileversioninfosizea", "called getprocessimagefilenamea"})
    EXPECT_TRUE(HasLine(controlMarker, call, "unhardened.exe")) << "the control's call did not reach the planted library";
  ASSERT_TRUE(DeleteFileA(m_strMarker));

  // A setup from a downloads folder with the libraries beside it.
  SetupFolderContents contents;
  contents.m_payloadList = {"File Copy: TslyCap6.exe", "File Copy: readme.txt", "File Copy: setup.exe > TslUnInst.exe"};
  CSetupFolder package;
  ASSERT_TRUE(package.Make(contents));
  ASSERT_NO_FATAL_FAILURE(PlantInto(package.GetPath()));
  CTestProcess setup;
  ASSERT_TRUE(package.Start(setup, "-s -instdir \"" + m_strInstallDir + "\""));
  ASSERT_TRUE(setup.WaitForExit(kStageTimeoutMs)) << "setup did not end; the planted libraries saw:\n"
                                                   << JoinLines(ReadMarker());
  EXPECT_EQ(0u, setup.GetExitCode());
  // The version was read: the planted version.dll would have failed it.
  ASSERT_TRUE(PathExists(InstallPath("TslUnInst.exe")));

  // The installed uninstaller, and its temporary copy, with the libraries
  // beside each.
  ASSERT_NO_FATAL_FAILURE(PlantInto(m_strInstallDir));
  ASSERT_NO_FATAL_FAILURE(PlantInto(m_strTempDir));
  CTestProcess uninstaller;
  ASSERT_TRUE(uninstaller.Start(InstallPath("TslUnInst.exe"), "-s", m_strInstallDir));
  CChildProcess copy;
  ASSERT_TRUE(copy.Find(uninstaller.GetId(), "uni", kStageTimeoutMs)) << "no temporary copy started";
  ASSERT_TRUE(uninstaller.WaitForExit(kStageTimeoutMs));
  EXPECT_EQ(0u, uninstaller.GetExitCode());
  ASSERT_TRUE(copy.WaitForExit(kStageTimeoutMs)) << "the temporary copy did not end";
  EXPECT_EQ(0u, copy.GetExitCode());
  EXPECT_FALSE(PathExists(InstallPath("TslyCap6.exe"))) << "the uninstall did not run";

  // Wine's own user32 imports version.dll, and Wine looks for it beside the
  // program first: every program under Wine with these load orders loads a
  // planted version.dll, and Wine's own libraries then call its wide
  // functions. Windows' user32 is a known DLL, whose dependencies come from
  // the system folder. So under Wine only that load and those wide calls
  // pass: this program calls the ANSI functions alone, none of which may
  // reach a planted library, and nothing else may be loaded.
  for (const std::string& line : ReadMarker()) {
    const bool winesOwnUse = line.find("version.dll loaded") != std::string::npos ||
                             (line.find("version.dll called ") != std::string::npos && line.find("w in ") != std::string::npos);
    EXPECT_TRUE(winesOwnUse) << "a planted library was loaded or called: " << line;
  }
}

}  // namespace
