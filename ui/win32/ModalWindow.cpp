#include "ui/win32/ModalWindow.h"

#include "ui/ErrorBox.h"
#include "ui/win32/Dpi.h"

namespace {

// A dialog's frame: fixed size, no minimise or maximise box, a close box.
constexpr DWORD Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME;
constexpr DWORD ExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

}  // namespace

void TWin32ModalWindow::CreateDialogFrame(const wchar_t* windowClass, const std::string& caption) {
  CreateTopLevel(*this, windowClass, nullptr, Style, ExStyle, caption, FOwner, nullptr);
}

void TWin32ModalWindow::FitTo(const RECT* suggested, int clientWidth, int clientHeight, int dpi) {
  if (suggested != nullptr) {
    SetWindowPos(FHandle, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  const SIZE outer = OuterSize(Style, ExStyle, false, Scaled(clientWidth, dpi), Scaled(clientHeight, dpi), dpi);
  SetWindowPos(FHandle, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWin32ModalWindow::CentreOverOwner() {
  RECT owner{};
  GetWindowRect(FOwner, &owner);
  RECT frame{};
  GetWindowRect(FHandle, &frame);
  const TScreenPoint corner = CentredIn({owner.left, owner.top, owner.right - owner.left, owner.bottom - owner.top},
                                        frame.right - frame.left, frame.bottom - frame.top);
  SetWindowPos(FHandle, nullptr, corner.X, corner.Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWin32ModalWindow::ShowModal() {
  // The texts are set before the window is first seen, every time it is shown; it is
  // placed, then laid out for the monitor it ended up on, and placed at that size.
  if (OnShow) Dispatch(OnShow);
  const bool place = FPlacement.PlaceNow();
  if (place) CentreOverOwner();
  ApplyDpi(DpiOf(FHandle), nullptr);
  if (place) CentreOverOwner();
  EnableWindow(FOwner, FALSE);
  ShowWindow(FHandle, SW_SHOW);
  FShowing = true;
  MSG message;
  while (FShowing) {
    if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
      // The program is ending: the outer loop must see that too.
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (IsDialogMessageW(FHandle, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  EndShowing();
}

// Hides the window and gives the owner back at once, also while a sync that a tick
// started inside this window's loop still runs; the loop ends when that returns.
void TWin32ModalWindow::EndShowing() {
  FShowing = false;
  if (!IsWindowVisible(FHandle)) return;
  EnableWindow(FOwner, TRUE);
  ShowWindow(FHandle, SW_HIDE);
  SetActiveWindow(FOwner);
}

void TWin32ModalWindow::Close() { PostMessageW(FHandle, WM_CLOSE, 0, 0); }

LRESULT TWin32ModalWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DPICHANGED: ApplyDpi(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam)); return 0;
    case WM_CLOSE:
      // Closing hides the window and ends its modal showing; the same window serves the next.
      EndShowing();
      return 0;
    default: break;
  }
  return TWin32Window::HandleMessage(message, wParam, lParam);
}
