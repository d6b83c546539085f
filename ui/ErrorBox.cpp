#include "ui/ErrorBox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace {

int openBoxes = 0;
bool suppressed = false;

QString InnermostMessage(const std::exception& error) {
  try {
    std::rethrow_if_nested(error);
  } catch (const std::exception& inner) {
    const QString message = InnermostMessage(inner);
    if (!message.isEmpty()) return message;
  } catch (...) {
  }
  return QString::fromUtf8(error.what());
}

}  // namespace

QString ApplicationTitle(const QString& programPath) {
  const QString name = QFileInfo(programPath).fileName();
  const QString stem = name.left(name.indexOf(u'.'));
  return stem.left(1) + stem.mid(1).toLower();
}

QString ErrorBoxText(const std::exception& error) {
  QString message = InnermostMessage(error);
  if (!message.isEmpty() && message.back() > u'.') message += u'.';
  return message;
}

void ShowErrorBox(const std::exception& error) {
  if (suppressed) return;
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(QCoreApplication::applicationFilePath()),
                  ErrorBoxText(error).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), QMessageBox::Ok);
  ++openBoxes;
  box.exec();
  --openBoxes;
}

bool ErrorBoxShowing() { return openBoxes > 0; }

void SuppressErrorBoxes(bool suppress) { suppressed = suppress; }

void Dispatch(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowErrorBox(error);
  }
}
