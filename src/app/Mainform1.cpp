// SPDX-License-Identifier: MIT
#include "Mainform1.h"

#include "Application.h"
#include "DirectoryDialog.h"
#include "Images.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <system_error>

TForm1* Form1 = nullptr;

namespace {

// A dialog frame: a title bar with a close box only; the fixed size makes it not resizable.
constexpr Qt::WindowFlags DialogFrame =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// The designed outer corner of the window on the screen.
constexpr QPoint DesignedPosition{192, 114};

// The screen's pixels per inch, counted in its own pixels, for the labels' point size. Qt states
// logical DPI per layout pixel, so a scaled screen multiplies it back.
int ScreenPixelsPerInch() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return 96;
    return qRound(screen->logicalDotsPerInchY() * screen->devicePixelRatio());
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, DialogFrame), FRandom(tessarin::SeedFromClock()), FPixelsPerInch(ScreenPixelsPerInch()),
      FPreparation(std::string(tessarin::LabelFamily), tessarin::LabelPoints, FPixelsPerInch,
                   tessarin::LabelFont::Configuration::Shared) {
    setupUi(this);
    // A label takes the size of its text; the designed 85 x 12 is that of the design face, and the
    // face standing in for it runs wider.
    Label1->adjustSize();
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    move(DesignedPosition);
    SpeedButton1->setIcon(BrowseGlyph());
    TApplication::ConnectHandler(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    TApplication::ConnectHandler(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    SetImageSize(1024, 1024);
}

TForm1::~TForm1() = default;

const tessarin::MazeGrid& TForm1::Maze() const {
    static const tessarin::MazeGrid noGrid{};
    return FGenerate ? FGenerate->Grid : noGrid;
}

void TForm1::SetClock(tessarin::LocalClock clock) {
    FClock = std::move(clock);
    if (FGenerate)
        FGenerate->Clock = FClock;
}

void TForm1::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // Queued behind this paint and its flush to the screen.
    if (!FPreparationQueued) {
        FPreparationQueued = true;
        QTimer::singleShot(0, this, [this] {
            try {
                FPreparation.Start();
            } catch (const std::system_error&) {
                // no thread: the first Generate looks the face up itself, as Font() says
            }
        });
    }
}

tessarin::GenerateContext& TForm1::Context() {
    if (!FGenerate) {
        const tessarin::LabelFont* font = FPreparation.Font();
        if (font == nullptr) {
            if (!FLabelFont)
                FLabelFont.emplace(
                    tessarin::LabelFont::Find(tessarin::LabelFamily, tessarin::LabelPoints, FPixelsPerInch));
            font = &*FLabelFont;
        }
        FGenerate.emplace(mainscreen->Canvas(), *font, FRandom, FClock);
        FGenerate->Prepared = &FPreparation;
    }
    return *FGenerate;
}

void TForm1::SetImageSize(std::int32_t width, std::int32_t height) {
    WorkBitmap = QSize(width, height);
    // The white picture is made when it is first needed, not before the window is shown.
    mainscreen->SetWhite(width, height);
}

void TForm1::SpeedButton1Click() {
    QString directory;
    if (SelectDirectory(directory,
                        SelectDirOpt::sdAllowCreate | SelectDirOpt::sdPerformCreate | SelectDirOpt::sdPrompt,
                        0, this))
        Edit1->setText(directory);
}

void TForm1::Button1Click() {
    // Each button is read on its own; exactly one of them is checked.
    tessarin::SizeChoice choice = tessarin::SizeChoice::Size512;
    if (RadioButton1->isChecked())
        choice = tessarin::SizeChoice::Size512;
    if (RadioButton2->isChecked())
        choice = tessarin::SizeChoice::Size768;
    if (RadioButton3->isChecked())
        choice = tessarin::SizeChoice::Size1024;
    const std::string directoryText = Edit1->text().toUtf8().toStdString();

    // The view follows the picture on every path: after a failed save it shows the new maze.
    struct ShowNewPicture {
        TForm1& Form;
        ~ShowNewPicture() {
            const tessarin::Raster& picture = Form.mainscreen->Picture();
            Form.WorkBitmap = QSize(picture.Width(), picture.Height());
            Form.mainscreen->PictureChanged();
        }
    } showNewPicture{*this};
    tessarin::Generate(Context(), choice, directoryText);
}
