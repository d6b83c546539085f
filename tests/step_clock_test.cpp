// The clock setter's one act, in this test program: the kernel's calls go to this
// program's record (ClockSetInterceptor), its capabilities to a stand-in where a test
// says so (CapabilityInterceptor).

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/capability.h>
#include <sys/timex.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "CapabilityInterceptor.h"
#include "ClockSetInterceptor.h"
#include "setter/StepClock.h"

namespace {

using namespace std::chrono_literals;

struct PrivilegeCase {
  const char* Name;
  bool Permitted;
  bool EffectiveBefore;
  bool EffectiveDuring;
  bool EffectiveAfter;
  friend void PrintTo(const PrivilegeCase& c, std::ostream* os) { *os << c.Name; }
};

class StepClockPrivilegeRecordTest : public testing::TestWithParam<PrivilegeCase> {
protected:
  void SetUp() override { ClockSetInterceptor::Reset(); }
  void TearDown() override {
    CapabilityInterceptor::StopSimulating();
    ClockSetInterceptor::Reset();
  }
};

// The clock calls' record of the effective capability, with a stand-in for the
// process's capabilities: raised for the calls alone, and only where permitted.
TEST_P(StepClockPrivilegeRecordTest, RaisesTheRightOnlyAroundTheClockCalls) {
  const PrivilegeCase& c = GetParam();
  CapabilityInterceptor::Simulate(c.Permitted, c.EffectiveBefore);

  StepClock({5s, 1500us});

  const auto calls = ClockSetInterceptor::Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].SysTimeEffective, c.EffectiveDuring);
  // The kernel told the clock is synchronised, under the same raise.
  const auto statusCalls = ClockSetInterceptor::StatusCalls();
  ASSERT_EQ(statusCalls.size(), 1u);
  EXPECT_EQ(statusCalls[0].SysTimeEffective, c.EffectiveDuring);
  EXPECT_EQ(CapabilityInterceptor::Effective(), c.EffectiveAfter);
}

INSTANTIATE_TEST_SUITE_P(
    States, StepClockPrivilegeRecordTest,
    testing::Values(PrivilegeCase{"permittedNotEffective", true, false, true, false},
                    PrivilegeCase{"alreadyEffective", true, true, true, true},
                    // The call is made, and the kernel refuses it.
                    PrivilegeCase{"notPermitted", false, false, false, false}),
    [](const auto& info) { return std::string(info.param.Name); });

struct HandOnCase {
  const char* Name;
  std::optional<std::chrono::microseconds> ErrorBound;
  bool StepRefused;
  bool Done;
  int StatusCalls;
  const char* Words;
  friend void PrintTo(const HandOnCase& c, std::ostream* os) { *os << c.Name; }
};

class StepClockHandOnTest : public testing::TestWithParam<HandOnCase> {
protected:
  void SetUp() override { ClockSetInterceptor::Reset(); }
  void TearDown() override { ClockSetInterceptor::Reset(); }
};

// The kernel is told the clock is synchronised, with the time's error bound, after a
// step it took, and only where the time is good to under a second.
TEST_P(StepClockHandOnTest, KernelIsToldTheClockIsSynchronisedOnlyAfterAStepOfAKnownTime) {
  const HandOnCase& c = GetParam();
  ClockSetInterceptor::Refuse(c.StepRefused);

  const TSetTimeAnswer answer = StepClock({5s, c.ErrorBound});

  EXPECT_EQ(answer.Done, c.Done);
  EXPECT_EQ(answer.Words, c.Words);
  const auto statusCalls = ClockSetInterceptor::StatusCalls();
  ASSERT_EQ(static_cast<int>(statusCalls.size()), c.StatusCalls);
  if (statusCalls.empty()) return;
  const timex& told = statusCalls[0].Value;
  EXPECT_EQ(told.modes, ADJ_STATUS | ADJ_MAXERROR | ADJ_ESTERROR);
  // Synchronised; the rest of the status as it was.
  EXPECT_EQ(told.status, STA_PLL);
  EXPECT_EQ(told.maxerror, c.ErrorBound->count());
  EXPECT_EQ(told.esterror, c.ErrorBound->count());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StepClockHandOnTest,
    testing::Values(HandOnCase{"known", 21000us, false, true, 1, "hardware clock follows"},
                    HandOnCase{"unknown", std::nullopt, false, true, 0,
                               "hardware clock not told: the time's error isn't known"},
                    HandOnCase{"aSecondOff", 1000000us, false, true, 0,
                               "hardware clock not told: the time may be a second or more off"},
                    HandOnCase{"refused", 21000us, true, false, 0,
                               "it lacks the right to set the clock (CAP_SYS_TIME)"}),
    [](const auto& info) { return std::string(info.param.Name); });

