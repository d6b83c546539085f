/*
 * Serves one caller at a time on a single named pipe: reads a message, finds out who sent it, asks
 * the caller rule, has ReadSetTimeRequest check the bytes and StepClock act on them, then logs the
 * outcome and sends the answer. Serve loops over connections, and ServeOne takes one of them from
 * the read to the answer. The overlapped calls share FEvent, so one must have ended, and the event
 * been reset, before the next starts. Wait ends a call that outlasts its time or the stop signal.
 */
#include "setter/SetterPipe_windows.h"

#include <sddl.h>

#include <chrono>
#include <vector>

#include "messages.h"
#include "setter/SetTimeRequest.h"
#include "setter/StepClock.h"

namespace {

// Room for a request, an answer, and a longer request that is read only to be refused.
constexpr DWORD PipeBufferSize = 1024;
// A caller that sends nothing, or doesn't read its answer, is not waited for longer.
constexpr DWORD TransferWaitMs = 5000;

// The system and the accounts logged on here reach the pipe, the anonymous one not;
// which of them may set the clock, the setter asks itself.
constexpr wchar_t PipeSecurity[] = L"D:P(A;;GA;;;SY)(A;;GRGW;;;AU)";

// Asks for the length first, which counts the closing zero, then converts and drops that zero: a
// single é needs 3 bytes and keeps 2. A failed conversion gives an empty text.
std::string Utf8(const std::wstring& text) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string narrow(length > 1 ? static_cast<std::size_t>(length) : 1, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, narrow.data(), length, nullptr, nullptr);
  return narrow.substr(0, narrow.size() - 1);
}

std::wstring Utf16(const std::string& text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide(length > 1 ? static_cast<std::size_t>(length) : 1, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), length);
  return wide.substr(0, wide.size() - 1);
}

// The first call only tells the length, and an empty result means that the query failed. A
// structure such as TOKEN_USER points into the buffer itself, so the vector must outlive the
// pointers taken from it.
std::vector<BYTE> TokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
  DWORD length = 0;
  GetTokenInformation(token, kind, nullptr, 0, &length);
  std::vector<BYTE> buffer(length);
  if (length == 0 || !GetTokenInformation(token, kind, buffer.data(), length, &length)) buffer.clear();
  return buffer;
}

// Counts a group only while it is enabled in the token: an unelevated administrator's is marked
// deny-only and gives false. So does a failed call.
bool Member(HANDLE token, PSID group) {
  BOOL member = FALSE;
  return CheckTokenMembership(token, group, &member) && member;
}

// Presence is enough, whether the privilege is enabled or not. Its LUID is looked up by name, as
// it may differ after a restart.
bool HoldsPrivilege(HANDLE token, const wchar_t* name) {
  LUID wanted{};
  const std::vector<BYTE> buffer = TokenInformation(token, TokenPrivileges);
  if (!LookupPrivilegeValueW(nullptr, name, &wanted) || buffer.empty()) return false;
  const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
  for (DWORD i = 0; i < privileges->PrivilegeCount; ++i)
    if (privileges->Privileges[i].Luid.LowPart == wanted.LowPart &&
        privileges->Privileges[i].Luid.HighPart == wanted.HighPart)
      return true;
  return false;
}

// "DOMAIN\name" of the token's account, else its SID as text.
std::string AccountOf(HANDLE token) {
  const std::vector<BYTE> buffer = TokenInformation(token, TokenUser);
  if (buffer.empty()) return "an account not known";
  const PSID sid = reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid;
  wchar_t name[256];
  wchar_t domain[256];
  DWORD nameLength = 256;
  DWORD domainLength = 256;
  SID_NAME_USE use{};
  if (LookupAccountSidW(nullptr, sid, name, &nameLength, domain, &domainLength, &use))
    return Utf8(std::wstring(domain) + L"\\" + name);
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(sid, &text)) return "an account not known";
  const std::string account = Utf8(text);
  LocalFree(text);
  return account;
}

