#pragma once
// The main window's design: its texts, and each control's place (left, top, width,
// height) in pixels at 96 pixels per inch, which the toolkits scale to the screen.
// Tab order: Edit1, Button1, Edit2, CheckBox1; the labels, the arrows and the status
// panel take no focus from the Tab key.

#include "ui/Placement.h"

struct TDesignPlace {
  int Left;
  int Top;
  int Width;
  int Height;
};

namespace Form1Design {

inline constexpr char Caption[] = "Quorvel";
inline constexpr TWindowPosition Position = TWindowPosition::DesktopCentre;
inline constexpr int ClientWidth = 441;
inline constexpr int ClientHeight = 315;
// Tahoma, 11 pixels high at 96 pixels per inch (8 points).
inline constexpr char FontFace[] = "Tahoma";
inline constexpr int FontPixels = 11;

// The servers asked unless the user types others: four NTS services of four operators
// that offer them for public use (not the pool's names, whose project asks vendors not
// to ship them). Their time is authenticated, one that lies or is down is outvoted, and
// a clock far off is set when three agree.
inline constexpr char DefaultServer[] =
    "nts://time.cloudflare.com nts://any.time.nl nts://nts.netnod.se nts://ptbtime1.ptb.de";

inline constexpr char Label3Caption[] = "NTP Server:";
inline constexpr TDesignPlace Label3{61, 35, 58, 13};
inline constexpr TDesignPlace Edit1{142, 32, 171, 21};
inline constexpr TDesignPlace CheckBox1{36, 61, 19, 17};
inline constexpr char Label1Caption[] = "Sync Interval:";
inline constexpr TDesignPlace Label1{61, 62, 68, 13};
inline constexpr char Edit2Text[] = "5000";
inline constexpr TDesignPlace Edit2{142, 59, 171, 21};
inline constexpr TDesignPlace UpDown1{313, 59, 17, 21};
inline constexpr char Label2Caption[] = "ms";
inline constexpr TDesignPlace Label2{335, 62, 13, 13};
inline constexpr char Button1Caption[] = "Sync";
inline constexpr TDesignPlace Button1{142, 104, 171, 65};
// Along the bottom edge over the full width, the status panel below the label.
inline constexpr int Label4Height = 13;
inline constexpr int Panel1Height = 41;
inline constexpr char About1Caption[] = "About";
inline constexpr char History1Caption[] = "History";

// Names for screen readers where no label names a control.
inline constexpr char CheckBox1Name[] = "Repeat the sync automatically";
inline constexpr char UpArrowName[] = "Increase interval";
inline constexpr char DownArrowName[] = "Decrease interval";

}  // namespace Form1Design
