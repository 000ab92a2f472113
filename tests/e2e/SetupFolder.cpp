#include "tests/e2e/SetupFolder.h"

#include <windows.h>

#include "tests/e2e/BuiltPrograms.h"
#include "tests/support/FileBytes.h"

std::string JoinLines(const std::vector<CString>& lines) {
  std::string text;
  for (const CString& line : lines) text += line.Str() + "\r\n";
  return text;
}

bool CSetupFolder::Make(const SetupFolderContents& contents) {
  if (!IsValid() || !m_folder.CopyIn(contents.m_strSetupProgram, "setup.exe")) return false;
  if (!contents.m_strVersion.IsEmpty() && !m_folder.CopyIn(GetStandInPath(contents.m_strVersion), "TslyCap6.exe"))
    return false;
  for (const auto& file : contents.m_files)
    if (!AddFile(file.first, file.second)) return false;

  std::vector<CString> payloadList = contents.m_payloadList;
  if (contents.m_homePage) {
    if (!AddFile("HomePage.url", *contents.m_homePage)) return false;
    payloadList.push_back("File Copy: HomePage.url");
  }
  if (contents.m_bHasPayloadList && !AddFile("TslUnInst.log", JoinLines(payloadList))) return false;
  if (contents.m_agreement && !AddFile("agreement.txt", *contents.m_agreement)) return false;
  return true;
}

bool CSetupFolder::AddFile(const CString& relative, const std::string& bytes) const {
  const CString path = PathOf(relative);
  return MakeFolders(path.Left(path.ReverseFind('\\'))) && WriteFileBytes(path, bytes);
}

bool CSetupFolder::Start(CTestProcess& process, const CString& arguments, const CString& currentFolder) const {
  return process.Start(GetSetupPath(), arguments, currentFolder.IsEmpty() ? GetPath() : currentFolder);
}
