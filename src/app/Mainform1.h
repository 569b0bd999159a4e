// SPDX-License-Identifier: MIT
// The main window: the output directory, the size, "Generate", and the picture in its scrolling
// view. Its controls come from the stored layout Mainform1.ui.
#pragma once

#include "Generate.h"
#include "maze/Random.h"
#include "picture/LabelFont.h"
#include "picture/Raster.h"
#include "ui_Mainform1.h"

#include <QSize>
#include <QWidget>
#include <cstdint>
#include <optional>

class TForm1 : public QWidget, public Ui::TForm1 {
    Q_OBJECT
public:
    // The window with its controls, hidden, the picture 1024 x 1024 white, the random source seeded.
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The output directory chooser: on a choice, Edit1 takes the chosen directory.
    void SpeedButton1Click();
    // The Generate command with the checked size and the text of Edit1. Failures pass on.
    void Button1Click();

    // MazeWidth and MazeHeight of the last Generate (0 before the first); MazeCells is null
    // between runs.
    const tessarin::MazeGrid& Maze() const;
    // The local clock Generate names its files by; tests fix it.
    void SetClock(tessarin::LocalClock clock);
    // The label face and coders being prepared; tests wait for them.
    tessarin::GeneratePreparation& Preparation() { return FPreparation; }

protected:
    // Once the window is first painted, starts the preparation of the label face and the coders.
    void paintEvent(QPaintEvent* event) override;

private:
    // The picture and `mainscreen` become width x height, every pixel white.
    void SetImageSize(std::int32_t width, std::int32_t height);
    // What Generate works with, made by the first one with the label face the preparation found
    // (waiting for it if need be), or, when it found none, with a lookup of its own, which raises
    // the failure.
    tessarin::GenerateContext& Context();

    // The size template of the picture: the size of the last SetImageSize, start-up's or a
    // Generate's. Nothing is ever drawn on it, so it holds no pixels.
    QSize WorkBitmap;
    tessarin::MazeRandom FRandom;
    // The screen's pixels per inch for the labels' point size, read at start-up.
    int FPixelsPerInch;
    tessarin::LocalClock FClock = tessarin::ReadLocalClock;
    // The label face and the coders of the three sizes, made on a thread of their own once the
    // window is on screen (or by the first Generate): the thread would compete with start-up. The
    // face is looked up in the toolkit's fontconfig configuration, loaded by then.
    tessarin::GeneratePreparation FPreparation;
    bool FPreparationQueued = false;
    std::optional<tessarin::LabelFont> FLabelFont;
    // The picture of `mainscreen`, the font, the random source, the clock, and the grid
    // (MazeWidth, MazeHeight, MazeCells).
    std::optional<tessarin::GenerateContext> FGenerate;
};

// The one main window; null until it has been made, and left null when making it fails.
extern TForm1* Form1;
