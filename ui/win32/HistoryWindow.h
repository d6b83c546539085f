#pragma once
// The History window's layout in Win32: the plot, owner-drawn, above the figures as a
// list box; shown modally over its owner. What the window does is TfrmHistory's.

#include <windows.h>

#include <memory>

#include "ui/UnitHistory.h"
#include "ui/win32/Controls.h"
#include "ui/win32/ModalWindow.h"

// Draws the figures it is given (an owner-drawn static), in its own size.
class TWin32Plot : public TPlotControl, public TWin32Child {
public:
  void SetFigures(const THistoryFigures& figures) override;
  void DrawItem(const DRAWITEMSTRUCT& item) override;

private:
  THistoryFigures FFigures;
};

// A list box of lines.
class TWin32Lines : public TLinesControl, public TWin32Child {
public:
  void SetLines(const std::vector<std::string>& lines) override;
};

class TWin32HistoryWindow : public TWin32ModalWindow {
public:
  TWin32HistoryWindow(HWND owner, const TSyncHistory& history);
  ~TWin32HistoryWindow() override;
  // Makes the window and its controls, hidden; once, before the first show.
  void Create();

  TfrmHistory& Form() { return *FForm; }

  TWin32Plot Plot;
  TWin32Static FiguresLabel;
  TWin32Lines Figures;

protected:
  void ApplyDpi(int dpi, const RECT* suggested) override;

private:
  int FDpi = 96;
  HFONT FFont = nullptr;
  std::unique_ptr<TfrmHistory> FForm;
};
