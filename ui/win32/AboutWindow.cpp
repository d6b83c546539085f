#include "ui/win32/AboutWindow.h"

#include "ui/win32/Dpi.h"

namespace {

using AboutDesign::TLabelStyle;

constexpr wchar_t WindowClass[] = L"QuorvelAboutWindow";
// A line of text 11 pixels high, at 96 dpi.
constexpr int LinkLineHeight = 15;

}  // namespace

TWin32AboutWindow::TWin32AboutWindow(HWND owner)
    : TWin32ModalWindow(owner, AboutDesign::Position),
      FForm(std::make_unique<TfrmAbout>(
          TfrmAboutControls{*this, lblProductName, lblVersion, lblCopyright, lblAbout, lblSupport, lblEmail})) {}

void TWin32AboutWindow::Create() {
  CreateDialogFrame(WindowClass, AboutDesign::Caption);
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
  FitTo(suggested, AboutDesign::ClientWidth, AboutDesign::ClientHeight, FDpi);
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

LRESULT TWin32AboutWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC context = BeginPaint(FHandle, &paint);
      FLogo.Draw(context, FImageArea);
      EndPaint(FHandle, &paint);
      return 0;
    }
    default: break;
  }
  return TWin32ModalWindow::HandleMessage(message, wParam, lParam);
}
