/*
 * Supports the tests with a ledger emptied for each one, NTP timestamps of chosen instants, and
 * figures read back from record lines. The ledger is put in place by a GoogleTest listener, so it
 * must be registered before the tests run. WithinItsError judges the figures that FiguresRecorded
 * returns.
 */
#include "TestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "sntp/IdNTPTimestamp.h"

using namespace std::chrono;

namespace {

// A count rather than a flag, so that when two ExpectModals overlap, the end of one leaves modals
// expected until the other ends too.
int expectedModals = 0;

}  // namespace

ExpectModals::ExpectModals() { ++expectedModals; }

ExpectModals::~ExpectModals() { --expectedModals; }

bool ExpectModals::Expected() { return expectedModals > 0; }

namespace {

// One ledger serves the whole run: it is emptied before each test and taken away after it, so no
// change carries over into the next test.
class TEmptyStepLedgerForEachTest final : public testing::EmptyTestEventListener {
public:
  void OnTestStart(const testing::TestInfo&) override {
    FLedger.Changes.clear();
    SetStepLedger(&FLedger);
  }
  void OnTestEnd(const testing::TestInfo&) override { SetStepLedger(nullptr); }

private:
  MemoryStepLedger FLedger;
};

}  // namespace

const TClockKeeperPlaces NoClockKeepers{"/nonexistent/quorvel-test/proc", "unix:path=/nonexistent/quorvel-test/bus",
                                        "QuorvelTestNoTimeService", "SOFTWARE\\QuorvelTest\\NoTimeService"};

void GiveEachTestAnEmptyStepLedger() {
  // The listener list takes ownership and deletes the listener itself.
  testing::UnitTest::GetInstance()->listeners().Append(new TEmptyStepLedgerForEachTest);
}

NtpTimestamp NtpAt(TUtcTime time) {
  const auto since1900 = time - TUtcTime(sys_days(std::chrono::year(1900) / January / 1));
  // Floored, so the rest is 0 to 999 ms even for an instant before 1900.
  const auto whole = floor<seconds>(since1900);
  const auto milliseconds = (since1900 - whole).count();
  // Rounded up, so that cutting the fraction to milliseconds gives these milliseconds back.
  const auto scale = static_cast<std::uint64_t>(NTPMaxInt);
  // Adding 999 before the division rounds up, while 0 ms still gives 0.
  const std::uint64_t fraction = (static_cast<std::uint64_t>(milliseconds) * scale + 999) / 1000;
  return {static_cast<std::uint32_t>(whole.count()), static_cast<std::uint32_t>(fraction)};
}

NtpTimestamp NtpNow(nanoseconds ahead) {
  const auto since1900 = system_clock::now() + ahead - sys_days(std::chrono::year(1900) / January / 1);
  // The rest stays below a second, so its product with 2^32 fits in 64 bits; half a second gives
  // 2147483648.
  const auto whole = floor<seconds>(since1900);
  // As servers write it: the fraction of a second times 2^32.
  const auto fraction = duration_cast<nanoseconds>(since1900 - whole).count() * 4294967296ULL / 1'000'000'000;
  return {static_cast<std::uint32_t>(whole.count()), static_cast<std::uint32_t>(fraction)};
}

NtpTimestamp NtpAt(int year, int month, int day, int hour, int minute, int second, int milliseconds) {
  return NtpAt(UtcAt(year, month, day, hour, minute, second, milliseconds));
}

std::optional<RecordedFigures> FiguresRecorded(const std::string& line, const std::string& who) {
  const std::string start = who + ": stratum ";
  const std::size_t at = line.find(start);
  if (at == std::string::npos) return std::nullopt;
  RecordedFigures figures;
  char offset[32] = {};
  int stratum = 0;
  // The offset is read as text to keep its sign and digits: "+4.999" gives OffsetText "+4.999 s"
  // and Offset 4.999. A line that breaks off before the delay gives nothing.
  if (std::sscanf(line.c_str() + at + start.size(), "%d, offset %31s s, delay %lf s", &stratum, offset,
                  &figures.Delay) != 3)
    return std::nullopt;
  figures.OffsetText = std::string(offset) + " s";
  figures.Offset = std::strtod(offset, nullptr);
  return figures;
}

bool WithinItsError(const RecordedFigures& figures, double expected) {
  // A negative delay counts as zero. With a delay of 0.001 s the bound is 0.0025 s, so 4.999
  // passes for 5.
  return std::fabs(figures.Offset - expected) <= std::max(figures.Delay, 0.0) / 2 + 0.002;
}

std::chrono::nanoseconds ThreadCpuTime() {
#if defined(_WIN32)
  FILETIME created, exited, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  const auto ticks = [](const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  // A FILETIME counts units of 100 ns.
  return std::chrono::nanoseconds((ticks(kernel) + ticks(user)) * 100);
#else
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
#endif
}
