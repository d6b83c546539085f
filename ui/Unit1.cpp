#include "ui/Unit1.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "sntp/IdException.h"
#include "sntp/IdSyncDecision.h"
#include "sntp/StrToInt.h"
#include "ui/Edit.h"
#include "ui/ErrorBox.h"
#include "ui/Timer.h"
#include "ui/UnitAbout.h"
#include "ui/UnitConst.h"
#include "ui/UpDown.h"

namespace {

constexpr int ClientWidth = 441;
constexpr int ClientHeight = 315;
constexpr char DefaultServer[] = "time.cloudflare.com";

// A 1 ms pause, then every waiting window message, so the status is painted and the
// window answers (the yield of the sync command and the timer).
void PauseAndProcessMessages() {
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  QCoreApplication::processEvents();
}

// A label that sizes itself to its caption, from its place in the design.
QLabel* PlaceLabel(QLabel* label, const char* name, int left, int top) {
  label->setObjectName(QString::fromLatin1(name));
  label->move(left, top);
  label->resize(label->sizeHint());
  return label;
}

template <class Widget>
Widget* Place(Widget* widget, const char* name, int left, int top, int width, int height) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(left, top, width, height);
  return widget;
}

// Runs its action when the scope ends, however it ends.
class TScopeExit {
public:
  explicit TScopeExit(std::function<void()> action) : FAction(std::move(action)) {}
  ~TScopeExit() { FAction(); }
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

private:
  std::function<void()> FAction;
};

}  // namespace

TForm1::TForm1() {
  BuildDesign();
  FormCreate();
}

void TForm1::BuildDesign() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromLatin1(ProductName));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

  auto* client = new QWidget(this);
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Everything but the status rows keeps its place from the top left corner.
  auto* fixed = new QWidget(client);
  layout->addWidget(fixed, 1);

  Label3 = PlaceLabel(new QLabel(QStringLiteral("NTP Server:"), fixed), "Label3", 61, 35);
  Edit1 = Place(new TEdit(QString::fromLatin1(DefaultServer), fixed), "Edit1", 142, 32, 171, 21);
  CheckBox1 = Place(new QCheckBox(fixed), "CheckBox1", 36, 61, 19, 17);
  Label1 = PlaceLabel(new QLabel(QStringLiteral("Sync Interval:"), fixed), "Label1", 61, 62);
  Edit2 = Place(new TEdit(QStringLiteral("5000"), fixed), "Edit2", 142, 59, 171, 21);
  UpDown1 = Place(new TUpDown(Edit2, fixed), "UpDown1", 313, 59, 17, 21);
  UpDown1->Min = 1;
  UpDown1->Max = 999999999;
  UpDown1->Increment = 1000;
  UpDown1->Position = 5000;
  Label2 = PlaceLabel(new QLabel(QStringLiteral("ms"), fixed), "Label2", 335, 62);
  Button1 = Place(new QPushButton(QStringLiteral("Sync"), fixed), "Button1", 142, 104, 171, 65);

  Label4 = new QLabel(client);
  Label4->setObjectName(QStringLiteral("Label4"));
  Label4->setAlignment(Qt::AlignCenter);
  Label4->setFixedHeight(13);
  layout->addWidget(Label4);
  Panel1 = new QLabel(client);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setAlignment(Qt::AlignCenter);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setLineWidth(1);
  Panel1->setFixedHeight(41);
  layout->addWidget(Panel1);
  setCentralWidget(client);

  for (QLabel* label : {Label3, Label1, Label2, Label4, Panel1}) label->setFocusPolicy(Qt::NoFocus);
  // Names for screen readers; nothing visible changes.
  Label3->setBuddy(Edit1);
  Label1->setBuddy(Edit2);
  CheckBox1->setAccessibleName(QStringLiteral("Repeat the sync automatically"));
  UpDown1->SetArrowNames(QStringLiteral("Increase interval"), QStringLiteral("Decrease interval"));
  CheckBox1->setFocusPolicy(Qt::StrongFocus);
  Button1->setFocusPolicy(Qt::StrongFocus);
  UpDown1->setFocusPolicy(Qt::NoFocus);
  setTabOrder(Edit1, Button1);
  setTabOrder(Button1, Edit2);
  setTabOrder(Edit2, CheckBox1);

  Timer1 = new TTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->SetInterval(5000);

  menuBar()->setObjectName(QStringLiteral("MainMenu1"));
  About1 = menuBar()->addAction(QStringLiteral("About"));
  About1->setObjectName(QStringLiteral("About1"));

  IdAntiFreeze1.SetProcessMessages([] { QCoreApplication::processEvents(); });

  ConnectHandler(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
  ConnectHandler(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
  ConnectHandler(About1, &QAction::triggered, this, [this] { About1Click(); });
  Edit2->OnKeyPress = [this](QChar& key) { Edit2KeyPress(key); };
  Edit2->OnKeyUp = [this] { Edit2KeyUp(); };
  Edit2->OnExit = [this] { Edit2Exit(); };
  UpDown1->OnClick = [this] { UpDown1Click(); };
  Timer1->OnTimer = [this] { Timer1Timer(); };

  resize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());
}

void TForm1::FormCreate() {
  closingFlag = false;
  RearmTimer();
}

void TForm1::FormShow() { FollowCheckBox(); }

void TForm1::FormCloseQuery(bool& canClose) {
  closingFlag = true;
  canClose = true;
}

