#pragma once
// The About window's layout in Win32: the logo above six labels, the links among them
// drawn as links; shown modally over its owner. What the window does is TfrmAbout's.

#include <windows.h>

#include <array>
#include <memory>

#include "ui/Controls.h"
#include "ui/UnitAbout.h"
#include "ui/UnitAboutDesign.h"
#include "ui/win32/Controls.h"
#include "ui/win32/Logo.h"
#include "ui/win32/ModalWindow.h"

class TWin32AboutWindow : public TWin32ModalWindow {
public:
  explicit TWin32AboutWindow(HWND owner);
  ~TWin32AboutWindow() override;
  // Makes the window and its labels, hidden; once, before the first show.
  void Create();

  TfrmAbout& Form() { return *FForm; }

  TWin32Label lblProductName;
  TWin32Label lblVersion;
  TWin32Label lblCopyright;
  TWin32Link lblAbout;
  TWin32Link lblSupport;
  TWin32Link lblEmail;

protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  // The labels in the design's order, top to bottom.
  std::array<TWin32ClickLabel*, AboutDesign::LabelCount> Labels();
  void ApplyDpi(int dpi, const RECT* suggested) override;
  void Layout();

  int FDpi = 96;
  HFONT FTitleFont = nullptr;
  HFONT FTextFont = nullptr;
  RECT FImageArea{};
  TLogo FLogo;
  std::unique_ptr<TfrmAbout> FForm;
};
