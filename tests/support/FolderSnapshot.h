#pragma once
// Every file and folder below a folder, to see whether anything was added,
// removed or changed: relative paths (a folder's with a trailing backslash)
// with each file's bytes, and with the attributes where they matter.
#include <map>
#include <string>

#include "framework/String.h"

using FolderSnapshot = std::map<std::string, std::string>;

enum class SnapshotDetail { kBytes, kAttributesAndBytes };

FolderSnapshot TakeSnapshot(const std::string& folder, SnapshotDetail detail = SnapshotDetail::kBytes);
inline FolderSnapshot TakeSnapshot(const CString& folder, SnapshotDetail detail = SnapshotDetail::kBytes) {
  return TakeSnapshot(folder.Str(), detail);
}
