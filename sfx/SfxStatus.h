#pragma once
// The package's own exit statuses, for the cases where setup.exe never
// ran; otherwise the package ends with setup's status (docs/exit-status.md).
// Each is the Windows Installer code of the same meaning.

// ERROR_INSTALL_PACKAGE_INVALID: the package is damaged or cut short, or its
// payload holds a name that would leave the unpack folder; nothing unpacked.
constexpr int kSfxStatusDamaged = 1620;
// ERROR_INSTALL_TEMP_UNWRITABLE: no folder could be made, or no file
// written, under the temporary folder; what was unpacked is removed.
constexpr int kSfxStatusNoTemporaryFolder = 1632;
// ERROR_INSTALL_FAILURE: the package file, the crypto API or
// setup.exe's start failed; nothing installed.
constexpr int kSfxStatusCannotStart = 1603;
