#pragma once
// The demo's installation: a sample application that tslpack makes into a package, the
// wizard clicked through as a person would, and what the installation left.

// Writes the application's files into `folder`: the program, its read-me,
// manual, web shortcut, licence agreement and samples; `tslpack make` adds
// setup.exe and the payload list.
bool MakeSampleApplication(const char* folder);
// Runs the package's setup.exe through every page of the wizard; a picture
// of each page goes to TSL_PICTURE_DIR.
bool InstallThroughWizard(const char* packageFolder);
// The files, registry entries and shortcuts of the installation.
bool ShowInstallation();
