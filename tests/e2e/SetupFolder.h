#pragma once
// A real setup folder, as a package unpacks it, in a scratch folder of its
// own: a copy of the built setup.exe, a stand-in "TslyCap6.exe" of a chosen
// version, the payload list "TslUnInst.log" naming the files, and the
// optional "agreement.txt" and "HomePage.url".
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/String.h"
#include "tests/e2e/BuiltPrograms.h"
#include "tests/support/ScratchFolder.h"
#include "tests/e2e/TestProcess.h"

struct SetupFolderContents {
  // The program copied in as "setup.exe".
  CString m_strSetupProgram = GetBuiltSetupPath();
  // The stand-in's folder under the build's demo folder ("6.2.1.0",
  // "noversion", ...); empty: the setup folder has no "TslyCap6.exe".
  CString m_strVersion = "6.2.1.0";
  // Further files beside setup.exe, with their bytes.
  std::vector<std::pair<CString, std::string>> m_files = {{"readme.txt", "Tessaly 6 read me.\r\n"}};
  // The payload list's lines; written with CR LF line ends.
  std::vector<CString> m_payloadList = {"File Copy: TslyCap6.exe", "File Copy: readme.txt"};
  bool m_bHasPayloadList = true;
  // nullopt: no such file. "agreement.txt" is read from the setup folder;
  // "HomePage.url" is read after the installation from the install folder,
  // so it also gets a "File Copy: " line of its own.
  std::optional<std::string> m_agreement = std::string("Tessaly 6 licence agreement.\r\nRead me first.\r\n");
  std::optional<std::string> m_homePage;
};

class CSetupFolder {
 public:
  // Makes the folder's files; false when one of them could not be made.
  bool Make(const SetupFolderContents& contents);

  bool IsValid() const { return m_folder.IsValid(); }
  CString GetPath() const { return m_folder.GetPath(); }
  CString PathOf(const CString& relative) const { return m_folder.GetPathOf(relative); }
  CString GetSetupPath() const { return PathOf("setup.exe"); }

  // A file of the package added later, e.g. one that makes the install slow.
  bool AddFile(const CString& relative, const std::string& bytes) const;

  // Starts the folder's setup.exe as a person would: in its own folder, or
  // in `currentFolder` as a command prompt or a deployment tool may.
  bool Start(CTestProcess& process, const CString& arguments = "", const CString& currentFolder = "") const;

 private:
  CScratchFolder m_folder;
};

// The payload list's text: each line with CR LF, as a text-mode writer
// leaves it.
std::string JoinLines(const std::vector<CString>& lines);
