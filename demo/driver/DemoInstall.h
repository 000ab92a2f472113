#pragma once
// The demo's installation: a sample package made as a vendor ships it, the
// wizard clicked through as a person would, and what the installation left.

// Writes the package into `folder`: setup.exe, the application, its read-me,
// web shortcut and licence agreement, and the payload list.
bool MakeSamplePackage(const char* folder);
// Runs the package's setup.exe through every page of the wizard; a picture
// of each page goes to TSL_PICTURE_DIR.
bool InstallThroughWizard(const char* packageFolder);
// The files, registry entries and shortcuts of the installation.
bool ShowInstallation();
