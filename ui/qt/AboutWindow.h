#pragma once
// The About window's layout in Qt: the logo above six labels; what the window does is
// TfrmAbout's.

#include <QDialog>
#include <array>
#include <memory>

#include "ui/Controls.h"
#include "ui/UnitAbout.h"
#include "ui/UnitAboutDesign.h"

class TImage;
class TQtClickLabel;

class TAboutWindow : public QDialog, public TModalWindowControl {
public:
  explicit TAboutWindow(QWidget* owner);
  ~TAboutWindow() override;

  TfrmAbout& Form() { return *FForm; }
  void Close() override { reject(); }
  void ShowModal() override { exec(); }

  TImage* Image1;
  // lblProductName, lblVersion, lblCopyright, lblAbout, lblSupport, lblEmail.
  std::array<TQtClickLabel*, AboutDesign::LabelCount> Labels;

protected:
  void showEvent(QShowEvent* event) override;
  // Enter and Escape are the handlers', not the dialog's own.
  void keyPressEvent(QKeyEvent* event) override;

private:
  TShowPlacement FPlacement{AboutDesign::Position};
  std::unique_ptr<TfrmAbout> FForm;
};
