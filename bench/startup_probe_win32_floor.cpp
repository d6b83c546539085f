// The floor for start-up on Windows: a bare Win32 dialog (common controls 6, a label and
// a button, from a template in memory), shown and painted, then closed, reporting as the
// Quorvel probe does.

#include <windows.h>
#include <commctrl.h>

#include <cstring>

#include "StartupProbeWindows.h"

namespace {

// A dialog template: the dialog, then a static and a button, each aligned to a DWORD.
struct alignas(4) TTemplate {
  DLGTEMPLATE Dialog{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER | WS_VISIBLE, 0, 2, 0, 0, 220, 140};
  WORD Menu = 0, Class = 0;
  wchar_t Title[6] = L"Floor";
  WORD FontSize = 8;
  wchar_t Font[7] = L"Tahoma";
  alignas(4) DLGITEMTEMPLATE Label{WS_CHILD | WS_VISIBLE, 0, 10, 10, 100, 10, 100};
  WORD LabelClass[2] = {0xFFFF, 0x0082};
  wchar_t LabelText[6] = L"Label";
  WORD LabelExtra = 0;
  alignas(4) DLGITEMTEMPLATE Button{WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 10, 30, 60, 20, IDOK};
  WORD ButtonClass[2] = {0xFFFF, 0x0080};
  wchar_t ButtonText[3] = L"OK";
  WORD ButtonExtra = 0;
};

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    PostMessageW(dialog, WM_APP, 0, 0);
    return TRUE;
  }
  if (message == WM_APP) {  // shown: the first message after the dialog appeared
    // Painted first, as Quorvel's window is before it reports: a posted message comes
    // before the paint that the showing asked for.
    UpdateWindow(dialog);
    ReportShown();
    EndDialog(dialog, 0);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  static const TTemplate dialog;
  return static_cast<int>(DialogBoxIndirectW(instance, &dialog.Dialog, nullptr, DialogProc));
}
