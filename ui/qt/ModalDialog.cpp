#include "ui/qt/ModalDialog.h"

#include <QShowEvent>

#include "ui/ErrorBox.h"
#include "ui/qt/Controls.h"

TQtModalDialog::TQtModalDialog(QWidget* owner, const char* name, const char* caption, int width, int height,
                               TWindowPosition position)
    : QDialog(owner), FPlacement(position) {
  setObjectName(QString::fromLatin1(name));
  setWindowTitle(QString::fromLatin1(caption));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(width, height);
}

void TQtModalDialog::showEvent(QShowEvent* event) {
  // The window system's own show (a restore) is no show of the program's.
  if (!event->spontaneous()) {
    if (FPlacement.PlaceNow()) {
      const QRect owner = parentWidget()->window()->frameGeometry();
      const TScreenPoint corner = CentredIn({owner.left(), owner.top(), owner.width(), owner.height()},
                                            frameGeometry().width(), frameGeometry().height());
      move(corner.X, corner.Y);
    }
    if (OnShow) Dispatch(OnShow);
  }
  QDialog::showEvent(event);
}

// Enter and Escape are the handlers', not the dialog's own.
void TQtModalDialog::keyPressEvent(QKeyEvent* event) {
  if (!ReportDialogKey(*this, event)) QDialog::keyPressEvent(event);
}
