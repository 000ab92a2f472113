#include "core/LogFormat.h"

const char* GetLogRoleName(LogRole role) {
  switch (role) {
    case LogRole::kSetup:
      return "setup";
    case LogRole::kUninstaller:
      return "uninstaller";
    case LogRole::kRemovalStage:
      return "removal stage";
    case LogRole::kPackage:
      return "package";
  }
  return "?";
}

namespace {

// Control bytes would break the line apart; tabs and breaks become visible
// escapes, every other byte (double-byte characters included) stays.
CString KeepOnOneLine(const char* text) {
  CString out;
  for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
    if (*p == '\r') {
      if (p[1] != '\n') out += "\\n";
    } else if (*p == '\n') {
      out += "\\n";
    } else if (*p == '\t') {
      out += ' ';
    } else if (static_cast<unsigned char>(*p) < 0x20) {
      out += '?';
    } else {
      out += *p;
    }
  }
  return out;
}

}  // namespace

CString FormatLogLine(const LogTime& time, LogRole role, const char* text) {
  CString line;
  line.Format("%04d-%02d-%02d %02d:%02d:%02d.%03d %s: ", time.m_nYear, time.m_nMonth, time.m_nDay, time.m_nHour,
              time.m_nMinute, time.m_nSecond, time.m_nMilliseconds, GetLogRoleName(role));
  return line + KeepOnOneLine(text) + "\r\n";
}

CString FormatFailure(const char* step, const char* subject, unsigned long error, const char* errorText) {
  CString text;
  text.Format("FAILED: %s \"%s\": error %lu", step != nullptr ? step : "", subject != nullptr ? subject : "", error);
  if (errorText != nullptr && *errorText != '\0') text += CString(" (") + errorText + ")";
  return text;
}

const char* DescribeExitStatus(int status) {
  switch (status) {
    case 0:
      return "completed";
    case 1:
      return "the setup folder is damaged; nothing was installed";
    case 5:
      return "the install folder cannot be written; nothing was changed";
    case 112:
      return "not enough free space on the disk; nothing was installed";
    case 740:
      return "an installation for all users needs administrator rights; nothing was installed";
    case 1113:
      return "setup's folder has a name that the system code page cannot spell; nothing was installed";
    case 1602:
      return "stopped by the user; nothing was changed";
    case 1603:
      return "failed";
    case 1618:
      return "a running copy of Tessaly 6 was left open (-noclose); nothing was changed, try again later";
    case 1620:
      return "the package is damaged or cut short; nothing was unpacked or installed";
    case 1632:
      return "the package could not unpack into the temporary folder; nothing was installed";
    case 3010:
      return "completed; the next restart of Windows finishes it";
  }
  return "unknown status";
}
