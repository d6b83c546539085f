#include "ui/qt/Controls.h"

#include <QAccessible>
#include <QKeyEvent>

#include "ui/ErrorBox.h"

bool ReportDialogKey(const TWindowControl& window, QKeyEvent* event) {
  // Enter and Escape with a modifier are other commands.
  if (event->modifiers() & ~Qt::KeypadModifier) return false;
  TDialogKey key;
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      key = TDialogKey::Enter;
      break;
    case Qt::Key_Escape:
      key = TDialogKey::Escape;
      break;
    default:
      return false;
  }
  event->accept();
  if (window.OnDialogKey) Dispatch([&window, key] { window.OnDialogKey(key); });
  return true;
}

TQtButton::TQtButton(const QString& caption, QWidget* parent) : TQtControl(caption, parent) {
  connect(this, &QPushButton::clicked, this, [this] {
    if (OnClick) Dispatch(OnClick);
  });
}

TQtCheckBox::TQtCheckBox(QWidget* parent) : TQtControl(parent) {
  connect(this, &QCheckBox::clicked, this, [this] {
    if (OnClick) Dispatch(OnClick);
  });
}

TQtPanel::TQtPanel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignCenter);
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
}

void TQtPanel::SetHint(const std::string& hint) {
  // A tooltip has no plain-text setting: it takes anything that looks like markup as
  // markup, so the text goes in escaped, as rich text that shows it unchanged.
  setToolTip(QStringLiteral("<qt>") + QString::fromStdString(hint).toHtmlEscaped() + QStringLiteral("</qt>"));
}

void TQtPanel::Announce() {
  QAccessibleEvent announcement(this, QAccessible::Alert);
  QAccessible::updateAccessibility(&announcement);
}

TQtMenuItem::TQtMenuItem(const QString& caption, QObject* parent) : QAction(caption, parent) {
  connect(this, &QAction::triggered, this, [this] {
    if (OnClick) Dispatch(OnClick);
  });
}

TQtTickSource::TQtTickSource(QObject* parent) : QObject(parent) {
  FTimer.setTimerType(Qt::PreciseTimer);
  connect(&FTimer, &QTimer::timeout, this, [this] {
    if (OnTick) Dispatch(OnTick);
  });
}
