#pragma once
// The About window's layout in Qt: the logo above six labels; what the window does is
// TfrmAbout's.

#include <array>
#include <memory>

#include "ui/Controls.h"
#include "ui/UnitAbout.h"
#include "ui/UnitAboutDesign.h"
#include "ui/qt/ModalDialog.h"

class TImage;
class TQtClickLabel;

class TAboutWindow : public TQtModalDialog {
public:
  explicit TAboutWindow(QWidget* owner);
  ~TAboutWindow() override;

  TfrmAbout& Form() { return *FForm; }

  TImage* Image1;
  // lblProductName, lblVersion, lblCopyright, lblAbout, lblSupport, lblEmail.
  std::array<TQtClickLabel*, AboutDesign::LabelCount> Labels;

private:
  std::unique_ptr<TfrmAbout> FForm;
};
