/*
 * Tests the real Qt About window: opened modally from the menu, clicked label by label, and drawn
 * with its built-in images. Opening it from the menu blocks until it closes, so a ModalWatcher has
 * to exist first, and the texts are read in its inspection while the window is up. The link tests
 * show the window without a modal loop and collect addresses through a UrlCatcher.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QTest>

#include "UiTestSupport.h"
#include "ui/ClickLabel.h"
#include "ui/Image.h"

namespace {

std::vector<QString> Texts(const TfrmAbout& about) {
  std::vector<QString> texts;
  for (const QLabel* label : {static_cast<QLabel*>(about.lblProductName), static_cast<QLabel*>(about.lblVersion),
                              static_cast<QLabel*>(about.lblCopyright), static_cast<QLabel*>(about.lblAbout),
                              static_cast<QLabel*>(about.lblSupport), static_cast<QLabel*>(about.lblEmail)})
    texts.push_back(label->text());
  return texts;
}

TEST(AboutWindowTest, MenuItemShowsTheWindowModallyWithTheProductTexts) {
  ShownWindows windows;
  std::vector<QString> shown;
  ModalWatcher watcher([&](QWidget*) { shown = Texts(windows.frmAbout); });

  windows.Form1.About1->trigger();

  ASSERT_EQ(watcher.Seen.size(), 1u);
  // The name comes from the meta-object, which gives the nearest class declared with Q_OBJECT:
  // here QDialog, not TfrmAbout.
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

  // Emptied so that the second showing has to fill it again; the first showing's texts would
  // otherwise satisfy the check.
  shown.clear();
  windows.Form1.About1->trigger();
  EXPECT_EQ(shown, expected);
}

// A main window made without start-up's About window makes its own.
TEST(AboutWindowTest, MainWindowAloneShowsAnAboutWindowOfItsOwn) {
  TForm1 form;
  form.show();
  std::vector<QString> shown;
  // The test has no About window of its own to read, so it takes the modal one. The cast is
  // unchecked and holds only while the menu item opens a TfrmAbout.
  ModalWatcher watcher([&](QWidget* modal) { shown = Texts(*static_cast<TfrmAbout*>(modal)); });

  form.About1->trigger();

  ASSERT_EQ(watcher.Seen.size(), 1u);
  EXPECT_EQ(watcher.Seen[0].Title, QStringLiteral("About"));
  // Stops the test here when nothing was shown, since reading shown[0] of an empty list is
  // undefined.
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0], QStringLiteral("Quorvel"));
}

TEST(AboutWindowTest, LinkLabelsOpenTheirAddressesAndTheRestDoNothing) {
  ShownWindows windows;
  TfrmAbout& about = windows.frmAbout;
  about.show();
  // Must exist before the first click: while it lives, the addresses come to it instead of opening
  // a browser or a mail program.
  UrlCatcher catcher;

  for (QWidget* inert : {static_cast<QWidget*>(about.Image1), static_cast<QWidget*>(about.lblVersion),
                         static_cast<QWidget*>(about.lblCopyright)})
    QTest::mouseClick(inert, Qt::LeftButton);
  EXPECT_TRUE(catcher.Opened.empty());

  for (QWidget* link : {about.lblProductName, about.lblAbout, about.lblSupport, about.lblEmail})
    QTest::mouseClick(link, Qt::LeftButton);
  const std::vector<QString> expected{"https://quorvel.example.org/", "https://quorvel.example.org/",
                                      "https://quorvel.example.org/support",
                                      "mailto:support@quorvel.example.org?subject=Quorvel"};
  EXPECT_EQ(catcher.Opened, expected);
  about.hide();
}

}  // namespace

namespace {

TEST(AboutWindowTest, LogoAndIconsAreBuiltInAndTheLogoIsDrawn) {
  const QImage logo(QStringLiteral(":/quorvel/logo.png"));
  EXPECT_EQ(logo.size(), QSize(1200, 1200));
  EXPECT_TRUE(logo.hasAlphaChannel());
  // The corner pixel has alpha 0, so the logo's background is really transparent and not just
  // stored with an alpha channel.
  EXPECT_EQ(qAlpha(logo.pixel(0, 0)), 0);
  for (const int size : {32, 48, 64, 96, 128})
    EXPECT_EQ(QImage(QStringLiteral(":/quorvel/icon-%1.png").arg(size)).size(), QSize(size, size)) << size;

  ShownWindows windows;
  windows.frmAbout.show();
  const QImage drawn = windows.frmAbout.Image1->grab().toImage();
  const QColor centre = drawn.pixelColor(drawn.width() / 2, drawn.height() / 4);
  // Samples halfway across and a quarter of the way down. Blue must lead red by more than 60, so
  // red 40 with blue 101 passes and blue 100 fails; a blank grey or white label has no lead at
  // all.
  EXPECT_GT(centre.blue(), centre.red() + 60) << "the clock face should be drawn there";
  windows.frmAbout.hide();
}

}  // namespace
