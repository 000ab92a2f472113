#include "tests/e2e/IconMatch.h"

#include <vector>

#include "framework/Handles.h"

namespace {

struct MemoryDcTraits {
  static HDC Invalid() { return nullptr; }
  static void Close(HDC dc) { DeleteDC(dc); }
};
struct GdiObjectTraits {
  static HGDIOBJ Invalid() { return nullptr; }
  static void Close(HGDIOBJ object) { DeleteObject(object); }
};
using UniqueMemoryDc = UniqueResource<HDC, MemoryDcTraits>;
using UniqueGdiObject = UniqueResource<HGDIOBJ, GdiObjectTraits>;

// The screen's device context, given back when done.
class CScreenDc {
 public:
  CScreenDc() : m_dc(GetDC(nullptr)) {}
  ~CScreenDc() {
    if (m_dc) ReleaseDC(nullptr, m_dc);
  }
  CScreenDc(const CScreenDc&) = delete;
  CScreenDc& operator=(const CScreenDc&) = delete;
  HDC Get() const { return m_dc; }

 private:
  HDC m_dc;
};

using Pixels = std::vector<DWORD>;  // 0x00RRGGBB, rows from the top

// A 32-bit picture of width x height that a routine draws into.
template <class Draw>
Pixels DrawPixels(int width, int height, Draw draw) {
  CScreenDc screen;
  UniqueMemoryDc memory(CreateCompatibleDC(screen.Get()));
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  UniqueGdiObject bitmap(CreateDIBSection(memory.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!memory || !bitmap || bits == nullptr) return {};
  HGDIOBJ previous = SelectObject(memory.Get(), bitmap.Get());
  draw(memory.Get(), screen.Get(), static_cast<DWORD*>(bits));
  GdiFlush();
  Pixels pixels(static_cast<DWORD*>(bits), static_cast<DWORD*>(bits) + width * height);
  SelectObject(memory.Get(), previous);
  for (DWORD& pixel : pixels) pixel &= 0x00FFFFFF;
  return pixels;
}

Pixels CaptureScreen(const RECT& area) {
  return DrawPixels(area.right - area.left, area.bottom - area.top, [&](HDC memory, HDC screen, DWORD*) {
    BitBlt(memory, 0, 0, area.right - area.left, area.bottom - area.top, screen, area.left, area.top, SRCCOPY);
  });
}

Pixels RenderIcon(HICON icon, int width, int height, DWORD background) {
  return DrawPixels(width, height, [&](HDC memory, HDC, DWORD* bits) {
    for (int i = 0; i < width * height; ++i) bits[i] = background;
    DrawIconEx(memory, 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
  });
}

struct StandardIcon {
  BoxIcon m_icon;
  LPCSTR m_pszId;
};

const StandardIcon g_standardIcons[] = {
    {BoxIcon::Exclamation, IDI_EXCLAMATION},
    {BoxIcon::Question, IDI_QUESTION},
    {BoxIcon::Information, IDI_INFORMATION},
    {BoxIcon::Hand, IDI_HAND},
};

}  // namespace

const char* DescribeBoxIcon(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::None: return "none";
    case BoxIcon::Exclamation: return "exclamation";
    case BoxIcon::Question: return "question";
    case BoxIcon::Information: return "information";
    case BoxIcon::Hand: return "stop (hand)";
    case BoxIcon::Unknown: break;
  }
  return "unknown";
}

BoxIcon MatchStandardIcon(HWND iconStatic) {
  RECT area;
  if (!GetWindowRect(iconStatic, &area) || area.right <= area.left || area.bottom <= area.top) return BoxIcon::Unknown;
  // One column to the left of the control gives the box's background.
  area.left -= 1;
  const Pixels shown = CaptureScreen(area);
  if (shown.empty()) return BoxIcon::Unknown;
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  const DWORD background = shown[0];

  Pixels iconPart;
  for (int y = 0; y < height; ++y)
    iconPart.insert(iconPart.end(), shown.begin() + y * width + 1, shown.begin() + (y + 1) * width);
  for (const StandardIcon& candidate : g_standardIcons)
    if (RenderIcon(LoadIconA(nullptr, candidate.m_pszId), width - 1, height, background) == iconPart)
      return candidate.m_icon;
  return BoxIcon::Unknown;
}
