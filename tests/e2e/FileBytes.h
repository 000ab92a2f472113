#pragma once
// Whole files as bytes, for fixtures that make files and tests that read
// back what a program left.
#include <string>

#include "framework/String.h"

// Writes the bytes exactly (no line-end conversion); true when all arrived.
bool WriteFileBytes(const CString& path, const std::string& bytes);
// A file of `size` bytes, written in large pieces.
bool WriteLargeFile(const CString& path, unsigned long long size);
// The file's bytes, or "<missing>" when it cannot be read.
std::string ReadFileBytes(const CString& path);
bool PathExists(const CString& path);
