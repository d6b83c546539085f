#include "ui/Application.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QTimer>

#include "ui/CommandLine.h"
#include "ui/ErrorBox.h"
#include "ui/TerminationSignal.h"
#include "ui/Unit1.h"
#include "ui/UnitAbout.h"
#include "ui/UnitConst.h"

namespace {

QIcon ProductIcon() {
  QIcon icon;
  for (const int size : {32, 48, 64, 96, 128})
    icon.addFile(QStringLiteral(":/quorvel/icon-%1.png").arg(size), QSize(size, size));
  return icon;
}

// Tahoma 8 points at 96 pixels per inch where the system has it, the system's face otherwise.
QFont DesignFont() {
  QFont font = QApplication::font();
  if (QFontDatabase::hasFamily(QStringLiteral("Tahoma"))) font.setFamily(QStringLiteral("Tahoma"));
  font.setPixelSize(11);
  return font;
}

}  // namespace

int RunQuorvel(int argc, char** argv, const std::function<void(TForm1&)>& whenShown) {
  if (const std::optional<int> status = AnswerBeforeTheWindow(argc, argv)) return *status;
  QApplication application(argc, argv);
  if (const std::optional<int> status = RefuseUnknownArguments(QApplication::arguments())) return *status;
  QApplication::setApplicationVersion(QString::fromLatin1(FileVersion));
  // Wayland desktops tie a window to its desktop entry, and so to its icon and
  // launcher, by this name.
  QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopEntryName));
  QApplication::setWindowIcon(ProductIcon());
  QApplication::setFont(DesignFont());

  TForm1 Form1;
  TfrmAbout frmAbout(&Form1);
  Form1.frmAbout = &frmAbout;
  CloseOnTerminationSignal(Form1);
  Form1.show();
  if (whenShown) QTimer::singleShot(0, &Form1, [&Form1, &whenShown] { whenShown(Form1); });
  return QApplication::exec();
}
