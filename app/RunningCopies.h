#pragma once
// Ends the other running instances of the application before setup or
// uninstall touches anything. Returns whether start-up may go on: false
// only in setup mode, when the user declined.
bool CloseRunningCopies(bool setupMode);
