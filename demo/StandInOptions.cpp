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

const OptionEntry g_options[] = {
    {"-title", 1, ApplyTitle},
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
