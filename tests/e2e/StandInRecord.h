#pragma once
// The record of one stand-in, held by the test: created before the stand-in
// starts and read after it ended, so what it wrote survives its termination.
#include <windows.h>

#include <sstream>
#include <string>
#include <vector>

#include "demo/StandInRecord.h"
#include "framework/Handles.h"
#include "framework/String.h"

class CStandInRecord {
 public:
  // `name` is unique to this test process and stand-in.
  explicit CStandInRecord(const CString& name) : m_strName(name) {
    m_mapping.Reset(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                       sizeof(StandInRecordRegion), name));
    if (m_mapping && GetLastError() == ERROR_ALREADY_EXISTS) m_mapping.Reset();
    if (m_mapping) m_view.Reset(MapViewOfFile(m_mapping.Get(), FILE_MAP_READ, 0, 0, 0));
  }
  bool IsValid() const { return m_view.IsValid(); }
  const CString& GetName() const { return m_strName; }

  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    const auto* region = static_cast<const StandInRecordRegion*>(m_view.Get());
    if (region == nullptr) return lines;
    // The view is read-only: a plain read, then a barrier before the bytes.
    const std::int32_t length = region->m_nLength;
    MemoryBarrier();
    if (length < 0 || length > static_cast<std::int32_t>(sizeof region->m_text)) return lines;
    std::istringstream text(std::string(region->m_text, length));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }

 private:
  CString m_strName;
  UniqueHandle m_mapping;
  UniqueMappedView m_view;
};
