#pragma once
// A window shown modally over its owner, as the About and History windows are: placed
// at the centre of its owner, laid out for the monitor it ends up on, its own message
// loop running until it is closed; closing hides it, and the same window serves the
// next showing.

#include <windows.h>

#include <string>

#include "ui/Controls.h"
#include "ui/Placement.h"
#include "ui/win32/Window.h"

class TWin32ModalWindow : public TModalWindowControl, public TWin32Window {
public:
  void ShowModal() override;
  void Close() override;

protected:
  TWin32ModalWindow(HWND owner, TWindowPosition position) : FOwner(owner), FPlacement(position) {}
  // Makes the window, hidden, with a dialog's frame: a fixed size, a close box.
  void CreateDialogFrame(const wchar_t* windowClass, const std::string& caption);
  // Takes the pixel density `dpi`: the window's fonts, its size (the design's scaled, or
  // the one Windows suggests: FitTo), then its layout.
  virtual void ApplyDpi(int dpi, const RECT* suggested) = 0;
  // Sizes the window to `suggested`, or else to a client area of the design's size at `dpi`.
  void FitTo(const RECT* suggested, int clientWidth, int clientHeight, int dpi);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  HWND FOwner;

private:
  void CentreOverOwner();
  void EndShowing();

  TShowPlacement FPlacement;
  bool FShowing = false;
};
