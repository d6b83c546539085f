/*
 * Runs the program on Qt: start-up, the application object that the toolkit-free code calls, and
 * the message boxes. RunQuorvel deals with the command line, sets the application-wide icon and
 * font, builds the windows and enters the event loop. An error box also reports which keys were
 * still down when it closed, so that the main window can ignore their release.
 */
#include "ui/qt/Application.h"

#include <algorithm>

#include <QApplication>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QIcon>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include "ui/Unit1Design.h"
#include "ui/UnitConst.h"
#include "ui/qt/CommandLine.h"
#include "ui/qt/TerminationSignal.h"

namespace {

QIcon ProductIcon() {
  QIcon icon;
  for (const int size : {32, 48, 64, 96, 128})
    icon.addFile(QStringLiteral(":/quorvel/icon-%1.png").arg(size), QSize(size, size));
  return icon;
}

// The design's face and size where the system has the face, the system's face otherwise.
QFont DesignFont() {
  QFont font = QApplication::font();
  if (QFontDatabase::hasFamily(QString::fromLatin1(Form1Design::FontFace)))
    font.setFamily(QString::fromLatin1(Form1Design::FontFace));
  font.setPixelSize(Form1Design::FontPixels);
  return font;
}

// Notes the keys pressed in a window and not released there while it lives.
class TKeysPressedIn : public QObject {
public:
  // Filtering at the application sees the keys of the window's child widgets too, such as its
  // buttons.
  explicit TKeysPressedIn(QWidget& window) : FWindow(window) { QCoreApplication::instance()->installEventFilter(this); }
  ~TKeysPressedIn() override { QCoreApplication::instance()->removeEventFilter(this); }
  std::vector<TKeyCode> Held() const { return FHeld; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool press = event->type() == QEvent::KeyPress;
    // The widget test comes before the cast, since Qt also sends key events to objects that are
    // not widgets.
    if ((press || event->type() == QEvent::KeyRelease) && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == &FWindow) {
      const auto* key = static_cast<QKeyEvent*>(event);
      const auto held = std::find(FHeld.begin(), FHeld.end(), key->key());
      // A repeat says nothing new: the key is still down, and a repeat's release must not take it
      // off the list.
      if (key->isAutoRepeat()) return false;
      // Qt offers an unhandled press to the parent widget as well, so the same press can pass here
      // twice.
      if (press && held == FHeld.end()) FHeld.push_back(key->key());
      if (!press && held != FHeld.end()) FHeld.erase(held);
    }
    return false;
  }

private:
  QWidget& FWindow;
  std::vector<TKeyCode> FHeld;
};

}  // namespace

TQtApplication::TQtApplication() { SetApplication(this); }

TQtApplication::~TQtApplication() { SetApplication(nullptr); }

// Handlers can run inside this call, even in the middle of a sync; TForm1 guards against that with
// FSyncRunning.
void TQtApplication::ProcessMessages() { QCoreApplication::processEvents(); }

std::vector<TKeyCode> TQtApplication::ShowErrorBox(const std::string& title, const std::string& text) {
  // Modal to the active window, as on Windows; the text is plain, whatever it holds.
  QMessageBox box(QMessageBox::Critical, QString::fromStdString(title),
                  QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);
  // Declared after the box, so the filter is gone before the window it refers to.
  const TKeysPressedIn pressed(box);
  box.exec();
  // Escape closes the box on its press, so it is still listed here and its release goes to another
  // window. Space presses the button on its release, so it has left the list by then.
  return pressed.Held();
}

bool TQtApplication::AskYesNo(const std::string& title, const std::string& text) {
  QMessageBox box(QMessageBox::Warning, QString::fromStdString(title), QString::fromStdString(text),
                  QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);
  // Enter, Escape and closing the box all come to No; consent takes a deliberate Yes.
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  box.button(QMessageBox::No)->setFocus();
  return box.exec() == QMessageBox::Yes;
}

std::string TQtApplication::ExeName() const { return QCoreApplication::applicationFilePath().toStdString(); }

void TQtApplication::OpenURL(const std::string& url) { QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); }

TQtWindows::TQtWindows(std::uint16_t serverPort) : Form1(serverPort) {
  // About1Click and History1Click use these pointers unchecked, so they are set before the window
  // is shown.
  Form1.Form().frmAbout = &frmAbout.Form();
  Form1.Form().frmHistory = &frmHistory.Form();
}

int RunQuorvel(int argc, char** argv, const std::function<void(TMainWindow&)>& whenShown) {
  if (const std::optional<int> status = AnswerBeforeTheWindow(argc, argv)) return *status;
  QApplication application(argc, argv);
  // QApplication has by now removed the options it handles itself, such as -style, so those are
  // not refused.
  if (const std::optional<int> status = RefuseUnknownArguments(QApplication::arguments())) return *status;
  // Made before the windows and so destroyed after them: Application() has its object for as long
  // as they live.
  const TQtApplication applicationObject;
  QApplication::setApplicationVersion(QString::fromLatin1(FileVersion));
  // Wayland desktops tie a window to its desktop entry, and so to its icon and
  // launcher, by this name.
  QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopEntryName));
  QApplication::setWindowIcon(ProductIcon());
  QApplication::setFont(DesignFont());

  TQtWindows windows;
  CloseOnTerminationSignal(windows.Form1);
  windows.Form1.show();
  // Runs from the event loop's first turns, once exec has started.
  if (whenShown) QTimer::singleShot(0, &windows.Form1, [&windows, &whenShown] { whenShown(windows.Form1); });
  return QApplication::exec();
}
