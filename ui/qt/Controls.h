#pragma once
// The simpler controls of the windows over Qt's widgets, each reporting its events
// through Dispatch.

#include <array>
#include <cstddef>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "ui/Controls.h"
#include "ui/Unit1Design.h"

class QKeyEvent;

// Gives `widget` the hint `text`, shown as it is, line by line: as its tooltip (which
// has no plain-text setting and takes anything that looks like markup as markup), and
// as the description screen readers read, which would otherwise be the tooltip's markup.
void SetPlainTextHint(QWidget& widget, const std::string& text);

// Reports Enter (either key) or Escape, which no control took, to the window's
// handlers; false, and nothing done, for any other key.
bool ReportDialogKey(const TWindowControl& window, QKeyEvent* event);

// A widget at its place in a design, named as there.
template <class Widget>
Widget* Place(Widget* widget, const char* name, const TDesignPlace& place) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(place.Left, place.Top, place.Width, place.Height);
  return widget;
}

// A control of the handlers' interface over a Qt widget, enabled and greyed as the
// widget is.
template <class Widget, class Control>
class TQtControl : public Widget, public Control {
public:
  using Widget::Widget;
  bool Enabled() const override { return this->isEnabled(); }
  void SetEnabled(bool enabled) override { this->setEnabled(enabled); }
};

class TQtButton : public TQtControl<QPushButton, TButtonControl> {
public:
  TQtButton(const QString& caption, QWidget* parent);
  bool Focused() const override { return hasFocus(); }
};

class TQtCheckBox : public TQtControl<QCheckBox, TCheckBoxControl> {
public:
  explicit TQtCheckBox(QWidget* parent);
  bool Checked() const override { return isChecked(); }
  void SetChecked(bool checked) override { setChecked(checked); }
};

// The status line: its caption centred in a raised panel. Caption and hint are plain
// text, since they carry what a server sent and the name a user typed. A new caption
// is told to screen readers as a notification that appears (one Debian's Orca speaks;
// it drops a label's change of name), without taking the focus.
class TQtPanel : public QLabel, public TPanelControl {
public:
  explicit TQtPanel(QWidget* parent);
  void SetCaption(const std::string& caption) override { setText(QString::fromStdString(caption)); }
  void SetHint(const std::string& hint) override;
  void Announce() override;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  // Invisible, over the panel, mouse and focus passing through: one shown anew at each
  // announcement, named with the caption. They take turns, since a screen reader that
  // is behind takes two showings of one object for one.
  std::array<QWidget*, 2> FNotifications;
  std::size_t FNextNotification = 0;
};

class TQtMenuItem : public QAction, public TMenuItemControl {
public:
  TQtMenuItem(const QString& caption, QObject* parent);
};

class TQtTickSource : public QObject, public TTickSource {
public:
  explicit TQtTickSource(QObject* parent);
  void Start(int milliseconds) override { FTimer.start(milliseconds); }
  void Stop() override { FTimer.stop(); }
  // Whether Qt's timer is running, for tests.
  bool Active() const { return FTimer.isActive(); }

private:
  QTimer FTimer;
};
