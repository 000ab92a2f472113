#include "tools/tslpack/ReturnCodes.h"

const std::vector<ReturnCode>& ListReturnCodes() {
  static const std::vector<ReturnCode> codes = {
      {0, nullptr, "success", "Success", "completed"},
      {1, "contactSupport", "failed", "Failure",
       "the setup folder in the package is damaged (no payload list or no versioned TslyCap6.exe); nothing was "
       "installed"},
      // Mostly a folder this account may not write; a read-only drive too.
      {5, "blockedByPolicy", "failed", "Failure",
       "the install folder cannot be written (access denied or a read-only drive); nothing was changed"},
      {112, "diskFull", "failed", "Failure",
       "not enough free space on the disk of the install folder; nothing was installed"},
      // Only a process without administrator rights ends so; winget's
      // nearest answer tells that the machine's rules stopped the install.
      {740, "blockedByPolicy", "failed", "Failure",
       "administrator rights are needed for an installation or removal for all users; nothing was changed"},
      {1113, "contactSupport", "failed", "Failure",
       "setup was started from a folder whose name the language for non-Unicode programs cannot show; nothing "
       "was installed"},
      {1602, "cancelledByUser", "failed", "Failure", "the user stopped it; nothing was changed"},
      {1603, "contactSupport", "failed", "Failure",
       "failed: not every file could be placed, the uninstaller could not start its temporary copy, or the list "
       "of running Tessaly programs could not be locked"},
      // "-noclose": a user works in Tessaly 6; the next attempt may find it closed.
      {1618, "packageInUse", "retry", "FastRetry",
       "Tessaly 6 is running and -noclose was given; nothing was changed; try again later"},
      {1620, "contactSupport", "failed", "Failure",
       "the package is damaged or cut short; nothing was unpacked or installed"},
      {1632, "contactSupport", "failed", "Failure",
       "the package could not unpack into the temporary folder; nothing was installed"},
      {3010, "rebootRequiredToFinish", "softReboot", "SoftReboot",
       "completed; files in use are replaced at the next restart of Windows"},
  };
  return codes;
}
