#pragma once
// The Mark of the Web: Windows keeps where a downloaded file came from in
// its "Zone.Identifier" stream, and copying the file copies the stream. An
// installed program that kept it would bring a security warning at every
// start, so each placed file loses it.
#include <windows.h>

// Removes the stream of the file at `path`, where there is one; a file
// without it, or a volume without streams, is left as it is.
void RemoveMarkOfTheWeb(const char* path);

// Tests delete streams in place of DeleteFileA, since Wine has none; null
// gives DeleteFileA back.
using StreamDeleter = BOOL (*)(const char* streamPath);
void SetStreamDeleter(StreamDeleter deleter);
