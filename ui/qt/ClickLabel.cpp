#include "ui/qt/ClickLabel.h"

#include <QMouseEvent>

#include "ui/ErrorBox.h"
#include "ui/qt/Controls.h"

void TQtClickLabel::SetHint(const std::string& hint) { SetPlainTextHint(*this, hint); }

void TQtClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (FAnswersClicks && OnClick && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    Dispatch(OnClick);
}
