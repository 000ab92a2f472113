#include "core/Version.h"

CVersion GetSettingsVersion(const CSetupSettings& settings) {
  CVersion version;
  version.m_nMajor = settings.m_nVerMajor;
  version.m_nMinor = settings.m_nVerMinor;
  version.m_nBuild = settings.m_nVerBuild;
  version.m_nRevision = settings.m_nVerRevision;
  return version;
}

void SetSettingsVersion(CSetupSettings& settings, const CVersion& version) {
  settings.m_nVerMajor = version.m_nMajor;
  settings.m_nVerMinor = version.m_nMinor;
  settings.m_nVerBuild = version.m_nBuild;
  settings.m_nVerRevision = version.m_nRevision;
}

uint32_t GetVersionNumber(const CVersion& version) {
  // Unsigned throughout: a large major part wraps instead of overflowing.
  const uint32_t major = static_cast<uint32_t>(version.m_nMajor);
  const uint32_t minor = static_cast<uint32_t>(version.m_nMinor);
  const uint32_t build = static_cast<uint32_t>(version.m_nBuild);
  const uint32_t revision = static_cast<uint32_t>(version.m_nRevision);
  return ((major * 100u + minor) * 100u + build) * 100u + revision;
}

CString FormatVersion(const CVersion& version) {
  CString text;
  text.Format("%d.%02d.%02d.%02d", version.m_nMajor, version.m_nMinor, version.m_nBuild, version.m_nRevision);
  return text;
}

CString FormatDisplayVersion(const CVersion& version) {
  CString text;
  text.Format("%d.%02d.%02d", version.m_nMajor, version.m_nMinor, version.m_nBuild);
  return text;
}
