// The image control `mainscreen`: owns the picture and shows it at one screen pixel per picture
// pixel, at its own size, inside the scrolling view.
#pragma once

#include "Raster.h"

#include <QSize>
#include <QWidget>
#include <cstdint>

class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);

    // The picture; a white one set by SetWhite is made here, when it is first asked for.
    tessarin::Raster& Picture();
    const tessarin::Raster& Picture() const;

    // The picture becomes width x height, every pixel white, and the view takes its size. Until
    // the picture is asked for, the view paints the white itself and no pixels are held.
    void SetWhite(std::int32_t width, std::int32_t height);

    // Takes the picture's size and repaints; call it after the picture has changed.
    void PictureChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Resize(QSize pictureSize);

    mutable tessarin::Raster FPicture;
    mutable QSize FWhite; // valid: the picture is this size, all white, not yet made
};
