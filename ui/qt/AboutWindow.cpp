/*
 * Builds the dialog from the design table: the logo, then one label for each entry, stacked
 * without gaps. The finished labels are then handed by reference to the TfrmAbout, which the
 * window owns.
 */
#include "ui/qt/AboutWindow.h"

#include <QVBoxLayout>

#include "ui/qt/ClickLabel.h"
#include "ui/qt/Controls.h"
#include "ui/qt/Image.h"

namespace {

using AboutDesign::TLabelStyle;

TQtClickLabel* AddLabel(QVBoxLayout* layout, const AboutDesign::TLabelDesign& design) {
  auto* label = new TQtClickLabel(QString::fromLatin1(design.DesignCaption), design.AnswersClicks);
  label->setObjectName(QString::fromLatin1(design.Name));
  label->setAlignment(Qt::AlignCenter);
  label->setFixedHeight(design.Height);
  QFont font = label->font();
  font.setPixelSize(design.Style == TLabelStyle::Title ? AboutDesign::TitlePixels : AboutDesign::TextPixels);
  font.setUnderline(design.Style == TLabelStyle::Link);
  label->setFont(font);
  if (design.Style == TLabelStyle::Link) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
  }
  // The label was made without a parent; adding it to the dialog's layout makes the dialog its
  // owner.
  layout->addWidget(label);
  return label;
}

}  // namespace

TAboutWindow::TAboutWindow(QWidget* owner)
    : TQtModalDialog(owner, "frmAbout", AboutDesign::Caption, AboutDesign::ClientWidth, AboutDesign::ClientHeight,
                     AboutDesign::Position) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  Image1 = new TImage(QStringLiteral(":/quorvel/logo.png"), this);
  Image1->setObjectName(QStringLiteral("Image1"));
  // The labels' fixed heights add up to 172 pixels, so the stretch leaves the logo 142 of the 314.
  layout->addWidget(Image1, 1);
  for (std::size_t i = 0; i < Labels.size(); ++i) Labels[i] = AddLabel(layout, AboutDesign::Labels[i]);

  // The order must match the members of TfrmAboutControls: all six are labels, so a swap would
  // still compile.
  FForm = std::make_unique<TfrmAbout>(
      TfrmAboutControls{*this, *Labels[0], *Labels[1], *Labels[2], *Labels[3], *Labels[4], *Labels[5]});
}

TAboutWindow::~TAboutWindow() = default;
