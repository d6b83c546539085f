// The setter's pipe on Windows, served on a thread of this test program with a rule of
// the test's for who may set the clock (Wine's tokens are all administrators'), and
// asked byte by byte as any program on this computer could. The clock calls are this
// program's (WindowsClockInterceptor).

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "WindowsClockInterceptor.h"
#include "setter/SetTimeRequest.h"
#include "setter/SetterPipe_windows.h"

namespace {

using namespace std::chrono_literals;

const std::wstring Name = L"\\\\.\\pipe\\QuorvelSetTime-pipe-test-" + std::to_wstring(GetCurrentProcessId());

class SetterPipeTest : public testing::Test {
protected:
  void SetUp() override {
    WindowsClockInterceptor::Reset();
    ASSERT_TRUE(FPipe.Made()) << FPipe.Error();
    FThread = std::thread([this] { FPipe.Serve(FStop); });
  }
  void TearDown() override {
    SetEvent(FStop);
    FThread.join();
    CloseHandle(FStop);
  }
  // What the setter answers `request`, or nothing. Between two callers the pipe is
  // busy for a moment, as it is for the program, which waits too.
  std::optional<TSetTimeAnswer> Ask(const std::vector<std::uint8_t>& request) {
    HANDLE pipe = INVALID_HANDLE_VALUE;
    for (int tries = 0; pipe == INVALID_HANDLE_VALUE && tries < 2; ++tries) {
      pipe = CreateFileW(Name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
      if (pipe == INVALID_HANDLE_VALUE && (GetLastError() != ERROR_PIPE_BUSY || !WaitNamedPipeW(Name.c_str(), 5000)))
        break;
    }
    if (pipe == INVALID_HANDLE_VALUE) return std::nullopt;
    DWORD mode = PIPE_READMODE_MESSAGE;
    SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr);
    DWORD moved = 0;
    WriteFile(pipe, request.data(), static_cast<DWORD>(request.size()), &moved, nullptr);
    std::uint8_t answer[SetTimeAnswerSize];
    const bool read = ReadFile(pipe, answer, sizeof answer, &moved, nullptr);
    CloseHandle(pipe);
    if (!read) return std::nullopt;
    return ReadSetTimeAnswer(std::span(answer, moved));
  }

  std::atomic<bool> FAllows{true};
  TSetterPipe FPipe{Name, [this](HANDLE) { return FAllows.load(); }};
  HANDLE FStop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread FThread;
};

std::vector<std::uint8_t> Request(std::chrono::nanoseconds step) {
  const auto bytes = EncodeSetTimeRequest({step, 1500us});
  return {bytes.begin(), bytes.end()};
}

TEST_F(SetterPipeTest, StepsTheClockForACallerItAllows) {
  const std::optional<TSetTimeAnswer> answer = Ask(Request(24h));
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->Done) << answer->Words;
  EXPECT_EQ(answer->Words, "hardware clock follows");
  ASSERT_EQ(WindowsClockInterceptor::Calls().size(), 1u);
  EXPECT_TRUE(WindowsClockInterceptor::Calls()[0].PrivilegeEnabled);
}

TEST_F(SetterPipeTest, RefusesWhatIsNoSoundRequestAndACallerItDoesNotAllow) {
  std::vector<std::uint8_t> twice = Request(5s);
  twice.insert(twice.end(), twice.begin(), twice.end());
  const std::vector<std::uint8_t> sound = Request(5s);
  struct Case {
    const char* Name;
    std::vector<std::uint8_t> Bytes;
    bool Allowed;
    const char* Words;
  };
  for (const Case& c : {Case{"short", std::vector<std::uint8_t>(sound.begin(), sound.begin() + 20), true,
                             "a request of 20 bytes, not 24"},
                        Case{"twice", twice, true, "a request longer than 24 bytes"},
                        Case{"aCenturyBack", Request(-24h * 365 * 100), true, "a step to "},
                        Case{"notAllowed", sound, false, "only administrators and members of the group Quorvel may set "
                                                         "the clock: net localgroup Quorvel \""}}) {
    SCOPED_TRACE(c.Name);
    FAllows = c.Allowed;
    const std::optional<TSetTimeAnswer> answer = Ask(c.Bytes);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->Done);
    EXPECT_EQ(answer->Words.rfind(c.Words, 0), 0u) << answer->Words;
  }
  EXPECT_TRUE(WindowsClockInterceptor::Calls().empty());
}

// Nobody may hold the pipe's name before the setter: a second pipe of it is not made.
TEST_F(SetterPipeTest, NameHeldByAnotherIsNotServed) {
  const TSetterPipe second(Name, [](HANDLE) { return true; });
  EXPECT_FALSE(second.Made());
}

}  // namespace
