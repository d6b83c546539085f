#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "QtTestSupport.h"
#include "RecordingSetter.h"
#include "TestSupport.h"

namespace {

QtMessageHandler defaultHandler = nullptr;

// The offscreen platform warns about window hints it can't pass on; that is noise here.
void QuietOffscreenNoise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QStringLiteral("does not support propagateSizeHints"))) return;
  if (defaultHandler != nullptr)
    defaultHandler(type, context, message);
  else
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Each test starts with nothing kept of the user's settings, in a folder of the run's
// own: no test reads or writes the user's.
class TEmptySettingsForEachTest final : public testing::EmptyTestEventListener {
public:
  void OnTestStart(const testing::TestInfo&) override {
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvel"), QStringLiteral("quorvel"))
        .clear();
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Windows are drawn off screen; times are read in UTC unless a test says otherwise.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  setenv("TZ", "UTC0", 1);
  const QTemporaryDir config(QDir::tempPath() + QStringLiteral("/quorvel-test.XXXXXX"));
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  testing::InitGoogleTest(&argc, argv);
  GiveEachTestAnEmptyStepLedger();
  UseTheTestsSetter();
  IdUseClockKeeperPlaces(NoClockKeepers);
  testing::UnitTest::GetInstance()->listeners().Append(new TEmptySettingsForEachTest);
  defaultHandler = qInstallMessageHandler(QuietOffscreenNoise);
  QApplication application(argc, argv);
  const TQtApplication applicationObject;
  StartUnexpectedModalGuard();
  return RUN_ALL_TESTS();
}
