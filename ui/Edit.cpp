#include "ui/Edit.h"

#include <QDropEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>

#include "ui/ErrorBox.h"

void TEdit::keyPressEvent(QKeyEvent* event) {
  FPressed.insert(event->key());
  // Delete carries a DEL character on X11 but is an editing key, not a typed character.
  if (OnKeyPress && !event->text().isEmpty() && event->key() != Qt::Key_Delete) {
    QChar key = event->text().front();
    Dispatch([this, &key] { OnKeyPress(key); });
    if (key.isNull()) {
      event->accept();
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

void TEdit::inputMethodEvent(QInputMethodEvent* event) {
  if (OnKeyPress && !event->commitString().isEmpty())
    event->setCommitString(Filtered(event->commitString()), event->replacementStart(), event->replacementLength());
  QLineEdit::inputMethodEvent(event);
}

void TEdit::dropEvent(QDropEvent* event) {
  if (!OnKeyPress || !event->mimeData()->hasText()) {
    QLineEdit::dropEvent(event);
    return;
  }
  setCursorPosition(cursorPositionAt(event->position().toPoint()));
  insert(Filtered(event->mimeData()->text()));
  // A copy, so that a drag from this field doesn't take its text away as well.
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

QString TEdit::Filtered(const QString& text) {
  QString passed;
  for (QChar key : text) {
    Dispatch([this, &key] { OnKeyPress(key); });
    if (!key.isNull()) passed += key;
  }
  return passed;
}

void TEdit::keyReleaseEvent(QKeyEvent* event) {
  QLineEdit::keyReleaseEvent(event);
  // A held key repeats its press, not its release.
  if (event->isAutoRepeat() || !FPressed.remove(event->key())) return;
  if (OnKeyUp) Dispatch(OnKeyUp);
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
  FPressed.clear();
  // A switch to another window, a menu or a popup is no exit from the field.
  const Qt::FocusReason reason = event->reason();
  if (OnExit && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
      reason != Qt::MenuBarFocusReason)
    Dispatch(OnExit);
}
