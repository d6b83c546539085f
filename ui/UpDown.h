#pragma once
// A pair of arrow buttons that step the number in an associated edit, and the Up and
// Down keys while that edit has the focus. The edit's text is the position: each
// step reads it, moves it by the increment within the bounds, and writes it back.

#include <QWidget>
#include <functional>

class QLineEdit;
class QToolButton;

class TUpDown : public QWidget {
public:
  TUpDown(QLineEdit* associate, QWidget* parent);

  int Min = 0;
  int Max = 100;
  int Increment = 1;
  int Position = 0;

  // After a step that changed the value; a step held at a bound changes nothing.
  std::function<void()> OnClick;

  void StepUp() { Step(+1); }
  void StepDown() { Step(-1); }

  // What assistive technology calls the two arrows.
  void SetArrowNames(const QString& up, const QString& down);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void Step(int direction);

  QLineEdit* FAssociate;
  QToolButton* FUp;
  QToolButton* FDown;
};
