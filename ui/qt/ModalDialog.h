#pragma once
// A dialog shown modally over its owner, as the About and History windows are: a title
// and a close box, a fixed size, placed over its owner as its design says; its showing
// and the Enter and Escape that no control takes are the handlers'.

#include <QDialog>

#include "ui/Controls.h"
#include "ui/Placement.h"

class TQtModalDialog : public QDialog, public TModalWindowControl {
public:
  void Close() override { reject(); }
  void ShowModal() override { exec(); }

protected:
  TQtModalDialog(QWidget* owner, const char* name, const char* caption, int width, int height,
                 TWindowPosition position);
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  TShowPlacement FPlacement;
};
