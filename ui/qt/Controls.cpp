#include "ui/qt/Controls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QTextDocument>

#include "ui/ErrorBox.h"

bool ReportDialogKey(const TWindowControl& window, QKeyEvent* event) {
  // Enter and Escape with a modifier are other commands.
  if (event->modifiers() & ~Qt::KeypadModifier) return false;
  TDialogKey key;
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: key = TDialogKey::Enter; break;
    case Qt::Key_Escape: key = TDialogKey::Escape; break;
    default: return false;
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

namespace {

// What assistive technology sees of a status panel's notification.
class TStatusNotification : public QWidget {
public:
  explicit TStatusNotification(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("StatusNotification"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
  }
};

QAccessibleInterface* NotificationAccessible(const QString&, QObject* object) {
  if (auto* notification = dynamic_cast<TStatusNotification*>(object))
    return new QAccessibleWidget(notification, QAccessible::Notification);
  return nullptr;
}

}  // namespace

TQtPanel::TQtPanel(QWidget* parent)
    : QLabel(parent), FNotifications{new TStatusNotification(this), new TStatusNotification(this)} {
  static const bool factoryInstalled = (QAccessible::installFactory(NotificationAccessible), true);
  (void)factoryInstalled;
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignCenter);
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
}

void TQtPanel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  for (QWidget* notification : FNotifications) notification->setGeometry(rect());
}

void SetPlainTextHint(QWidget& widget, const std::string& text) {
  const QString plain = QString::fromStdString(text);
  widget.setToolTip(plain.isEmpty() ? QString() : Qt::convertFromPlainText(plain, Qt::WhiteSpaceNormal));
  widget.setAccessibleDescription(plain);
}

void TQtPanel::SetHint(const std::string& hint) { SetPlainTextHint(*this, hint); }

void TQtPanel::Announce() {
  QWidget* const notification = FNotifications[FNextNotification];
  FNextNotification = (FNextNotification + 1) % FNotifications.size();
  notification->setAccessibleName(text());
  notification->hide();
  notification->show();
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
