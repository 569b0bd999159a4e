// SPDX-License-Identifier: MIT
// The image control `mainscreen`: owns the picture and shows it at one screen pixel per picture
// pixel, at its own size, inside the scrolling view.
#pragma once

#include "picture/Raster.h"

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
    // The picture's storage as it is, for a command that draws a whole new picture into it (and
    // then calls PictureChanged): a white one set by SetWhite is not made first. Until something
    // is drawn into it the view goes on showing the white picture.
    tessarin::Raster& Canvas() { return FPicture; }

    // The picture becomes width x height, every pixel white, and the view takes its size. Until
    // the picture is asked for, the view paints the white itself and no pixels are held.
    void SetWhite(std::int32_t width, std::int32_t height);

    // Takes the picture's size and repaints; call it after the picture has changed.
    void PictureChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Resize(QSize pictureSize);
    // Whether the picture is still SetWhite's, not made and nothing drawn into the canvas.
    bool WhitePending() const;

    mutable tessarin::Raster FPicture;
    mutable QSize FWhite; // SetWhite's size until the picture is made or drawn
};
