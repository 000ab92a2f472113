#include "framework/ScaledBitmap.h"

namespace {
// Selects an object into a memory DC for the life of the scope.
class CSelection {
 public:
  CSelection(HDC dc, HGDIOBJ object) : m_hDC(dc), m_hOld(SelectObject(dc, object)) {}
  ~CSelection() { SelectObject(m_hDC, m_hOld); }
  CSelection(const CSelection&) = delete;
  CSelection& operator=(const CSelection&) = delete;
  bool IsValid() const { return m_hOld != nullptr && m_hOld != HGDI_ERROR; }

 private:
  HDC m_hDC;
  HGDIOBJ m_hOld;
};
}  // namespace

UniqueGdiObject ScaleBitmap(HBITMAP source, int width, int height) {
  BITMAP size = {};
  if (width <= 0 || height <= 0 || GetObjectA(source, sizeof size, &size) == 0) return UniqueGdiObject();
  const CWindowDc screen(nullptr);
  UniqueMemoryDc from(CreateCompatibleDC(screen.Get()));
  UniqueMemoryDc to(CreateCompatibleDC(screen.Get()));
  UniqueGdiObject scaled(CreateCompatibleBitmap(screen.Get(), width, height));
  if (!from || !to || !scaled) return UniqueGdiObject();
  {
    const CSelection readFrom(from.Get(), source);
    const CSelection drawTo(to.Get(), scaled.Get());
    if (!readFrom.IsValid() || !drawTo.IsValid()) return UniqueGdiObject();
    // HALFTONE needs the brush origin set after the mode.
    SetStretchBltMode(to.Get(), HALFTONE);
    SetBrushOrgEx(to.Get(), 0, 0, nullptr);
    if (!StretchBlt(to.Get(), 0, 0, width, height, from.Get(), 0, 0, size.bmWidth, size.bmHeight, SRCCOPY))
      return UniqueGdiObject();
  }
  return scaled;
}