// The caller's token, asked while the setter stands in for it; the setter is itself
// again before anything else happens, or ends.
HANDLE CallerToken(HANDLE pipe) {
  if (!ImpersonateNamedPipeClient(pipe)) return nullptr;
  HANDLE token = nullptr;
  // TRUE opens the token with the setter's own rights, not with those of the caller it stands in
  // for.
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) token = nullptr;
  // Going on after a failed revert would run the rest of the service's work as the caller.
  if (!RevertToSelf()) ExitProcess(1);
  return token;
}

void Log(WORD type, const std::string& line) {
  // Registered once, at the first line logged, and kept while the process runs; if that fails,
  // this line and later ones are dropped.
  static const HANDLE source = RegisterEventSourceW(nullptr, SetterServiceName);
  if (source == nullptr) return;
  const std::wstring text = Utf16(line);
  const wchar_t* strings[] = {text.c_str()};
  ReportEventW(source, type, 0, QUORVEL_SYNC_RECORD, nullptr, 1, 0, strings, nullptr);
}

}  // namespace

bool MayChangeTheTime(HANDLE token) {
  if (HoldsPrivilege(token, L"SeSystemtimePrivilege")) return true;
  BYTE administrators[SECURITY_MAX_SID_SIZE];
  DWORD length = sizeof administrators;
  // Built from the well-known SID, as the group's name differs with the language of Windows.
  if (CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &length)) {
    if (Member(token, administrators)) return true;
    const std::vector<BYTE> linked = TokenInformation(token, TokenLinkedToken);
    if (!linked.empty()) {
      const HANDLE elevated = reinterpret_cast<const TOKEN_LINKED_TOKEN*>(linked.data())->LinkedToken;
      const bool administrator = Member(elevated, administrators);
      CloseHandle(elevated);
      if (administrator) return true;
    }
  }
  BYTE quorvel[SECURITY_MAX_SID_SIZE];
  DWORD sidLength = sizeof quorvel;
  wchar_t domain[256];
  DWORD domainLength = 256;
  SID_NAME_USE use{};
  // The name must be that of a local group, so a user called Quorvel gives no right here; where
  // there is no such group the lookup fails and the answer is no.
  return LookupAccountNameW(nullptr, L"Quorvel", quorvel, &sidLength, domain, &domainLength, &use) &&
         use == SidTypeAlias && Member(token, quorvel);
}

TSetterPipe::TSetterPipe(const std::wstring& name, TCallerRule mayChange) : FMayChange(std::move(mayChange)) {
  SECURITY_ATTRIBUTES security{sizeof security, nullptr, FALSE};
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(PipeSecurity, SDDL_REVISION_1,
                                                            &security.lpSecurityDescriptor, nullptr)) {
    FError = GetLastError();
    return;
  }
  // There is one instance, and creation fails if the name is already held. Message mode keeps a
  // request in one read, and overlapped calls let a wait end on stop.
  FPipe = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
                           PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                           PipeBufferSize, PipeBufferSize, 0, &security);
  // Taken before LocalFree can overwrite it; it tells something only where Made() is false.
  FError = GetLastError();
  LocalFree(security.lpSecurityDescriptor);
  FEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

TSetterPipe::~TSetterPipe() {
  if (FPipe != INVALID_HANDLE_VALUE) CloseHandle(FPipe);
  if (FEvent != nullptr) CloseHandle(FEvent);
}

// Waits for an overlapped call to end, for `stop` or for the time to run out; a call
// still under way is cancelled. True when it ended well.
bool TSetterPipe::Wait(OVERLAPPED& pending, HANDLE stop, DWORD milliseconds, DWORD& transferred) {
  // FEvent stands first because the lowest index wins when both are signalled: a call that has
  // ended counts even as stop arrives.
  const HANDLE events[] = {FEvent, stop};
  if (WaitForMultipleObjects(2, events, FALSE, milliseconds) != WAIT_OBJECT_0) {
    CancelIo(FPipe);
    // Waits until the cancelled call is really over, since until then the system may write to the
    // OVERLAPPED and the buffer, which lie on the stack of the calling method.
    GetOverlappedResult(FPipe, &pending, &transferred, TRUE);
    return false;
  }
  return GetOverlappedResult(FPipe, &pending, &transferred, FALSE) != 0;
}

