#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>
#include <QToolButton>

#include "QtTestSupport.h"
#include "ui/qt/Controls.h"
#include "ui/qt/Edit.h"
#include "ui/qt/UpDown.h"

namespace {

// The Qt window with automatic sync switched on, the interval field focused; ticks are
// counted instead of syncing, and the arrows' steps are counted. What the handlers do
// with them is tested with fake controls; here, what Qt's controls report.
class AutomaticSyncTest : public testing::Test {
protected:
  AutomaticSyncTest() {
    FWindows.Form1.Form().Timer1.OnTimer = [this] { ++FTicks; };
    Form().UpDown1->OnStep = [this, original = Form().UpDown1->OnStep](int direction) {
      ++FSteps;
      original(direction);
    };
    QTest::mouseClick(Form().CheckBox1, Qt::LeftButton);
    Form().Edit2->setFocus();
  }
  TMainWindow& Form() { return FWindows.Form1; }
  TTimer& Timer() { return FWindows.Form1.Form().Timer1; }
  void Type(const QString& keys) { QTest::keyClicks(Form().Edit2, keys); }
  void Press(Qt::Key key) { QTest::keyClick(Form().Edit2, key); }

  ShownWindows FWindows;
  int FTicks = 0;
  int FSteps = 0;
};

TEST_F(AutomaticSyncTest, TicksComeEveryIntervalWhileTheBoxIsTicked) {
  EXPECT_TRUE(Form().Timer1->Active());
  QTest::qWait(100);
  EXPECT_EQ(FTicks, 0);
  Form().Edit2->selectAll();
  Type(QStringLiteral("40"));
  EXPECT_EQ(Timer().Interval(), 40);
  EXPECT_TRUE(WaitUntil([this] { return FTicks >= 3; }, 2000));
  QTest::mouseClick(Form().CheckBox1, Qt::LeftButton);
  const int ticks = FTicks;
  QTest::qWait(150);
  EXPECT_EQ(FTicks, ticks);
}

TEST_F(AutomaticSyncTest, EveryKeyReleaseRestartsTheCountdown) {
  Form().Edit2->selectAll();
  Type(QStringLiteral("150"));
  for (int i = 0; i < 6; ++i) {
    QTest::qWait(60);
    Press(Qt::Key_End);
  }
  EXPECT_EQ(FTicks, 0);
  EXPECT_TRUE(WaitUntil([this] { return FTicks > 0; }, 2000));
}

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

INSTANTIATE_TEST_SUITE_P(Characters, KeyFilterTest,
                         testing::Values(FilterCase{"12", "500012"}, FilterCase{"a1b", "50001"},
                                         FilterCase{" -+.,", "5000"}, FilterCase{"x-1 2", "500012"},
                                         FilterCase{"\x1b", "5000"},
                                         FilterCase{"\b", "500"}, FilterCase{"\r", "5000"}));

TEST_F(AutomaticSyncTest, LettersBeyondAsciiAreDiscardedToo) {
  Press(Qt::Key_End);
  QTest::sendKeyEvent(QTest::Click, Form().Edit2, Qt::Key_Eacute, QStringLiteral("é"), Qt::NoModifier);
  EXPECT_EQ(Form().Edit2->text(), QStringLiteral("5000"));
}

TEST_F(AutomaticSyncTest, KeysWithoutACharacterPass) {
  Press(Qt::Key_Home);
  Type(QStringLiteral("9"));
  EXPECT_EQ(Form().Edit2->text(), QStringLiteral("95000"));
  Press(Qt::Key_Home);
  // Delete comes from X11 with the character DEL: an editing key all the same.
  QTest::sendKeyEvent(QTest::Click, Form().Edit2, Qt::Key_Delete, QString(QChar(0x7F)), Qt::NoModifier);
  EXPECT_EQ(Form().Edit2->text(), QStringLiteral("5000"));
}

// One key event can carry several characters (a compose sequence): each is filtered.
TEST_F(AutomaticSyncTest, EveryCharacterOfAKeyEventIsFiltered) {
  Press(Qt::Key_End);
  QTest::sendKeyEvent(QTest::Click, Form().Edit2, Qt::Key_unknown, QStringLiteral("1a2"), Qt::NoModifier);
  EXPECT_EQ(Form().Edit2->text(), QStringLiteral("500012"));
  QTest::sendKeyEvent(QTest::Click, Form().Edit2, Qt::Key_unknown, QStringLiteral("x-"), Qt::NoModifier);
  EXPECT_EQ(Form().Edit2->text(), QStringLiteral("500012"));
}

// What an input method commits, or a drop brings, passes the filter as typed keys do.
TEST_F(AutomaticSyncTest, TextFromAnInputMethodOrADropIsFilteredToo) {
  Form().Edit2->setText(QString());
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("1a-2"));
  QApplication::sendEvent(Form().Edit2, &commit);
  EXPECT_EQ(Form().Edit2->text(), QStringLiteral("12"));

