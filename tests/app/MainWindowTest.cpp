// SPDX-License-Identifier: MIT
// The main window under the offscreen platform, driven through its controls as a user would.
#include "Exceptions.h"
#include "FailureBoxes.h"
#include "JpegFile.h"
#include "Mainform1.h"
#include "TempDir.h"
#include "files/OutputFile.h"
#include "formats/JpegImage.h"

#include <QFontInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>

using tessarin::Raster;
using tessarin::test::FailureBoxes;
using tessarin::test::ScopedCurrentDir;
using tessarin::test::TempDir;

namespace fs = std::filesystem;

namespace {

// The caption a failure box must carry. It differs from the window's own title, which StartState()
// checks as "Tessarin - Ver1.0".
const QString ProgramTitle = QStringLiteral("tessarin_window_tests");
// The clock of every test: 7 March, 21:05:03.640.
const tessarin::LocalTime FixedTime{2024, 3, 7, 21, 5, 3, 640};
// FixedTime as the program spells it: month 03, day 07, then 21, 05 and 03 for the time; the year
// and the milliseconds do not appear. With the clock fixed, repeated saves in one test meet the
// same name, so a directory listing can be compared with exactly one entry.
const std::string FixedFileName = "maze0307210503.jpg";

// What the window shows of the picture, pixel for pixel, against the picture itself.
bool ViewShowsPicture(PictureView& view) {
    const Raster& picture = view.Picture();
    // grab() also renders a widget that has not been shown, so this works in tests that never call
    // show(). RGB888 gives three bytes per pixel, the layout the row comparison below needs from
    // Raster.
    const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB888);
    // The sizes must agree before any row is compared, because memcmp() reads a full picture row
    // from both sides.
    if (shown.width() != picture.Width() || shown.height() != picture.Height())
        return false;
    // Rows are compared one by one, since QImage may pad its scan lines and the two buffers need
    // not be laid out alike as a whole.
    for (int y = 0; y < picture.Height(); ++y)
        if (std::memcmp(shown.constScanLine(y), picture.Row(y), static_cast<std::size_t>(picture.Stride())) !=
            0)
            return false;
    return true;
}

