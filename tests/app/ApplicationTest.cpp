// SPDX-License-Identifier: MIT
// The application object: its title, the full-stop rule, the route of a failure that escapes an
// event handler, and start-up with its failures.
#include "Application.h"

#include "Exceptions.h"
#include "FailureBoxes.h"
#include "Images.h"

#include <QEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <new>
#include <stdexcept>

using tessarin::test::FailureBoxes;
using tessarin::test::ShownBox;

namespace {

// The caption of every box: the title made from this test program's file name.
const QString ProgramTitle = QStringLiteral("tessarin_app_tests");
// Ends in a full stop already, because the tests compare it with the text as the box shows it.
const QString OutOfMemoryText = QStringLiteral("メモリが不足しています.");

// Raises one kind of failure, named in the test tables.
[[noreturn]] void Raise(const QString& kind) {
    if (kind == u"family")
        throw tessarin::Exception("abc");
    if (kind == u"abort")
        throw tessarin::EAbort();
    if (kind == u"create")
        throw tessarin::EFCreateError("out/maze0307210503.jpg");
    if (kind == u"memory")
        throw std::bad_alloc();
    if (kind == u"standard")
        throw std::runtime_error("disk on fire");
    // Any kind not named above ends here, such as the tables' "other": an int, which a handler for
    // std::exception does not catch.
    throw 42;
}

// Raises `kind` when it receives a User event.
class FailingObject : public QObject {
public:
    // The kind handed to Raise; while it is empty a User event is accepted without a failure.
    QString Kind;
    int Delivered = 0;

    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) {
            // Counted before the throw, so a delivery that fails is counted too.
            ++Delivered;
            if (!Kind.isEmpty())
                Raise(Kind);
            return true;
        }
        // Other events keep QObject's own handling, such as queued calls and deferred deletion.
        return QObject::event(event);
    }
};

// Fixes the expected caption, so the tests pass just the box and its text.
void CheckFailureBox(const ShownBox& box, const QString& text) {
    tessarin::test::CheckFailureBox(box, ProgramTitle, text);
}

// The form's constructor takes no arguments, so the kind reaches it through this variable, which
// must be set before CreateForm runs.
QString StartUpFailureKind;

// A window whose construction fails with StartUpFailureKind.
class FailingForm : public QWidget {
public:
    // The throw leaves the constructor unfinished, so no form object ever exists for the caller to
    // hold.
    FailingForm() { Raise(StartUpFailureKind); }
};

// A window that closes itself as soon as it is on screen.
class ClosingForm : public QWidget {
public:
    ClosingForm() { resize(120, 80); }
    // Records that the window was on screen, since it is closed again by the time the test can
    // look.
    bool Shown = false;

protected:
    void showEvent(QShowEvent*) override {
        Shown = true;
        // A timer of zero closes the window from the event loop, after the show event has been
        // handled, rather than from inside it.
        QTimer::singleShot(0, this, &QWidget::close);
    }
};

} // namespace

