#pragma once
// Ends the other running instances of the application before setup or
// uninstall touches anything, and tells whether start-up may go on.
class COXInstanceManager;

enum class RunningCopiesOutcome {
  kGoOn,         // none runs, or every one was ended
  kDeclined,     // setup mode: the user would not have them closed
  kLeftRunning,  // setup mode with "-noclose": one runs, and nothing ended it
};

// Works on the program's own list (set up with the program itself).
RunningCopiesOutcome CloseRunningCopies(bool setupMode);

// The same on a given list, with the program's arguments.
RunningCopiesOutcome CloseRunningCopies(COXInstanceManager& list, bool setupMode, int argc, const char* const* argv);

// Takes this process off the program's own list, and puts it back: while
// a setup that it started waits its turn, it is no running copy for that
// setup to close.
void LeaveInstanceList();
void RejoinInstanceList();
