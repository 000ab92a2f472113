#pragma once
// The searches of the payload's files in the setup folder. A payload list
// names most files one by one, and a search for one name costs under Wine
// about what reading a folder of a hundred names does (0.2 ms): the space
// check, the movable files and the transfer each searched every record.
// With a listing, each folder is read once and a record that names one file
// outright is answered from it.
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "framework/Handles.h"
#include "framework/String.h"

// The entries of the folders met so far, each folder read when first asked.
// A listing is a picture of the moment it was read: it serves the searches
// of one run over a folder that changes only where the run itself moves
// files that no later record names (install/MovableSources.h).
class CSourceListing {
 public:
  // The entry of `folder` whose long name equals `name` in the way Windows
  // compares names (letter case aside); false when the listing does not
  // hold one, which the caller answers by a search of its own.
  bool Find(const CString& folder, const CString& name, WIN32_FIND_DATAA& entry);

 private:
  // Sorted by name without regard to letter case; empty when the folder
  // could not be read.
  std::map<std::string, std::vector<WIN32_FIND_DATAA>> m_folders;
};

// What FindFirstFileA and FindNextFileA give for one search path: a name
// without wildcards that the listing holds comes from it, everything else
// from the search itself (wildcards, a name missing or spelled in a way
// only the file system resolves: a short name, a trailing dot or blank).
class CFileSearch {
 public:
  // After it, when nothing was found, GetLastError() is the search's error.
  CFileSearch(const CString& searchPath, CSourceListing* listing);

  bool IsFound() const { return m_bFound; }
  const WIN32_FIND_DATAA& Entry() const { return m_entry; }
  WIN32_FIND_DATAA& Entry() { return m_entry; }
  // The next entry, as FindNextFileA; none after a name the listing gave.
  bool Next();

 private:
  UniqueFind m_search;
  WIN32_FIND_DATAA m_entry = {};
  bool m_bFound = false;
};
