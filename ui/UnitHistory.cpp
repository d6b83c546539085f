/*
 * Fills the plot and the list from one set of figures, so the two agree, on each showing and on
 * changes reported while it is open.
 */
#include "ui/UnitHistory.h"

TfrmHistory::TfrmHistory(const TfrmHistoryControls& controls, const TSyncHistory& history)
    : TfrmHistoryControls(controls), FHistory(history) {
  Window.OnShow = [this] { FormShow(); };
  Window.OnDialogKey = [this](TDialogKey key) {
    if (key == TDialogKey::Escape) Window.Close();
  };
}

void TfrmHistory::ShowModal() {
  // ShowModal returns only once the window has closed, so FShown spans the showing.
  FShown = true;
  Window.ShowModal();
  FShown = false;
}

void TfrmHistory::FormShow() {
  const THistoryFigures figures = HistoryFigures(FHistory);
  Plot.SetFigures(figures);
  Figures.SetLines(figures.Lines);
}

void TfrmHistory::HistoryChanged() {
  if (FShown) FormShow();
}
