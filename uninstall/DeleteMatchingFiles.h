#pragma once
// Deleting the files of a folder that match a pattern.

// The pattern may hold a subfolder part and the wildcards "*" and "?".
// Read-only and hidden files are deleted too; folders that match are left
// alone, and so are files in use. Returns how many files were deleted.
// With `within`, each match is deleted only where it lies, checked as it
// is deleted, inside the first folder of `within`. With a keeper as well,
// each match is kept aside by it instead (deleted where it cannot be), so
// that a failed upgrade can bring it back.
class CKeptAside;
class COwnedFolders;
int DeleteMatchingFiles(const char* dir, const char* pattern, const COwnedFolders* within = nullptr,
                        CKeptAside* keeper = nullptr);
