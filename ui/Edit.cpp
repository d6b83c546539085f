#include "ui/Edit.h"

#include <QFocusEvent>
#include <QKeyEvent>

void TEdit::keyPressEvent(QKeyEvent* event) {
  // Delete carries a DEL character on X11 but is an editing key, not a typed character.
  if (OnKeyPress && !event->text().isEmpty() && event->key() != Qt::Key_Delete) {
    QChar key = event->text().front();
    OnKeyPress(key);
    if (key.isNull()) {
      event->accept();
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

void TEdit::keyReleaseEvent(QKeyEvent* event) {
  QLineEdit::keyReleaseEvent(event);
  // A held key repeats its press, not its release.
  if (OnKeyUp && !event->isAutoRepeat()) OnKeyUp();
}

void TEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  const Qt::FocusReason reason = event->reason();
  if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason ||
      reason == Qt::OtherFocusReason)
    selectAll();
}

void TEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // A switch to another window, a menu or a popup is no exit from the field.
  const Qt::FocusReason reason = event->reason();
  if (OnExit && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
      reason != Qt::MenuBarFocusReason)
    OnExit();
}
