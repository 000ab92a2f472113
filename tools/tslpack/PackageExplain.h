#pragma once
// `tslpack explain`: what an installation of a setup folder will do, told
// from the installer's own plan of the payload list (install/PayloadPlan.h).
// The folder state the Windows step meets is followed here: which folders
// exist, what a wildcard matches (by the matcher `check` uses), and, over an
// earlier installation, what its clean-up took away first.
#include <string>

struct ExplainOptions {
  bool m_b64BitWindows = true;
  std::string m_strOver;  // the earlier installation's folder; empty on a first installation
};

// The explanation, line by line; empty with failure set when the setup
// folder has no payload list.
std::string ExplainSetupFolder(const std::string& setupFolder, const ExplainOptions& options, std::string& failure);
