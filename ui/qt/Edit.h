#pragma once
// A one-line edit that reports the events of TEditControl: each typed character (which
// the handler may discard), the release of a key, and leaving the field for another
// control of the window, each run through Dispatch. Entering it from the keyboard
// selects its text.

#include <QLineEdit>

#include "ui/Controls.h"
#include "ui/qt/Controls.h"

class TQtEdit : public TQtControl<QLineEdit, TEditControl> {
public:
  explicit TQtEdit(const QString& text, QWidget* parent);

  std::string Text() const override { return text().toStdString(); }
  void SetText(const std::string& text) override { setText(QString::fromStdString(text)); }
  void SetFocus() override { setFocus(Qt::OtherFocusReason); }
  void SelectAll() override { selectAll(); }
  void SetHint(const std::string& hint) override;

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
};
