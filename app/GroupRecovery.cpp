#include "app/GroupRecovery.h"

#include "core/InstallLog.h"
#include "core/PathHelpers.h"

void RecoverGroupFromLog(const char* logPath, const CString& programsDir, const CString& startupDir, CString& group) {
  CLogReader log(logPath);
  if (!log.IsOpen()) return;

  CString programs = programsDir;
  if (!programs.EndsWith('\\')) programs += '\\';
  programs.MakeLower();
  CString startup = startupDir;
  startup.MakeLower();

  CString line, link;
  while (log.ReadLine(line)) {
    if (!GetRecordArgument(line, kTagShellLink, link)) continue;
    CString lowered = link;
    lowered.MakeLower();
    // An empty Startup path occurs in every link: none then names the group.
    if (lowered.StartsWith(programs) && lowered.Find(startup) < 0)
      group = GetParentDir(link.Mid(programs.GetLength()));
  }
}
