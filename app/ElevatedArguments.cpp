#include "app/ElevatedArguments.h"

#include <cstring>

#include "framework/Mbcs.h"

namespace {

bool EqualsNoCase(const char* arg, const char* option) { return CString(arg).CompareNoCase(option) == 0; }

bool NeedsQuotes(const char* text, int length) {
  if (length == 0) return true;
  for (int i = 0; i < length; i += CharLengthAt(text, length, i))
    if (text[i] == ' ' || text[i] == '\t' || text[i] == '"') return true;
  return false;
}

}  // namespace

CString QuoteArgument(const CString& argument) {
  const char* text = argument.GetString();
  const int length = argument.GetLength();
  if (!NeedsQuotes(text, length)) return argument;
  CString quoted = "\"";
  int backslashes = 0;
  for (int i = 0; i < length;) {
    const int charLength = CharLengthAt(text, length, i);
    if (charLength == 1 && text[i] == '\\') {
      ++backslashes;
    } else {
      // Backslashes count only before a quote.
      const int copies = charLength == 1 && text[i] == '"' ? 2 * backslashes + 1 : backslashes;
      for (int b = 0; b < copies; ++b) quoted += "\\";
      quoted += CString(text + i, charLength);
      backslashes = 0;
    }
    i += charLength;
  }
  for (int b = 0; b < 2 * backslashes; ++b) quoted += "\\";
  return quoted + "\"";
}

CString BuildElevatedArguments(int argc, const char* const* argv, const CString& chosenFolder) {
  CString arguments;
  for (int i = 1; i < argc; ++i) {
    // The scope is the one chosen now; a hand-over is never handed on.
    if (EqualsNoCase(argv[i], "-currentuser")) continue;
    if (std::strcmp(argv[i], kElevatedOption) == 0) {
      if (i + 1 < argc) ++i;
      continue;
    }
    arguments += QuoteArgument(argv[i]) + " ";
  }
  return arguments + "-allusers " + kElevatedOption + " " + QuoteArgument(chosenFolder);
}
