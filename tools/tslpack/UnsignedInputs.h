#pragma once
// Warnings at the front of `tslpack sfx` and `tslpack deploy`: what is about
// to be packed or described without an Authenticode signature. Windows'
// Smart App Control and App Control judge every file on disk, so setup.exe
// (which also becomes the installed uninstaller) and the package need one.
#include <string>
#include <vector>

// setup.exe of the setup folder, and the file that the payload list installs
// as TslUnInst.exe when that is another one: one line for each unsigned.
std::vector<std::string> UnsignedSetupWarnings(const std::string& setupFolder);

// The package; empty when it is signed.
std::string UnsignedPackageWarning(const std::string& package);
