#pragma once
// A label that, where its design says it answers clicks, reports a click of the left
// mouse button on it, its handler run through Dispatch.

#include <QLabel>

#include "ui/Controls.h"

class TQtClickLabel : public QLabel, public TLabelControl {
public:
  TQtClickLabel(const QString& caption, bool answersClicks) : QLabel(caption), FAnswersClicks(answersClicks) {}
  void SetCaption(const std::string& caption) override { setText(QString::fromStdString(caption)); }
  void SetHint(const std::string& hint) override;

protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  bool FAnswersClicks;
};
