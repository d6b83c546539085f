#include "ui/win32/MainWindow.h"

#include "sntp/os/IdUtf16.h"
#include "ui/ErrorBox.h"
#include "ui/Placement.h"
#include "ui/Unit1Design.h"
#include "ui/win32/Accessibility.h"
#include "ui/win32/Dpi.h"
#include "ui/win32/Settings.h"

namespace {

using namespace Form1Design;

constexpr wchar_t WindowClass[] = L"QuorvelMainWindow";
// The frame paints none of its controls' area: each control is painted once.
constexpr DWORD Style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME | WS_CLIPCHILDREN;
// Tab and the arrow keys move between the controls, as in a dialog.
constexpr DWORD ExStyle = WS_EX_CONTROLPARENT;
// Above IDOK and IDCANCEL (1, 2), which Enter and Escape give.
constexpr WORD About1Id = 101;
constexpr WORD History1Id = 102;
constexpr UINT_PTR Timer1Id = 101;
constexpr UINT_PTR WakeTicksId = 102;
// Posted by the network's watch, from a thread of the system's.
constexpr UINT NetworkReturnedMessage = WM_APP + 2;

std::wstring Wide(const char* text) { return Utf16(text); }

}  // namespace

TWin32MainWindow::TWin32MainWindow(std::uint16_t serverPort)
    : Timer1(Timer1Id), WakeTicks(WakeTicksId), About1(About1Id), History1(History1Id) {
  BuildDesign();
  FForm =
      std::make_unique<TForm1>(TForm1Controls{*this, Edit1, CheckBox1, Edit2, UpDown1, Button1, Label4, Panel1, Timer1,
                                              WakeTicks, About1, History1, SystemRecord(), Win32UserSettings()},
                               serverPort);
}

TWin32MainWindow::~TWin32MainWindow() {
  FNetworkWatch.reset();
  FForm.reset();
  DeleteObject(FFont);
}

