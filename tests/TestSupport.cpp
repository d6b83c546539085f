/*
 * Counts the modal windows' expecters and turns UTC instants into NTP timestamps, as whole seconds
 * since 1900 and a 32-bit fraction.
 */
#include "TestSupport.h"

#include "sntp/IdNTPTimestamp.h"

using namespace std::chrono;

namespace {

// A count rather than a flag, so that nested ExpectModals objects work: the guard returns only
// when the last one is gone.
int expectedModals = 0;

}  // namespace

ExpectModals::ExpectModals() { ++expectedModals; }

ExpectModals::~ExpectModals() { --expectedModals; }

bool ExpectModals::Expected() { return expectedModals > 0; }

NtpTimestamp NtpAt(TUtcTime time) {
  const auto since1900 = time - TUtcTime(sys_days(std::chrono::year(1900) / January / 1));
  const auto whole = floor<seconds>(since1900);
  const auto milliseconds = (since1900 - whole).count();
  // Rounded up, so that cutting the fraction to milliseconds gives these milliseconds back.
  const auto scale = static_cast<std::uint64_t>(NTPMaxInt);
  // Adding 999 before dividing by 1000 rounds up; 0 ms still gives 0.
  const std::uint64_t fraction = (static_cast<std::uint64_t>(milliseconds) * scale + 999) / 1000;
  return {static_cast<std::uint32_t>(whole.count()), static_cast<std::uint32_t>(fraction)};
}

NtpTimestamp NtpNow(nanoseconds ahead) {
  const auto since1900 = system_clock::now() + ahead - sys_days(std::chrono::year(1900) / January / 1);
  const auto whole = floor<seconds>(since1900);
  // As servers write it: the fraction of a second times 2^32.
  const auto fraction = duration_cast<nanoseconds>(since1900 - whole).count() * 4294967296ULL / 1'000'000'000;
  // Half a second gives the fraction 2147483648. The cast keeps the seconds modulo 2^32, as NTP
  // eras do from 2036 on.
  return {static_cast<std::uint32_t>(whole.count()), static_cast<std::uint32_t>(fraction)};
}

NtpTimestamp NtpAt(int year, int month, int day, int hour, int minute, int second, int milliseconds) {
  return NtpAt(UtcAt(year, month, day, hour, minute, second, milliseconds));
}

