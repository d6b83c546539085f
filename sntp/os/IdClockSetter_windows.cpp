/*
 * Sends the step to the clock setter as one message over a named pipe and turns its answer into a
 * TClockSetting. IdStepClock copies the pipe's name under the lock, opens the pipe, checks who
 * serves it where it is the service's own, then writes the request and reads the answer, both
 * through InTime. The pipe serves one request and is closed before the answer is judged. A failure
 * to open it, to send or to read comes back as a refusal in words.
 */
#include "sntp/os/IdClockSetter.h"

#include <windows.h>

#include <array>
#include <mutex>

#include "setter/SetTimeRequest.h"

namespace {

// A setter that is busy with another caller, or slow to answer, is not waited for longer.
constexpr DWORD SetterWaitMs = 10000;

std::mutex chosenLock;
std::wstring chosenPipe;

TClockSetting Refused(std::string why, std::string brief) { return {false, {}, std::move(why), std::move(brief)}; }

const std::string ServiceText = "the clock setter, the service QuorvelSetTime,";

// Why the service's pipe is not there: the service is not installed, or not running.
std::string NotServing() {
  const SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  const SC_HANDLE service =
      manager != nullptr ? OpenServiceW(manager, SetterServiceName, SERVICE_QUERY_STATUS) : nullptr;
  // Read before the handles are closed, as those calls may overwrite it; where the manager didn't
  // open, this is the manager's error.
  const DWORD error = GetLastError();
  SERVICE_STATUS status{};
  const bool queried = service != nullptr && QueryServiceStatus(service, &status);
  if (service != nullptr) CloseServiceHandle(service);
  if (manager != nullptr) CloseServiceHandle(manager);
  if (service == nullptr && error == ERROR_SERVICE_DOES_NOT_EXIST)
    return ServiceText + " is not installed: install Quorvel again";
  if (queried && status.dwCurrentState == SERVICE_STOPPED)
    return ServiceText + " is stopped: start it (sc start QuorvelSetTime), or install Quorvel again";
  return ServiceText + " does not answer";
}

// The process of the service QuorvelSetTime, or 0 where it runs in none.
DWORD ServiceProcess() {
  const SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  const SC_HANDLE service =
      manager != nullptr ? OpenServiceW(manager, SetterServiceName, SERVICE_QUERY_STATUS) : nullptr;
  SERVICE_STATUS_PROCESS status{};
  DWORD length = 0;
  const bool queried =
      service != nullptr &&
      QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status), sizeof status, &length);
  if (service != nullptr) CloseServiceHandle(service);
  if (manager != nullptr) CloseServiceHandle(manager);
  // A failed query gives 0 too, which IdStepClock then finds unequal to the pipe server's process.
  return queried ? status.dwProcessId : 0;
}

// One overlapped call on `pipe` that ends within SetterWaitMs; the bytes it moved.
template <class Call>
std::optional<DWORD> InTime(HANDLE pipe, const Call& call, bool& moreData) {
  OVERLAPPED pending{};
  // Manual-reset, so that it stays signalled after the wait below and GetOverlappedResult finds it
  // so.
  pending.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (pending.hEvent == nullptr) return std::nullopt;
  DWORD moved = 0;
  bool done = call(&pending) || GetLastError() == ERROR_IO_PENDING || GetLastError() == ERROR_MORE_DATA;
  if (done && WaitForSingleObject(pending.hEvent, SetterWaitMs) != WAIT_OBJECT_0) {
    CancelIo(pipe);
    done = false;
  }
  // A message longer than the buffer counts as done, with moreData set to say that the bytes are
  // only its beginning; any other error gives nothing.
  done = done && (GetOverlappedResult(pipe, &pending, &moved, TRUE) || (moreData = GetLastError() == ERROR_MORE_DATA));
  CloseHandle(pending.hEvent);
  return done ? std::optional(moved) : std::nullopt;
}

}  // namespace

