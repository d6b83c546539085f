#include "ui/qt/ClickLabel.h"

#include <QMouseEvent>

#include "ui/ErrorBox.h"

void TQtClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (FAnswersClicks && OnClick && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    Dispatch(OnClick);
}
