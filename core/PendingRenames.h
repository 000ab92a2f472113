#pragma once
// The value in which Windows keeps the file operations of its next start
// (PendingFileRenameOperations): a list of zero-ended strings taken in pairs,
// a source and a target, the list ending with a further zero byte. An empty
// target deletes the source; a target written with "!" first replaces an
// existing file. Paths carry the "\??\" prefix of the native names.
#include <string>

// Takes the last pair that names this source and target (an empty target: a
// deletion) out of the value's bytes. Paths compare without their prefix and
// without regard to the case of ASCII letters. False, with the bytes
// untouched, when no pair matches.
bool RemoveLastPendingPair(std::string& value, const char* source, const char* target);

// Whether the value's bytes hold a deletion (an empty target) of this path,
// compared as above.
bool HasPendingDeletion(const std::string& value, const char* path);
