#include <gtest/gtest.h>

#include <csignal>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include "QtTestSupport.h"
#include "sntp/IdException.h"
#include "ui/ErrorBox.h"
#include "ui/qt/ClickLabel.h"
#include "ui/qt/Controls.h"
#include "ui/qt/Edit.h"
#include "ui/qt/TerminationSignal.h"
#include "ui/qt/UpDown.h"

namespace {

TEST(MainWindowTest, StartsWithTimerOffIntervalGreyedAndTheServerNameSelected) {
  ShownWindows windows;
  TMainWindow& form = windows.Form1;

  EXPECT_EQ(form.windowTitle(), QStringLiteral("Quorvel"));
  EXPECT_EQ(form.centralWidget()->size(), QSize(441, 315));
  EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(form.Form().Timer1.Enabled());
  EXPECT_FALSE(form.Timer1->Active());
  EXPECT_EQ(form.Form().Timer1.Interval(), 5000);
  EXPECT_FALSE(form.Edit2->isEnabled());
  EXPECT_FALSE(form.UpDown1->isEnabled());
  EXPECT_FALSE(form.CheckBox1->isChecked());
  EXPECT_EQ(form.Edit2->text(), QStringLiteral("5000"));
  EXPECT_TRUE(form.Panel1->text().isEmpty());
  EXPECT_FALSE(form.Form().closingFlag);
  EXPECT_EQ(form.Edit1->text(),
            QStringLiteral("nts://time.cloudflare.com nts://any.time.nl nts://nts.netnod.se nts://ptbtime1.ptb.de"));
  EXPECT_EQ(ShownTooltip(form.Edit1),
            "nts://time.cloudflare.com\nnts://any.time.nl\nnts://nts.netnod.se\nnts://ptbtime1.ptb.de");
  EXPECT_EQ(QApplication::focusWidget(), form.Edit1);
  EXPECT_EQ(form.Edit1->selectedText(), form.Edit1->text());
}

// What the user typed and ticked comes back at the next start, from the file QSettings
// keeps under $XDG_CONFIG_HOME (the test run's own); a damaged value of the file gives
// the design's.
TEST(MainWindowTest, TheNextStartHasWhatWasTypedAndTicked) {
  {
    ShownWindows first;
    TMainWindow& form = first.Form1;
    QTest::keyClick(form.Edit1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form.Edit1, "nts://a.example, nts://b.example");
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
    form.Edit2->setFocus();
    form.Edit2->selectAll();
    QTest::keyClicks(form.Edit2, "7000");
  }
  {
    ShownWindows next;
    EXPECT_EQ(next.Form1.Edit1->text(), QStringLiteral("nts://a.example, nts://b.example"));
    EXPECT_EQ(next.Form1.Edit2->text(), QStringLiteral("7000"));
    EXPECT_TRUE(next.Form1.CheckBox1->isChecked());
    EXPECT_TRUE(next.Form1.Timer1->Active());
    EXPECT_EQ(next.Form1.Form().Timer1.Interval(), 7000);
  }

  QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvel"), QStringLiteral("quorvel"))
      .setValue(QStringLiteral("interval"), QStringLiteral("seven"));
  ShownWindows damaged;
  EXPECT_EQ(damaged.Form1.Edit2->text(), QStringLiteral("5000"));
}

// The server field scrolls; its tooltip shows the whole text, a server a line, as it
// stands: markup typed in it shows as typed. A screen reader reads the same text as
// the field's description, not the tooltip's markup.
TEST(MainWindowTest, ServerFieldsTooltipShowsEveryServerOfItsText) {
  ShownWindows windows;
  TMainWindow& form = windows.Form1;
  QTest::keyClick(form.Edit1, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(form.Edit1, "a.example, <b>b.example</b>  nts://c.example:4461");

  const std::string servers = "a.example\n<b>b.example</b>\nnts://c.example:4461";
  EXPECT_EQ(ShownTooltip(form.Edit1), servers);
  QAccessibleInterface* const field = QAccessible::queryAccessibleInterface(form.Edit1);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text(QAccessible::Description).toStdString(), servers);
}

std::vector<QString> TabRound(int presses) {
  std::vector<QString> visited{QApplication::focusWidget()->objectName()};
  for (int i = 0; i < presses; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited.push_back(QApplication::focusWidget()->objectName());
  }
  return visited;
}

TEST(MainWindowTest, TabVisitsServerSyncIntervalWhenEnabledAndCheckBox) {
  ShownWindows windows;
  TMainWindow& form = windows.Form1;
  const std::vector<QString> greyed{"Edit1", "Button1", "CheckBox1", "Edit1"};
  EXPECT_EQ(TabRound(3), greyed);

  form.CheckBox1->click();
  form.Edit1->setFocus();
  const std::vector<QString> enabled{"Edit1", "Button1", "Edit2", "CheckBox1", "Edit1"};
  EXPECT_EQ(TabRound(4), enabled);
}

TEST(MainWindowTest, EnteringAFieldByTabSelectsItsText) {
  ShownWindows windows;
  TMainWindow& form = windows.Form1;
  form.CheckBox1->click();
  form.Button1->setFocus();
  QTest::keyClick(form.Button1, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), form.Edit2);
  EXPECT_EQ(form.Edit2->selectedText(), QStringLiteral("5000"));
}

