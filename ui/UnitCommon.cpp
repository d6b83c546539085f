#include "ui/UnitCommon.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

void OpenURL(std::string_view url) {
  QDesktopServices::openUrl(QUrl(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size()))));
}
