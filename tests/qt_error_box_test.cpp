#include <gtest/gtest.h>

#include <QCoreApplication>

#include "QtTestSupport.h"
#include "sntp/IdException.h"
#include "ui/ErrorBox.h"

namespace {

// The standard error box in Qt: a message box with the error icon, the application's
// title from the program file's name, and the message's lines.
TEST(DispatchTest, ShowsAnEscapingExceptionInAQtMessageBoxAndGoesOn) {
  ModalWatcher watcher;
  bool after = false;

  Dispatch([] { throw EIdSocketError(10040); });
  after = true;

  ASSERT_EQ(watcher.Seen.size(), 1u);
  EXPECT_EQ(watcher.Seen[0].ClassName, QStringLiteral("QMessageBox"));
  EXPECT_TRUE(watcher.Seen[0].Critical);
  EXPECT_EQ(watcher.Seen[0].Text, QStringLiteral("Socket Error # 10040\nMessage too long."));
  EXPECT_EQ(watcher.Seen[0].Title.toStdString(),
            ApplicationTitle(QCoreApplication::applicationFilePath().toStdString()));
  EXPECT_EQ(watcher.Seen[0].Title, QStringLiteral("quorvel_qt_tests"));
  EXPECT_TRUE(after);
  EXPECT_FALSE(ErrorBoxShowing());
}

}  // namespace