// Tells a drawn maze from the all-white picture a new form starts with; the failure tests use it
// to see that drawing took place.
bool HasBlack(const Raster& picture) {
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (picture.Pixel(x, y) == tessarin::Black)
                return true;
    return false;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so no window,
// file or clock setting carries over from one case to the next.
class MainWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        // The directory comes first, then it is made current, then the form is built. With Edit1
        // empty the program saves into the current directory, so FDir->FileNames() sees what a
        // click wrote.
        FDir = std::make_unique<TempDir>();
        FCurrentDir = std::make_unique<ScopedCurrentDir>(FDir->Path());
        FForm = std::make_unique<TForm1>();
        FForm->SetClock([] { return FixedTime; });
    }
    void cleanup() {
        // The reverse of init(): the form goes while its directory still exists, and the directory
        // goes last, once it is no longer held as the current one.
        FForm.reset();
        FCurrentDir.reset();
        FDir.reset();
    }

    void StartState() {
        // The first picture is 1024 square although the 512 button is checked: the checked size
        // counts only when Button1 is clicked.
        QCOMPARE(FForm->mainscreen->Picture(), Raster(1024, 1024, tessarin::White));
        QCOMPARE(FForm->mainscreen->size(), QSize(1024, 1024));
        QVERIFY(FForm->RadioButton1->isChecked());
        QVERIFY(!FForm->RadioButton2->isChecked());
        QVERIFY(!FForm->RadioButton3->isChecked());
        QVERIFY(FForm->Edit1->text().isEmpty());
        QCOMPARE(FForm->windowTitle(), QStringLiteral("Tessarin - Ver1.0"));
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        QCOMPARE(FForm->minimumSize(), QSize(435, 313));
        QCOMPARE(FForm->maximumSize(), QSize(435, 313));
        QVERIFY(FForm->isHidden());

        FForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
        QVERIFY(ViewShowsPicture(*FForm->mainscreen));
        // A maximum above zero means there is something to scroll: the 1024 pixel picture is far
        // larger than the 417 by 161 box.
        QVERIFY(FForm->ScrollBox1->horizontalScrollBar()->maximum() > 0);
        QVERIFY(FForm->ScrollBox1->verticalScrollBar()->maximum() > 0);
    }

    // Every control where the stored layout puts it, with its text, a child of the window itself.
    void Layout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::newRow("SpeedButton1") << "SpeedButton1" << QRect(320, 24, 23, 22) << "";
        QTest::newRow("Edit1") << "Edit1" << QRect(8, 24, 313, 20) << "";
        QTest::newRow("RadioGroup1") << "RadioGroup1" << QRect(8, 56, 113, 73) << "Size";
        QTest::newRow("RadioButton1") << "RadioButton1" << QRect(24, 72, 89, 17) << "512x512";
        QTest::newRow("RadioButton2") << "RadioButton2" << QRect(24, 88, 89, 17) << "768x768";
        QTest::newRow("RadioButton3") << "RadioButton3" << QRect(24, 104, 89, 17) << "1024x1024";
        QTest::newRow("Button1") << "Button1" << QRect(352, 104, 75, 25) << "Generate";
        QTest::newRow("ScrollBox1") << "ScrollBox1" << QRect(8, 144, 417, 161) << "";
    }
    void Layout() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        const auto* control = FForm->findChild<QWidget*>(name);
        QVERIFY(control != nullptr);
        // findChild() searches all levels, so the parent is checked separately. RadioButton1 at
        // (24, 72) lies within RadioGroup1's rectangle but must be its sibling; geometry() is
        // relative to the parent, so the expected rectangles hold only for direct children of the
        // window.
        QCOMPARE(control->parentWidget(), FForm.get());
        QCOMPARE(control->geometry(), geometry);
        // Edits and buttons have a "text" property, a group box has "title". ScrollBox1 has
        // neither, and the invalid variant turns into the empty string its row expects.
        const QVariant shown =
            control->property("text").isValid() ? control->property("text") : control->property("title");
        QCOMPARE(shown.toString(), text);
    }

    void LabelShowsAllOfItsText() {
        QCOMPARE(FForm->Label1->pos(), QPoint(8, 8));
        QCOMPARE(FForm->Label1->text(), QStringLiteral("Output Directory"));
        // A label narrower than its size hint would cut off its text.
        QVERIFY(FForm->Label1->width() >= FForm->Label1->sizeHint().width());
    }

    void EveryControlUsesTheDesignFaceAtTwelvePixels() {
        const QStringList faces{QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")};
        for (const QWidget* control : FForm->findChildren<QWidget*>()) {
            // QFontInfo reports the font actually found, not the one asked for, so a silent
            // substitution on a machine lacking both faces fails here.
            const QFontInfo face(control->font());
            QVERIFY2(faces.contains(face.family()),
                     qPrintable(control->objectName() + QStringLiteral(": ") + face.family()));
            QCOMPARE(face.pixelSize(), 12);
        }
    }

    void GenerateWritesTheMazeOfTheCheckedSize_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // The sizes follow from cells 8 pixels wide: 512 / 8 = 64, less 1 gives 63 across and less
        // 3 gives 61 down. Likewise 1024 / 8 = 128 gives 127 and 125.
        QTest::newRow("512") << "RadioButton1" << 512 << 63 << 61;
        QTest::newRow("768") << "RadioButton2" << 768 << 95 << 93;
        QTest::newRow("1024") << "RadioButton3" << 1024 << 127 << 125;
    }
    void GenerateWritesTheMazeOfTheCheckedSize() {
        QFETCH(QString, button);
        QFETCH(int, side);
        QFETCH(int, width);
        QFETCH(int, height);
        FForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
        // Must exist before the click: a message box runs its own event loop inside the click, and
        // only the polling timer can answer it there.
        FailureBoxes boxes;

        QTest::mouseClick(FForm->findChild<QRadioButton*>(button), Qt::LeftButton);
        QTest::mouseClick(FForm->Button1, Qt::LeftButton);

        QVERIFY(boxes.Boxes().empty());
        QCOMPARE(FDir->FileNames(), std::vector<std::string>{FixedFileName});
        QCOMPARE(FForm->Maze().MazeWidth, width);
        QCOMPARE(FForm->Maze().MazeHeight, height);
        // The dimensions stay readable after the click, but the cell storage must already have
        // been released.
        QCOMPARE(FForm->Maze().MazeCells, nullptr);

        const Raster& picture = FForm->mainscreen->Picture();
        QCOMPARE(picture.Width(), side);
        QCOMPARE(picture.Height(), side);
        QCOMPARE(FForm->mainscreen->size(), QSize(side, side));
        // A scroll area's range is the content's width less the visible width, so this shows that
        // the box followed the picture's new size.
        QCOMPARE(FForm->ScrollBox1->horizontalScrollBar()->maximum(),
                 side - FForm->ScrollBox1->viewport()->width());
        QVERIFY(ViewShowsPicture(*FForm->mainscreen));

        // The file holds the picture on screen: libjpeg's bytes of it, every cell's block agreeing
        // at its centre.
        const std::vector<std::uint8_t> bytes = tessarin::test::ReadFileBytes(FixedFileName);
        QCOMPARE(bytes, tessarin::EncodeJpeg(picture, tessarin::MazeJpegQuality));
        const auto file = tessarin::test::DecodeJpeg(bytes);
        QCOMPARE(file.Width, side);
        QCOMPARE(file.Height, side);
        int walls = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // The middle of a cell: cell (0, 0) is sampled at (4, 16), and the last one of the
                // 512 picture, (62, 60), at (500, 496).
                const int px = 8 * x + 4, py = 8 * y + 16;
                const bool wall = picture.Pixel(px, py) == tessarin::Black;
                QVERIFY(wall || picture.Pixel(px, py) == tessarin::White);
                // JPEG is lossy, so decoded black and white are only near 0 and 255; the halfway
                // value separates them.
                QCOMPARE(file.Luma(px, py) < 128, wall);
                walls += wall;
            }
        // Keeps a blank picture from passing, as the loop above would accept white everywhere. For
        // 63 by 61 cells more than 1281 must be walls.
        QVERIFY(walls > width * height / 3);
    }

    // Once the coders are prepared every size is saved through them: still libjpeg's bytes of the
    // picture on screen.
    void PreparedCodersWriteLibjpegsBytes() {
        FForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
        FForm->Preparation().Wait();
        for (QRadioButton* size : {FForm->RadioButton1, FForm->RadioButton2, FForm->RadioButton3}) {
            QTest::mouseClick(size, Qt::LeftButton);
            // The second save uses the coders again and writes over the file of the first, so
            // bytes left from either would show up in the comparison.
            for (int i = 0; i < 2; ++i) {
                QTest::mouseClick(FForm->Button1, Qt::LeftButton);
                QCOMPARE(tessarin::test::ReadFileBytes(FixedFileName),
                         tessarin::EncodeJpeg(FForm->mainscreen->Picture(), tessarin::MazeJpegQuality));
            }
        }
    }

    void FailedSaveShowsOneBoxAndTheNextClickWorks() {
        // A directory that is never created, so the file in it cannot be opened for writing.
        const std::string missing = (FDir->Path() / "missing").string();
        FForm->Edit1->setText(QString::fromStdString(missing));
        FailureBoxes boxes;

        QTest::mouseClick(FForm->Button1, Qt::LeftButton);

        QCOMPARE(boxes.Boxes().size(), 1u);
        tessarin::test::CheckFailureBox(boxes.Boxes().front(), ProgramTitle,
                                        QString::fromStdString("ファイル " + missing +
                                                               tessarin::DirectorySeparator + FixedFileName +
                                                               " を作成できません."));
        QVERIFY(FDir->FileNames().empty());
        // The failed save must not create the directory on its own.
        QVERIFY(!fs::exists(missing));
        // The new maze is on screen although it is in no file.
        QCOMPARE(FForm->mainscreen->size(), QSize(512, 512));
        QVERIFY(HasBlack(FForm->mainscreen->Picture()));
        QVERIFY(ViewShowsPicture(*FForm->mainscreen));

        // An empty Edit1 leads back to the current directory, where saving works. The box count
        // then staying at one proves that the second click raised no further failure.
        FForm->Edit1->clear();
        QTest::mouseClick(FForm->Button1, Qt::LeftButton);
        QCOMPARE(boxes.Boxes().size(), 1u);
        QCOMPARE(FDir->FileNames(), std::vector<std::string>{FixedFileName});
    }

    // Failures from inside the command take the application's route; the program goes on.
    void FailureDuringGenerate_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        // An empty text stands for no box at all; the check below branches on it.
        QTest::newRow("abort: nothing shown") << "abort"
                                              << "";
        QTest::newRow("out of memory") << "memory"
                                       << "メモリが不足しています.";
        // The exception says "abc"; the full stop is added on the way to the box.
        QTest::newRow("family") << "family"
                                << "abc.";
    }
    void FailureDuringGenerate() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        // The clock serves as the point of failure inside the command. The form keeps the function
        // beyond this statement, so kind is captured by value.
        FForm->SetClock([kind]() -> tessarin::LocalTime {
            if (kind == u"abort")
                throw tessarin::EAbort();
            if (kind == u"memory")
                throw std::bad_alloc();
            throw tessarin::Exception("abc");
        });
        FailureBoxes boxes;

        QTest::mouseClick(FForm->Button1, Qt::LeftButton);

        if (text.isEmpty()) {
            QVERIFY(boxes.Boxes().empty());
        } else {
            QCOMPARE(boxes.Boxes().size(), 1u);
            tessarin::test::CheckFailureBox(boxes.Boxes().front(), ProgramTitle, text);
        }
        QVERIFY(FDir->FileNames().empty());
        // The cells must be released also when an exception leaves the command halfway.
        QCOMPARE(FForm->Maze().MazeCells, nullptr);
        // Black in the picture together with an empty directory places the failure after drawing
        // and before the file is made.
        QVERIFY(HasBlack(FForm->mainscreen->Picture()));

        FForm->SetClock([] { return FixedTime; });
        QTest::mouseClick(FForm->Button1, Qt::LeftButton);
        QCOMPARE(FDir->FileNames(), std::vector<std::string>{FixedFileName});
    }

    void SelectingASizeChangesNothingUntilGenerate() {
        QTest::mouseClick(FForm->Button1, Qt::LeftButton);
        // A copy, because the form's own picture is compared with it after the selection.
        const Raster before = FForm->mainscreen->Picture();
        QCOMPARE(before.Width(), 512);
        // With the first file gone, an empty directory further down proves that selecting a size
        // saves nothing.
        fs::remove(FixedFileName);

        QTest::mouseClick(FForm->RadioButton3, Qt::LeftButton);
        QVERIFY(FForm->RadioButton3->isChecked());
        QVERIFY(!FForm->RadioButton1->isChecked());
        QCOMPARE(FForm->mainscreen->Picture(), before);
        QCOMPARE(FForm->mainscreen->size(), QSize(512, 512));
        QVERIFY(FDir->FileNames().empty());

        QTest::mouseClick(FForm->Button1, Qt::LeftButton);
        QCOMPARE(FForm->mainscreen->Picture().Width(), 1024);
    }

    // Tab goes Edit1, the checked size, Button1, and round again; never to SpeedButton1.
    void TabChain() {
        FForm->show();
        // Without an active window QApplication::focusWidget() is null, and the key clicks would
        // have no target.
        QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
        FForm->Edit1->setFocus();
        QCOMPARE(QApplication::focusWidget(), FForm->Edit1);

        // Expects the focus on Edit1 and leaves it there: forward ends on Edit1, which is where
        // backward starts. The radio buttons count as one stop, so the checked one is passed in.
        const auto expectChain = [this](QWidget* size) {
            const QList<QWidget*> forward{size, FForm->Button1, FForm->Edit1};
            for (QWidget* next : forward) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget(), next);
            }
            const QList<QWidget*> backward{FForm->Button1, size, FForm->Edit1};
            for (QWidget* next : backward) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
                QCOMPARE(QApplication::focusWidget(), next);
            }
        };
        expectChain(FForm->RadioButton1);

        QTest::mouseClick(FForm->RadioButton2, Qt::LeftButton);
        QVERIFY(FForm->RadioButton2->isChecked());
        QVERIFY(!FForm->RadioButton1->isChecked());
        // The click on RadioButton2 may have moved the focus, and the chain has to start from
        // Edit1.
        FForm->Edit1->setFocus();
        expectChain(FForm->RadioButton2);
    }

    void EnterInEdit1StartsNothing() {
        FForm->show();
        QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
        FForm->Edit1->setFocus();
        FailureBoxes boxes;

        QTest::keyClick(FForm->Edit1, Qt::Key_Return);
        // The keypad's Enter is a key code of its own, distinct from Return, so both are tried.
        QTest::keyClick(FForm->Edit1, Qt::Key_Enter, Qt::KeypadModifier);
        // Lets queued events run, so that a command started with a delay would also be noticed
        // below.
        QCoreApplication::processEvents();

        QVERIFY(boxes.Boxes().empty());
        QVERIFY(FDir->FileNames().empty());
        QCOMPARE(FForm->mainscreen->Picture(), Raster(1024, 1024, tessarin::White));
    }

    // The text reaches the file system as its UTF-8 bytes, blanks and all, on Windows too, whose
    // code page has no Japanese (there the blank leads: Windows takes it off a name's end).
    void Edit1TextIsUsedAsTyped() {
#ifdef _WIN32
        const fs::path directory = FDir->Path() / fs::path(u8" 出力");
#else
        const fs::path directory = FDir->Path() / fs::path(u8"出力 ");
#endif
        fs::create_directory(directory);
        // Goes through UTF-16, which holds any file name; a narrow string would pass through the
        // code page on Windows and could lose the Japanese characters.
        FForm->Edit1->setText(QString::fromStdU16String(directory.u16string()));
        FailureBoxes boxes;

        QTest::mouseClick(FForm->Button1, Qt::LeftButton);

        QCOMPARE(boxes.Boxes().size(), 0u);
        QVERIFY(fs::is_regular_file(directory / FixedFileName));
    }

private:
    // Declared in the order init() fills them. Members are destroyed in reverse, so the form would
    // still go before its directory if cleanup() had not run.
    std::unique_ptr<TempDir> FDir;
    std::unique_ptr<ScopedCurrentDir> FCurrentDir;
    std::unique_ptr<TForm1> FForm;
};

// TApplication is needed here rather than a plain QApplication, since the failure tests expect
// exceptions thrown inside a click to end up as its message boxes.
TESSARIN_APP_TEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
