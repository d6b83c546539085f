#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>

#include "UiTestSupport.h"
#include "sntp/IdException.h"
#include "ui/ErrorBox.h"

namespace {

struct TitleCase {
  const char* Path;
  const char* Title;
};

class ApplicationTitleTest : public testing::TestWithParam<TitleCase> {};

TEST_P(ApplicationTitleTest, IsTheFileNameUpToItsFirstDotWithTheRestInLowerCase) {
  EXPECT_EQ(ApplicationTitle(QString::fromUtf8(GetParam().Path)), QString::fromUtf8(GetParam().Title));
}

INSTANTIATE_TEST_SUITE_P(Names, ApplicationTitleTest,
                         testing::Values(TitleCase{"C:/Program Files/Quorvel.exe", "Quorvel"},
                                         TitleCase{"/usr/bin/quorvel", "quorvel"},
                                         TitleCase{"/opt/QUORVEL.Bin.x", "Quorvel"},
                                         TitleCase{"/opt/my.tool.exe", "my"}, TitleCase{"/opt/.hidden", ""}));

struct TextCase {
  const char* Message;
  const char* Shown;
};

class ErrorBoxTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(ErrorBoxTextTest, EndsInAFullStopUnlessItsLastCharacterIsCodedBelowOne) {
  EXPECT_EQ(ErrorBoxText(Exception(GetParam().Message)), QString::fromUtf8(GetParam().Shown));
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorBoxTextTest,
    testing::Values(TextCase{"'' is not a valid integer value", "'' is not a valid integer value."},
                    TextCase{"Socket Error # 11001\r\nHost not found.", "Socket Error # 11001\r\nHost not found."},
                    TextCase{"", ""}, TextCase{"Done!", "Done!"}, TextCase{"(x)", "(x)"},
                    TextCase{"a/", "a/."}, TextCase{"Zeit für Sync", "Zeit für Sync."}));

// The box text for an exception "outer" raised while one with `inner` was handled.
QString TextOfNested(const char* inner) {
  try {
    try {
      throw EConvertError(inner);
    } catch (...) {
      std::throw_with_nested(Exception("outer"));
    }
  } catch (const std::exception& error) {
    return ErrorBoxText(error);
  }
  return QStringLiteral("nothing was raised");
}

TEST(ErrorBoxTextTest, ShowsTheInnermostMessage) {
  EXPECT_EQ(TextOfNested("inner"), QStringLiteral("inner."));
  EXPECT_EQ(TextOfNested(""), QStringLiteral("outer."));
}

TEST(DispatchTest, ShowsAnEscapingExceptionInAnErrorBoxAndGoesOn) {
  ModalWatcher watcher;
  bool after = false;

  Dispatch([] { throw EIdSocketError(10040); });
  after = true;

  ASSERT_EQ(watcher.Seen.size(), 1u);
  EXPECT_TRUE(watcher.Seen[0].Critical);
  EXPECT_EQ(watcher.Seen[0].Text, QStringLiteral("Socket Error # 10040\nMessage too long."));
  EXPECT_EQ(watcher.Seen[0].Title, ApplicationTitle(QCoreApplication::applicationFilePath()));
  EXPECT_EQ(watcher.Seen[0].Title, QStringLiteral("quorvel_ui_tests"));
  EXPECT_TRUE(after);
  EXPECT_FALSE(ErrorBoxShowing());
}

}  // namespace
