/*
 * Steps the number in the associated edit. Arrow clicks and the edit's Up and Down keys all end in
 * Step, which reads the text, writes the new number back and then calls OnClick.
 */
#include "ui/UpDown.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

#include "ui/ErrorBox.h"

void TUpDown::SetArrowNames(const QString& up, const QString& down) {
  FUp->setAccessibleName(up);
  FDown->setAccessibleName(down);
}

TUpDown::TUpDown(QLineEdit* associate, QWidget* parent)
    : QWidget(parent), FAssociate(associate), FUp(new QToolButton(this)), FDown(new QToolButton(this)) {
  for (QToolButton* button : {FUp, FDown}) {
    // A click on an arrow leaves the focus where it was, so typing in the edit can go on.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(true);
  }
  FUp->setArrowType(Qt::UpArrow);
  FDown->setArrowType(Qt::DownArrow);
  connect(FUp, &QToolButton::clicked, this, [this] { StepUp(); });
  connect(FDown, &QToolButton::clicked, this, [this] { StepDown(); });
  associate->installEventFilter(this);
}

void TUpDown::resizeEvent(QResizeEvent*) {
  const int half = height() / 2;
  FUp->setGeometry(0, 0, width(), half);
  // The lower arrow takes the odd pixel: a height of 21 gives 10 and 11.
  FDown->setGeometry(0, half, width(), height() - half);
}

bool TUpDown::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FAssociate && event->type() == QEvent::KeyPress && isEnabled()) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      Step(key == Qt::Key_Up ? +1 : -1);
      // The key is consumed even when the step was held at a bound.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TUpDown::Step(int direction) {
  bool isNumber = false;
  const int typed = FAssociate->text().toInt(&isNumber);
  // Text that isn't a number counts as the last Position. A number outside the bounds is clamped
  // before the step: with 0 to 100, a typed 250 counts as 100, so a step down writes 99.
  const int current = std::clamp(isNumber ? typed : Position, Min, Max);
  // The sum is taken in long long, as it could overflow an int before the clamp.
  const long long stepped = static_cast<long long>(current) + static_cast<long long>(direction) * Increment;
  Position = static_cast<int>(std::clamp<long long>(stepped, Min, Max));
  if (Position == current) return;
  // The text is written before OnClick runs, so a handler that reads the edit finds the new
  // number.
  FAssociate->setText(QString::number(Position));
  if (OnClick) Dispatch(OnClick);
}
