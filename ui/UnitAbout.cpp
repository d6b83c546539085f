/*
 * Fills the About window's labels with the product's texts at each showing and turns clicks on
 * four of them into OpenURL calls. The constructor only binds handlers; these capture this object,
 * so it must live as long as the controls can raise events.
 */
#include "ui/UnitAbout.h"

#include "ui/UnitCommon.h"
#include "ui/UnitConst.h"

TfrmAbout::TfrmAbout(const TfrmAboutControls& controls) : TfrmAboutControls(controls) {
  Window.OnShow = [this] { FormShow(); };
  // Escape closes the window, as it does any dialog; Enter has nothing to do here.
  Window.OnDialogKey = [this](TDialogKey key) {
    if (key == TDialogKey::Escape) Window.Close();
  };
  lblProductName.OnClick = [this] { lblProductNameClick(); };
  lblAbout.OnClick = [this] { lblAboutClick(); };
  lblSupport.OnClick = [this] { lblSupportClick(); };
  lblEmail.OnClick = [this] { lblEmailClick(); };
}

void TfrmAbout::ShowModal() { Window.ShowModal(); }

void TfrmAbout::FormShow() {
  lblProductName.SetCaption(ProductName);
  lblVersion.SetCaption(Version);
  lblCopyright.SetCaption(Copyright);
  lblAbout.SetCaption(AboutLink);
  lblSupport.SetCaption(SupportText);
  lblEmail.SetCaption(Email);
}

void TfrmAbout::lblProductNameClick() { OpenURL(ProductLink); }

// The product name and this link lead to the same page.
void TfrmAbout::lblAboutClick() { OpenURL(ProductLink); }

void TfrmAbout::lblSupportClick() { OpenURL(SupportLink); }

void TfrmAbout::lblEmailClick() { OpenURL(MailLink); }
