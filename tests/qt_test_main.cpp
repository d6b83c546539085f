#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "QtTestSupport.h"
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

}  // namespace

int main(int argc, char** argv) {
  // Windows are drawn off screen; times are read in UTC unless a test says otherwise.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  setenv("TZ", "UTC0", 1);
  testing::InitGoogleTest(&argc, argv);
  GiveEachTestAnEmptyStepLedger();
  defaultHandler = qInstallMessageHandler(QuietOffscreenNoise);
  QApplication application(argc, argv);
  const TQtApplication applicationObject;
  StartUnexpectedModalGuard();
  return RUN_ALL_TESTS();
}
