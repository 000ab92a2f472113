#include "core/InstallSpace.h"

#include <algorithm>
#include <limits>

namespace {

constexpr uint64_t kKilobyte = 1024;
constexpr int64_t kMostBytes = std::numeric_limits<int64_t>::max();
constexpr int64_t kLeastBytes = std::numeric_limits<int64_t>::min();

int64_t Clamped(uint64_t size) { return size > static_cast<uint64_t>(kMostBytes) ? kMostBytes : static_cast<int64_t>(size); }

int64_t SaturatingAdd(int64_t a, int64_t b) {
  if (b > 0 && a > kMostBytes - b) return kMostBytes;
  if (b < 0 && a < kLeastBytes - b) return kLeastBytes;
  return a + b;
}

// The value in tenths of the unit, rounded up or down.
uint64_t Tenths(uint64_t bytes, uint64_t unit, bool roundUp) {
  const uint64_t whole = bytes / unit;
  const uint64_t rest = (bytes % unit) * 10;  // unit <= 2^30, so no overflow
  return whole * 10 + rest / unit + (roundUp && rest % unit != 0 ? 1 : 0);
}

// Decimal digits without printf: the shipped program's runtime does not
// know every 64-bit format on every Windows.
CString Decimal(uint64_t value) {
  char digits[24];
  char* first = digits + sizeof digits;
  *--first = '\0';
  do {
    *--first = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return CString(first);
}

CString FormatIn(uint64_t bytes, uint64_t unit, const char* unitName, bool roundUp) {
  if (unit == 1) return Decimal(bytes) + " " + unitName;
  const uint64_t tenths = Tenths(bytes, unit, roundUp);
  return Decimal(tenths / 10) + "." + Decimal(tenths % 10) + " " + unitName;
}

}  // namespace

uint64_t CSpaceNeed::OnDisk(uint64_t size) const {
  if (m_nCluster <= 1 || size % m_nCluster == 0) return size;
  const uint64_t rounded = size - size % m_nCluster;
  return rounded > std::numeric_limits<uint64_t>::max() - m_nCluster ? std::numeric_limits<uint64_t>::max()
                                                                      : rounded + m_nCluster;
}

void CSpaceNeed::AddCopy(uint64_t newSize, uint64_t replacedSize) {
  const int64_t added = Clamped(OnDisk(newSize));
  // While the new copy is written the old file is still there.
  const int64_t during = SaturatingAdd(m_nNow, added);
  if (during > 0) m_nPeak = std::max(m_nPeak, static_cast<uint64_t>(during));
  m_nNow = SaturatingAdd(during, -Clamped(OnDisk(replacedSize)));
}

void FormatSpaceFigures(uint64_t needed, uint64_t free, CString& neededText, CString& freeText) {
  struct Unit {
    uint64_t m_nBytes;
    const char* m_pszName;
  };
  static const Unit kUnits[] = {
      {kKilobyte * kKilobyte * kKilobyte, "GB"}, {kKilobyte * kKilobyte, "MB"}, {kKilobyte, "KB"}, {1, "bytes"}};
  const uint64_t larger = std::max(needed, free);
  const Unit* unit = &kUnits[3];
  for (const Unit& candidate : kUnits) {
    if (larger >= candidate.m_nBytes) {
      unit = &candidate;
      break;
    }
  }
  neededText = FormatIn(needed, unit->m_nBytes, unit->m_pszName, true);
  freeText = FormatIn(free, unit->m_nBytes, unit->m_pszName, false);
}
