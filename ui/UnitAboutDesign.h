#pragma once
// The About window's design: a client area of 351 x 314 pixels at 96 pixels per inch,
// the logo above six labels that fill the width, each aligned to the bottom with its
// text centred, from top to bottom as listed.

#include <cstddef>

#include "ui/Placement.h"

namespace AboutDesign {

inline constexpr char Caption[] = "About";
inline constexpr TWindowPosition Position = TWindowPosition::OwnerCentre;
inline constexpr int ClientWidth = 351;
inline constexpr int ClientHeight = 314;

// Tahoma 13 pixels, Tahoma 11 pixels, or Tahoma 11 pixels blue and underlined.
enum class TLabelStyle { Title, Text, Link };
inline constexpr int TitlePixels = 13;
inline constexpr int TextPixels = 11;

struct TLabelDesign {
  const char* Name;
  const char* DesignCaption;  // replaced before the window is first seen
  int Height;
  TLabelStyle Style;
  bool AnswersClicks;  // a click on it runs its handler
};

inline constexpr TLabelDesign Labels[] = {
    {"lblProductName", "ProductName", 36, TLabelStyle::Title, true},
    {"lblVersion", "Version: ", 32, TLabelStyle::Title, false},
    {"lblCopyright", "Copyright ", 27, TLabelStyle::Text, false},
    {"lblAbout", "About:", 24, TLabelStyle::Link, true},
    {"lblSupport", "Support:", 27, TLabelStyle::Link, true},
    {"lblEmail", "Email:", 26, TLabelStyle::Link, true},
};
inline constexpr std::size_t LabelCount = std::size(Labels);

}  // namespace AboutDesign
