#pragma once
// The uninstaller works in two processes: the installed one hands over to a
// temporary copy of itself, which removes the installation.

// First stage: copies the program to the temporary folder and starts that
// copy with "-delself". Returns only when the copy could not be started.
void StartSelfRemoval();

// Second stage, given the path of the installed uninstaller. Ends the
// process with exit status 0.
[[noreturn]] void RunRemovalStage(const char* uninstallerPath);
