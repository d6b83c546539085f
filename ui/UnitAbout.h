#pragma once
// The About window: the product's logo, name, version and copyright notice, and
// links to the product page, the support page and the support mail address.

#include "ui/Controls.h"

struct TfrmAboutControls {
  TModalWindowControl& Window;
  TLabelControl& lblProductName;
  TLabelControl& lblVersion;
  TLabelControl& lblCopyright;
  TLabelControl& lblAbout;
  TLabelControl& lblSupport;
  TLabelControl& lblEmail;
};

class TfrmAbout : public TfrmAboutControls {
public:
  explicit TfrmAbout(const TfrmAboutControls& controls);
  TfrmAbout(const TfrmAbout&) = delete;
  TfrmAbout& operator=(const TfrmAbout&) = delete;

  // Shows the window modally; the same window serves every showing.
  void ShowModal();

  void FormShow();
  void lblProductNameClick();
  void lblAboutClick();
  void lblSupportClick();
  void lblEmailClick();
};
