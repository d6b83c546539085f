#pragma once
// The History window's layout in Qt: the plot, painted, above the figures as a list;
// what the window does is TfrmHistory's.

#include <QLabel>
#include <QListWidget>
#include <QWidget>
#include <memory>

#include "ui/Controls.h"
#include "ui/UnitHistory.h"
#include "ui/UnitHistoryDesign.h"
#include "ui/qt/ModalDialog.h"

// Draws the figures it is given, in its own size.
class TQtPlot : public QWidget, public TPlotControl {
public:
  explicit TQtPlot(QWidget* parent) : QWidget(parent) {}
  void SetFigures(const THistoryFigures& figures) override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  THistoryFigures FFigures;
};

class TQtLines : public QListWidget, public TLinesControl {
public:
  explicit TQtLines(QWidget* parent) : QListWidget(parent) {}
  void SetLines(const std::vector<std::string>& lines) override;
};

class THistoryWindow : public TQtModalDialog {
public:
  THistoryWindow(QWidget* owner, const TSyncHistory& history);
  ~THistoryWindow() override;

  TfrmHistory& Form() { return *FForm; }

  TQtPlot* Plot;
  QLabel* FiguresLabel;
  TQtLines* Figures;

private:
  std::unique_ptr<TfrmHistory> FForm;
};
