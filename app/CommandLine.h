#pragma once
// Reading the command line: which role the process plays and which options
// it was given. argv[0] is the program; arguments are the runtime's split.
#include "framework/String.h"

// The first of argv[1..] that equals "-s" in any case makes the run silent;
// so does "-quiet", which goes further (HasQuietOption).
bool ScanSilentFlag(int argc, const char* const* argv);

// At least two arguments, the first exactly "-delself": the temporary
// uninstaller copy, argv[2] naming the installed uninstaller.
bool IsRemovalStageStart(int argc, const char* const* argv);

// "-install" (any case) as the first argument, or "setup.exe" anywhere in the
// lower-cased full path of the running program.
bool IsSetupModeStart(int argc, const char* const* argv, const CString& modulePath);

// The part a start of the program plays.
enum class Role {
  kSetup,         // installs, through the wizard or silently
  kUninstaller,   // the installed TslUnInst.exe: asks, then hands over to its temporary copy
  kRemovalStage,  // that temporary copy: removes the installation, then itself
};

// The removal stage by its arguments first, then setup by its arguments or
// its name; any other start is the uninstaller.
Role ChooseRole(int argc, const char* const* argv, const CString& modulePath);

// "/s" or "-s" (any case) from argv[2] on: close running copies without asking.
bool HasNoQuestionOption(int argc, const char* const* argv);

// "-quiet" (any case) from argv[1] on: silent, and no message box at all.
bool HasQuietOption(int argc, const char* const* argv);

// "-wait" (any case) from argv[1] on: the uninstaller ends only when the
// removal is done.
bool HasWaitOption(int argc, const char* const* argv);

// "-noclose" (any case) from argv[1] on: setup ends no running copy of the
// application; where one runs, it stops before anything changes.
bool HasNoCloseOption(int argc, const char* const* argv);

// The argument after the last "-log" (any case) that has one; null without.
const char* FindLogOption(int argc, const char* const* argv);
