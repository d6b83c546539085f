#include "ui/qt/Image.h"

#include <QPainter>

TImage::TImage(QString resource, QWidget* parent) : QWidget(parent), FResource(std::move(resource)) {}

void TImage::paintEvent(QPaintEvent*) {
  if (FPicture.isNull()) FPicture.load(FResource);
  if (FPicture.isNull()) return;
  const QSize drawn = FPicture.size().scaled(size(), Qt::KeepAspectRatio);
  const QRect target(QPoint((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn);
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(target, FPicture);
}
