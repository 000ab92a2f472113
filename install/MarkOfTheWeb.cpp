#include "install/MarkOfTheWeb.h"

#include "framework/String.h"

namespace {

const char kZoneStream[] = ":Zone.Identifier";

StreamDeleter g_deleter = nullptr;

}  // namespace

void RemoveMarkOfTheWeb(const char* path) {
  const CString stream = CString(path) + kZoneStream;
  // A stream name past the path limit names no stream of this file.
  if (stream.GetLength() >= MAX_PATH) return;
  if (g_deleter != nullptr)
    g_deleter(stream);
  else
    DeleteFileA(stream);
}

void SetStreamDeleter(StreamDeleter deleter) { g_deleter = deleter; }
