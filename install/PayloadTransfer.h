#pragma once
// Copies the application's files from the setup folder into the install
// folder and makes the folders they need, as the payload list directs.
#include "core/InstallOutcome.h"
#include "core/InstallProgress.h"
#include "core/SetupSettings.h"

class CMovableSources;
class CPlacementPool;
class CSourceListing;

// Processes the payload list at listPath, from settings.m_strSourceDir into
// settings.m_strInstallDir; from the package's own folder
// (settings.m_bOwnPackageFolder), files are moved where they may be
// (install/MovableSources.h). The outcome, when given, learns of
// every file the list asked for that was not placed; the progress, when
// given, of each file and of each step of the plan. A first installation
// (settings.m_bFreshInstall) places files that have no earlier version
// several at once; an upgrade one at a time.
void TransferPayload(const CSetupSettings& settings, const char* listPath, InstallOutcome* outcome = nullptr,
                     CInstallProgress* progress = nullptr);

// Installs every file of sourceDir that matches pattern (which may have a
// subfolder part) into destDir, stopping at the first failure. Makes destDir
// with its parents when it is missing and something matches. Files are
// copied, or moved where `movable` says they may be. A name without
// wildcards is looked up in `listing`, when given, before it is searched.
// Files that have no earlier version are placed several at once by the
// threads of `pool` where one is given (install/PlacementPool.h), else one
// at a time.
void CopyMatchingFiles(const char* pattern, const char* destDir, const char* sourceDir,
                       InstallOutcome* outcome = nullptr, CInstallProgress* progress = nullptr,
                       CMovableSources* movable = nullptr, CSourceListing* listing = nullptr,
                       CPlacementPool* pool = nullptr);
