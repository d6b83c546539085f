#include "ui/qt/Edit.h"

#include <QDropEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>

#include "ui/ErrorBox.h"
#include "ui/qt/Controls.h"

TQtEdit::TQtEdit(const QString& text, QWidget* parent) : TQtControl(text, parent) {
  connect(this, &QLineEdit::textChanged, this, [this] {
    if (OnChange) Dispatch(OnChange);
  });
}

void TQtEdit::SetHint(const std::string& hint) { SetPlainTextHint(*this, hint); }

void TQtEdit::keyPressEvent(QKeyEvent* event) {
  // Delete carries a DEL character on X11 but is an editing key, not a typed character.
  if (!OnKeyPress || event->text().isEmpty() || event->key() == Qt::Key_Delete) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  // A key event can carry several characters (a compose sequence, a fast typist):
  // each passes the filter.
  const QString passed = Filtered(event->text());
  if (passed == event->text()) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  if (!passed.isEmpty()) insert(passed);
  event->accept();
}

void TQtEdit::inputMethodEvent(QInputMethodEvent* event) {
  if (OnKeyPress && !event->commitString().isEmpty())
    event->setCommitString(Filtered(event->commitString()), event->replacementStart(), event->replacementLength());
  QLineEdit::inputMethodEvent(event);
}

void TQtEdit::dropEvent(QDropEvent* event) {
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

QString TQtEdit::Filtered(const QString& text) {
  std::u32string passed;
  for (const char32_t character : text.toStdU32String()) {
    char32_t key = character;
    Dispatch([this, &key] { OnKeyPress(key); });
    if (key != 0) passed += character;
  }
  return QString::fromStdU32String(passed);
}

void TQtEdit::keyReleaseEvent(QKeyEvent* event) {
  QLineEdit::keyReleaseEvent(event);
  // A held key repeats its press, not its release.
  if (event->isAutoRepeat() || !OnKeyUp) return;
  const TKeyCode key = event->key();
  Dispatch([this, key] { OnKeyUp(key); });
}

void TQtEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  const Qt::FocusReason reason = event->reason();
  if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason ||
      reason == Qt::OtherFocusReason)
    selectAll();
}

void TQtEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // A switch to another window, a menu or a popup is no exit from the field.
  const Qt::FocusReason reason = event->reason();
  if (OnExit && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
      reason != Qt::MenuBarFocusReason)
    Dispatch(OnExit);
}
