#pragma once
// Ends the other running instances of the application before setup or
// uninstall touches anything. Returns whether start-up may go on: false
// only in setup mode, when the user declined.
class COXInstanceManager;

// Works on the program's own list (set up with the program itself).
bool CloseRunningCopies(bool setupMode);

// The same on a given list, with the program's arguments.
bool CloseRunningCopies(COXInstanceManager& list, bool setupMode, int argc, const char* const* argv);
