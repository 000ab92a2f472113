#pragma once
// What an install log may name for removal: the install log can be edited
// by whoever can write the install folder, and the uninstaller deletes with
// its own rights, often an administrator's. A "Shell Link: " or "Made Dir: "
// record is acted on only inside the folders the installation owns, by
// plain local paths, and in the shell folders only for shortcuts of the
// product's name.
#include <vector>

#include "framework/String.h"

// The kinds of folder an installation owns; the shell folders are the
// scope's own (all users', or the current user's).
enum class OwnedKind { kInstallFolder, kPrograms, kDesktop, kStartup };

struct OwnedFolder {
  OwnedKind m_kind;
  CString m_strPath;  // full, without a trailing backslash
};

// "X:\a\b" on a local drive letter, backslashes only, no empty, "." or ".."
// component, no trailing backslash, no stream or device colon: a path that
// names the same thing before and after Windows resolves it. No share
// ("\\server\", "\\?\UNC\"), no device or namespace form.
bool IsCanonicalLocalPath(const char* path);

// The index of the folder that holds `path` strictly below it (not the
// folder itself), compared without regard to ASCII case; -1 for none. A
// folder whose name merely begins with the same letters does not hold it.
int FindHoldingFolder(const std::vector<OwnedFolder>& folders, const char* path);

// The folder a "Shell Link: " record may delete in: anywhere below the
// install folder for a ".lnk" file; in the shell folders only a ".lnk" whose
// name holds `productName` (ASCII case aside), directly in Desktop or
// Startup, or in a group folder below Programs. -1 when the record must be
// left alone.
int AcceptLinkRecord(const std::vector<OwnedFolder>& folders, const char* productName, const char* path);

// The folder a "Made Dir: " record's climb stays below: the owned folder
// that holds the record's folder, which comes back without a trailing
// backslash. -1 when the record must be left alone.
int AcceptMadeDirRecord(const std::vector<OwnedFolder>& folders, const char* path, CString& folder);

// The next folder of a climb that stays below `limit`: the parent of
// `folder`, or empty once that parent would be `limit` itself or above it.
CString GetParentBelow(const CString& folder, const CString& limit);
