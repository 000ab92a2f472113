#pragma once
// Which payload files a run from the package's own unpack folder may move
// into place rather than copy: each file that exactly one record of the plan
// takes, other than the payload list (copied as the install log) and the
// running program. A file two records take stays for the second.
#include <string>
#include <vector>

#include "framework/String.h"
#include "install/FileMover.h"
#include "install/PayloadPlan.h"

class CSourceListing;

class CMovableSources {
 public:
  // Looks up every file each copying step of the plan takes from sourceDir,
  // in `listing` where it holds the name.
  CMovableSources(const std::vector<PayloadStep>& plan, const char* sourceDir, const char* listPath,
                  CSourceListing* listing = nullptr);

  // The mover for a file that may be moved; null for one to copy.
  CFileMover* MoverFor(const CString& sourcePath);

 private:
  void Take(const CString& sourcePath);

  // Every file each step takes, one key per taking, in order.
  std::vector<std::string> m_taken;
  std::string m_strList, m_strOwnProgram;
  CFileMover m_mover;
};