// Every show of the program's runs FormShow; only the first places the window, which
// then stays where the user put it.
TEST(MainWindowTest, ShowingAgainRunsFormShowAndLeavesTheWindowWhereItWas) {
  ShownWindows windows;
  TMainWindow& form = windows.Form1;
  form.move(10, 20);
  const QPoint moved = form.pos();
  form.CheckBox1->setChecked(true);  // without a click: no handler ran
  EXPECT_FALSE(form.Edit2->isEnabled());
  form.hide();
  form.show();
  EXPECT_TRUE(form.Edit2->isEnabled());
  EXPECT_EQ(form.pos(), moved);
}

// A label is as wide as its design, or as its caption where the font makes that wider.
TEST(MainWindowTest, LabelsAreAsWideAsTheirDesignAndTheirCaption) {
  ShownWindows windows;
  TMainWindow& form = windows.Form1;
  for (const auto& [label, place] : {std::pair{form.Label3, Form1Design::Label3},
                                     std::pair{form.Label1, Form1Design::Label1},
                                     std::pair{form.Label2, Form1Design::Label2}}) {
    EXPECT_GE(label->width(), place.Width) << label->objectName().toStdString();
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
        << label->objectName().toStdString();
    EXPECT_EQ(label->pos(), QPoint(place.Left, place.Top));
  }
}

// Enter and Escape as typed in each control, against an address where nothing
// answers: only Enter or Space on the focused Sync button runs a sync; nothing opens
// a window (the guard fails a test whose key opens one).
struct DialogKeyCase {
  const char* Name;
  const char* Focus;
  Qt::Key Key;
  const char* Status;
  friend void PrintTo(const DialogKeyCase& c, std::ostream* os) { *os << c.Name; }
};

class MainWindowDialogKeyTest : public testing::TestWithParam<DialogKeyCase> {};

