#include "core/LoggedBox.h"

#include "core/SetupLog.h"
#include "framework/MessageBox.h"
#include "framework/ResourceString.h"

namespace {

const char* NameAnswer(int answer) {
  switch (answer) {
    case IDOK:
      return "OK";
    case IDCANCEL:
      return "Cancel";
    case IDYES:
      return "Yes";
    case IDNO:
      return "No";
    case 0:
      return "none (the box could not be shown)";
  }
  return "another button";
}

}  // namespace

int ShowLoggedBox(const char* text, const char* title, UINT style, bool quiet, int quietAnswer) {
  if (quiet) {
    LogFormat("Message box not shown (quiet run): \"%s\"; answer taken: %s", text, NameAnswer(quietAnswer));
    return quietAnswer;
  }
  LogFormat("Message box shown: \"%s\"", text);
  const int answer = title == nullptr ? AfxMessageBox(text, style) : MessageBoxA(nullptr, text, title, style);
  LogFormat("Message box answered: %s", NameAnswer(answer));
  return answer;
}

int ShowLoggedBox(UINT nIDPrompt, UINT style) {
  return ShowLoggedBox(AfxLoadString(nIDPrompt), nullptr, style, false, IDOK);
}

void LogBoxNotShown(const char* text) { LogFormat("Message box not shown (silent run): \"%s\"", text); }
