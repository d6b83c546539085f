#pragma once
// The History window's design, in pixels at 96 pixels per inch: the plot above, the
// same figures as lines below it. Placed at the centre of the main window; a dialog's
// frame.

#include "ui/Placement.h"
#include "ui/Unit1Design.h"

namespace HistoryDesign {

inline constexpr char Caption[] = "History";
inline constexpr TWindowPosition Position = TWindowPosition::OwnerCentre;
inline constexpr int ClientWidth = 480;
inline constexpr int ClientHeight = 400;
inline constexpr TDesignPlace Plot{0, 0, 480, 240};
// The list's label comes just before it, so screen readers name the list by it.
inline constexpr char FiguresCaption[] = "The syncs of this run:";
inline constexpr TDesignPlace FiguresLabel{8, 246, 464, 16};
inline constexpr TDesignPlace Figures{8, 264, 464, 128};
// The plot's margins, inside its place: room for the offsets' labels at the left and
// the times' below.
inline constexpr int PlotLeft = 64;
inline constexpr int PlotRight = 12;
inline constexpr int PlotTop = 12;
inline constexpr int PlotBottom = 24;
// The plot's name for screen readers, which read its figures in the list.
inline constexpr char PlotName[] = "Offsets over time";

}  // namespace HistoryDesign