void TWin32MainWindow::BuildDesign() {
  HMENU menu = CreateMenu();
  AppendMenuW(menu, MF_STRING, About1Id, Wide(About1Caption).c_str());
  AppendMenuW(menu, MF_STRING, History1Id, Wide(History1Caption).c_str());
  CreateTopLevel(*this, WindowClass, LoadIconW(GetModuleHandleW(nullptr), L"MAINICON"), Style, ExStyle, Caption,
                 nullptr, menu);

  // Made in tab order; each field's label comes just before it, so it names the field.
  Label3.Create(FHandle, WC_STATICW, Wide(Label3Caption), SS_LEFT);
  Edit1.Create(FHandle, WC_EDITW, Wide(DefaultServer), WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
  Button1.Create(FHandle, WC_BUTTONW, Wide(Button1Caption), WS_TABSTOP | BS_PUSHBUTTON);
  Label1.Create(FHandle, WC_STATICW, Wide(Label1Caption), SS_LEFT);
  Edit2.Create(FHandle, WC_EDITW, Wide(Edit2Text), WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
  UpDown1.Create(FHandle, UPDOWN_CLASSW, L"", 0);
  CheckBox1.Create(FHandle, WC_BUTTONW, L"", WS_TABSTOP | BS_AUTOCHECKBOX);
  Label2.Create(FHandle, WC_STATICW, Wide(Label2Caption), SS_LEFT);
  // SS_NOTIFY lets the pointer reach it, for its tooltip.
  Label4.Create(FHandle, WC_STATICW, L"", SS_CENTER | SS_NOPREFIX | SS_NOTIFY);
  Panel1.Create(FHandle, WC_STATICW, L"", SS_OWNERDRAW | SS_NOTIFY);

  Edit2.Subclass();
  Edit2.SetArrows(&UpDown1);
  UpDown1.Bind(Edit2.Handle());
  Edit1.AddTooltip(FHandle);
  Panel1.AddTooltip(FHandle);
  Label4.AddTooltip(FHandle);
  SetAccessibleName(CheckBox1.Handle(), CHILDID_SELF, Wide(CheckBox1Name));
  SetAccessibleName(UpDown1.Handle(), 1, Wide(UpArrowName));
  SetAccessibleName(UpDown1.Handle(), 2, Wide(DownArrowName));
  Timer1.SetWindow(FHandle);
  WakeTicks.SetWindow(FHandle);

  ApplyDpi(DpiOf(FHandle), nullptr);
}

void TWin32MainWindow::ApplyDpi(int dpi, const RECT* suggested) {
  FDpi = dpi;
  const HFONT previous = FFont;
  FFont = CreateDesignFont(FontPixels, FDpi);
  RECT frame{};
  if (suggested != nullptr) {
    frame = *suggested;
  } else {
    GetWindowRect(FHandle, &frame);
    const SIZE outer = OuterSize(Style, ExStyle, true, Scaled(ClientWidth, dpi), Scaled(ClientHeight, dpi), dpi);
    frame.right = frame.left + outer.cx;
    frame.bottom = frame.top + outer.cy;
  }
  // One layout, once the size is the new one.
  FResizing = true;
  SetWindowPos(FHandle, nullptr, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  FResizing = false;
  Layout();
  if (previous != nullptr) DeleteObject(previous);
}

void TWin32MainWindow::Layout() {
  // Sizes come before the controls and their font are there.
  if (FFont == nullptr) return;
  Label3.PlaceFitting(Form1Design::Label3, FDpi, FFont);
  Edit1.Place(Form1Design::Edit1, FDpi, FFont);
  Button1.Place(Form1Design::Button1, FDpi, FFont);
  Label1.PlaceFitting(Form1Design::Label1, FDpi, FFont);
  Edit2.Place(Form1Design::Edit2, FDpi, FFont);
  UpDown1.Place(Form1Design::UpDown1, FDpi, FFont);
  CheckBox1.Place(Form1Design::CheckBox1, FDpi, FFont);
  Label2.PlaceFitting(Form1Design::Label2, FDpi, FFont);
  // The status rows keep to the bottom edge over the full width.
  RECT client{};
  GetClientRect(FHandle, &client);
  FLaidOutFor = {client.right, client.bottom};
  const int width = MulDiv(client.right, DesignDpi, FDpi);
  const int height = MulDiv(client.bottom, DesignDpi, FDpi);
  Panel1.Place({0, height - Panel1Height, width, Panel1Height}, FDpi, FFont);
  Label4.Place({0, height - Panel1Height - Label4Height, width, Label4Height}, FDpi, FFont);
}

void TWin32MainWindow::CentreOnDesktop() {
  const TScreenRect desktop{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  RECT frame{};
  GetWindowRect(FHandle, &frame);
  const TScreenPoint corner = CentredIn(desktop, frame.right - frame.left, frame.bottom - frame.top);
  SetWindowPos(FHandle, nullptr, corner.X, corner.Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWin32MainWindow::Show() {
  if (FPlacement.PlaceNow()) {
    // Placed first, then laid out for the monitor the window ended up on, and placed
    // again at that size.
    CentreOnDesktop();
    if (const int dpi = DpiOf(FHandle); dpi != FDpi) {
      ApplyDpi(dpi, nullptr);
      CentreOnDesktop();
    }
  }
  ShowWindow(FHandle, SW_SHOW);
  UpdateWindow(FHandle);
  if (OnShow) Dispatch(OnShow);
}

void TWin32MainWindow::Close() { PostMessageW(FHandle, WM_CLOSE, 0, 0); }

// The network is watched while the automatic sync is on, so a window without it never
// loads the library that watches; a resume comes as a message to every window anyway.
void TWin32MainWindow::WatchWakes(bool watch) {
  if (!watch) {
    FNetworkWatch.reset();
  } else if (!FNetworkWatch) {
    const HWND window = FHandle;
    FNetworkWatch = std::make_unique<TIdNetworkWatch>([window] { PostMessageW(window, NetworkReturnedMessage, 0, 0); });
  }
}

void TWin32MainWindow::MenuCommand(WORD id) {
  if (id == About1.Id()) About1.Click();
  if (id == History1.Id()) History1.Click();
}

LRESULT TWin32MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == Timer1.Id()) Timer1.Tick();
      if (wParam == WakeTicks.Id()) WakeTicks.Tick();
      return 0;
    case WM_SIZE:
      // The first showing reports the size the window was laid out for: nothing moves.
      if (!FResizing && (LOWORD(lParam) != FLaidOutFor.cx || HIWORD(lParam) != FLaidOutFor.cy)) Layout();
      return 0;
    case WM_DPICHANGED: ApplyDpi(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam)); return 0;
    case WM_ACTIVATE:
      // The focus comes back to the control that had it.
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus != nullptr && IsChild(FHandle, focus)) FLastFocus = focus;
      } else if (FLastFocus != nullptr && IsWindow(FLastFocus)) {
        SetFocus(FLastFocus);
        return 0;
      }
      break;
    case WM_CLOSE:
      if (QueryClose()) DestroyWindow(FHandle);
      return 0;
    case WM_QUERYENDSESSION:
      // The session ending is asked as a close is, and always consented to.
      QueryClose();
      return TRUE;
    case WM_ENDSESSION:
      // The session goes on after all: so does the window.
      if (wParam == FALSE && OnCloseCancelled) Dispatch(OnCloseCancelled);
      return 0;
    case WM_POWERBROADCAST:
      // Every resume brings PBT_APMRESUMEAUTOMATIC, one that a user caused also
      // PBT_APMRESUMESUSPEND: the wait after a wake makes the two one sync.
      if ((wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMESUSPEND) && OnWake) Dispatch(OnWake);
      return TRUE;
    case WM_TIMECHANGE:
      // Sent by whoever set the clock (this program's setter too), to every top-level window.
      if (OnClockChanged) Dispatch(OnClockChanged);
      return 0;
    case NetworkReturnedMessage:
      if (OnWake) Dispatch(OnWake);
      return 0;
    case WM_DESTROY:
      // The program ends once control is back in the outermost message loop.
      PostQuitMessage(0);
      return 0;
    default: break;
  }
  return TWin32Window::HandleMessage(message, wParam, lParam);
}
