#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <algorithm>

#include "QtTestSupport.h"
#include "ui/qt/Controls.h"
#include "ui/qt/Edit.h"

namespace {

// Automatic sync every millisecond against an address where nothing answers (an
// unconnected UDP socket hears nothing of a closed port): the window must keep
// handling events while the waits last, and its memory must not grow.
TEST(WindowLoadTest, OneMillisecondIntervalAgainstASilentServerStaysResponsive) {
  ShownWindows windows;
  TMainWindow& form = windows.Form1;
  form.Edit1->setText(QStringLiteral("127.0.0.99"));
  form.Form().IdSNTP1.SetReceiveTimeout(300);
  QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
  form.Edit2->selectAll();
  QTest::keyClicks(form.Edit2, QStringLiteral("1"));
  ASSERT_EQ(form.Form().Timer1.Interval(), 1);

  QElapsedTimer clock;
  clock.start();
  qint64 lastTurn = 0;
  qint64 longestGap = 0;
  QTimer heartbeat;
  QObject::connect(&heartbeat, &QTimer::timeout, [&] {
    longestGap = std::max(longestGap, clock.elapsed() - lastTurn);
    lastTurn = clock.elapsed();
  });
  heartbeat.start(10);

  QTest::qWait(1300);  // two whole runs, each two waits of 300 ms
  const std::optional<std::size_t> heapWarm = HeapInUse();
  QTest::qWait(2500);

  // The wait returns between runs, so the last run has ended, as every run does here.
  EXPECT_EQ(form.Panel1->text(), QStringLiteral("Sync time fail!"));
  EXPECT_LT(longestGap, 400);
  ExpectHeapGrowthBelow(heapWarm, 256 * 1024);
}

}  // namespace