TEST_P(MainWindowDialogKeyTest, OnlyTheFocusedSyncButtonTakesEnter) {
  ShownWindows windows;
  TMainWindow& form = windows.Form1;
  form.Edit1->setText(QStringLiteral("127.0.0.99"));
  form.Form().IdSNTP1.SetReceiveTimeout(50);
  form.CheckBox1->click();
  auto* focus = form.findChild<QWidget*>(QString::fromLatin1(GetParam().Focus));
  focus->setFocus();
  QTest::keyClick(focus, GetParam().Key);
  EXPECT_EQ(form.Panel1->text(), QString::fromLatin1(GetParam().Status));
  EXPECT_TRUE(form.isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MainWindowDialogKeyTest,
    testing::Values(DialogKeyCase{"EnterInTheServerField", "Edit1", Qt::Key_Return, ""},
                    DialogKeyCase{"KeypadEnterInTheServerField", "Edit1", Qt::Key_Enter, ""},
                    DialogKeyCase{"EnterInTheIntervalField", "Edit2", Qt::Key_Return, ""},
                    DialogKeyCase{"EnterOnTheCheckBox", "CheckBox1", Qt::Key_Return, ""},
                    DialogKeyCase{"EscapeInTheServerField", "Edit1", Qt::Key_Escape, ""},
                    DialogKeyCase{"EnterOnSync", "Button1", Qt::Key_Return, "Sync time fail!"},
                    DialogKeyCase{"SpaceOnSync", "Button1", Qt::Key_Space, "Sync time fail!"},
                    DialogKeyCase{"EscapeOnSync", "Button1", Qt::Key_Escape, ""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(MainWindowTest, ResizingKeepsTheStatusAlongTheBottomAndTheRestInPlace) {
  ShownWindows windows;
  TMainWindow& form = windows.Form1;
  form.resize(700, 500);
  QApplication::processEvents();
  const QRect client = form.centralWidget()->rect();

  EXPECT_EQ(form.Panel1->geometry(), QRect(0, client.height() - 41, client.width(), 41));
  EXPECT_EQ(form.Label4->geometry(), QRect(0, client.height() - 54, client.width(), 13));
  EXPECT_EQ(form.Edit1->geometry(), QRect(142, 32, 171, 21));
  EXPECT_EQ(form.Button1->geometry(), QRect(142, 104, 171, 65));
}

TEST(MainWindowTest, CloseRequestRaisesTheClosingFlag) {
  ShownWindows windows;
  TMainWindow& form = windows.Form1;
  form.close();
  EXPECT_TRUE(form.Form().closingFlag);
  EXPECT_FALSE(form.isVisible());
}

// A stop request (SIGTERM, as at log-off) while an error box is open closes the box
// and the window, and no further box holds the program up.
TEST(MainWindowTest, StopRequestClosesAnOpenErrorBoxAndTheWindow) {
  ShownWindows windows;
  CloseOnTerminationSignal(windows.Form1);
  const ExpectModals expected;
  bool boxSeen = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (boxSeen || !ErrorBoxShowing()) return;
    boxSeen = true;
    raise(SIGTERM);
  });
  poll.start(10);
  // Should the stop leave the box open, it goes after two seconds and the test fails.
  bool closedByTheTest = false;
  QTimer::singleShot(2000, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      closedByTheTest = true;
      modal->close();
    }
  });

  Dispatch([] { throw Exception("held open"); });  // returns once the box has gone

  EXPECT_TRUE(boxSeen);
  EXPECT_FALSE(closedByTheTest);
  EXPECT_TRUE(WaitUntil([&] { return !windows.Form1.isVisible(); }));
  Dispatch([] { throw Exception("after the stop"); });
  EXPECT_FALSE(ErrorBoxShowing());
  SuppressErrorBoxes(false);  // for the tests that run after this one in this process
}

QString AccessibleName(QObject* object) {
  return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name);
}

// The fields take their labels' captions; the check box, which has none, and the
// arrows have names of their own.
TEST(MainWindowTest, ControlsHaveNamesForScreenReaders) {
  ShownWindows windows;
  TMainWindow& form = windows.Form1;
  EXPECT_EQ(AccessibleName(form.Edit1), QStringLiteral("NTP Server:"));
  EXPECT_EQ(AccessibleName(form.Edit2), QStringLiteral("Sync Interval:"));
  EXPECT_EQ(AccessibleName(form.CheckBox1), QStringLiteral("Repeat the sync automatically"));
  EXPECT_EQ(AccessibleName(form.UpDown1->UpArrow()), QStringLiteral("Increase interval"));
  EXPECT_EQ(AccessibleName(form.UpDown1->DownArrow()), QStringLiteral("Decrease interval"));
}

}  // namespace
