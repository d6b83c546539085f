#pragma once
// Where a window opens, in the screen's pixels, and how wide its labels are.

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

// Where a window's design places it.
enum class TWindowPosition {
  DesktopCentre,  // at the centre of the whole desktop when first shown; later where the user put it
  OwnerCentre,    // at the centre of its owner each time it is shown, wherever the owner is then
};

// Decides, show by show, whether a window goes to its design's position; the window's
// handlers (FormShow) run at every show all the same.
class TShowPlacement {
public:
  explicit constexpr TShowPlacement(TWindowPosition position) : FPosition(position) {}
  // Whether the show now beginning places the window.
  constexpr bool PlaceNow() {
    const bool first = !FShown;
    FShown = true;
    return first || FPosition == TWindowPosition::OwnerCentre;
  }

private:
  TWindowPosition FPosition;
  bool FShown = false;
};

// A label stands as wide as its design, or as its caption where a font makes that wider.
constexpr int FittedLabelWidth(int designWidth, int captionWidth) { return std::max(designWidth, captionWidth); }
