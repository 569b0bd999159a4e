// The image control `mainscreen`: owns the picture and shows it at one screen pixel per picture
// pixel, at its own size, inside the scrolling view.
#pragma once

#include "Raster.h"

#include <QWidget>

class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);

    tessarin::Raster& Picture() { return FPicture; }
    const tessarin::Raster& Picture() const { return FPicture; }

    // Takes the picture's size and repaints; call it after the picture has changed.
    void PictureChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    tessarin::Raster FPicture;
};
