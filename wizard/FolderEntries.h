#pragma once
// How many entries (files and subfolders, without "." and "..") a folder
// holds; 0 when it is missing, empty, or its search pattern would not fit
// the Windows path limit.
int CountFolderEntries(const char* folder);
