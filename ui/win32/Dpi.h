#pragma once
// Pixels per inch of the monitor a window is on, and the design's 96-dpi pixels
// scaled to it. The program is per-monitor aware (its manifest says so): it lays its
// windows out afresh when one moves to a monitor of another density.

#include <windows.h>

#include "ui/Unit1Design.h"

inline constexpr int DesignDpi = 96;

// The window's dots per inch; the system's where Windows can't tell per window.
int DpiOf(HWND window);

inline int Scaled(int designPixels, int dpi) { return MulDiv(designPixels, dpi, DesignDpi); }

inline RECT ScaledRect(const TDesignPlace& place, int dpi) {
  const int left = Scaled(place.Left, dpi);
  const int top = Scaled(place.Top, dpi);
  return {left, top, left + Scaled(place.Width, dpi), top + Scaled(place.Height, dpi)};
}

// The outer size of a window whose client area is `width` x `height` at `dpi`.
SIZE OuterSize(DWORD style, DWORD exStyle, bool menu, int width, int height, int dpi);

// A font of the design's face, `designPixels` high at 96 dpi, for `dpi`.
HFONT CreateDesignFont(int designPixels, int dpi);
