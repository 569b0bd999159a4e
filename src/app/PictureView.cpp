#include "PictureView.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

PictureView::PictureView(QWidget* parent) : QWidget(parent) {}

void PictureView::PictureChanged() {
    // On a scaled screen the widget is measured in layout pixels; the picture keeps to screen pixels.
    const qreal ratio = devicePixelRatioF();
    resize(static_cast<int>(std::ceil(FPicture.Width() / ratio)),
           static_cast<int>(std::ceil(FPicture.Height() / ratio)));
    update();
}

void PictureView::paintEvent(QPaintEvent* event) {
    if (FPicture.Width() == 0 || FPicture.Height() == 0)
        return;
    // A view of the raster's bytes, not a copy.
    QImage image(FPicture.Bytes().data(), FPicture.Width(), FPicture.Height(), FPicture.Stride(),
                 QImage::Format_RGB888);
    image.setDevicePixelRatio(devicePixelRatioF());
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawImage(QPointF(0, 0), image);
}