void TSetterPipe::Serve(HANDLE stop) {
  while (Made() && WaitForSingleObject(stop, 0) == WAIT_TIMEOUT) {
    OVERLAPPED connecting{};
    connecting.hEvent = FEvent;
    ResetEvent(FEvent);
    DWORD ignored = 0;
    // ERROR_PIPE_CONNECTED means that a caller got in before this call, which is a connection too.
    // A pending connection is waited for without limit, until stop.
    const bool connected = ConnectNamedPipe(FPipe, &connecting) || GetLastError() == ERROR_PIPE_CONNECTED ||
                           (GetLastError() == ERROR_IO_PENDING && Wait(connecting, stop, INFINITE, ignored));
    if (connected) ServeOne(stop);
    // Frees the one instance for the next caller, and throws away whatever the last one hasn't
    // read.
    DisconnectNamedPipe(FPipe);
  }
}

void TSetterPipe::ServeOne(HANDLE stop) {
  std::uint8_t bytes[SetTimeRequestSize + 1];
  DWORD got = 0;
  OVERLAPPED reading{};
  reading.hEvent = FEvent;
  ResetEvent(FEvent);
  // One message: what is longer than a request fills the room and is cut.
  const bool read = ReadFile(FPipe, bytes, sizeof bytes, nullptr, &reading) || GetLastError() == ERROR_MORE_DATA ||
                    GetLastError() == ERROR_IO_PENDING;
  // A message cut short still counts, with got at 25, so ReadSetTimeRequest refuses it as too
  // long; after another failure got is 0.
  if (read && !Wait(reading, stop, TransferWaitMs, got) && GetLastError() != ERROR_MORE_DATA) got = 0;
  // Comes after the read, as Windows may refuse to impersonate a pipe's client before data has
  // been read from it.
  const HANDLE token = CallerToken(FPipe);
  const std::string who = token != nullptr ? AccountOf(token) : "a caller who could not be identified";
  std::chrono::nanoseconds step{};
  TSetTimeAnswer answer;
  if (token == nullptr) {
    answer = {false, "the caller could not be identified"};
  } else if (!FMayChange(token)) {
    answer = {false,
              "only administrators and members of the group Quorvel may set the clock: net localgroup Quorvel \"" +
                  who + "\" /add, then log in again"};
  } else {
    const auto checked = ReadSetTimeRequest(std::span(bytes, got), std::chrono::system_clock::now(),
                                            std::chrono::sys_seconds(std::chrono::seconds(QUORVEL_BUILD_TIME)));
    if (const std::string* refusal = std::get_if<std::string>(&checked)) {
      answer = {false, *refusal};
    } else {
      step = std::get<TSetTimeRequest>(checked).Step;
      answer = StepClock(std::get<TSetTimeRequest>(checked));
    }
  }
  if (token != nullptr) CloseHandle(token);
  // Logged before the answer is sent, so the line doesn't depend on the caller still being there.
  if (answer.Done)
    Log(EVENTLOG_INFORMATION_TYPE, "stepped the clock by " + StepText(step) + " for " + who + "; " + answer.Words);
  else
    Log(EVENTLOG_WARNING_TYPE, "refused to step the clock for " + who + ": " + answer.Words);
  const auto encoded = EncodeSetTimeAnswer(answer);
  OVERLAPPED writing{};
  writing.hEvent = FEvent;
  ResetEvent(FEvent);
  DWORD written = 0;
  if (!WriteFile(FPipe, encoded.data(), static_cast<DWORD>(encoded.size()), nullptr, &writing) &&
      GetLastError() != ERROR_IO_PENDING)
    return;
  Wait(writing, stop, TransferWaitMs, written);
  // The answer is the caller's once it closes its end, which a read sees; a caller that
  // keeps it open is not waited for longer (as a flush of the pipe would).
  std::uint8_t more = 0;
  OVERLAPPED closing{};
  closing.hEvent = FEvent;
  ResetEvent(FEvent);
  // The read ends with an error when the caller closes its end. Together with those for the
  // request and the answer, the waits on one caller come to about 15 s at most.
  if (ReadFile(FPipe, &more, 1, nullptr, &closing) || GetLastError() == ERROR_IO_PENDING)
    Wait(closing, stop, TransferWaitMs, written);
}
