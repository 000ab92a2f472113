#pragma once
// Other users' profiles as the uninstaller meets them under HKEY_USERS.
// Their registry is theirs to write, so a shell folder read there is taken
// only where it lies inside that user's own profile folder, which Windows
// records in HKEY_LOCAL_MACHINE, and reached through no junction or link.
#include "framework/String.h"

// The SID of the user this process runs as ("S-1-5-21-..."). False when
// the token cannot tell.
bool GetOwnUserSid(CString& sid);

// The profile folder that Windows keeps for the SID (ProfileList,
// "ProfileImagePath"), expanded and made full, without a trailing
// backslash. False when there is none, or it is no plain path below the
// root of a local drive.
bool ReadProfileFolder(const char* sid, CString& profileFolder);

// A junction, symbolic link or other reparse point, as its attributes say.
bool IsLinkOrJunction(const char* path);

// Tests name links where the file system cannot make them. The answer is
// asked besides the attributes, never in their place: it can add a link,
// never hide one. Null takes it away.
using LinkAnswer = bool (*)(const char* path);
void SetLinkAnswer(LinkAnswer answer);

// `value` (a shell folder read from the profile) followed by `below` when
// given, as a full path, if it lies strictly inside `profileFolder`, is a
// plain path on a local drive, fits a path buffer, and every folder from the
// profile folder down to it exists and is no link. False otherwise.
bool AcceptForeignFolder(const CString& profileFolder, const char* value, const char* below, CString& folder);
