#include "ui/qt/Controls.h"

#include <QAccessible>

#include "ui/ErrorBox.h"

TQtButton::TQtButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
  connect(this, &QPushButton::clicked, this, [this] {
    if (OnClick) Dispatch(OnClick);
  });
}

TQtCheckBox::TQtCheckBox(QWidget* parent) : QCheckBox(parent) {
  connect(this, &QCheckBox::clicked, this, [this] {
    if (OnClick) Dispatch(OnClick);
  });
}

TQtPanel::TQtPanel(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignCenter);
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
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