void TForm1::About1Click() {
  // A window built without start-up's About window makes its own when first asked.
  if (frmAbout == nullptr) frmAbout = new TfrmAbout(this);
  frmAbout->exec();
}

void TForm1::Button1Click(const QObject* Sender) {
  // A click or tick during a run is dropped: runs never nest.
  if (FSyncRunning) return;
  FSyncRunning = true;
  const TScopeExit endRun([this] { EndSyncRun(); });

  SetStatus("");
  if (closingFlag) return;
  SetStatus("Start to sync time");
  const std::string sHost = Edit1->text().toStdString();
  IdSNTP1.SetHost(sHost);
  IdSNTP1.SetPort(123);
  PauseAndProcessMessages();

  TSyncReport report;
  try {
    // A click always asks the server; a tick heeds its Kiss-o'-Death.
    report = SyncWhenDifferent(IdSNTP1, FKissOfDeathGate,
                               Sender == nullptr ? TSyncTrigger::Automatic : TSyncTrigger::User);
  } catch (const Exception& error) {
    Record(SyncErrorLine(sHost, error), TLogLevel::Warning);
    throw;
  }
  const TSyncOutcome outcome = report.Outcome;
  Record(SyncRecordLine(sHost, IdSNTP1, report), outcome == TSyncOutcome::Set         ? TLogLevel::Notice
                                                 : outcome == TSyncOutcome::NotNeeded ? TLogLevel::Info
                                                                                      : TLogLevel::Warning);
  switch (outcome) {
    case TSyncOutcome::Set:
    case TSyncOutcome::NotSet:
    case TSyncOutcome::Withheld:
      SetStatus(outcome == TSyncOutcome::Set ? "Sync time successfully!" : "Sync time fail!");
      PauseAndProcessMessages();
      PauseAndProcessMessages();
      break;
    case TSyncOutcome::Failed:
      SetStatus("Sync time fail!");
      PauseAndProcessMessages();
      break;
    case TSyncOutcome::NotNeeded:
      SetStatus("No needs to sync time");
      break;
  }
  PauseAndProcessMessages();
}

void TForm1::CheckBox1Click() { FollowCheckBox(); }

void TForm1::Edit2KeyPress(QChar& key) {
  const bool allowed = key == QChar(8) || key == QChar(13) || (key >= u'0' && key <= u'9');
  if (!allowed) key = QChar();
}

void TForm1::Edit2KeyUp() { RearmTimer(); }

void TForm1::Edit2Exit() {
  try {
    RearmTimer();
  } catch (const EConvertError&) {
    // The focus stays in the field while its text isn't a valid number.
    Edit2->setFocus();
    Edit2->selectAll();
    throw;
  }
}

void TForm1::UpDown1Click() { RearmTimer(); }

void TForm1::Timer1Timer() {
  // No sync starts while an error box is open, so boxes never stack.
  if (FSyncRunning || ErrorBoxShowing()) return;
  PauseAndProcessMessages();
  Button1Click(nullptr);
  PauseAndProcessMessages();
}

// The timer runs, and the interval can be edited, while automatic sync is ticked.
// The interval isn't read again: the timer keeps that of its last re-arm.
void TForm1::FollowCheckBox() {
  const bool automatic = CheckBox1->isChecked();
  Timer1->SetEnabled(automatic);
  Edit2->setEnabled(automatic);
  UpDown1->setEnabled(automatic);
}

void TForm1::RearmTimer() {
  Timer1->SetEnabled(false);
  Timer1->SetInterval(StrToInt(Edit2->text().toStdString()));
  Timer1->SetEnabled(true);
}

void TForm1::EndSyncRun() {
  FSyncRunning = false;
  if (FCloseAfterSync) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// Every sync leaves a line on standard error and in the system log (a repeat of the
// last line at most once a minute); the status line's tooltip shows it.
void TForm1::Record(const std::string& line, TLogLevel level) {
  Panel1->setToolTip(QString::fromStdString(line));
  const std::optional<std::string> written = FRecordDamper.Take(line, TSyncRecordDamper::TClock::now());
  if (!written) return;
  std::fprintf(stderr, "quorvel: %s\n", written->c_str());
  WriteToSystemLog(level, *written);
}

void TForm1::SetStatus(const char* text) {
  Panel1->setText(QString::fromLatin1(text));
  // Assistive technology announces the new status.
  if (*text != '\0') {
    QAccessibleEvent announcement(Panel1, QAccessible::Alert);
    QAccessible::updateAccessibility(&announcement);
  }
}

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (FShown) return;
  FShown = true;
  // At the centre of the whole desktop, never left of or above its top left corner.
  QRect desktop;
  for (const QScreen* screen : QGuiApplication::screens()) desktop |= screen->geometry();
  const QPoint centred = desktop.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2);
  move(std::max(centred.x(), desktop.left()), std::max(centred.y(), desktop.top()));
  // The overridden event handlers run their handlers through Dispatch too.
  Dispatch([this] { FormShow(); });
  Edit1->setFocus(Qt::OtherFocusReason);
  Edit1->selectAll();
}

void TForm1::closeEvent(QCloseEvent* event) {
  bool canClose = true;
  Dispatch([this, &canClose] { FormCloseQuery(canClose); });
  // A run under way ends first, with the window still shown; then the window closes.
  if (canClose && FSyncRunning) {
    FCloseAfterSync = true;
    event->ignore();
    return;
  }
  event->setAccepted(canClose);
}
