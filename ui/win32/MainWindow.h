#pragma once
// The main window's layout in Win32: every control of the design in its place, scaled
// to the pixel density of its monitor, the status rows along the bottom edge, the
// menu; what the window does is TForm1's.

#include <windows.h>

#include <memory>

#include "sntp/os/IdNetworkWatch.h"
#include "ui/Controls.h"
#include "ui/Unit1.h"
#include "ui/win32/Controls.h"
#include "ui/win32/Window.h"

class TWin32MainWindow : public TWindowControl, public TWin32Window {
public:
  // `serverPort`: where the sync asks (Unit1.h); the program's is always NTP's.
  explicit TWin32MainWindow(std::uint16_t serverPort = NTPPort);
  ~TWin32MainWindow() override;

  TForm1& Form() { return *FForm; }
  // Shows the window, placed as its design says.
  void Show();
  void Close() override;
  void WatchWakes(bool watch) override;

  // The controls, named as in the design.
  TWin32Static Label3;
  TWin32Edit Edit1;
  TWin32Button Button1;
  TWin32Static Label1;
  TWin32Edit Edit2;
  TWin32UpDown UpDown1;
  TWin32CheckBox CheckBox1;
  TWin32Static Label2;
  TWin32Label Label4;  // the last sync; its hint in a tooltip, it has no click handler
  TWin32Panel Panel1;
  TWin32TickSource Timer1;
  TWin32TickSource WakeTicks;  // the wait after a wake
  TWin32MenuItem About1;
  TWin32MenuItem History1;

protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void MenuCommand(WORD id) override;

private:
  void BuildDesign();
  void CentreOnDesktop();
  // Takes the pixel density of the window's monitor: its font, its size (the design's
  // scaled, or the one Windows suggests), then its layout.
  void ApplyDpi(int dpi, const RECT* suggested);
  // Places every control for the window's pixel density and client size.
  void Layout();

  HFONT FFont = nullptr;
  int FDpi = 96;
  TShowPlacement FPlacement{Form1Design::Position};
  bool FResizing = false;
  SIZE FLaidOutFor{};  // the client size of the last layout
  HWND FLastFocus = nullptr;
  std::unique_ptr<TForm1> FForm;
  std::unique_ptr<TIdNetworkWatch> FNetworkWatch;  // while the automatic sync is on
};
