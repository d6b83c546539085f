#pragma once
// A label that reports a click of the left mouse button on it, its handler run
// through Dispatch.

#include <QLabel>
#include <functional>

class TClickLabel : public QLabel {
public:
  using QLabel::QLabel;
  std::function<void()> OnClick;

protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};
