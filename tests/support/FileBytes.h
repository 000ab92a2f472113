#pragma once
// Files and folders as the tests make and read them back: whole files as
// bytes, no line-end conversion. Paths are the system's narrow paths (the
// ANSI code page on Windows, so that DBCS names pass through unchanged);
// on Windows, paths past MAX_PATH are reached through their long form.
#include <string>

#include "framework/String.h"

// The folder for temporary files, without a trailing separator.
std::string GetTestTempFolder();
// Creates `folder` only when nothing is there yet; true when this call made it.
bool MakeNewFolder(const std::string& folder);
// Creates the folder and the folders above it that are missing.
bool MakeFolders(const std::string& folder);
// Removes a folder and everything in it, read-only files too; true when it is
// gone. On Windows it tries again for a moment: a process a test has just
// ended may still hold one of its files.
bool RemoveFolderTree(const std::string& folder);

bool PathExists(const std::string& path);
// Writes the bytes exactly; true when all arrived.
bool WriteFileBytes(const std::string& path, const std::string& bytes);
// A file of `size` bytes, written in large pieces.
bool WriteLargeFile(const std::string& path, unsigned long long size);
// The file's bytes, or "<missing>" when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// Copies a file to a path where nothing is yet.
bool CopyNewFile(const std::string& source, const std::string& target);
// The running test program's process id, for names no other run uses.
unsigned long GetTestProcessNumber();

// The product's own string type converts to a narrow path only through
// const char*; these keep the callers that hold one free of conversions.
inline bool MakeFolders(const CString& folder) { return MakeFolders(folder.Str()); }
inline bool RemoveFolderTree(const CString& folder) { return RemoveFolderTree(folder.Str()); }
inline bool PathExists(const CString& path) { return PathExists(path.Str()); }
inline bool PathExists(const char* path) { return PathExists(std::string(path)); }
inline bool WriteFileBytes(const CString& path, const std::string& bytes) { return WriteFileBytes(path.Str(), bytes); }
inline bool WriteFileBytes(const char* path, const std::string& bytes) {
  return WriteFileBytes(std::string(path), bytes);
}
inline bool WriteLargeFile(const CString& path, unsigned long long size) { return WriteLargeFile(path.Str(), size); }
inline std::string ReadFileBytes(const CString& path) { return ReadFileBytes(path.Str()); }
inline std::string ReadFileBytes(const char* path) { return ReadFileBytes(std::string(path)); }
