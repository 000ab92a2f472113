#include "app/CommandLine.h"

namespace {
bool EqualsNoCase(const char* arg, const char* option) { return CString(arg).CompareNoCase(option) == 0; }
}  // namespace

bool ScanSilentFlag(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i)
    if (EqualsNoCase(argv[i], "-s") || EqualsNoCase(argv[i], "-quiet")) return true;
  return false;
}

bool IsRemovalStageStart(int argc, const char* const* argv) {
  return argc >= 3 && CString(argv[1]) == "-delself";
}

bool IsSetupModeStart(int argc, const char* const* argv, const CString& modulePath) {
  if (argc >= 2 && EqualsNoCase(argv[1], "-install")) return true;
  CString lower(modulePath);
  lower.MakeLower();
  return lower.Find("setup.exe") >= 0;
}

Role ChooseRole(int argc, const char* const* argv, const CString& modulePath) {
  if (IsRemovalStageStart(argc, argv)) return Role::kRemovalStage;
  if (IsSetupModeStart(argc, argv, modulePath)) return Role::kSetup;
  return Role::kUninstaller;
}

bool HasNoQuestionOption(int argc, const char* const* argv) {
  for (int i = 2; i < argc; ++i)
    if (EqualsNoCase(argv[i], "/s") || EqualsNoCase(argv[i], "-s")) return true;
  return false;
}

bool HasQuietOption(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i)
    if (EqualsNoCase(argv[i], "-quiet")) return true;
  return false;
}

bool HasWaitOption(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i)
    if (EqualsNoCase(argv[i], "-wait")) return true;
  return false;
}

bool HasNoCloseOption(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i)
    if (EqualsNoCase(argv[i], "-noclose")) return true;
  return false;
}

const char* FindLogOption(int argc, const char* const* argv) {
  const char* path = nullptr;
  for (int i = 1; i + 1 < argc; ++i)
    if (EqualsNoCase(argv[i], "-log")) path = argv[i + 1];
  return path;
}
