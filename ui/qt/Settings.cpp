#include "ui/qt/Settings.h"

#include <QSettings>
#include <QStringList>

namespace {

QSettings UserFile() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvel"), QStringLiteral("quorvel"));
}

}  // namespace

TKeptText TQtSettingsStore::Read(const std::string& name) {
  const QSettings file = UserFile();
  if (file.status() != QSettings::NoError)
    return {std::nullopt, "the settings file " + file.fileName().toStdString() + " can't be read"};
  const QVariant value = file.value(QString::fromStdString(name));
  if (!value.isValid()) return {};
  // A value with commas written by hand reads as a list: it was one text.
  if (value.typeId() == QMetaType::QStringList)
    return {value.toStringList().join(QStringLiteral(", ")).toStdString(), {}};
  if (!value.canConvert<QString>()) return {std::nullopt, "the kept " + name + " is no text"};
  return {value.toString().toStdString(), {}};
}

void TQtSettingsStore::Write(const std::string& name, const std::string& value) {
  QSettings file = UserFile();
  file.setValue(QString::fromStdString(name), QString::fromStdString(value));
}

TSettingsStore& QtUserSettings() {
  static TQtSettingsStore store;
  return store;
}
