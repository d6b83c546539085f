#include "ui/UnitAbout.h"

#include <QVBoxLayout>

#include "ui/ClickLabel.h"
#include "ui/ErrorBox.h"
#include "ui/Image.h"
#include "ui/UnitCommon.h"
#include "ui/UnitConst.h"

namespace {

enum class TLabelStyle { Title, Text, Link };

TClickLabel* AddLabel(QVBoxLayout* layout, const char* name, const char* designCaption, int height,
                      TLabelStyle style) {
  auto* label = new TClickLabel(QString::fromLatin1(designCaption));
  label->setObjectName(QString::fromLatin1(name));
  label->setAlignment(Qt::AlignCenter);
  label->setFixedHeight(height);
  QFont font = label->font();
  font.setPixelSize(style == TLabelStyle::Title ? 13 : 11);
  font.setUnderline(style == TLabelStyle::Link);
  label->setFont(font);
  if (style == TLabelStyle::Link) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
  }
  layout->addWidget(label);
  return label;
}

}  // namespace

TfrmAbout::TfrmAbout(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral("About"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(351, 314);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  Image1 = new TImage(QStringLiteral(":/quorvel/logo.png"), this);
  Image1->setObjectName(QStringLiteral("Image1"));
  layout->addWidget(Image1, 1);
  lblProductName = AddLabel(layout, "lblProductName", "ProductName", 36, TLabelStyle::Title);
  lblVersion = AddLabel(layout, "lblVersion", "Version: ", 32, TLabelStyle::Title);
  lblCopyright = AddLabel(layout, "lblCopyright", "Copyright ", 27, TLabelStyle::Text);
  lblAbout = AddLabel(layout, "lblAbout", "About:", 24, TLabelStyle::Link);
  lblSupport = AddLabel(layout, "lblSupport", "Support:", 27, TLabelStyle::Link);
  lblEmail = AddLabel(layout, "lblEmail", "Email:", 26, TLabelStyle::Link);

  lblProductName->OnClick = [this] { lblProductNameClick(); };
  lblAbout->OnClick = [this] { lblAboutClick(); };
  lblSupport->OnClick = [this] { lblSupportClick(); };
  lblEmail->OnClick = [this] { lblEmailClick(); };
}

void TfrmAbout::FormShow() {
  lblProductName->setText(QString::fromLatin1(ProductName));
  lblVersion->setText(QString::fromLatin1(Version));
  lblCopyright->setText(QString::fromUtf8(Copyright));
  lblAbout->setText(QString::fromLatin1(AboutLink));
  lblSupport->setText(QString::fromLatin1(SupportText));
  lblEmail->setText(QString::fromLatin1(Email));
}

void TfrmAbout::lblProductNameClick() { OpenURL(ProductLink); }

void TfrmAbout::lblAboutClick() { OpenURL(ProductLink); }

void TfrmAbout::lblSupportClick() { OpenURL(SupportLink); }

void TfrmAbout::lblEmailClick() { OpenURL(MailLink); }

void TfrmAbout::showEvent(QShowEvent* event) {
  Dispatch([this] { FormShow(); });
  QDialog::showEvent(event);
}
