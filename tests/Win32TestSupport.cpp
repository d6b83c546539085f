#include "Win32TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

ModalWatcher* watching = nullptr;

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// A visible modal window of this thread: a message box, or the About window.
HWND OpenModal() {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM result) -> BOOL {
        const std::wstring name = ClassOf(window);
        if (!IsWindowVisible(window) || (name != L"#32770" && name != L"QuorvelAboutWindow" && name != L"QuorvelHistoryWindow")) return TRUE;
        *reinterpret_cast<HWND*>(result) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

SeenModal Describe(HWND modal) {
  SeenModal seen{ClassOf(modal), TextOf(modal), {}};
  if (seen.ClassName == L"#32770") seen.Text = TextOf(GetDlgItem(modal, 0xFFFF));  // the message's static
  return seen;
}

// Closes it as OK or the close box would, and hides it at once, so that no later look
// finds it again while its modal loop ends. One that the test's own keys or clicks
// ended is hidden already, and keeps the answer they gave.
void CloseModal(HWND modal) {
  if (!IsWindowVisible(modal)) return;
  if (ClassOf(modal) == L"#32770")
    SendMessageW(modal, WM_COMMAND, IDOK, 0);
  else
    SendMessageW(modal, WM_CLOSE, 0, 0);
  ShowWindow(modal, SW_HIDE);
}

}  // namespace

ShownWin32Windows::ShownWin32Windows(std::uint16_t serverPort) : Windows(serverPort) {
  Windows.Show();
  SetForegroundWindow(Form1.Handle());
  PumpMessages();
}

ShownWin32Windows::~ShownWin32Windows() {
  // A window closed by the test asked the loop to end; no later test may see that.
  MSG quit;
  while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

void PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) continue;
    DispatchWithDialogKeys(message);
  }
}

bool PumpUntil(const std::function<bool()>& done, int milliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    PumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

void RunLater(int milliseconds, std::function<void()> action) {
  static std::function<void()> pending;
  pending = std::move(action);
  SetTimer(nullptr, 0, static_cast<UINT>(milliseconds), [](HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    const std::function<void()> due = std::move(pending);
    due();
  });
}

void PostKey(WORD virtualKey) {
  const HWND focus = GetFocus();
  const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(virtualKey, 0)) << 16;
  PostMessageW(focus, WM_KEYDOWN, virtualKey, scan | 1);
  PumpMessages();
  // The release goes where the focus is now: a press can move it (Tab).
  PostMessageW(GetFocus(), WM_KEYUP, virtualKey, scan | 1 | (1LL << 30) | (1LL << 31));
  PumpMessages();
}

void PostText(const std::wstring& characters) {
  for (const wchar_t character : characters) PostKey(static_cast<WORD>(VkKeyScanW(character) & 0xFF));
}

void PostClick(HWND control) {
  RECT area{};
  GetClientRect(control, &area);
  PostClick(control, {area.right / 2, area.bottom / 2});
}

void PostClick(HWND control, POINT point) {
  // What the press posts (a field's exit, once the focus has moved) comes before the
  // release, as Windows takes posted messages before input.
  const LPARAM at = MAKELPARAM(point.x, point.y);
  PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PumpMessages();
  PostMessageW(control, WM_LBUTTONUP, 0, at);
  PumpMessages();
}

ModalWatcher::ModalWatcher(std::function<void(HWND)> inspect) : FInspect(std::move(inspect)) {
  watching = this;
  FTimer = SetTimer(nullptr, 0, 10, Poll);
}

ModalWatcher::~ModalWatcher() {
  KillTimer(nullptr, FTimer);
  watching = nullptr;
}

void CALLBACK ModalWatcher::Poll(HWND, UINT, UINT_PTR, DWORD) {
  // An inspection that pumps messages lets this timer in again: one look at a time.
  static bool looking = false;
  const HWND modal = OpenModal();
  if (watching == nullptr || modal == nullptr || looking) return;
  looking = true;
  const SeenModal seen = Describe(modal);
  if (watching->FInspect) watching->FInspect(modal);
  watching->Seen.push_back(seen);
  CloseModal(modal);
  looking = false;
}

void StartUnexpectedModalGuard() {
  SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
    if (watching != nullptr || ExpectModals::Expected()) return;
    const HWND modal = OpenModal();
    if (modal == nullptr) return;
    const SeenModal seen = Describe(modal);
    std::string text(seen.Text.begin(), seen.Text.end());
    ADD_FAILURE() << "a modal window opened that the test did not expect: " << text;
    CloseModal(modal);
  });
}
