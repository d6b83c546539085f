#pragma once
// Where a window opens, in the screen's pixels.

#include <algorithm>

struct TScreenRect {
  int Left;
  int Top;
  int Width;
  int Height;
};

struct TScreenPoint {
  int X;
  int Y;
};

// The top left corner that puts a window of the given outer size at the centre of
// `area`, never left of or above the area's top left corner.
constexpr TScreenPoint CentredIn(const TScreenRect& area, int width, int height) {
  return {std::max(area.Left + (area.Width - width) / 2, area.Left),
          std::max(area.Top + (area.Height - height) / 2, area.Top)};
}
