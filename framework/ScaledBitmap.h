#pragma once
// A bitmap drawn again at another size with halftoning, so that a picture
// made for 96 dots per inch stays smooth at a larger scale.
#include <windows.h>

#include "framework/GdiHandles.h"

// A new bitmap of width x height holding source scaled; none on failure.
UniqueGdiObject ScaleBitmap(HBITMAP source, int width, int height);
