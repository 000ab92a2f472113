#pragma once
// Undoing what an install log names. A log that cannot be opened is passed
// over; whatever cannot be removed (in use, not empty) stays.

class CKeptAside;
class COwnedFolders;

// Deletes the shortcuts of the "Shell Link: " records, then removes each
// folder of a "Made Dir: " record and its parents while they come out empty,
// all only inside the folders the installation owns (OwnedPaths.h): the
// climb ends below the owned folder, which itself stays.
void RemoveLinksAndMadeDirs(const char* logPath, const COwnedFolders& owned);

// The same for the installation whose folder holds the log, in the scope
// that its registration gives.
void RemoveLinksAndMadeDirs(const char* logPath);

// Deletes from baseDir the files that the file records name, then removes
// the "Make Dir: " subfolders of baseDir that are empty, deepest first; each
// checked, as it is deleted, to lie inside baseDir (OwnedRemoval.h).
// onlyTag limits the file records to those of one tag; null takes all five
// kinds. With a keeper, the files are kept aside by it (DeleteMatchingFiles.h).
void RemoveLoggedFiles(const char* logPath, const char* baseDir, const char* onlyTag, CKeptAside* keeper = nullptr);
