#include "ui/win32/AboutWindow.h"

#include "ui/ErrorBox.h"
#include "ui/Placement.h"
#include "ui/win32/Dpi.h"

namespace {

using AboutDesign::TLabelStyle;

constexpr wchar_t WindowClass[] = L"QuorvelAboutWindow";
// A dialog's frame: fixed size, no minimise or maximise box, a close box.
constexpr DWORD Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME;
constexpr DWORD ExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
// A line of text 11 pixels high, at 96 dpi.
constexpr int LinkLineHeight = 15;

}  // namespace

TWin32AboutWindow::TWin32AboutWindow(HWND owner)
    : FOwner(owner),
      FForm(std::make_unique<TfrmAbout>(
          TfrmAboutControls{*this, lblProductName, lblVersion, lblCopyright, lblAbout, lblSupport, lblEmail})) {}

void TWin32AboutWindow::Create() {
  CreateTopLevel(*this, WindowClass, nullptr, Style, ExStyle, AboutDesign::Caption, FOwner, nullptr);
  const auto labels = Labels();
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const AboutDesign::TLabelDesign& design = AboutDesign::Labels[i];
    if (design.Style == TLabelStyle::Link)
      labels[i]->Create(FHandle, WC_LINK, L"", WS_TABSTOP);
    else
      labels[i]->Create(FHandle, WC_STATICW, L"",
                        SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX | (design.AnswersClicks ? SS_NOTIFY : 0));
    labels[i]->SetCaption(design.DesignCaption);
  }
}

TWin32AboutWindow::~TWin32AboutWindow() {
  FForm.reset();
  DeleteObject(FTitleFont);
  DeleteObject(FTextFont);
}

std::array<TWin32ClickLabel*, AboutDesign::LabelCount> TWin32AboutWindow::Labels() {
  return {&lblProductName, &lblVersion, &lblCopyright, &lblAbout, &lblSupport, &lblEmail};
}

void TWin32AboutWindow::ApplyDpi(int dpi, const RECT* suggested) {
  // The fonts are made again only for another pixel density.
  if (FTitleFont == nullptr || dpi != FDpi) {
    FDpi = dpi;
    DeleteObject(FTitleFont);
    DeleteObject(FTextFont);
    FTitleFont = CreateDesignFont(AboutDesign::TitlePixels, FDpi);
    FTextFont = CreateDesignFont(AboutDesign::TextPixels, FDpi);
  }
  if (suggested != nullptr) {
    SetWindowPos(FHandle, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    const SIZE outer = OuterSize(Style, ExStyle, false, Scaled(AboutDesign::ClientWidth, FDpi),
                                 Scaled(AboutDesign::ClientHeight, FDpi), FDpi);
    SetWindowPos(FHandle, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  Layout();
  InvalidateRect(FHandle, nullptr, TRUE);
}

void TWin32AboutWindow::Layout() {
  // The labels stand at the bottom, the last lowest; the picture fills what is above.
  int bottom = AboutDesign::ClientHeight;
  const auto labels = Labels();
  for (std::size_t i = labels.size(); i-- > 0;) {
    const AboutDesign::TLabelDesign& design = AboutDesign::Labels[i];
    bottom -= design.Height;
    const HFONT font = design.Style == TLabelStyle::Title ? FTitleFont : FTextFont;
    TDesignPlace place{0, bottom, AboutDesign::ClientWidth, design.Height};
    if (design.Style == TLabelStyle::Link) {
      // A link has no centred text of its own: it stands centred at its caption's width,
      // measured in its font.
      const int width = MulDiv(TextWidth(labels[i]->Handle(), font, labels[i]->ShownText()), DesignDpi, FDpi) + 2;
      place = {(AboutDesign::ClientWidth - width) / 2, bottom + (design.Height - LinkLineHeight) / 2, width,
               LinkLineHeight};
    }
    labels[i]->Place(place, FDpi, font);
  }
  FImageArea = {0, 0, Scaled(AboutDesign::ClientWidth, FDpi), Scaled(bottom, FDpi)};
}

void TWin32AboutWindow::CentreOverOwner() {
  RECT owner{};
  GetWindowRect(FOwner, &owner);
  RECT frame{};
  GetWindowRect(FHandle, &frame);
  const TScreenPoint corner = CentredIn({owner.left, owner.top, owner.right - owner.left, owner.bottom - owner.top},
                                        frame.right - frame.left, frame.bottom - frame.top);
  SetWindowPos(FHandle, nullptr, corner.X, corner.Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWin32AboutWindow::ShowModal() {
  // The texts are set before the window is first seen, every time it is shown; it is
  // placed, then laid out for the monitor it ended up on, and placed at that size.
  if (OnShow) Dispatch(OnShow);
  const bool place = FPlacement.PlaceNow();
  if (place) CentreOverOwner();
  ApplyDpi(DpiOf(FHandle), nullptr);
  if (place) CentreOverOwner();
  EnableWindow(FOwner, FALSE);
  ShowWindow(FHandle, SW_SHOW);
  FShowing = true;
  MSG message;
  while (FShowing) {
    if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
      // The program is ending: the outer loop must see that too.
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (IsDialogMessageW(FHandle, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  EndShowing();
}

// Hides the window and gives the owner back at once, also while a sync that a tick
// started inside this window's loop still runs; the loop ends when that returns.
void TWin32AboutWindow::EndShowing() {
  FShowing = false;
  if (!IsWindowVisible(FHandle)) return;
  EnableWindow(FOwner, TRUE);
  ShowWindow(FHandle, SW_HIDE);
  SetActiveWindow(FOwner);
}

void TWin32AboutWindow::Close() { PostMessageW(FHandle, WM_CLOSE, 0, 0); }

LRESULT TWin32AboutWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC context = BeginPaint(FHandle, &paint);
      FLogo.Draw(context, FImageArea);
      EndPaint(FHandle, &paint);
      return 0;
    }
    case WM_DPICHANGED: ApplyDpi(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam)); return 0;
    case WM_CLOSE:
      // Closing hides the window and ends its modal showing; the same window serves the next.
      EndShowing();
      return 0;
    default: break;
  }
  return TWin32Window::HandleMessage(message, wParam, lParam);
}
