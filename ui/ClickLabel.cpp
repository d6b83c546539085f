/*
 * Runs OnClick when the left button is released within the label's bounds.
 */
#include "ui/ClickLabel.h"

#include <QMouseEvent>

void TClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (OnClick && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) OnClick();
}
