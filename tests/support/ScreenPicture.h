#pragma once
// Pictures of windows as they stand on the screen, saved as PNG files into
// the folder that the environment variable TSL_PICTURE_DIR names.
#include <windows.h>

#include <vector>

#include "framework/String.h"

struct ScreenPicture {
  int m_nWidth = 0;
  int m_nHeight = 0;
  std::vector<unsigned char> m_rgb;  // top row first, 3 bytes a pixel
};

// The screen's pixels under the window's rectangle (frame and caption
// included), as any window above it would cover them.
ScreenPicture CaptureWindow(HWND wnd);

// The folder named by TSL_PICTURE_DIR; empty when pictures are not wanted.
CString GetPictureFolder();

// Saves the window's picture as <folder>\<name>.png. True when saved, or
// when no pictures are wanted.
bool SaveWindowPicture(HWND wnd, const CString& name);
