#pragma once
// The files of a folder and of its subfolders, as the payload list names
// them: relative, "\" between parts, sorted. Links are not followed.
#include <filesystem>
#include <string>
#include <vector>

struct FolderFile {
  std::string m_strName;        // relative, e.g. "bin\msvcp140.dll"
  std::filesystem::path m_path;  // where it is
};

std::vector<FolderFile> ListFolderFiles(const std::string& folder);
