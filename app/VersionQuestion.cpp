#include "app/VersionQuestion.h"

VersionQuestion DecideVersionQuestion(bool silent, const CVersion& installed, const CVersion& incoming) {
  const uint32_t installedNumber = GetVersionNumber(installed);
  const uint32_t incomingNumber = GetVersionNumber(incoming);
  if (silent || installedNumber < incomingNumber) return VersionQuestion::kNone;
  return incomingNumber < installedNumber ? VersionQuestion::kOlderVersion : VersionQuestion::kSameVersion;
}

CString FormatVersionQuestion(VersionQuestion question, const CString& format, const CVersion& installed,
                              const CVersion& incoming) {
  CString text;
  // The formats come from the program's own string table.
  if (question == VersionQuestion::kOlderVersion)
    text.Format(static_cast<const char*>(format), installed.m_nMajor, installed.m_nMinor, installed.m_nBuild,
                installed.m_nRevision, incoming.m_nMajor, incoming.m_nMinor, incoming.m_nBuild,
                incoming.m_nRevision);
  else if (question == VersionQuestion::kSameVersion)
    text.Format(static_cast<const char*>(format), incoming.m_nMajor, incoming.m_nMinor, incoming.m_nBuild,
                incoming.m_nRevision);
  return text;
}
