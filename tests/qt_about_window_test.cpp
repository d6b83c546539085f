/*
 * Opens the About dialog from the main window's menu item, or shows it directly, and checks its
 * texts, place, keys, links and pictures. Opened from the menu it is modal and trigger() returns
 * only after it closes, so what holds while it is open is gathered in a watcher's callback or a
 * timer set beforehand, and compared afterwards. Shown directly it doesn't block, and the test
 * clicks or draws it in plain order.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QTimer>

#include "QtTestSupport.h"
#include "ui/qt/ClickLabel.h"
#include "ui/qt/Controls.h"
#include "ui/qt/Image.h"

namespace {

std::vector<QString> Texts(const TAboutWindow& about) {
  std::vector<QString> texts;
  for (const TQtClickLabel* label : about.Labels) texts.push_back(label->text());
  return texts;
}

TEST(AboutWindowTest, MenuItemShowsTheWindowModallyWithTheProductTexts) {
  ShownWindows windows;
  std::vector<QString> shown;
  ModalWatcher watcher([&](QWidget*) { shown = Texts(windows.frmAbout); });

  windows.Form1.About1->trigger();

  ASSERT_EQ(watcher.Seen.size(), 1u);
  EXPECT_EQ(watcher.Seen[0].ClassName, QStringLiteral("QDialog"));
  EXPECT_EQ(watcher.Seen[0].Title, QStringLiteral("About"));
  const std::vector<QString> expected{"Quorvel",
                                      "Version: 13.8.0.0",
                                      "Copyright (C) 2026 The Quorvel developers",
                                      "About: https://quorvel.example.org/",
                                      "Support: https://quorvel.example.org/support",
                                      "support@quorvel.example.org"};
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(windows.frmAbout.size(), QSize(351, 314));
  for (std::size_t i = 0; i < windows.frmAbout.Labels.size(); ++i)
    EXPECT_EQ(windows.frmAbout.Labels[i]->objectName().toStdString(), AboutDesign::Labels[i].Name);

  // Without this the texts from the first showing would satisfy the check below even if the second
  // never appeared.
  shown.clear();
  windows.Form1.About1->trigger();
  EXPECT_EQ(shown, expected);
}

// Each show places the window at the centre of its owner, wherever the owner is then.
TEST(AboutWindowTest, EveryShowCentresTheWindowOverItsOwner) {
  ShownWindows windows;
  std::vector<QPoint> offsets;
  ModalWatcher watcher([&](QWidget* about) {
    offsets.push_back(about->frameGeometry().center() - windows.Form1.frameGeometry().center());
  });
  windows.Form1.About1->trigger();
  // A dialog left at its old place would now be 37 + 23 = 60 off by manhattanLength, far beyond
  // the 2 allowed below.
  windows.Form1.move(windows.Form1.pos() + QPoint(37, 23));
  windows.Form1.About1->trigger();
  ASSERT_EQ(offsets.size(), 2u);
  for (const QPoint offset : offsets) EXPECT_LE(offset.manhattanLength(), 2);
}

// Keys reach the dialog as typed: Enter does nothing, Escape closes it at once.
TEST(AboutWindowTest, EscapeClosesTheWindowAndEnterDoesNot) {
  ShownWindows windows;
  TAboutWindow& about = windows.frmAbout;
  const ExpectModals expected;
  // Both flags start at the wrong answer, so the test fails if the timer's keys are never sent.
  bool shownAfterEnter = false;
  bool shownAfterEscape = true;
  QTimer::singleShot(20, &about, [&] {
    QTest::keyClick(&about, Qt::Key_Return);
    shownAfterEnter = about.isVisible();
    QTest::keyClick(&about, Qt::Key_Escape);
    shownAfterEscape = about.isVisible();
  });
  // Should Escape fail to close it, the test still ends.
  QTimer::singleShot(3000, &about, &QDialog::reject);
  windows.Form1.About1->trigger();
  EXPECT_TRUE(shownAfterEnter);
  EXPECT_FALSE(shownAfterEscape);
}

TEST(AboutWindowTest, LinkLabelsOpenTheirAddressesAndTheRestDoNothing) {
  ShownWindows windows;
  TAboutWindow& about = windows.frmAbout;
  about.show();
  UrlCatcher catcher;
  // The binding takes exactly six labels, in their order in Labels; adding or removing one stops
  // this from compiling.
  const auto& [lblProductName, lblVersion, lblCopyright, lblAbout, lblSupport, lblEmail] = about.Labels;

  // The casts give the list one element type, which can't be deduced from an image and labels.
  for (QWidget* inert : {static_cast<QWidget*>(about.Image1), static_cast<QWidget*>(lblVersion),
                         static_cast<QWidget*>(lblCopyright)})
    QTest::mouseClick(inert, Qt::LeftButton);
  EXPECT_TRUE(catcher.Opened.empty());

  // The addresses are compared in the order of these clicks. The product name and lblAbout open
  // the same page, so it is expected twice.
  for (QWidget* link : {lblProductName, lblAbout, lblSupport, lblEmail}) QTest::mouseClick(link, Qt::LeftButton);
  const std::vector<QString> expected{"https://quorvel.example.org/", "https://quorvel.example.org/",
                                      "https://quorvel.example.org/support",
                                      "mailto:support@quorvel.example.org?subject=Quorvel"};
  EXPECT_EQ(catcher.Opened, expected);
  about.hide();
}

TEST(AboutWindowTest, LogoAndIconsAreBuiltInAndTheLogoIsDrawn) {
  // A resource that isn't built in loads as a null image of size 0 by 0, which the size check
  // catches.
  const QImage logo(QStringLiteral(":/quorvel/logo.png"));
  EXPECT_EQ(logo.size(), QSize(1200, 1200));
  EXPECT_TRUE(logo.hasAlphaChannel());
  EXPECT_EQ(qAlpha(logo.pixel(0, 0)), 0);
  for (const int size : {32, 48, 64, 96, 128})
    EXPECT_EQ(QImage(QStringLiteral(":/quorvel/icon-%1.png").arg(size)).size(), QSize(size, size)) << size;

  ShownWindows windows;
  windows.frmAbout.show();
  const QImage drawn = windows.frmAbout.Image1->grab().toImage();
  // The point is worked out from the grabbed image's own size, as that can be larger than the
  // widget's on a scaled screen.
  const QColor centre = drawn.pixelColor(drawn.width() / 2, drawn.height() / 4);
  // A white or grey background has as much red as blue and would fail this.
  EXPECT_GT(centre.blue(), centre.red() + 60) << "the clock face should be drawn there";
  windows.frmAbout.hide();
}

}  // namespace