// QTest runs the private slots in the order of their declaration and calls each X once for every
// row of X_data. The tests share one application object, so order matters: FailedStartUp expects
// no main window and has to come before the start-up test that makes one. The class is defined in
// a source file with Q_OBJECT, which is why the generated moc file is included at the end.
class ApplicationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rule behind the rows: take what follows the last slash, cut it at its first dot, keep
    // the first character and lower the rest. DRAW.TEST.EXE is cut to DRAW and becomes Draw.
    void TitleFromProgramPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("the example") << "DRAW.TEST.EXE"
                                     << "Draw";
        QTest::newRow("this program") << "/usr/local/bin/tessarin"
                                      << "tessarin";
        // The first character is not raised either: mAZE gives maze, not Maze.
        QTest::newRow("first character kept as it is") << "/opt/t/mAZE"
                                                       << "maze";
        QTest::newRow("a dot in the directory does not cut") << "/opt/maze.d/MazeTool"
                                                             << "Mazetool";
        QTest::newRow("cut at the first dot") << "/opt/Maze.Tool.bin"
                                              << "Maze";
        // The cut at the first dot leaves nothing of the name, so the title is empty.
        QTest::newRow("a name that starts with a dot") << "/opt/.maze"
                                                       << "";
        QTest::newRow("non-ASCII letters lowered too") << "/opt/ÄRGERÜ"
                                                       << "Ärgerü";
        // U+1D400 takes two UTF-16 units. The first character has to be kept as the whole pair,
        // with lowering starting at the A after it.
        QTest::newRow("a first character outside the BMP")
            << QString::fromUtf8("/opt/\U0001D400AB") << QString::fromUtf8("\U0001D400ab");
        QTest::newRow("empty") << ""
                               << "";
    }
    void TitleFromProgramPath() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(TApplication::TitleFromProgramPath(path), title);
    }

    // The window takes no arguments: only what Qt needs to reach the display is passed on.
    void DisplayArguments_data() {
        // The program name stays in front in each row; of the rest, -display and -platform survive
        // together with the value that follows them.
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("kept");
        const QString program = QStringLiteral("tessarin");
        QTest::newRow("none") << QStringList{program} << QStringList{program};
        // Dropped options take their values with them, and the plain operand file.jpg goes as
        // well.
        QTest::newRow("layout and looks are dropped")
            << QStringList{program,  "-reverse",           "-geometry",     "10x10+5+5", "-style",
                           "fusion", "--stylesheet=x.qss", "-qwindowtitle", "other",     "file.jpg"}
            << QStringList{program};
        QTest::newRow("the display is kept")
            << QStringList{program, "-reverse", "-display", ":7", "-platform", "xcb"}
            << QStringList{program, "-display", ":7", "-platform", "xcb"};
        // The option is passed on as it was spelled, with both dashes.
        QTest::newRow("with two dashes")
            << QStringList{program, "--display", ":7"} << QStringList{program, "--display", ":7"};
        // A closing -display with nothing after it is dropped instead of being passed on without a
        // value.
        QTest::newRow("a name without its value") << QStringList{program, "-display"} << QStringList{program};
    }
    void DisplayArguments() {
        QFETCH(QStringList, given);
        QFETCH(QStringList, kept);
        // Owns the bytes the char pointers refer to, so it must outlive argv and stay unchanged
        // once the pointers are taken.
        std::vector<QByteArray> storage;
        for (const QString& word : given)
            storage.push_back(word.toUtf8());
        std::vector<char*> argv;
        for (QByteArray& word : storage)
            argv.push_back(word.data());
        // As in main, argv ends in a null pointer that the argument count leaves out.
        argv.push_back(nullptr);
        const std::vector<char*> passed =
            TApplication::DisplayArguments(static_cast<int>(given.size()), argv.data());
        QCOMPARE(passed.back(), nullptr);
        QStringList words;
        // Stops before the closing null: five kept words make a vector of six, and indices 0 to 4
        // are read.
        for (std::size_t i = 0; i + 1 < passed.size(); ++i)
            words << QString::fromUtf8(passed[i]);
        QCOMPARE(words, kept);
    }

    // The cast is unchecked here and below: it needs the running application object to be a
    // TApplication.
    void TitleIsThisProgramsName() { QCOMPARE(static_cast<TApplication*>(qApp)->Title(), ProgramTitle); }

    // A full stop is added when the last UTF-16 unit is greater than '.' (0x2E). Hyphen (0x2D),
    // comma, closing parenthesis, exclamation mark and space lie below it and stay as they are;
    // slash (0x2F), digits, colon and letters lie above it and get one.
    void FailureText_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "abc"
                                << "abc.";
        QTest::newRow("full stop") << "abc."
                                   << "abc.";
        QTest::newRow("exclamation mark") << "abc!"
                                          << "abc!";
        QTest::newRow("closing parenthesis") << "abc)"
                                             << "abc)";
        QTest::newRow("comma") << "abc,"
                               << "abc,";
        QTest::newRow("hyphen, just below the full stop") << "abc-"
                                                          << "abc-";
        QTest::newRow("space") << "abc "
                               << "abc ";
        QTest::newRow("slash, just above the full stop") << "abc/"
                                                         << "abc/.";
        QTest::newRow("digit") << "error 7"
                               << "error 7.";
        QTest::newRow("colon") << "abc:"
                               << "abc:.";
        // The rule goes by character code, not by meaning: '?' is 0x3F and so gets a full stop,
        // while '!' at 0x21 does not.
        QTest::newRow("question mark") << "abc?"
                                       << "abc?.";
        QTest::newRow("Japanese") << "ファイル x を作成できません"
                                  << "ファイル x を作成できません.";
        QTest::newRow("Japanese full stop") << "できません。"
                                            << "できません。.";
        // The last unit is the low surrogate 0xDE00, which is above 0x2E.
        QTest::newRow("outside the BMP")
            << QString::fromUtf8("abc\U0001F600") << QString::fromUtf8("abc\U0001F600.");
        QTest::newRow("one full stop alone") << "."
                                             << ".";
        // Without a last character there is nothing to compare, and the text stays empty.
        QTest::newRow("empty") << ""
                               << "";
    }
    void FailureText() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(TApplication::FailureText(message), shown);
    }

    // A failure escaping an event handler: one box (none for an abort), then the loop goes on.
    void FailureInAnEventHandler_data() {
        // The kind is a name for Raise; shown tells whether a box is expected at all, and where it
        // is false the text goes unused.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");
        QTest::newRow("family") << "family" << true << "abc.";
        QTest::newRow("abort") << "abort" << false << "";
        QTest::newRow("create error")
            << "create" << true << "ファイル out/maze0307210503.jpg を作成できません.";
        QTest::newRow("out of memory") << "memory" << true << OutOfMemoryText;
        QTest::newRow("standard exception") << "standard" << true << "disk on fire.";
        // An int carries no message, so the box still appears but its text is empty.
        QTest::newRow("not an exception object") << "other" << true << "";
    }
    void FailureInAnEventHandler() {
        QFETCH(QString, kind);
        QFETCH(bool, shown);
        QFETCH(QString, text);
        // Made before the first event, since the boxes that the failures raise are read from it
        // afterwards.
        FailureBoxes boxes;
        FailingObject receiver;
        receiver.Kind = kind;

        // Control comes back here after the throw, so the failure must have been dealt with inside
        // sendEvent.
        QEvent sent(QEvent::User);
        QCoreApplication::sendEvent(&receiver, &sent);
        // Posted events pass the same route, from the event loop.
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
        QCoreApplication::processEvents();

        // Both deliveries reached the handler: the first failure did not keep the posted event
        // from arriving.
        QCOMPARE(receiver.Delivered, 2);
        QCOMPARE(boxes.Boxes().size(), shown ? 2u : 0u);
        for (const ShownBox& box : boxes.Boxes())
            CheckFailureBox(box, text);

        // With no kind set the same object takes a third event normally, which shows that delivery
        // still works after two failures.
        receiver.Kind.clear();
        QEvent next(QEvent::User);
        QVERIFY(QCoreApplication::sendEvent(&receiver, &next));
        QCOMPARE(receiver.Delivered, 3);
    }

    // An abort is used because it shows no box: the release of the mouse then cannot be a side
    // effect of a box opening.
    void FailureCancelsTheMouseCapture() {
        QWidget window;
        window.resize(100, 100);
        window.show();
        // Only a visible widget can grab the mouse, so the grab has to wait for the window.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.grabMouse();
        // Makes sure that the grab took hold; otherwise the closing check for no grabber would
        // pass without proving anything.
        QCOMPARE(QWidget::mouseGrabber(), &window);

        FailureBoxes boxes;
        FailingObject receiver;
        receiver.Kind = QStringLiteral("abort");
        QEvent sent(QEvent::User);
        QCoreApplication::sendEvent(&receiver, &sent);
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
    }

    // The route for handlers entered from a signal, without unwinding through Qt's own frames.
    void FailureInAConnectedHandler() {
        // Declared before the window, so it is destroyed after the button whose signal is
        // connected to it.
        struct Target : QObject {
            int Calls = 0;
            void Handler() {
                ++Calls;
                Raise(QStringLiteral("family"));
            }
        } target;
        QWidget window;
        auto* button = new QPushButton(QStringLiteral("Go"), &window);
        TApplication::ConnectHandler(button, &QPushButton::clicked, &target, &Target::Handler);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        FailureBoxes boxes;
        QTest::mouseClick(button, Qt::LeftButton);
        // The second click shows that the connection and the button survive a failed handler.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(target.Calls, 2);
        QCOMPARE(boxes.Boxes().size(), 2u);
        CheckFailureBox(boxes.Boxes()[0], QStringLiteral("abc."));
        // The button is up again, so the failure did not cut short its handling of the mouse
        // release.
        QVERIFY(!button->isDown());
    }

    // A failure while the window is made: one box, the window stays null, and 0 is returned.
    void FailedStartUp_data() {
        // Start-up treats failures outside the family differently from event handlers: "standard"
        // gives an empty box here, but "disk on fire." in FailureInAnEventHandler.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("family") << "family"
                                << "abc.";
        QTest::newRow("out of memory") << "memory" << OutOfMemoryText;
        QTest::newRow("outside the family: an empty box") << "standard"
                                                          << "";
        QTest::newRow("not an exception object: an empty box") << "other"
                                                               << "";
    }
    void FailedStartUp() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        auto* application = static_cast<TApplication*>(qApp);
        // Set before Execute, which runs the lambda that constructs the form.
        StartUpFailureKind = kind;
        FailingForm* form = nullptr;
        FailureBoxes boxes;

        const int result = application->Execute([&] { application->CreateForm(form); });

        QCOMPARE(result, 0);
        // The pointer passed to CreateForm must not be left pointing at a form whose constructor
        // threw.
        QCOMPARE(form, nullptr);
        QCOMPARE(application->MainForm(), nullptr);
        QCOMPARE(boxes.Boxes().size(), 1u);
        CheckFailureBox(boxes.Boxes()[0], text);
    }

    // Last, since it makes the main window of this test program.
    void StartUpShowsTheMainWindowAndReturnsZeroWhenItIsClosed() {
        auto* application = static_cast<TApplication*>(qApp);
        ClosingForm* form = nullptr;
        FailureBoxes boxes;

        // Returns after the form's own timer has closed it; a form that stayed open would keep the
        // test waiting here.
        const int result = application->Execute([&] { application->CreateForm(form); });

        QCOMPARE(result, 0);
        QVERIFY(form != nullptr);
        QCOMPARE(application->MainForm(), form);
        // The form is still read after Execute has returned, so closing it must not delete it.
        QVERIFY(form->Shown);
        QVERIFY(!form->isVisible());
        QVERIFY(boxes.Boxes().empty());
    }

    // Checks the glyph pixel by pixel: olive (128, 128, 0) must have become transparent, and the
    // disabled picture must have the same outline.
    void BrowseGlyphShowsOliveAsTransparent() {
        const QIcon glyph = BrowseGlyph();
        const QImage normal = glyph.pixmap(16, 16, QIcon::Normal).toImage();
        const QImage disabled = glyph.pixmap(16, 16, QIcon::Disabled).toImage();
        QCOMPARE(normal.size(), QSize(16, 16));
        QCOMPARE(disabled.size(), QSize(16, 16));
        int transparent = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const QRgb pixel = normal.pixel(x, y);
                // Fully clear or fully opaque, with no blended edges.
                QVERIFY(qAlpha(pixel) == 0 || qAlpha(pixel) == 255);
                QVERIFY(qAlpha(pixel) == 0 || pixel != qRgb(128, 128, 0));
                transparent += qAlpha(pixel) == 0;
                // The disabled tree lies where the normal one does, in grey and white only.
                QCOMPARE(qAlpha(disabled.pixel(x, y)), qAlpha(pixel));
                if (qAlpha(pixel) != 0)
                    QVERIFY(disabled.pixel(x, y) == qRgb(128, 128, 128) ||
                            disabled.pixel(x, y) == qRgb(255, 255, 255));
            }
        QCOMPARE(qAlpha(normal.pixel(0, 15)), 0);
        // Between 65 and 191 of the 256 pixels may be transparent, which rules out a blank picture
        // as well as one whose ground was left solid.
        QVERIFY(transparent > 64 && transparent < 256 - 64);
    }

    void MainIconIsThirtyTwoSquareWithATransparentGround() {
        const QImage icon = MainIcon();
        QCOMPARE(icon.size(), QSize(32, 32));
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(icon.pixel(31, 0)), 0);
        // qRgb has an alpha of 255, so these comparisons also require the sampled pixels to be
        // opaque.
        QCOMPARE(icon.pixel(12, 4), qRgb(0, 0, 255));
        QCOMPARE(icon.pixel(16, 20), qRgb(255, 255, 0));
    }
};

TESSARIN_APP_TEST_MAIN(ApplicationTest)
#include "ApplicationTest.moc"
