#pragma once
// Undoing what an install log names. A log that cannot be opened is passed
// over; whatever cannot be removed (in use, not empty) stays.

// Deletes the shortcuts of the "Shell Link: " records, then removes each
// folder of a "Made Dir: " record and its parents while they come out empty.
void RemoveLinksAndMadeDirs(const char* logPath);

// Deletes from baseDir the files that the file records name, then removes
// the "Make Dir: " subfolders of baseDir that are empty, deepest first.
// onlyTag limits the file records to those of one tag; null takes all five
// kinds.
void RemoveLoggedFiles(const char* logPath, const char* baseDir, const char* onlyTag);
