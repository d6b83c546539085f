#include "ui/qt/MainWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>
#include <QSocketNotifier>
#include <QVBoxLayout>

#include "sntp/os/IdClockChangeNotice.h"
#include "ui/ErrorBox.h"
#include "ui/Placement.h"
#include "ui/Unit1Design.h"
#include "ui/qt/ClickLabel.h"
#include "ui/qt/Controls.h"
#include "ui/qt/Edit.h"
#include "ui/qt/Settings.h"
#include "ui/qt/UpDown.h"
#include "ui/qt/WakeWatch.h"

namespace {

using namespace Form1Design;

// A label at its place in the design, widened to its caption where the font needs it.
QLabel* PlaceLabel(QLabel* label, const char* name, const TDesignPlace& place) {
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(place.Left, place.Top, FittedLabelWidth(place.Width, label->sizeHint().width()), place.Height);
  return label;
}

}  // namespace

TMainWindow::TMainWindow(std::uint16_t serverPort) {
  BuildDesign();
  FForm = std::make_unique<TForm1>(
      TForm1Controls{*this, *Edit1, *CheckBox1, *Edit2, *UpDown1, *Button1, *Label4, *Panel1, *Timer1, *WakeTicks,
                     *About1, *History1, SystemRecord(), QtUserSettings()},
      serverPort);
  FClockChanges = std::make_unique<TIdClockChangeNotice>();
  if (FClockChanges->Descriptor() >= 0) {
    FClockChangeNotifier = new QSocketNotifier(FClockChanges->Descriptor(), QSocketNotifier::Read, this);
    connect(FClockChangeNotifier, &QSocketNotifier::activated, this, [this] {
      if (FClockChanges->Take() && OnClockChanged) Dispatch(OnClockChanged);
    });
  }
}

TMainWindow::~TMainWindow() {
  // The notifier goes before the descriptor it watches.
  delete FClockChangeNotifier;
}

void TMainWindow::BuildDesign() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromLatin1(Caption));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

  auto* client = new QWidget(this);
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Everything but the status rows keeps its place from the top left corner.
  auto* fixed = new QWidget(client);
  layout->addWidget(fixed, 1);

  Label3 = PlaceLabel(new QLabel(QString::fromLatin1(Label3Caption), fixed), "Label3", Form1Design::Label3);
  Edit1 = Place(new TQtEdit(QString::fromLatin1(DefaultServer), fixed), "Edit1", Form1Design::Edit1);
  CheckBox1 = Place(new TQtCheckBox(fixed), "CheckBox1", Form1Design::CheckBox1);
  Label1 = PlaceLabel(new QLabel(QString::fromLatin1(Label1Caption), fixed), "Label1", Form1Design::Label1);
  Edit2 = Place(new TQtEdit(QString::fromLatin1(Edit2Text), fixed), "Edit2", Form1Design::Edit2);
  UpDown1 = Place(new TQtUpDown(Edit2, fixed), "UpDown1", Form1Design::UpDown1);
  Label2 = PlaceLabel(new QLabel(QString::fromLatin1(Label2Caption), fixed), "Label2", Form1Design::Label2);
  Button1 = Place(new TQtButton(QString::fromLatin1(Button1Caption), fixed), "Button1", Form1Design::Button1);

  Label4 = new TQtClickLabel(QString(), false);
  Label4->setParent(client);
  Label4->setObjectName(QStringLiteral("Label4"));
  Label4->setAlignment(Qt::AlignCenter);
  Label4->setFixedHeight(Label4Height);
  layout->addWidget(Label4);
  Panel1 = new TQtPanel(client);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(Panel1Height);
  layout->addWidget(Panel1);
  setCentralWidget(client);

  for (QLabel* label : {Label3, Label1, Label2, static_cast<QLabel*>(Label4), static_cast<QLabel*>(Panel1)})
    label->setFocusPolicy(Qt::NoFocus);
  // Names for screen readers; nothing visible changes.
  Label3->setBuddy(Edit1);
  Label1->setBuddy(Edit2);
  CheckBox1->setAccessibleName(QString::fromLatin1(CheckBox1Name));
  CheckBox1->setFocusPolicy(Qt::StrongFocus);
  Button1->setFocusPolicy(Qt::StrongFocus);
  UpDown1->setFocusPolicy(Qt::NoFocus);
  setTabOrder(Edit1, Button1);
  setTabOrder(Button1, Edit2);
  setTabOrder(Edit2, CheckBox1);

  Timer1 = new TQtTickSource(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  WakeTicks = new TQtTickSource(this);
  WakeTicks->setObjectName(QStringLiteral("WakeTicks"));

  menuBar()->setObjectName(QStringLiteral("MainMenu1"));
  About1 = new TQtMenuItem(QString::fromLatin1(About1Caption), this);
  About1->setObjectName(QStringLiteral("About1"));
  menuBar()->addAction(About1);
  History1 = new TQtMenuItem(QString::fromLatin1(History1Caption), this);
  History1->setObjectName(QStringLiteral("History1"));
  menuBar()->addAction(History1);

  resize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());
}

void TMainWindow::WatchWakes(bool watch) {
  if (!watch) {
    FWakeWatch.reset();
  } else if (!FWakeWatch) {
    FWakeWatch = std::make_unique<TQtWakeWatch>(
        [this] {
          if (OnWake) Dispatch(OnWake);
        },
        nullptr);
  }
}

void TMainWindow::Close() { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); }

void TMainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The window system's own show (a restore) is no show of the program's.
  if (event->spontaneous()) return;
  if (FPlacement.PlaceNow()) {
    QRect desktop;
    for (const QScreen* screen : QGuiApplication::screens()) desktop |= screen->geometry();
    const TScreenPoint corner = CentredIn({desktop.left(), desktop.top(), desktop.width(), desktop.height()},
                                          frameGeometry().width(), frameGeometry().height());
    move(corner.X, corner.Y);
  }
  if (OnShow) Dispatch(OnShow);
}

void TMainWindow::keyPressEvent(QKeyEvent* event) {
  if (!ReportDialogKey(*this, event)) QMainWindow::keyPressEvent(event);
}

void TMainWindow::closeEvent(QCloseEvent* event) {
  bool canClose = true;
  if (OnCloseQuery) Dispatch([this, &canClose] { OnCloseQuery(canClose); });
  event->setAccepted(canClose);
}