// What a child process in a new user namespace finds. There it may hold CAP_SYS_TIME,
// while the kernel still refuses to set the clock or its status: that takes the
// capability in the first user namespace.
enum PrivilegeOutcome : int {
  RaisedOnlyAroundTheCall = 0,
  NoUserNamespace,
  NotPermittedInTheNamespace,
  EffectiveBefore,
  NoCall,
  NotEffectiveDuring,
  EffectiveAfter,
  ReportedDone,
  StatusAfterARefusedStep,
  ReportedRefused,
  ReportedStatusTaken,
};

// Which call reaches the kernel: the step (which the kernel refuses, so no status call
// may follow), or the status call after a step that this program answers.
enum class TRealCall { Step, Status };

PrivilegeOutcome CallTheKernelInAUserNamespace(TRealCall real) {
  if (unshare(CLONE_NEWUSER) != 0) return NoUserNamespace;
  // Permitted but not effective, as for the installed setter.
  cap_t caps = cap_get_proc();
  const cap_value_t sysTime = CAP_SYS_TIME;
  const bool lowered =
      caps != nullptr && cap_set_flag(caps, CAP_EFFECTIVE, 1, &sysTime, CAP_CLEAR) == 0 && cap_set_proc(caps) == 0;
  cap_free(caps);
  if (!lowered || !ClockSetInterceptor::HoldsSysTime(CAP_PERMITTED)) return NotPermittedInTheNamespace;
  if (ClockSetInterceptor::HoldsSysTime(CAP_EFFECTIVE)) return EffectiveBefore;

  ClockSetInterceptor::Reset();
  if (real == TRealCall::Step)
    ClockSetInterceptor::PassToKernel(true);
  else
    ClockSetInterceptor::PassStatusToKernel(true);
  const TSetTimeAnswer answer = StepClock({0ns, 1500us});
  const auto calls = ClockSetInterceptor::Calls();
  const auto statusCalls = ClockSetInterceptor::StatusCalls();
  if (calls.size() != 1) return NoCall;
  if (!calls[0].SysTimeEffective) return NotEffectiveDuring;
  if (ClockSetInterceptor::HoldsSysTime(CAP_EFFECTIVE)) return EffectiveAfter;
  if (real == TRealCall::Step) {
    if (answer.Done) return ReportedDone;
    return statusCalls.empty() ? RaisedOnlyAroundTheCall : StatusAfterARefusedStep;
  }
  if (!answer.Done) return ReportedRefused;
  if (statusCalls.size() != 1) return NoCall;
  if (!statusCalls[0].SysTimeEffective) return NotEffectiveDuring;
  if (answer.Words.rfind("hardware clock not told: ", 0) != 0) return ReportedStatusTaken;
  return RaisedOnlyAroundTheCall;
}

class StepClockPrivilegeTest : public testing::TestWithParam<TRealCall> {};

TEST_P(StepClockPrivilegeTest, RaisesTheRightOnlyAroundTheCallsToTheKernel) {
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) _exit(CallTheKernelInAUserNamespace(GetParam()));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == NoUserNamespace) GTEST_SKIP() << "this system allows no new user namespace";
  EXPECT_EQ(WEXITSTATUS(status), RaisedOnlyAroundTheCall);
}

INSTANTIATE_TEST_SUITE_P(Calls, StepClockPrivilegeTest, testing::Values(TRealCall::Step, TRealCall::Status),
                         [](const auto& info) { return info.param == TRealCall::Step ? "step" : "status"; });

}  // namespace
