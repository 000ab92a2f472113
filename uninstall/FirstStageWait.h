#pragma once
// The temporary copy of the uninstaller waits for the installed one, which
// started it, to let go of its file before the installation is removed.

// Returns once the installed uninstaller is gone (deleted here, or never
// there), or once the process that started this one has ended, and at the
// latest after the given time.
void WaitForFirstStage(const char* uninstallerPath, unsigned long boundMs);
