// SPDX-License-Identifier: MIT
#include "Images.h"

#include <QPixmap>

namespace {
#include "images/BrowseGlyph.xpm"
#include "images/MainIcon.xpm"

// One of the glyph's images with every pixel of the transparent colour made transparent.
QPixmap GlyphImage(const QImage& glyph, int index, QRgb transparent) {
    // The images are square and lie side by side, so the height gives the width too: at height 16,
    // index 1 copies columns 16 to 31.
    const int side = glyph.height();
    // The loop's cast to QRgb needs 32 bits per pixel, and clearing needs an alpha channel.
    QImage image = glyph.copy(index * side, 0, side, side).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (row[x] == transparent)
                row[x] = qRgba(0, 0, 0, 0);
    }
    return QPixmap::fromImage(image);
}

} // namespace

QIcon BrowseGlyph() {
    const QImage glyph(BrowseGlyph_xpm);
    // Read once from the uncut strip, so both images lose the same colour.
    const QRgb transparent = glyph.pixel(0, glyph.height() - 1);
    QIcon icon;
    icon.addPixmap(GlyphImage(glyph, 0, transparent), QIcon::Normal);
    icon.addPixmap(GlyphImage(glyph, 1, transparent), QIcon::Disabled);
    return icon;
}

// A QImage, unlike a QPixmap, needs no QGuiApplication, so IconPng's bare main can call this.
QImage MainIcon() {
    return QImage(MainIcon_xpm);
}
