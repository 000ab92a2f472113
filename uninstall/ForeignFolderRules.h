#pragma once
// Rules for a shell folder that another user's profile names. That user can
// write their own registry, and the uninstaller deletes with its own rights:
// such a folder is acted on only as a plain path on a local drive, and only
// along folders that are no links.
#include <vector>

#include "framework/String.h"

// "X:\..." and nothing else: no share ("\\server\..."), no device or
// namespace form ("\\.\", "\\?\"), no relative or drive-relative path, and
// no second colon (a stream, or a device name resolved by the full path).
bool IsPlainDrivePath(const char* path);

// Every folder from `top` down to `bottom`, both included, top first.
// `bottom` is a full path that begins with `top` followed by a backslash, or
// equals it; empty when it does not.
std::vector<CString> ListFoldersDownTo(const CString& top, const CString& bottom);