TClockSetting IdStepClock(std::chrono::nanoseconds step, std::optional<std::chrono::microseconds> errorBound) {
  std::wstring pipeName;
  {
    // Held for the copy alone, so that IdUseClockSetter never waits behind a slow setter.
    const std::lock_guard guard(chosenLock);
    pipeName = chosenPipe.empty() ? SetterPipeName : chosenPipe;
  }
  const bool service = pipeName == SetterPipeName;
  // The setter learns who asks, and no more: it may not act as this account.
  HANDLE pipe = INVALID_HANDLE_VALUE;
  // Where the first try finds the pipe busy, WaitNamedPipeW waits up to 10 seconds for a free
  // instance and the second try takes it, unless another caller was quicker. Any other error ends
  // the loop at once.
  for (int tries = 0; pipe == INVALID_HANDLE_VALUE && tries < 2; ++tries) {
    pipe = CreateFileW(pipeName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
    if (pipe == INVALID_HANDLE_VALUE &&
        (GetLastError() != ERROR_PIPE_BUSY || !WaitNamedPipeW(pipeName.c_str(), SetterWaitMs)))
      break;
  }
  if (pipe == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) {
      const std::string why = service ? NotServing() : "the clock setter is not there";
      // BriefOf cuts at the first ": ", so "... is not installed: install Quorvel again" becomes
      // "... is not installed".
      return Refused(why, BriefOf(why));
    }
    return Refused("the clock setter could not be reached (error " + std::to_string(GetLastError()) + ")",
                   "the clock setter could not be reached");
  }
  // Anyone could have made a pipe of that name while the service wasn't running.
  ULONG server = 0;
  // Checked before the request is written; a pipe named through IdUseClockSetter has no service to
  // compare with and skips this.
  if (service && (!GetNamedPipeServerProcessId(pipe, &server) || server != ServiceProcess())) {
    CloseHandle(pipe);
    return Refused("another program than " + ServiceText + " answers at its pipe",
                   "another program answers at the clock setter's pipe");
  }
  // In message mode a read ends where the answer ends, and one too long for the buffer is told by
  // ERROR_MORE_DATA.
  DWORD mode = PIPE_READMODE_MESSAGE;
  SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr);
  const auto request = EncodeSetTimeRequest({step, errorBound});
  // With the spare byte, an answer one byte too long still arrives with its true length; a longer
  // one sets moreData.
  std::array<std::uint8_t, SetTimeAnswerSize + 1> bytes{};
  bool moreData = false;
  const auto write = [&](OVERLAPPED* pending) {
    return WriteFile(pipe, request.data(), static_cast<DWORD>(request.size()), nullptr, pending) != 0;
  };
  const auto read = [&](OVERLAPPED* pending) {
    return ReadFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, pending) != 0;
  };
  // Each call has its own 10 seconds, so the two may take 20; nothing is read where the write
  // failed.
  const std::optional<DWORD> sent = InTime(pipe, write, moreData);
  const std::optional<DWORD> got = sent ? InTime(pipe, read, moreData) : std::nullopt;
  CloseHandle(pipe);
  const std::optional<TSetTimeAnswer> answer =
      got && !moreData ? ReadSetTimeAnswer(std::span(bytes.data(), *got)) : std::nullopt;
  const std::string setter = service ? ServiceText : "the clock setter";
  if (!answer) return Refused(setter + " gave no answer", "the clock setter gave no answer");
  if (!answer->Done) return RefusedBySetter(setter, answer->Words);
  // On success the setter's words tell of the hardware clock; Step stays zero here.
  return {true, answer->Words, {}, {}};
}

void IdUseClockSetter(const std::string& where) {
  const std::lock_guard guard(chosenLock);
  // Widens char by char without decoding UTF-8, so `where` must be plain ASCII.
  chosenPipe.assign(where.begin(), where.end());
}
