#include "ui/qt/UpDown.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include "ui/ErrorBox.h"
#include "ui/Unit1Design.h"

TQtUpDown::TQtUpDown(QLineEdit* associate, QWidget* parent)
    : TQtControl(parent), FAssociate(associate), FUp(new QToolButton(this)), FDown(new QToolButton(this)) {
  for (QToolButton* button : {FUp, FDown}) {
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(true);
  }
  FUp->setArrowType(Qt::UpArrow);
  FDown->setArrowType(Qt::DownArrow);
  FUp->setAccessibleName(QString::fromUtf8(Form1Design::UpArrowName));
  FDown->setAccessibleName(QString::fromUtf8(Form1Design::DownArrowName));
  connect(FUp, &QToolButton::clicked, this, [this] { Step(+1); });
  connect(FDown, &QToolButton::clicked, this, [this] { Step(-1); });
  associate->installEventFilter(this);
}

void TQtUpDown::resizeEvent(QResizeEvent*) {
  const int half = height() / 2;
  FUp->setGeometry(0, 0, width(), half);
  FDown->setGeometry(0, half, width(), height() - half);
}

bool TQtUpDown::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FAssociate && event->type() == QEvent::KeyPress && isEnabled()) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      Step(key == Qt::Key_Up ? +1 : -1);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TQtUpDown::SetPosition(int position) {
  for (QToolButton* button : {FUp, FDown}) button->setAccessibleDescription(QString::number(position));
}

void TQtUpDown::Step(int direction) {
  if (OnStep) Dispatch([this, direction] { OnStep(direction); });
}
