/*
 * Shows a form's figures as a painted plot and a list of text lines. The form gets references to
 * the window and its controls and hands its data over through SetFigures and SetLines. SetFigures
 * only stores a copy and asks for a repaint; the painting happens in DrawItem, which works from
 * that copy whenever the system asks. Create must run before the controls have handles, and
 * ApplyDpi then supplies the font and the places.
 */
#include "ui/win32/HistoryWindow.h"

#include "sntp/os/IdUtf16.h"
#include "ui/UnitHistoryDesign.h"
#include "ui/win32/Accessibility.h"
#include "ui/win32/Dpi.h"

namespace {

constexpr wchar_t WindowClass[] = L"QuorvelHistoryWindow";

// A pen of `width` pixels at 96 dpi, in the plot's density (dotted and dashed pens are one pixel wide).
HPEN PlotPen(int style, int width, COLORREF colour, int dpi) {
  // MulDiv rounds: a width of 1 at 144 dpi gives 2. GDI draws dots and dashes only with pens one
  // pixel wide, so callers pass DesignDpi for those styles.
  return CreatePen(style, MulDiv(width, dpi, DesignDpi), colour);
}

void DrawLabel(HDC context, const std::string& text, RECT area, UINT format) {
  const std::wstring wide = Utf16(text);
  DrawTextW(context, wide.c_str(), static_cast<int>(wide.size()), &area, format | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace

void TWin32Plot::SetFigures(const THistoryFigures& figures) {
  FFigures = figures;
  InvalidateRect(FHandle, nullptr, TRUE);
}

void TWin32Plot::DrawItem(const DRAWITEMSTRUCT& item) {
  using namespace HistoryDesign;
  const HDC context = item.hDC;
  const RECT whole = item.rcItem;
  // The density comes from the control's actual width: a plot twice its design width gives 192.
  // Margins, pens and marks so keep in step with the size being painted.
  const int dpi = MulDiv(whole.right - whole.left, DesignDpi, Plot.Width);
  FillRect(context, &whole, GetSysColorBrush(COLOR_WINDOW));
  const RECT area{whole.left + MulDiv(PlotLeft, dpi, DesignDpi), whole.top + MulDiv(PlotTop, dpi, DesignDpi),
                  whole.right - MulDiv(PlotRight, dpi, DesignDpi), whole.bottom - MulDiv(PlotBottom, dpi, DesignDpi)};
  // Maps fractions of the plot area to pixels, with Y growing upwards. In an area from 100 to 500
  // across, X = 0.25 gives 200; the 0.5 rounds to the nearest pixel.
  const auto at = [&](const TPlotPoint& point) {
    return POINT{area.left + static_cast<LONG>(point.X * (area.right - area.left) + 0.5),
                 area.bottom - static_cast<LONG>(point.Y * (area.bottom - area.top) + 0.5)};
  };
  const auto line = [&](POINT from, POINT to) {
    MoveToEx(context, from.x, from.y, nullptr);
    LineTo(context, to.x, to.y);
  };
  // Takes over the pen and deletes it after drawing. The previous pen goes back first, since GDI
  // does not delete an object that is still selected.
  const auto withPen = [&](HPEN pen, const auto& draw) {
    const HGDIOBJ previous = SelectObject(context, pen);
    draw();
    SelectObject(context, previous);
    DeleteObject(pen);
  };
  // Also leaves the gaps of dotted and dashed lines unfilled.
  SetBkMode(context, TRANSPARENT);
  SetTextColor(context, GetSysColor(COLOR_WINDOWTEXT));
  const HGDIOBJ font = SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(FHandle, WM_GETFONT, 0, 0)));
  const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  // LineTo leaves out its end pixel, so each side starts where the last one ended and the corners
  // are closed.
  withPen(PlotPen(PS_SOLID, 1, text, dpi), [&] {
    line({area.left, area.top}, {area.right, area.top});
    line({area.right, area.top}, {area.right, area.bottom});
    line({area.right, area.bottom}, {area.left, area.bottom});
    line({area.left, area.bottom}, {area.left, area.top});
  });
  const int lineHeight = MulDiv(16, dpi, DesignDpi);
  // The box is centred on the area's top edge: at 96 dpi it reaches 8 pixels above and below it.
  DrawLabel(context, FFigures.Top, {whole.left, area.top - lineHeight / 2, area.left - 4, area.top + lineHeight / 2},
            DT_RIGHT | DT_VCENTER);
  DrawLabel(context, FFigures.Bottom,
            {whole.left, area.bottom - lineHeight / 2, area.left - 4, area.bottom + lineHeight / 2},
            DT_RIGHT | DT_VCENTER);
  DrawLabel(context, FFigures.First, {area.left, area.bottom + 2, area.right, whole.bottom}, DT_LEFT | DT_TOP);
  DrawLabel(context, FFigures.Last, {area.left, area.bottom + 2, area.right, whole.bottom}, DT_RIGHT | DT_TOP);
  // An empty Zero means no zero line. From here on later marks cover earlier ones, so the points
  // come last.
  if (FFigures.Zero)
    withPen(PlotPen(PS_DOT, 1, RGB(128, 128, 128), DesignDpi), [&] {
      line(at({0, *FFigures.Zero}), at({1, *FFigures.Zero}));
    });
  withPen(PlotPen(PS_DASH, 1, RGB(0, 128, 0), DesignDpi), [&] {
    for (const double set : FFigures.Sets) line(at({set, 0}), at({set, 1}));
  });
  withPen(PlotPen(PS_SOLID, 2, RGB(255, 0, 0), dpi), [&] {
    for (const double move : FFigures.Moves) line(at({move, 0}), at({move, 1}));
  });
  withPen(PlotPen(PS_SOLID, 2, RGB(200, 120, 0), dpi), [&] {
    for (const auto& [from, to] : FFigures.Drift) line(at(from), at(to));
  });
  const int cap = MulDiv(3, dpi, DesignDpi);
  // At 96 dpi this is 3. The extra 1 in the calls below makes up for the excluded right and bottom
  // edges, so caps and dots span 7 pixels, evenly about their centre.
  const int dot = MulDiv(2, dpi, DesignDpi) + 1;
  withPen(PlotPen(PS_SOLID, 1, RGB(0, 0, 160), dpi), [&] {
    // A stock brush takes its colour from the device context and needs no deleting.
    const HGDIOBJ brush = SelectObject(context, GetStockObject(DC_BRUSH));
    SetDCBrushColor(context, RGB(0, 0, 160));
    for (const THistoryFigures::TPoint& point : FFigures.Points) {
      const POINT centre = at(point.At);
      const POINT low = at({point.At.X, point.Low});
      const POINT high = at({point.At.X, point.High});
      line(low, high);
      line({low.x - cap, low.y}, {low.x + cap + 1, low.y});
      line({high.x - cap, high.y}, {high.x + cap + 1, high.y});
      Ellipse(context, centre.x - dot, centre.y - dot, centre.x + dot + 1, centre.y + dot + 1);
    }
    SelectObject(context, brush);
  });
  // The device context is only lent for this message, so it gets its own font back.
  SelectObject(context, font);
}

void TWin32Lines::SetLines(const std::vector<std::string>& lines) {
  // The new lines replace the old ones; an empty vector leaves the list empty.
  SendMessageW(FHandle, LB_RESETCONTENT, 0, 0);
  for (const std::string& text : lines)
    SendMessageW(FHandle, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf16(text).c_str()));
}

