/*
 * Tests the automatic sync controls of the main window: the check box that arms the timer, the
 * interval field with its key filter, and the arrows that step it. The fixture ticks the box and
 * focuses the field, so its tests start with 5000 ms armed, and typed keys travel through the real
 * event handlers to the timer. Bad input opens a modal error box, which blocks the key event that
 * caused it, so a ModalWatcher has to be in place beforehand. The last test leaves the fixture
 * aside and lets real syncs fail.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMimeData>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>

#include "TestSupport.h"
#include "UiTestSupport.h"
#include "ui/Edit.h"
#include "ui/Timer.h"
#include "ui/UpDown.h"

namespace {

// The window with automatic sync switched on; ticks are counted instead of syncing.
class AutomaticSyncTest : public testing::Test {
protected:
  AutomaticSyncTest() {
    Form().Timer1->OnTimer = [this] { ++FTicks; };
    // The capture copies the form's own handler before the assignment replaces it, so the click is
    // counted and the handler still runs.
    Form().UpDown1->OnClick = [this, original = Form().UpDown1->OnClick] {
      ++FUpDownClicks;
      original();
    };
    QTest::mouseClick(Form().CheckBox1, Qt::LeftButton);
    Form().Edit2->setFocus();
  }
  TForm1& Form() { return FWindows.Form1; }
  void Type(const QString& keys) { QTest::keyClicks(Form().Edit2, keys); }
  void Press(Qt::Key key) { QTest::keyClick(Form().Edit2, key); }
  // Goes by the order of the child buttons: 0 steps up and 1 steps down.
  QToolButton* Arrow(int index) { return Form().UpDown1->findChildren<QToolButton*>().at(index); }

  ShownWindows FWindows;
  int FTicks = 0;
  int FUpDownClicks = 0;
};

TEST_F(AutomaticSyncTest, TickingTheBoxArmsTheTimerWithoutSyncingAtOnce) {
  EXPECT_TRUE(Form().Timer1->Enabled());
  EXPECT_TRUE(Form().Timer1->Ticking());
  EXPECT_EQ(Form().Timer1->Interval(), 5000);
  EXPECT_TRUE(Form().Edit2->isEnabled());
  EXPECT_TRUE(Form().UpDown1->isEnabled());
  // 100 ms is far short of the 5000 ms interval, so a tick counted by now would mean that ticking
  // the box fires at once.
  QTest::qWait(100);
  EXPECT_EQ(FTicks, 0);
  EXPECT_TRUE(Form().Panel1->text().isEmpty());

  QTest::mouseClick(Form().CheckBox1, Qt::LeftButton);
  EXPECT_FALSE(Form().Timer1->Enabled());
  EXPECT_FALSE(Form().Edit2->isEnabled());
  EXPECT_FALSE(Form().UpDown1->isEnabled());
}

TEST_F(AutomaticSyncTest, TicksComeEveryIntervalWhileTheBoxIsTicked) {
  // Selecting everything makes the first typed digit replace the old 5000 instead of adding to it.
  Form().Edit2->selectAll();
  Type(QStringLiteral("40"));
  EXPECT_EQ(Form().Timer1->Interval(), 40);
  EXPECT_TRUE(WaitUntil([this] { return FTicks >= 3; }, 2000));
  QTest::mouseClick(Form().CheckBox1, Qt::LeftButton);
  const int ticks = FTicks;
  // 150 ms covers more than three intervals of 40 ms, so a timer left running would show up in the
  // count.
  QTest::qWait(150);
  EXPECT_EQ(FTicks, ticks);
}

TEST_F(AutomaticSyncTest, IntervalZeroArmsTheTimerButNeverTicks) {
  Form().Edit2->selectAll();
  Type(QStringLiteral("0"));
  EXPECT_TRUE(Form().Timer1->Enabled());
  EXPECT_EQ(Form().Timer1->Interval(), 0);
  // Enabled and Ticking are separate states: with interval 0 the timer stays enabled but does not
  // run.
  EXPECT_FALSE(Form().Timer1->Ticking());
}

TEST_F(AutomaticSyncTest, EveryKeyReleaseRestartsTheCountdown) {
  Form().Edit2->selectAll();
  Type(QStringLiteral("150"));
  // The six waits add up to 360 ms, over twice the interval of 150. Each release restarts the
  // countdown after about 60 ms, so it never runs out; without the restarts, ticks would come at
  // about 150 and 300 ms.
  for (int i = 0; i < 6; ++i) {
    QTest::qWait(60);
    // End leaves the text as it is, so the release alone, not a changed number, restarts the
    // countdown.
    Press(Qt::Key_End);
  }
  EXPECT_EQ(FTicks, 0);
  EXPECT_TRUE(WaitUntil([this] { return FTicks > 0; }, 2000));
}

// Keys are typed at the end of the field's initial 5000, and Text is the whole field afterwards.
struct FilterCase {
  const char* Keys;
  const char* Text;
};

class KeyFilterTest : public AutomaticSyncTest, public testing::WithParamInterface<FilterCase> {};

TEST_P(KeyFilterTest, OnlyDigitsBackspaceAndEnterReachTheField) {
  Press(Qt::Key_End);
  Type(QString::fromUtf8(GetParam().Keys));
  EXPECT_EQ(Form().Edit2->text(), QString::fromUtf8(GetParam().Text));
}

// In "x-1 2" only 1 and 2 get through, giving 500012. Escape adds nothing, backspace takes the
// last 0 away, and Enter passes but leaves the text unchanged.
INSTANTIATE_TEST_SUITE_P(Characters, KeyFilterTest,
                         testing::Values(FilterCase{"12", "500012"}, FilterCase{"a1b", "50001"},
                                         FilterCase{" -+.,", "5000"}, FilterCase{"x-1 2", "500012"},
                                         FilterCase{"\x1b", "5000"},
                                         FilterCase{"\b", "500"}, FilterCase{"\r", "5000"}));

TEST_F(AutomaticSyncTest, LettersBeyondAsciiAreDiscardedToo) {
  Press(Qt::Key_End);
  // é is a letter outside ASCII, so a filter that looked only for ASCII letters would let it in.
  QTest::sendKeyEvent(QTest::Click, Form().Edit2, Qt::Key_Eacute, QStringLiteral("é"), Qt::NoModifier);
  EXPECT_EQ(Form().Edit2->text(), QStringLiteral("5000"));
}

TEST_F(AutomaticSyncTest, KeysWithoutACharacterPass) {
  // Home has to move the cursor for the 9 to land in front, giving 95000; Home and Delete then
  // take it away again.
  Press(Qt::Key_Home);
  Type(QStringLiteral("9"));
  EXPECT_EQ(Form().Edit2->text(), QStringLiteral("95000"));
  Press(Qt::Key_Home);
  Press(Qt::Key_Delete);
  EXPECT_EQ(Form().Edit2->text(), QStringLiteral("5000"));
}

// What an input method commits, or a drop brings, passes the filter as typed keys do.
TEST_F(AutomaticSyncTest, TextFromAnInputMethodOrADropIsFilteredToo) {
  Form().Edit2->setText(QString());
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("1a-2"));
  QApplication::sendEvent(Form().Edit2, &commit);
  // Of the committed "1a-2" only the digits stay.
  EXPECT_EQ(Form().Edit2->text(), QStringLiteral("12"));

  QMimeData dragged;
  dragged.setText(QStringLiteral(" 3x4"));
  // Two pixels inside the right edge, so the drop lands behind the 12 already there: " 3x4" adds
  // 34 and gives 1234.
  const QPoint end(Form().Edit2->width() - 2, Form().Edit2->height() / 2);
  // A real drag enters the widget before it drops, so the two events are sent in that order.
  QDragEnterEvent enter(end, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Form().Edit2, &enter);
  QDropEvent drop(end, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Form().Edit2, &drop);
  EXPECT_EQ(Form().Edit2->text(), QStringLiteral("1234"));
}

TEST_F(AutomaticSyncTest, UpArrowStepsByAThousandAndRearms) {
  QTest::mouseClick(Arrow(0), Qt::LeftButton);
  EXPECT_EQ(Form().Edit2->text(), QStringLiteral("6000"));
  EXPECT_EQ(Form().Timer1->Interval(), 6000);
  Press(Qt::Key_Up);
  EXPECT_EQ(Form().Edit2->text(), QStringLiteral("7000"));
  Press(Qt::Key_Down);
  QTest::mouseClick(Arrow(1), Qt::LeftButton);
  EXPECT_EQ(Form().Edit2->text(), QStringLiteral("5000"));
  EXPECT_EQ(Form().Timer1->Interval(), 5000);
  // The steps were 6000, 7000, 6000 and 5000, two by arrow button and two by cursor key. Both ways
  // go through OnClick, so it ran four times.
  EXPECT_EQ(FUpDownClicks, 4);
}

TEST_F(AutomaticSyncTest, StepAtABoundChangesNothing) {
  Form().Edit2->selectAll();
  Type(QStringLiteral("1"));
  // A step down from 1 would pass the lower bound, so the text stays and OnClick is not called.
  QTest::mouseClick(Arrow(1), Qt::LeftButton);
  EXPECT_EQ(Form().Edit2->text(), QStringLiteral("1"));
  Form().Edit2->selectAll();
  Type(QStringLiteral("999999500"));
  // 999999500 plus 1000 would pass the upper bound, so the value stops at 999999999. That is still
  // a change and counts as a click.
  QTest::mouseClick(Arrow(0), Qt::LeftButton);
  EXPECT_EQ(Form().Edit2->text(), QStringLiteral("999999999"));
  QTest::mouseClick(Arrow(0), Qt::LeftButton);
  EXPECT_EQ(Form().Edit2->text(), QStringLiteral("999999999"));
  // Only the step from 999999500 to 999999999 changed the value; the one at the lower bound and
  // the second one at the upper bound did not call OnClick.
  EXPECT_EQ(FUpDownClicks, 1);
}

TEST_F(AutomaticSyncTest, EmptiedFieldShowsTheErrorAndTheBoxResumesTheLastInterval) {
  Form().Edit2->selectAll();
  Type(QStringLiteral("7000"));
  // Made before the field is emptied, because Backspace's release opens the error box and does not
  // return until something closes it.
  ModalWatcher watcher;
  Form().Edit2->selectAll();
  Press(Qt::Key_Backspace);

  ASSERT_EQ(watcher.Seen.size(), 1u);
  EXPECT_EQ(watcher.Seen[0].Text, QStringLiteral("'' is not a valid integer value."));
  EXPECT_FALSE(Form().Timer1->Enabled());

  // The error switched the timer off but left the box ticked, so the first click unticks it and
  // the second arms the timer again. The interval is then the last valid one, 7000, though the
  // field is still empty.
  QTest::mouseClick(Form().CheckBox1, Qt::LeftButton);
  QTest::mouseClick(Form().CheckBox1, Qt::LeftButton);
  EXPECT_TRUE(Form().Timer1->Ticking());
  EXPECT_EQ(Form().Timer1->Interval(), 7000);
  EXPECT_TRUE(Form().Edit2->text().isEmpty());
}

// The Enter that closes the error box comes back to the field as a release without
// its press: that release is not the field's, so the box doesn't open again. A key
// pressed and released in the field still re-arms.
TEST_F(AutomaticSyncTest, ReleaseOfAKeyPressedElsewhereDoesNotRearm) {
  Form().Edit2->selectAll();
  {
    // Lives only for this block, so the watcher below starts with an empty list and the two never
    // poll together.
    ModalWatcher watcher;
    Press(Qt::Key_Backspace);
    ASSERT_EQ(watcher.Seen.size(), 1u);
  }
  ModalWatcher watcher;
  QTest::keyRelease(Form().Edit2, Qt::Key_Return);
  EXPECT_TRUE(watcher.Seen.empty());

  // Here the press belongs to the field too, so the release reads the still empty text and opens
  // the box once more.
  QTest::keyClick(Form().Edit2, Qt::Key_Return);
  EXPECT_EQ(watcher.Seen.size(), 1u);
}

TEST_F(AutomaticSyncTest, LeavingAFieldThatIsNoNumberKeepsTheFocusThere) {
  Form().Edit2->setText(QStringLiteral("12x"));  // as pasted: the key filter never saw it
  QWidget* focusDuringBox = nullptr;
  ModalWatcher watcher([&](QWidget*) {
    // Read while the box is open, because afterwards the focus could have returned to the field
    // and hidden a move.
    focusDuringBox = Form().focusWidget();
    EXPECT_EQ(Form().Edit2->selectedText(), QStringLiteral("12x"));
  });
  // The key's release would land in the box; only its press moves the focus.
  QTest::keyPress(Form().Edit2, Qt::Key_Tab);

  ASSERT_EQ(watcher.Seen.size(), 1u);
  EXPECT_EQ(watcher.Seen[0].Text, QStringLiteral("'12x' is not a valid integer value."));
  // The window's focus stays in the field; it gets it back as the box goes.
  EXPECT_EQ(focusDuringBox, Form().Edit2);
  EXPECT_EQ(Form().focusWidget(), Form().Edit2);
  EXPECT_FALSE(Form().Timer1->Enabled());
}

// Ticks go on while an error box is open, but they start no sync, so boxes never
// stack. The name doesn't resolve, so every sync would open a box; the first comes
// from a click (a timer is never fired again while its own tick's box is open).
TEST(AutomaticSyncErrorBoxTest, TicksWhileAnErrorBoxIsOpenOpenNoOther) {
  // Each sync here fails with a box, so this test needs the form's own OnTimer handler, which the
  // fixture replaces.
  ShownWindows windows;
  TForm1& form = windows.Form1;
  form.Edit1->setText(QString::fromStdString(UnresolvableHost));
  QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
  form.Edit2->selectAll();
  QTest::keyClicks(form.Edit2, QStringLiteral("20"));

  // QPointer turns null when its box is deleted, so the list can outlive the boxes it names.
  std::vector<QPointer<QMessageBox>> boxes;
  QElapsedTimer sinceFirstBox;
  bool done = false;
  QTimer poll;
  // A ModalWatcher would close the box at first sight, so this poll keeps it open instead. It
  // looks through all top-level windows, not just the active modal one, so a second box stacked on
  // the first would be found as well.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      // Passes over boxes already noted, so each is counted once however many polls see it.
      if (box == nullptr || !box->isVisible() || std::find(boxes.begin(), boxes.end(), box) != boxes.end()) continue;
      boxes.emplace_back(box);
      if (!sinceFirstBox.isValid()) sinceFirstBox.start();
    }
    // The first box stays open for 25 intervals.
    if (!sinceFirstBox.isValid() || sinceFirstBox.elapsed() < 500) return;
    poll.stop();
    // The timer goes off before the boxes close: a later tick could otherwise start a sync and
    // open a new box, and with the poll stopped nothing would answer it.
    form.Timer1->SetEnabled(false);
    for (const QPointer<QMessageBox>& box : boxes)
      if (box) box->button(QMessageBox::Ok)->click();
    done = true;
  });
  poll.start(5);

  QTest::mouseClick(form.Button1, Qt::LeftButton);  // returns once the box is closed
  // Shows that the poll itself closed the box after its half second, so the count below covers the
  // whole wait.
  EXPECT_TRUE(done);
  EXPECT_EQ(boxes.size(), 1u);
}

}  // namespace
