#pragma once
// The History window: this run's syncs as a plot (each server's offset with its error
// bar, the sets, the moves by other programs, the drift line) and, beside it, the same
// figures as lines for screen readers. It shows the history as it stands each time it
// is shown.

#include "ui/Controls.h"
#include "ui/History.h"

struct TfrmHistoryControls {
  TModalWindowControl& Window;
  TPlotControl& Plot;
  TLinesControl& Figures;
};

class TfrmHistory : public TfrmHistoryControls {
public:
  TfrmHistory(const TfrmHistoryControls& controls, const TSyncHistory& history);
  TfrmHistory(const TfrmHistory&) = delete;
  TfrmHistory& operator=(const TfrmHistory&) = delete;

  void ShowModal();
  void FormShow();
  // A sync ended while the window is open: it shows the history as it now stands.
  void HistoryChanged();

private:
  const TSyncHistory& FHistory;
  bool FShown = false;
};
