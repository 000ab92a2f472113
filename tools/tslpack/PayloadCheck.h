#pragma once
// `tslpack check`: what the installer would make of a setup folder, told to
// the vendor before any customer runs it. The payload list is read by the
// installer's own record rules; each problem names its line.
#include <string>
#include <vector>

struct PackageProblem {
  int m_nLine;  // 0: the folder as a whole
  bool m_bError;
  std::string m_strText;
};

// The problems of the setup folder, in line order; folder-wide ones last.
std::vector<PackageProblem> CheckSetupFolder(const std::string& setupFolder);

// "TslUnInst.log:LINE: error|warning: text", the form editors and CI read.
std::string FormatProblem(const PackageProblem& problem);