  QMimeData dragged;
  dragged.setText(QStringLiteral(" 3x4"));
  const QPoint end(Form().Edit2->width() - 2, Form().Edit2->height() / 2);
  QDragEnterEvent enter(end, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Form().Edit2, &enter);
  QDropEvent drop(end, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Form().Edit2, &drop);
  EXPECT_EQ(Form().Edit2->text(), QStringLiteral("1234"));
}

TEST_F(AutomaticSyncTest, ArrowsAndArrowKeysStepByAThousandAndRearm) {
  QTest::mouseClick(Form().UpDown1->UpArrow(), Qt::LeftButton);
  EXPECT_EQ(Form().Edit2->text(), QStringLiteral("6000"));
  EXPECT_EQ(Timer().Interval(), 6000);
  Press(Qt::Key_Up);
  EXPECT_EQ(Form().Edit2->text(), QStringLiteral("7000"));
  Press(Qt::Key_Down);
  QTest::mouseClick(Form().UpDown1->DownArrow(), Qt::LeftButton);
  EXPECT_EQ(Form().Edit2->text(), QStringLiteral("5000"));
  EXPECT_EQ(Timer().Interval(), 5000);
  EXPECT_EQ(FSteps, 4);
}

// Greyed with the check box cleared, the arrows and the keys report nothing.
TEST_F(AutomaticSyncTest, GreyedArrowsReportNoStep) {
  QTest::mouseClick(Form().CheckBox1, Qt::LeftButton);
  QTest::mouseClick(Form().UpDown1->UpArrow(), Qt::LeftButton);
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QApplication::sendEvent(Form().Edit2, &up);
  EXPECT_EQ(FSteps, 0);
  EXPECT_EQ(Form().Edit2->text(), QStringLiteral("5000"));
}

// The Enter that closes the error box is released in the field: that release is not
// the field's, so the box doesn't open again. Enter pressed and released in the field
// still re-arms.
TEST_F(AutomaticSyncTest, ReleaseOfTheKeyThatClosedTheErrorBoxDoesNotRearm) {
  Form().Edit2->selectAll();
  ModalWatcher watcher([](QWidget* box) { QTest::keyPress(box, Qt::Key_Return); });
  Press(Qt::Key_Backspace);
  ASSERT_EQ(watcher.Seen.size(), 1u);

  QTest::keyRelease(Form().Edit2, Qt::Key_Return);
  EXPECT_EQ(watcher.Seen.size(), 1u);

  QTest::keyClick(Form().Edit2, Qt::Key_Return);
  EXPECT_EQ(watcher.Seen.size(), 2u);
}

// Releases re-arm whatever took the press: the arrows (after their step) and the Tab
// that moved the focus into the field. A re-arm of text that is no number shows it.
TEST_F(AutomaticSyncTest, ReleasesOfArrowKeysAndOfTheTabThatEnteredTheFieldRearm) {
  QTest::keyPress(Form().Edit2, Qt::Key_Up);
  EXPECT_EQ(Form().Edit2->text(), QStringLiteral("6000"));
  Form().Edit2->setText(QStringLiteral("12x"));  // as pasted
  {
    ModalWatcher watcher;
    QTest::keyRelease(Form().Edit2, Qt::Key_Up);
    ASSERT_EQ(watcher.Seen.size(), 1u);
    EXPECT_EQ(watcher.Seen[0].Text, QStringLiteral("'12x' is not a valid integer value."));
  }
  Form().Edit2->setText(QStringLiteral("7000"));
  QApplication::setActiveWindow(&Form());
  Form().Button1->setFocus();
  QTest::keyPress(Form().Button1, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), Form().Edit2);
  Form().Edit2->setText(QStringLiteral("8x"));
  ModalWatcher watcher;
  QTest::keyRelease(Form().Edit2, Qt::Key_Tab);
  ASSERT_EQ(watcher.Seen.size(), 1u);
  EXPECT_EQ(watcher.Seen[0].Text, QStringLiteral("'8x' is not a valid integer value."));
}

TEST_F(AutomaticSyncTest, LeavingAFieldThatIsNoNumberKeepsTheFocusThere) {
  Form().Edit2->setText(QStringLiteral("12x"));  // as pasted: the key filter never saw it
  QWidget* focusDuringBox = nullptr;
  ModalWatcher watcher([&](QWidget*) {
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
  EXPECT_FALSE(Timer().Enabled());
}

}  // namespace
