/*
 * Checks how an exception that escapes a handler becomes an error box: the title made from the
 * program's path, the text made from the exception, and the showing itself. Title and text are
 * tested as plain functions over tables. The last tests run Dispatch against a fake application
 * that records the boxes instead of opening them.
 */
#include <gtest/gtest.h>

#include "FakeControls.h"
#include "sntp/IdException.h"
#include "ui/ErrorBox.h"

namespace {

struct TitleCase {
  const char* Path;
  const char* Title;
};

class ApplicationTitleTest : public testing::TestWithParam<TitleCase> {};

TEST_P(ApplicationTitleTest, IsTheFileNameUpToItsFirstDotWithTheRestInLowerCase) {
  EXPECT_EQ(ApplicationTitle(GetParam().Path), GetParam().Title);
}

// The title starts after the last slash and stops at the first dot, so my.tool.exe gives "my" and
// .hidden gives nothing. The first character keeps its case: quorvel is not capitalised.
INSTANTIATE_TEST_SUITE_P(Names, ApplicationTitleTest,
                         testing::Values(TitleCase{"C:/Program Files/Quorvel.exe", "Quorvel"},
                                         TitleCase{"/usr/bin/quorvel", "quorvel"},
                                         TitleCase{"/opt/QUORVEL.Bin.x", "Quorvel"},
                                         TitleCase{"/opt/my.tool.exe", "my"}, TitleCase{"/opt/.hidden", ""},
                                         TitleCase{"quorvel", "quorvel"},
                                         // The first character is whole, however many bytes it takes.
                                         TitleCase{"/opt/ÉCLAIR", "Éclair"}));

#if defined(_WIN32)
// A second set of rows for the same test. A backslash separates directories only on Windows;
// elsewhere it is an ordinary character of a file name.
INSTANTIATE_TEST_SUITE_P(WindowsNames, ApplicationTitleTest,
                         testing::Values(TitleCase{"C:\\Program Files\\Quorvel\\QUORVEL.EXE", "Quorvel"}));
#endif

struct TextCase {
  const char* Message;
  const char* Shown;
};

class ErrorBoxTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(ErrorBoxTextTest, EndsInAFullStopUnlessItsLastCharacterIsCodedBelowOne) {
  EXPECT_EQ(ErrorBoxText(Exception(GetParam().Message)), GetParam().Shown);
}

// A stop is added only after a character coded above '.', which is 0x2E. So '!' (0x21) and ')'
// (0x29) get none, '/' (0x2F) does, a final stop isn't doubled, and an empty message stays empty.
INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorBoxTextTest,
    testing::Values(TextCase{"'' is not a valid integer value", "'' is not a valid integer value."},
                    TextCase{"Socket Error # 11001\r\nHost not found.", "Socket Error # 11001\r\nHost not found."},
                    TextCase{"", ""}, TextCase{"Done!", "Done!"}, TextCase{"(x)", "(x)"},
                    TextCase{"a/", "a/."}, TextCase{"Zeit für Sync", "Zeit für Sync."},
                    TextCase{"Uhrzeit: Sync für", "Uhrzeit: Sync für."}));

// The box text for an exception "outer" raised while one with `inner` was handled.
std::string TextOfNested(const char* inner) {
  try {
    try {
      throw EConvertError(inner);
    } catch (...) {
      // Must be called inside the handler, since it attaches the exception being handled to the
      // new one.
      std::throw_with_nested(Exception("outer"));
    }
  } catch (const std::exception& error) {
    // Caught by reference, so the attached inner exception is still there for ErrorBoxText to
    // find.
    return ErrorBoxText(error);
  }
  return "nothing was raised";
}

TEST(ErrorBoxTextTest, ShowsTheInnermostMessage) {
  EXPECT_EQ(TextOfNested("inner"), "inner.");
  // An empty inner message gives way to the outer one.
  EXPECT_EQ(TextOfNested(""), "outer.");
}

TEST(DispatchTest, ShowsAnEscapingExceptionInAnErrorBoxAndGoesOn) {
  FakeApplication application;
  application.AllowErrorBoxes = true;
  bool showingWhileOpen = false;
  // Runs while the box is open, the only time ErrorBoxShowing may be true; it is checked again
  // after Dispatch returns.
  application.WhileBoxIsOpen = [&] { showingWhileOpen = ErrorBoxShowing(); };
  bool after = false;

  Dispatch([] { throw EIdSocketError(10040); });
  after = true;

  ASSERT_EQ(application.Boxes.size(), 1u);
  EXPECT_EQ(application.Boxes[0].Text, "Socket Error # 10040\r\nMessage too long.");
  EXPECT_EQ(application.Boxes[0].Title, "quorvel");
  EXPECT_TRUE(showingWhileOpen);
  EXPECT_FALSE(ErrorBoxShowing());
  EXPECT_TRUE(after);
}

TEST(DispatchTest, OnceBoxesAreSuppressedNoneShows) {
  FakeApplication application;
  SuppressErrorBoxes(true);
  Dispatch([] { throw Exception("after the stop"); });
  // The switch isn't set on the fake, so it is put back here; otherwise it could silence boxes in
  // later tests.
  SuppressErrorBoxes(false);
  EXPECT_TRUE(application.Boxes.empty());
}

}  // namespace
