#pragma once
// A one-line edit with the events the windows hang their handlers on: a typed
// character (which the handler may discard), a key release, and leaving the field
// for another control of the window. Entering it from the keyboard selects its text.

#include <QLineEdit>
#include <functional>

class TEdit : public QLineEdit {
public:
  using QLineEdit::QLineEdit;

  // A typed character; setting it to the null character discards it.
  std::function<void(QChar& key)> OnKeyPress;
  std::function<void()> OnKeyUp;
  std::function<void()> OnExit;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};
