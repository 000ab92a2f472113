#include "uninstall/RemovalPaths.h"

#include "core/PathHelpers.h"

namespace {

bool NeedsSeparator(const CString& folder) {
  return !folder.IsEmpty() && !folder.EndsWith('\\') && !folder.EndsWith('/');
}

// Parts are measured before anything is joined, so nothing is ever cut.
bool FitsPathBuffer(size_t length) { return length < static_cast<size_t>(kPathBufferSize); }

bool JoinWithinBound(const CString& folder, const CString& separator, const CString& part, const CString& name,
                     CString& path) {
  const size_t length = static_cast<size_t>(folder.GetLength()) + static_cast<size_t>(separator.GetLength()) +
                        static_cast<size_t>(part.GetLength()) + static_cast<size_t>(name.GetLength());
  if (!FitsPathBuffer(length)) return false;
  path = folder + separator + part + name;
  return true;
}

CString SeparatorAfter(const CString& folder) { return NeedsSeparator(folder) ? CString("\\") : CString(); }

CString OrEmpty(const char* text) { return CString(text != nullptr ? text : ""); }

}  // namespace

CString GetPatternFolderPart(const char* pattern) {
  const CString text = OrEmpty(pattern);
  const int backslash = text.ReverseFind('\\');
  const int slash = text.ReverseFind('/');
  const int last = backslash > slash ? backslash : slash;
  return text.Left(last + 1);
}

bool ComposeSearchPath(const char* folder, const char* pattern, CString& searchPath) {
  const CString base = OrEmpty(folder);
  return JoinWithinBound(base, SeparatorAfter(base), CString(), OrEmpty(pattern), searchPath);
}

bool ComposeMatchPath(const char* folder, const char* pattern, const char* fileName, CString& filePath) {
  const CString base = OrEmpty(folder);
  return JoinWithinBound(base, SeparatorAfter(base), GetPatternFolderPart(pattern), OrEmpty(fileName), filePath);
}

bool ComposeSubfolderPath(const char* baseDir, const char* subfolder, CString& folderPath) {
  return JoinWithinBound(OrEmpty(baseDir), CString("\\"), CString(), OrEmpty(subfolder), folderPath);
}

CString GetClimbParent(const char* folder) {
  const CString parent = GetParentDir(folder);
  const bool bareDrive = parent.GetLength() == 2 && parent.GetAt(1) == ':';
  return bareDrive ? CString() : parent;
}
