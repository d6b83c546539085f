/*
 * Tests the About window's behaviour through fake controls: the texts it shows, the addresses its
 * labels open and the keys that close it. Each test builds its own FakeApplication, which collects
 * opened addresses, and a FakeAboutWindow on top of it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeControls.h"

namespace {

// The order must match ProductTexts, because the two lists are compared element by element.
std::vector<std::string> Texts(const FakeAboutWindow& about) {
  return {about.lblProductName.Caption, about.lblVersion.Caption, about.lblCopyright.Caption,
          about.lblAbout.Caption,       about.lblSupport.Caption, about.lblEmail.Caption};
}

const std::vector<std::string> ProductTexts{"Quorvel",
                                            "Version: 13.8.0.0",
                                            "Copyright (C) 2026 The Quorvel developers",
                                            "About: https://quorvel.example.org/",
                                            "Support: https://quorvel.example.org/support",
                                            "support@quorvel.example.org"};

TEST(AboutTest, ShowsTheProductTextsEveryTimeItIsShownAndNothingAccumulates) {
  FakeApplication application;
  FakeAboutWindow about(application);
  std::vector<std::vector<std::string>> shown;
  // The hook reads the labels during each ShowModal, so two showings give two entries. Text
  // appended at each showing would make the second entry differ.
  about.Window.WhileShown = [&] { shown.push_back(Texts(about)); };

  about.Form.ShowModal();
  about.Form.ShowModal();

  EXPECT_EQ(shown, (std::vector<std::vector<std::string>>{ProductTexts, ProductTexts}));
}

TEST(AboutTest, LinkLabelsOpenTheirAddressesAndTheRestDoNothing) {
  FakeApplication application;
  FakeAboutWindow about(application);

  about.lblVersion.Click();
  about.lblCopyright.Click();
  EXPECT_TRUE(application.Opened.empty());

  // Two of the four labels lead to the same address, so it is expected twice.
  for (FakeLabel* link : {&about.lblProductName, &about.lblAbout, &about.lblSupport, &about.lblEmail}) link->Click();
  const std::vector<std::string> expected{"https://quorvel.example.org/", "https://quorvel.example.org/",
                                          "https://quorvel.example.org/support",
                                          "mailto:support@quorvel.example.org?subject=Quorvel"};
  EXPECT_EQ(application.Opened, expected);
}

TEST(AboutTest, EscapeClosesTheWindowAndEnterDoesNot) {
  FakeApplication application;
  FakeAboutWindow about(application);
  about.Window.PressDialogKey(TDialogKey::Enter);
  // Messages are handled before the check, so a close that Enter had merely queued would still be
  // noticed.
  application.ProcessMessages();
  EXPECT_FALSE(about.Window.Closed);
  about.Window.PressDialogKey(TDialogKey::Escape);
  application.ProcessMessages();
  EXPECT_TRUE(about.Window.Closed);
}

}  // namespace
