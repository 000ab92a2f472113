#pragma once
// Registry keys as the uninstaller opens, reads and deletes them. Every key
// is seen as the 32-bit program sees it, so HKEY_LOCAL_MACHINE "SOFTWARE" is
// its 32-bit view on 64-bit Windows, where the install wrote the entries.
#include <windows.h>

#include "framework/Handles.h"
#include "framework/String.h"

// Opens root\path with full access; an invalid key when refused.
UniqueRegKey OpenKeyFullAccess(HKEY root, const char* path);

// Deletes root\path, a key without subkeys. True when it was deleted; the
// thread's last error is then the registry's answer, as after DeleteKeyTree.
bool DeleteSingleKey(HKEY root, const char* path);

// Tests put a deletion of their own in place of the registry's, to meet a
// key that cannot be deleted where the registry lets every key go; null
// gives the registry's back.
using KeyDeletion = LONG (*)(HKEY root, const char* path);
void SetKeyDeletion(KeyDeletion deletion);

// The name of the subkey at index, read into 512 bytes. False past the end.
bool EnumSubkeyName(HKEY key, DWORD index, CString& name);

// Deletes the key with everything below it that can be deleted; a subkey
// that cannot be deleted is stepped over and keeps its chain of keys. True
// when the key itself was deleted.
bool DeleteKeyTree(HKEY root, const char* path);

// Deletes the key, whatever values it holds, only when it has no subkeys.
void DeleteKeyIfNoSubkeys(HKEY root, const char* path);

// The same two for a tree that a user without administrator rights may
// have written (a user's profile, the per-user part of HKEY_CLASSES_ROOT):
// a registry link there could lead the deletion into HKEY_LOCAL_MACHINE.
// Each key on the way and below is opened as itself (REG_OPTION_OPEN_LINK),
// a link is never followed nor deleted through, and each key goes through
// the handle that was looked at. A link is no key of the product: it stays,
// with a line in the log, and counts as a key that is not there
// (ERROR_FILE_NOT_FOUND).
bool DeleteKeyTreeNoLinks(HKEY root, const char* path);
// True when the key went; the last error says why not, as after
// DeleteSingleKey.
bool DeleteKeyIfNoSubkeysNoLinks(HKEY root, const char* path);
// Whether the key, opened as itself, is a registry link.
bool IsRegistryLink(HKEY key);
