// SPDX-License-Identifier: MIT
#include "PictureView.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

PictureView::PictureView(QWidget* parent) : QWidget(parent) {}

bool PictureView::WhitePending() const {
    return FWhite.isValid() && FPicture.Width() == 0 && FPicture.Height() == 0;
}

const tessarin::Raster& PictureView::Picture() const {
    if (WhitePending())
        FPicture.Resize(FWhite.width(), FWhite.height(), tessarin::White);
    FWhite = QSize();
    return FPicture;
}

tessarin::Raster& PictureView::Picture() {
    static_cast<const PictureView&>(*this).Picture();
    return FPicture;
}

void PictureView::SetWhite(std::int32_t width, std::int32_t height) {
    FPicture = tessarin::Raster();
    FWhite = QSize(width, height);
    Resize(FWhite);
    update();
}

void PictureView::PictureChanged() {
    if (WhitePending())
        return; // nothing was drawn into the canvas: the white picture stays
    FWhite = QSize();
    Resize(QSize(FPicture.Width(), FPicture.Height()));
    update();
}

void PictureView::Resize(QSize pictureSize) {
    // On a scaled screen the widget is measured in layout pixels; the picture keeps to screen pixels.
    const qreal ratio = devicePixelRatioF();
    resize(static_cast<int>(std::ceil(pictureSize.width() / ratio)),
           static_cast<int>(std::ceil(pictureSize.height() / ratio)));
}

void PictureView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRegion(event->region());
    if (WhitePending()) {
        painter.fillRect(event->rect(), Qt::white);
        return;
    }
    if (FPicture.Width() == 0 || FPicture.Height() == 0)
        return;
    // A view of the raster's bytes under the exposed rectangle, not a copy: only they are converted
    // for the screen.
    const qreal ratio = devicePixelRatioF();
    const QRectF exposed(event->rect());
    const QRect source = QRect(QPoint(static_cast<int>(std::floor(exposed.left() * ratio)),
                                      static_cast<int>(std::floor(exposed.top() * ratio))),
                               QPoint(static_cast<int>(std::ceil(exposed.right() * ratio)),
                                      static_cast<int>(std::ceil(exposed.bottom() * ratio))))
                             .intersected(QRect(0, 0, FPicture.Width(), FPicture.Height()));
    if (source.isEmpty())
        return;
    QImage image(FPicture.Row(source.top()) + static_cast<std::ptrdiff_t>(source.left()) * 3, source.width(),
                 source.height(), FPicture.Stride(), QImage::Format_RGB888);
    image.setDevicePixelRatio(ratio);
    painter.drawImage(QPointF(source.left() / ratio, source.top() / ratio), image);
}
