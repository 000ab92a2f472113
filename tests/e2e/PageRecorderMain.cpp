// page_recorder.exe: stands in for the web browser. Started as
// `page_recorder.exe <record file> <address>...`, it appends the words
// after the record file, joined by blanks, as one line to that file, so a
// test sees which page would have been opened, and nothing else happens.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (__argc < 2) return 2;
  std::string line;
  for (int i = 2; i < __argc; ++i) {
    if (i > 2) line += ' ';
    line += __argv[i];
  }
  line += '\n';
  // One write per line, so that a reader never sees half a record.
  for (int attempt = 0; attempt < 50; ++attempt) {
    FILE* file = std::fopen(__argv[1], "ab");
    if (file != nullptr) {
      const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
      std::fclose(file);
      return written ? 0 : 1;
    }
    Sleep(20);  // another recorder holds the file a moment
  }
  return 1;
}
