// SPDX-License-Identifier: MIT
// The icon theme's committed files against the designed icon: 32 px is MAINICON itself, the larger
// sizes its pixels enlarged (nearest neighbour, each pixel taking the one under its centre), and
// the hand-drawn 16 px keeps to the same colours on the same transparent ground.
#include "Images.h"

#include <QImage>
#include <QSet>
#include <QTest>

namespace {

QImage ThemeIcon(int size) {
    const QString path = QStringLiteral(TESSARIN_ICON_DIR "/%1x%1/apps/org.example.tessarin.png").arg(size);
    QImage icon(path);
    if (icon.isNull())
        qWarning("cannot read %s", qUtf8Printable(path));
    return icon.convertToFormat(QImage::Format_ARGB32);
}

// A pixel as the theme sees it: transparent ones are all alike, whatever their colour channels.
QRgb Seen(QRgb pixel) {
    return qAlpha(pixel) == 0 ? 0 : pixel;
}

} // namespace

class IconThemeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void EnlargementsAreTheDesignedPixels_data() {
        QTest::addColumn<int>("size");
        for (const int size : {32, 48, 64, 128, 256})
            QTest::addRow("%dx%d", size, size) << size;
    }

    void EnlargementsAreTheDesignedPixels() {
        QFETCH(int, size);
        const QImage design = MainIcon().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(design.size(), QSize(32, 32));
        const QImage icon = ThemeIcon(size);
        QCOMPARE(icon.size(), QSize(size, size));
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const int sourceX = (2 * x + 1) * 32 / (2 * size);
                const int sourceY = (2 * y + 1) * 32 / (2 * size);
                if (Seen(icon.pixel(x, y)) != Seen(design.pixel(sourceX, sourceY)))
                    QFAIL(qPrintable(QStringLiteral("pixel %1, %2 differs from the design's %3, %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(sourceX)
                                         .arg(sourceY)));
            }
    }

    void SmallIconKeepsTheDesignsColoursAndGround() {
        const QImage design = MainIcon().convertToFormat(QImage::Format_ARGB32);
        QSet<QRgb> colours;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                colours.insert(Seen(design.pixel(x, y)));
        const QImage icon = ThemeIcon(16);
        QCOMPARE(icon.size(), QSize(16, 16));
        QSet<QRgb> used;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const QRgb pixel = icon.pixel(x, y);
                QVERIFY2(qAlpha(pixel) == 0 || qAlpha(pixel) == 255, "half-transparent pixel");
                QVERIFY2(colours.contains(Seen(pixel)), "a colour the design does not have");
                used.insert(Seen(pixel));
            }
        QCOMPARE(used, colours);
        // the ground: the top corners are clear, the bottom row is the buildings' base
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(icon.pixel(15, 0)), 0);
        for (int x = 0; x < 16; ++x)
            QCOMPARE(icon.pixel(x, 15), design.pixel(0, 31));
    }
};

QTEST_MAIN(IconThemeTest)
#include "IconThemeTest.moc"
