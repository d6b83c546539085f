#include "ui/win32/Application.h"

#include <algorithm>
#include <vector>

#include "sntp/os/IdUtf16.h"
#include "ui/SyncRecord.h"
#include "ui/win32/ComApartment.h"

TWin32Application::TWin32Application() {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_LINK_CLASS};
  InitCommonControlsEx(&controls);
  SetApplication(this);
}

TWin32Application::~TWin32Application() {
  SetApplication(nullptr);
  LeaveComApartment();
}

void DispatchWithDialogKeys(MSG& message) {
  const HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
  if (root != nullptr && IsDialogMessageW(root, &message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

void TWin32Application::ProcessMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Left for the outermost loop, which ends the program.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    DispatchWithDialogKeys(message);
  }
}

namespace {

// The keys pressed in an error box and not released there, seen as the box's own loop
// takes them from the queue.
std::vector<TKeyCode>* keysInBox = nullptr;

LRESULT CALLBACK NoteBoxKeys(int code, WPARAM removing, LPARAM message) {
  const auto* taken = reinterpret_cast<const MSG*>(message);
  if (code == HC_ACTION && removing == PM_REMOVE && keysInBox != nullptr) {
    const TKeyCode key = static_cast<TKeyCode>(taken->wParam);
    const auto held = std::find(keysInBox->begin(), keysInBox->end(), key);
    if (taken->message == WM_KEYDOWN && held == keysInBox->end()) keysInBox->push_back(key);
    if (taken->message == WM_KEYUP && held != keysInBox->end()) keysInBox->erase(held);
  }
  return CallNextHookEx(nullptr, code, removing, message);
}

}  // namespace

std::vector<TKeyCode> TWin32Application::ShowErrorBox(const std::string& title, const std::string& text) {
  // Modal to the active window, or to all the program's windows when none is active.
  const HWND owner = GetActiveWindow();
  std::vector<TKeyCode> held;
  std::vector<TKeyCode>* const outer = keysInBox;
  keysInBox = &held;
  const HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, NoteBoxKeys, nullptr, GetCurrentThreadId());
  MessageBoxW(owner, Utf16(text).c_str(), Utf16(title).c_str(),
              MB_OK | MB_ICONERROR | (owner == nullptr ? MB_TASKMODAL : 0));
  if (hook != nullptr) UnhookWindowsHookEx(hook);
  keysInBox = outer;
  return held;
}

namespace {

// A Yes/No message box has no Cancel button, so Escape would do nothing there: this
// hook turns it into No while the question is open.
HWND question = nullptr;

LRESULT CALLBACK EscapeSaysNo(int code, WPARAM removing, LPARAM message) {
  auto* taken = reinterpret_cast<MSG*>(message);
  if (code == HC_ACTION && removing == PM_REMOVE && taken->message == WM_KEYDOWN && taken->wParam == VK_ESCAPE &&
      taken->hwnd != nullptr) {
    const HWND box = GetAncestor(taken->hwnd, GA_ROOT);
    if (box != nullptr && GetWindow(box, GW_OWNER) == question) {
      PostMessageW(box, WM_COMMAND, IDNO, 0);
      taken->message = WM_NULL;
    }
  }
  return CallNextHookEx(nullptr, code, removing, message);
}

}  // namespace

bool TWin32Application::AskYesNo(const std::string& title, const std::string& text) {
  const HWND owner = GetActiveWindow();
  const HWND outer = question;
  question = owner;
  const HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, EscapeSaysNo, nullptr, GetCurrentThreadId());
  const int answer = MessageBoxW(owner, Utf16(text).c_str(), Utf16(title).c_str(),
                                 MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2 | (owner == nullptr ? MB_TASKMODAL : 0));
  if (hook != nullptr) UnhookWindowsHookEx(hook);
  question = outer;
  return answer == IDYES;
}

std::string TWin32Application::ExeName() const {
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = 0;
  while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) == path.size())
    path.resize(path.size() * 2);
  path.resize(length);
  return Utf8(path);
}

void TWin32Application::OpenURL(const std::string& url) {
  if (OpenLink(LinkOpeners, Utf16(url)) == TLinkWay::ThisProcess)
    SystemRecord().Write(TLogLevel::Notice,
                         "opened " + url + " with this program's rights: no desktop shell runs to open it with yours");
}

TWin32Windows::TWin32Windows(std::uint16_t serverPort) : Form1(serverPort) {
  Form1.Form().frmAbout = &frmAbout.Form();
  Form1.Form().frmHistory = &frmHistory.Form();
}

void TWin32Windows::Show(const std::function<void()>& shown) {
  Form1.Show();
  if (shown) shown();
  frmAbout.Create();
  frmHistory.Create();
}

int RunQuorvel(const std::function<void(TWin32MainWindow&)>& whenShown) {
  TWin32Windows windows;
  windows.Show([&] {
    if (whenShown) whenShown(windows.Form1);
  });
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchWithDialogKeys(message);
  return static_cast<int>(message.wParam);
}
