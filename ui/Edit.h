#pragma once
// A one-line edit with the events the windows hang their handlers on: a typed
// character (which the handler may discard), the release of a key whose press the
// field received, and leaving the field for another control of the window, each
// handler run through Dispatch. Entering it from the keyboard selects its text.

#include <QLineEdit>
#include <QSet>
#include <functional>

class TEdit : public QLineEdit {
public:
  using QLineEdit::QLineEdit;

  // A typed character; setting it to the null character discards it. Text committed
  // by an input method or dropped on the field passes it character by character;
  // pasted text doesn't.
  std::function<void(QChar& key)> OnKeyPress;
  std::function<void()> OnKeyUp;
  std::function<void()> OnExit;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  // The characters of `text` that OnKeyPress lets through, as typed ones would be.
  QString Filtered(const QString& text);

  // Keys pressed while the field had the focus and not released yet. The release of
  // a key pressed elsewhere (the Enter that closed an error box) is not the field's.
  QSet<int> FPressed;
};
