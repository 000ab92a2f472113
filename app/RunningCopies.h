#pragma once
// Ends the other running instances of the application before setup or
// uninstall touches anything. Returns whether start-up may go on: false
// only in setup mode, when the user declined.
class COXInstanceManager;

// Works on the program's own list (set up with the program itself).
bool CloseRunningCopies(bool setupMode);

// The same on a given list, with the program's arguments.
bool CloseRunningCopies(COXInstanceManager& list, bool setupMode, int argc, const char* const* argv);

// Takes this process off the program's own list, and puts it back: while
// a setup that it started waits its turn, it is no running copy for that
// setup to close.
void LeaveInstanceList();
void RejoinInstanceList();
