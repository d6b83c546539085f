#pragma once
// A label that reports a click of the left mouse button on it, its handler run
// through Dispatch.

#include <QLabel>

#include "ui/Controls.h"

class TQtClickLabel : public QLabel, public TLabelControl {
public:
  using QLabel::QLabel;
  void SetCaption(const std::string& caption) override { setText(QString::fromStdString(caption)); }

protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};
