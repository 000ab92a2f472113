#pragma once
// Owners for the drawing objects the program makes: each is given back or
// deleted exactly once, so that no early return leaks one.
#include <windows.h>

#include "framework/Handles.h"

struct GdiObjectTraits {  // bitmaps, fonts, brushes made by the program
  static HGDIOBJ Invalid() { return nullptr; }
  static void Close(HGDIOBJ object) { DeleteObject(object); }
};
struct MemoryDcTraits {  // CreateCompatibleDC
  static HDC Invalid() { return nullptr; }
  static void Close(HDC dc) { DeleteDC(dc); }
};

using UniqueGdiObject = UniqueResource<HGDIOBJ, GdiObjectTraits>;
using UniqueMemoryDc = UniqueResource<HDC, MemoryDcTraits>;

// A device context got from GetDC, given back to its window.
class CWindowDc {
 public:
  explicit CWindowDc(HWND window) : m_hWnd(window), m_hDC(GetDC(window)) {}
  ~CWindowDc() {
    if (m_hDC) ReleaseDC(m_hWnd, m_hDC);
  }
  CWindowDc(const CWindowDc&) = delete;
  CWindowDc& operator=(const CWindowDc&) = delete;
  HDC Get() const { return m_hDC; }

 private:
  HWND m_hWnd;
  HDC m_hDC;
};
