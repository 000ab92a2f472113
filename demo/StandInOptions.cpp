#include "demo/StandInOptions.h"

#include <cstring>

namespace {

struct OptionEntry {
  const char* m_pszName;
  int m_nArguments;  // arguments that follow the option and belong to it
  void (*m_pApply)(StandInOptions& options, const char* const* arguments);
};

// A window of another title does not count as the application's window.
void ApplyTitle(StandInOptions& options, const char* const* arguments) { options.m_strTitle = arguments[0]; }

void ApplyToolWindow(StandInOptions& options, const char* const*) { options.m_window = StandInWindow::Tool; }
void ApplyOwnedWindow(StandInOptions& options, const char* const*) { options.m_window = StandInWindow::Owned; }
// A copy that does not let itself be closed, so that only termination ends it.
void ApplyIgnoreClose(StandInOptions& options, const char* const*) { options.m_bIgnoreClose = true; }
// Lets tests see what reached the main window.
void ApplyRecord(StandInOptions& options, const char* const* arguments) { options.m_strRecordRegion = arguments[0]; }

const OptionEntry g_options[] = {
    {"-title", 1, ApplyTitle},
    {"-toolwindow", 0, ApplyToolWindow},
    {"-ownedwindow", 0, ApplyOwnedWindow},
    {"-ignoreclose", 0, ApplyIgnoreClose},
    {"-record", 1, ApplyRecord},
};

const OptionEntry* FindOption(const char* argument) {
  for (const OptionEntry& entry : g_options)
    if (std::strcmp(entry.m_pszName, argument) == 0) return &entry;
  return nullptr;
}

}  // namespace

StandInOptions ParseStandInOptions(int argc, const char* const* argv) {
  StandInOptions options;
  for (int i = 1; i < argc; ++i) {
    const OptionEntry* entry = FindOption(argv[i]);
    if (entry == nullptr || i + entry->m_nArguments >= argc) continue;
    entry->m_pApply(options, argv + i + 1);
    i += entry->m_nArguments;
  }
  return options;
}
