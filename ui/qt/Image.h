#pragma once
// A picture drawn centred and scaled to the widget with its proportions kept, over
// a transparent background. The file is read the first time it is drawn.

#include <QPixmap>
#include <QString>
#include <QWidget>

class TImage : public QWidget {
public:
  TImage(QString resource, QWidget* parent);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString FResource;
  QPixmap FPicture;
};
