#include "ui/qt/HistoryWindow.h"

#include <QPainter>

#include "ui/qt/Controls.h"

void TQtPlot::SetFigures(const THistoryFigures& figures) {
  FFigures = figures;
  update();
}

void TQtPlot::paintEvent(QPaintEvent*) {
  using namespace HistoryDesign;
  QPainter painter(this);
  painter.fillRect(rect(), palette().base());
  const QRectF area(PlotLeft, PlotTop, width() - PlotLeft - PlotRight, height() - PlotTop - PlotBottom);
  const auto at = [&](const TPlotPoint& point) {
    return QPointF(area.left() + point.X * area.width(), area.bottom() - point.Y * area.height());
  };
  const QColor text = palette().color(QPalette::Text);
  painter.setPen(text);
  painter.drawRect(area);
  const QFontMetrics metrics(font());
  painter.drawText(QRectF(0, area.top() - metrics.height() / 2.0, PlotLeft - 4, metrics.height()),
                   Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(FFigures.Top));
  painter.drawText(QRectF(0, area.bottom() - metrics.height() / 2.0, PlotLeft - 4, metrics.height()),
                   Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(FFigures.Bottom));
  painter.drawText(QRectF(area.left(), area.bottom() + 2, area.width(), PlotBottom - 2), Qt::AlignLeft | Qt::AlignTop,
                   QString::fromStdString(FFigures.First));
  painter.drawText(QRectF(area.left(), area.bottom() + 2, area.width(), PlotBottom - 2), Qt::AlignRight | Qt::AlignTop,
                   QString::fromStdString(FFigures.Last));
  if (FFigures.Zero) {
    painter.setPen(QPen(Qt::gray, 1, Qt::DotLine));
    painter.drawLine(at({0, *FFigures.Zero}), at({1, *FFigures.Zero}));
  }
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0, 128, 0), 1, Qt::DashLine));
  for (const double set : FFigures.Sets) painter.drawLine(at({set, 0}), at({set, 1}));
  painter.setPen(QPen(Qt::red, 2));
  for (const double move : FFigures.Moves) painter.drawLine(at({move, 0}), at({move, 1}));
  painter.setPen(QPen(QColor(200, 120, 0), 1.5));
  for (const auto& [from, to] : FFigures.Drift) painter.drawLine(at(from), at(to));
  painter.setPen(QPen(QColor(0, 0, 160), 1));
  painter.setBrush(QColor(0, 0, 160));
  for (const THistoryFigures::TPoint& point : FFigures.Points) {
    const QPointF centre = at(point.At);
    const QPointF low = at({point.At.X, point.Low});
    const QPointF high = at({point.At.X, point.High});
    painter.drawLine(low, high);
    painter.drawLine(low - QPointF(3, 0), low + QPointF(3, 0));
    painter.drawLine(high - QPointF(3, 0), high + QPointF(3, 0));
    painter.drawEllipse(centre, 2.5, 2.5);
  }
}

void TQtLines::SetLines(const std::vector<std::string>& lines) {
  clear();
  for (const std::string& line : lines) addItem(QString::fromStdString(line));
}

THistoryWindow::THistoryWindow(QWidget* owner, const TSyncHistory& history)
    : TQtModalDialog(owner, "frmHistory", HistoryDesign::Caption, HistoryDesign::ClientWidth,
                     HistoryDesign::ClientHeight, HistoryDesign::Position) {
  using namespace HistoryDesign;
  Plot = Place(new TQtPlot(this), "Plot", HistoryDesign::Plot);
  Plot->setAccessibleName(QString::fromLatin1(PlotName));
  FiguresLabel =
      Place(new QLabel(QString::fromLatin1(FiguresCaption), this), "FiguresLabel", HistoryDesign::FiguresLabel);
  Figures = Place(new TQtLines(this), "Figures", HistoryDesign::Figures);
  FiguresLabel->setBuddy(Figures);
  // A list view takes no name from its label's buddy.
  Figures->setAccessibleName(FiguresLabel->text());
  FForm = std::make_unique<TfrmHistory>(TfrmHistoryControls{*this, *Plot, *Figures}, history);
}

THistoryWindow::~THistoryWindow() = default;