TWin32HistoryWindow::TWin32HistoryWindow(HWND owner, const TSyncHistory& history)
    : TWin32ModalWindow(owner, HistoryDesign::Position),
      FForm(std::make_unique<TfrmHistory>(TfrmHistoryControls{*this, Plot, Figures}, history)) {}

TWin32HistoryWindow::~TWin32HistoryWindow() {
  // The form goes first, while the controls it refers to still exist.
  FForm.reset();
  DeleteObject(FFont);
}

void TWin32HistoryWindow::Create() {
  CreateDialogFrame(WindowClass, HistoryDesign::Caption);
  Plot.Create(FHandle, WC_STATICW, L"", SS_OWNERDRAW);
  // Made just before the list box, so that screen readers take it as the list's name.
  FiguresLabel.Create(FHandle, WC_STATICW, Utf16(HistoryDesign::FiguresCaption), SS_LEFT | SS_NOPREFIX);
  Figures.Create(FHandle, WC_LISTBOXW, L"", WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT,
                 WS_EX_CLIENTEDGE);
  SetAccessibleName(Plot.Handle(), CHILDID_SELF, Utf16(HistoryDesign::PlotName));
}

void TWin32HistoryWindow::ApplyDpi(int dpi, const RECT* suggested) {
  // FDpi starts at 96, so the null check is what makes the font on a first call at 96 dpi. Later
  // calls at the same density keep the font but still lay everything out.
  if (FFont == nullptr || dpi != FDpi) {
    FDpi = dpi;
    DeleteObject(FFont);
    FFont = CreateDesignFont(Form1Design::FontPixels, FDpi);
  }
  FitTo(suggested, HistoryDesign::ClientWidth, HistoryDesign::ClientHeight, FDpi);
  Plot.Place(HistoryDesign::Plot, FDpi, FFont);
  FiguresLabel.Place(HistoryDesign::FiguresLabel, FDpi, FFont);
  Figures.Place(HistoryDesign::Figures, FDpi, FFont);
  // A line as wide as the list's longest scrolls sideways.
  SendMessageW(Figures.Handle(), LB_SETHORIZONTALEXTENT, Scaled(HistoryDesign::Figures.Width * 2, FDpi), 0);
  InvalidateRect(FHandle, nullptr, TRUE);
}
