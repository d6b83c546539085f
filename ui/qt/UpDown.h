#pragma once
// A pair of arrow buttons beside an edit, which report a step when clicked, and when
// the Up or Down key is pressed while that edit has the focus; while disabled they
// report nothing. What a step does is the handler's.

#include <QWidget>

#include "ui/Controls.h"
#include "ui/qt/Controls.h"

class QLineEdit;
class QToolButton;

class TQtUpDown : public TQtControl<QWidget, TUpDownControl> {
public:
  TQtUpDown(QLineEdit* associate, QWidget* parent);

  // Qt's accessibility gives two buttons no value: the position is their description.
  void SetPosition(int position) override;

  QToolButton* UpArrow() const { return FUp; }
  QToolButton* DownArrow() const { return FDown; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void Step(int direction);

  QLineEdit* FAssociate;
  QToolButton* FUp;
  QToolButton* FDown;
};
