#pragma once
// The About window: the product's logo, name, version and copyright notice, and
// links to the product page, the support page and the support mail address.

#include <QDialog>

class TClickLabel;
class TImage;

class TfrmAbout : public QDialog {
public:
  explicit TfrmAbout(QWidget* owner);

  TImage* Image1;
  TClickLabel* lblProductName;
  TClickLabel* lblVersion;
  TClickLabel* lblCopyright;
  TClickLabel* lblAbout;
  TClickLabel* lblSupport;
  TClickLabel* lblEmail;

  void FormShow();
  void lblProductNameClick();
  void lblAboutClick();
  void lblSupportClick();
  void lblEmailClick();

protected:
  void showEvent(QShowEvent* event) override;
};
