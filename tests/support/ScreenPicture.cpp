#include "tests/support/ScreenPicture.h"

#include "tests/support/FileBytes.h"
#include "tests/support/PngWriter.h"

namespace {

// Device contexts and the bitmap, each released once.
struct ScreenDc {
  HDC m_dc = GetDC(nullptr);
  ~ScreenDc() { ReleaseDC(nullptr, m_dc); }
};
struct MemoryDc {
  explicit MemoryDc(HDC like) : m_dc(CreateCompatibleDC(like)) {}
  ~MemoryDc() { DeleteDC(m_dc); }
  HDC m_dc;
};
struct Bitmap {
  Bitmap(HDC like, int width, int height) : m_bitmap(CreateCompatibleBitmap(like, width, height)) {}
  ~Bitmap() { DeleteObject(m_bitmap); }
  HBITMAP m_bitmap;
};

}  // namespace

ScreenPicture CaptureWindow(HWND wnd) {
  ScreenPicture picture;
  RECT rect;
  if (!GetWindowRect(wnd, &rect) || rect.right <= rect.left || rect.bottom <= rect.top) return picture;
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;

  ScreenDc screen;
  MemoryDc memory(screen.m_dc);
  Bitmap bitmap(screen.m_dc, width, height);
  HGDIOBJ old = SelectObject(memory.m_dc, bitmap.m_bitmap);
  const BOOL copied = BitBlt(memory.m_dc, 0, 0, width, height, screen.m_dc, rect.left, rect.top, SRCCOPY);
  SelectObject(memory.m_dc, old);
  if (!copied) return picture;

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<unsigned char> bgrx(static_cast<size_t>(width) * height * 4);
  if (GetDIBits(memory.m_dc, bitmap.m_bitmap, 0, height, bgrx.data(), &info, DIB_RGB_COLORS) != height)
    return picture;

  picture.m_nWidth = width;
  picture.m_nHeight = height;
  picture.m_rgb.resize(static_cast<size_t>(width) * height * 3);
  for (size_t pixel = 0; pixel < static_cast<size_t>(width) * height; ++pixel) {
    picture.m_rgb[pixel * 3] = bgrx[pixel * 4 + 2];
    picture.m_rgb[pixel * 3 + 1] = bgrx[pixel * 4 + 1];
    picture.m_rgb[pixel * 3 + 2] = bgrx[pixel * 4];
  }
  return picture;
}

CString GetPictureFolder() {
  char folder[MAX_PATH] = "";
  const DWORD length = GetEnvironmentVariableA("TSL_PICTURE_DIR", folder, sizeof folder);
  if (length == 0 || length >= sizeof folder) return CString();
  CString path(folder);
  path.TrimRight("\\/");
  return path;
}

bool SaveWindowPicture(HWND wnd, const CString& name) {
  const CString folder = GetPictureFolder();
  if (folder.IsEmpty()) return true;
  const ScreenPicture picture = CaptureWindow(wnd);
  const std::string png = EncodePng(picture.m_nWidth, picture.m_nHeight, picture.m_rgb);
  return !png.empty() && WriteFileBytes(folder + "\\" + name + ".png", png);
}
