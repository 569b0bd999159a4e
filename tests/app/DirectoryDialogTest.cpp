// SPDX-License-Identifier: MIT
// The directory chooser driven as a user would: keys, clicks and accelerators, with every modal
// window answered by the test.
#include "DirectoryDialog.h"

#include "Application.h"
#include "Exceptions.h"
#include "Mainform1.h"
#include "TempDir.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStorageInfo>
#include <QTest>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace fs = std::filesystem;
using tessarin::test::ScopedCurrentDir;
using tessarin::test::TempDir;

namespace {

// Tests the directory dialog through SelectDirectory and through the main form's browse button.
// Both block until the dialog is closed, so a test first builds a ModalScript with one step for
// each window it expects; the script's timer then runs those steps from inside the blocking call.
// Once the call returns, VERIFY_SCRIPT checks that the steps were used up and that no other window
// came, and the test compares the result, the current directory and the disk. The current
// directory belongs to the whole process and the dialog moves it, so tests work in a temporary
// directory of their own.
const SelectDirOpts AllOptions =
    SelectDirOpt::sdAllowCreate | SelectDirOpt::sdPerformCreate | SelectDirOpt::sdPrompt;
const QString CreateQuestion = QStringLiteral("指定されたディレクトリが存在しません。作成しますか？");

// Turns a path into the text that the dialog's parts are compared with.
QString Q(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// Leaves a file holding one character; the stream is a temporary, so the file is closed before the
// function returns.
void Touch(const fs::path& path) {
    std::ofstream(path) << "x";
}

// Answers the modal windows of one test in the order they come up: each step gets the next modal
// window that appears. A window no step expects, or one a step leaves waiting, is noted and closed.
class ModalScript : public QObject {
public:
    using Step = std::function<void(QWidget*)>;

    // Polling starts with construction, so the script must exist before the call that opens the
    // first window: that call does not return until the window is closed.
    explicit ModalScript(std::initializer_list<Step> steps) : FSteps(steps) { Schedule(); }

    // Tells that the steps were started, not that they succeeded: a step is taken off the queue
    // before it runs, and its failed checks are recorded by QTest.
    bool Done() const { return FSteps.empty(); }
    const QStringList& Problems() const { return FProblems; }

private:
    // Polling on a fresh single-shot timer each time keeps it going inside the nested event loops
    // that steps run into.
    void Schedule() { QTimer::singleShot(5, this, &ModalScript::Poll); }

    // Gives a window its step once, when it is both new and active. A window seen before, or not
    // yet active, just counts as an idle poll.
    void Poll() {
        // Scheduled before anything else, because a step can open another window and wait in its
        // event loop; the next poll must then run while this one is still on the stack.
        Schedule();
        QWidget* window = QApplication::activeModalWidget();
        if (window == nullptr)
            return;
        const bool active = window == QApplication::activeWindow();
        // A window that is still FLast has had its step already and is now being waited for.
        if (!active || window == FLast) {
            // With 5 ms between polls, more than 2000 idle ones means about ten seconds without
            // progress; the window is then closed so that the test fails instead of hanging.
            if (++FIdlePolls > 2000)
                Dismiss(window, QStringLiteral("left waiting: "));
            // A user acts on a window once it is the active one; one closing hands activation
            // back to the window beneath it, which the offscreen platform leaves to the test.
            else if (!active)
                window->activateWindow();
            return;
        }
        // Set before the step runs, so that polls nested inside the step do not serve the same
        // window twice.
        FLast = window;
        FIdlePolls = 0;
        if (FSteps.empty()) {
            Dismiss(window, QStringLiteral("unexpected: "));
            return;
        }
        // Moved out and removed from the queue before the call: a nested poll must find the
        // following step at the front, and popping would otherwise destroy the function while it
        // runs.
        const Step step = std::move(FSteps.front());
        FSteps.pop_front();
        step(window);
        // A failed QVERIFY leaves just the step's lambda, so the window would stay open and the
        // test would block. FLast is compared first because it turns null when the window is
        // deleted; isVisible is then never called on a dead window.
        if (QTest::currentTestFailed() && FLast == window && window->isVisible())
            Dismiss(window, QStringLiteral("after a failed step: "));
    }

    // Notes the problem and closes the window in the way its kind allows, so that the blocking
    // call underneath can return.
    void Dismiss(QWidget* window, const QString& why) {
        const auto* box = qobject_cast<QMessageBox*>(window);
        // The caption alone would not tell one message box from another, so the text of a box is
        // added.
        FProblems << why + window->windowTitle() +
                         (box != nullptr ? QStringLiteral(" ") + box->text() : QString());
        // The remaining steps were meant for windows that followed from this one, so they must not
        // be given to whatever comes up next.
        FSteps.clear();
        // Clicking the escape button gives the waiting code a proper answer, the same one that Esc
        // would give.
        if (auto* messageBox = qobject_cast<QMessageBox*>(window); messageBox && messageBox->escapeButton())
            messageBox->escapeButton()->click();
        else if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
        else
            window->close();
    }

    std::deque<Step> FSteps;
    // The window that was served last. When a question closes, this no longer names the dialog
    // beneath it, so the dialog counts as new and gets the next step. As a QPointer it also turns
    // null on deletion, so a later window at the same address is not mistaken for the old one.
    QPointer<QWidget> FLast;
    // Idle polls since the last window was taken up; it starts again at 0 with each new window.
    int FIdlePolls = 0;
    QStringList FProblems;
};

// A macro, because QVERIFY2 returns from the function it stands in, which has to be the test
// itself. Problems come first: Dismiss empties the step queue, so Done alone would report success
// after an unexpected window.
#define VERIFY_SCRIPT(script)                                                                                \
    do {                                                                                                     \
        QVERIFY2((script).Problems().isEmpty(), qPrintable((script).Problems().join(QStringLiteral("; ")))); \
        QVERIFY2((script).Done(), "an expected window never came up");                                       \
    } while (false)

// Returns null for another kind of window and logs its caption, so that a failing test tells what
// came up instead.
TSelectDirDlg* Dialog(QWidget* window) {
    auto* dialog = qobject_cast<TSelectDirDlg*>(window);
    if (dialog == nullptr)
        qWarning("expected the directory dialog, got %s", qPrintable(window->windowTitle()));
    return dialog;
}

// Finds a part by its object name, so these names are a contract with the dialog: renaming a part
// there makes this return null.
template <class T> T* Part(QWidget* dialog, const char* name) {
    return dialog->findChild<T*>(QString::fromLatin1(name));
}

// Names from top to bottom, so comparing the result checks the order of the list as well as its
// contents.
QStringList DirListNames(QWidget* dialog) {
    QStringList names;
    const auto* list = Part<QListWidget>(dialog, "DirList");
    for (int row = 0; row < list->count(); ++row)
        names << list->item(row)->text();
    return names;
}

QStringList FileListNames(QWidget* dialog) {
    QStringList names;
    const auto* list = Part<QListWidget>(dialog, "FileList");
    for (int row = 0; row < list->count(); ++row)
        names << list->item(row)->text();
    return names;
}

QString EntryText(QWidget* dialog) {
    return Part<QLineEdit>(dialog, "DirEdit")->text();
}

// An empty entry passes too, since its text and its selection are both empty.
bool EntryAllSelected(QWidget* dialog) {
    const auto* entry = Part<QLineEdit>(dialog, "DirEdit");
    return entry->selectedText() == entry->text();
}

// The key goes to the dialog and not to a part, so that it is the mnemonics of the labels that
// move the focus.
void Accelerator(QWidget* dialog, Qt::Key key) {
    QTest::keyClick(dialog, key, Qt::AltModifier);
}

// Alt+N into the entry (all of it selected), then the keys of `text` replace it.
void TypeIntoEntry(QWidget* dialog, const QString& text) {
    Accelerator(dialog, Qt::Key_N);
    auto* entry = Part<QLineEdit>(dialog, "DirEdit");
    // Typing no keys would leave the selected text standing, so an empty text is entered by
    // deleting the selection.
    if (text.isEmpty())
        QTest::keyClick(entry, Qt::Key_Delete);
    else
        QTest::keyClicks(entry, text);
}

// Opening runs as an event of its own; let it run.
void Settle(QWidget* dialog) {
    // Delivers just the queued calls addressed to the dialog itself; other posted events stay
    // where they are.
    QCoreApplication::sendPostedEvents(dialog, QEvent::MetaCall);
}

// Opens a directory of the list with the mouse and returns once the dialog has handled it, so the
// caller can check the lists directly afterwards.
void DoubleClickDirectory(QWidget* dialog, const QString& name) {
    auto* list = Part<QListWidget>(dialog, "DirList");
    const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    // The name must match exactly one entry, because a path step and a subdirectory can share a
    // name and the click would then be ambiguous.
    if (found.size() != 1) {
        qWarning("no single directory entry %s", qPrintable(name));
        return;
    }
    // As the window system delivers it: a click, then the second press as a double-click.
    const QPoint where = list->visualItemRect(found.front()).center();
    // The item's rectangle is in viewport coordinates, and the viewport is the widget that
    // receives the mouse in an item view.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, where);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, where);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, where);
    Settle(dialog);
}

void ClickOK(QWidget* dialog) {
    QTest::mouseClick(Part<QPushButton>(dialog, "OKButton"), Qt::LeftButton);
}

// The text has to include the mnemonic as the button holds it, such as "(&Y)"; null when no button
// matches.
QPushButton* BoxButton(QMessageBox* box, const QString& text) {
    for (QAbstractButton* button : box->buttons())
        if (button->text() == text)
            return qobject_cast<QPushButton*>(button);
    return nullptr;
}

// The failure box of the application: checks its text and presses OK.
ModalScript::Step AnswerFailure(const QString& expected) {
    // The text is captured by value, because the step runs long after this function has returned.
    return [expected](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        QVERIFY(box != nullptr);
        QCOMPARE(box->windowTitle(), static_cast<TApplication*>(qApp)->Title());
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->text(), expected);
        box->buttons().front()->click();
    };
}

// Answers the question whether to create the directory: Esc stands for No, Return takes the
// default Yes, and Y names the Yes button.
ModalScript::Step AnswerQuestion(Qt::Key key) {
    return [key](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        QVERIFY(box != nullptr);
        QCOMPARE(box->text(), CreateQuestion);
        QTest::keyClick(box, key);
    };
}

// Allows two pixels of offset in total for rounding: one pixel off both ways still passes, while
// two across and one down does not.
bool IsCentredOnScreen(QWidget* window) {
    const QPoint offset = window->frameGeometry().center() - window->screen()->geometry().center();
    return offset.manhattanLength() <= 2;
}

// Counts directories at any depth and ignores files. Tests use it to show that nothing was created
// on the disk.
int SubdirectoryCount(const fs::path& directory) {
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(directory))
        count += entry.is_directory() ? 1 : 0;
    return count;
}

// The main window on screen, with Edit1 holding `text`; Browse clicks the browse button.
struct Window {
    // Lives as long as this object, so the dialog's parent window is still there for the checks
    // after Browse.
    TForm1 Form;

    explicit Window(const QString& text) {
        Form.Edit1->setText(text);
        Form.show();
        if (!QTest::qWaitForWindowExposed(&Form))
            qWarning("the main window was not shown");
    }
    // Does not return until the dialog is closed, so the script must have been built before; what
    // follows the call sees the final state.
    void Browse() { QTest::mouseClick(Form.SpeedButton1, Qt::LeftButton); }
};

} // namespace

// The tests declare TempDir before ScopedCurrentDir, so the latter is destroyed first, while the
// directory still exists.
class DirectoryDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ShowsItsPartsAtOpening();
    void AcceleratorsMoveTheFocus_data();
    void AcceleratorsMoveTheFocus();
    void OpensAtTheCurrentDirectoryWhateverEdit1Holds();
    void OpensAtAGivenDirectory();
    void OpensAtTheRootWhenTheCurrentDirectoryIsGone();
    void OpeningADirectoryShowsItAndMovesTheCurrentDirectory_data();
    void OpeningADirectoryShowsItAndMovesTheCurrentDirectory();
    void EnterPressesOKWhereverTheFocusIs_data();
    void EnterPressesOKWhereverTheFocusIs();
    void ChoosingADriveShowsItsTopDirectory();
    void CancellingKeepsTheMovedCurrentDirectory_data();
    void CancellingKeepsTheMovedCurrentDirectory();
    void ACancelledChoiceIsEmpty();
    void FewerOptionsAskAndCreateLess();
    void AMissingPathIsAskedForAndCreated_data();
    void AMissingPathIsAskedForAndCreated();
    void AnsweringNoReturnsToTheDialog_data();
    void AnsweringNoReturnsToTheDialog();
    void APathThatCannotBeCreatedIsReported_data();
    void APathThatCannotBeCreatedIsReported();
    void ACreationFailureLeavesSelectDirectory();
    void ADirectoryThatCannotBeOpenedKeepsTheDialogWhereItWas_data();
    void ADirectoryThatCannotBeOpenedKeepsTheDialogWhereItWas();
};

void DirectoryDialogTest::ShowsItsPartsAtOpening() {
    TempDir temp;
    ScopedCurrentDir inTemp(temp.Path());
    QString directory;
    ModalScript script{[](QWidget* window) {
        TSelectDirDlg* dialog = Dialog(window);
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("ディレクトリの選択"));
        QVERIFY(dialog->isModal());
        QCOMPARE(Part<QLabel>(dialog, "DirNameLabel")->text(), QStringLiteral("ディレクトリ名(&N):"));
        QCOMPARE(Part<QLabel>(dialog, "DirListLabel")->text(), QStringLiteral("ディレクトリ(&D):"));
        QCOMPARE(Part<QLabel>(dialog, "FileListLabel")->text(), QStringLiteral("ファイル(&F): (*.*)"));
        QCOMPARE(Part<QLabel>(dialog, "DriveLabel")->text(), QStringLiteral("ドライブ(&R):"));

        // Two buttons and no more: no help, no network.
        QStringList buttons;
        // Buttons that exist but are hidden are left out, so the check is about what the user
        // sees.
        for (const QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->isVisible())
                buttons << button->text();
        // Sorted, so that the check does not depend on the order in which the children were
        // created.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("キャンセル")}));
        QVERIFY(Part<QPushButton>(dialog, "OKButton")->isDefault());

        // The expected size is given for 96 dots per inch and grows with the screen: at 120 the
        // scale is 1.25, and 424 by 255 becomes 530 by 319.
        const double scale = dialog->screen()->logicalDotsPerInchY() / 96.0;
        QCOMPARE(dialog->size(), QSize(qRound(424 * scale), qRound(255 * scale)));
        QVERIFY(IsCentredOnScreen(dialog));
        QCOMPARE(dialog->focusWidget(), Part<QListWidget>(dialog, "DirList"));

        const QPalette files = Part<QListWidget>(dialog, "FileList")->palette();
        // The file names are drawn in the colour of disabled text even while the list is active.
        QCOMPARE(files.color(QPalette::Active, QPalette::Text),
                 files.color(QPalette::Disabled, QPalette::Text));

        // The close box cancels.
        dialog->close();
    }};
    QVERIFY(!SelectDirectory(directory, AllOptions, 0));
    VERIFY_SCRIPT(script);
    QVERIFY(directory.isEmpty());
}

void DirectoryDialogTest::AcceleratorsMoveTheFocus_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("part");
    QTest::newRow("N: the entry") << int(Qt::Key_N) << "DirEdit";
    QTest::newRow("D: the directory list") << int(Qt::Key_D) << "DirList";
    QTest::newRow("F: the file list") << int(Qt::Key_F) << "FileList";
    QTest::newRow("R: the drive list") << int(Qt::Key_R) << "DriveList";
}

// Each accelerator must reach its part from a neutral starting point.
void DirectoryDialogTest::AcceleratorsMoveTheFocus() {
    QFETCH(int, key);
    QFETCH(QString, part);
    TempDir temp;
    ScopedCurrentDir inTemp(temp.Path());
    QString directory;
    ModalScript script{[&](QWidget* dialog) {
        // Start from the button, which none of the accelerators names.
        Part<QPushButton>(dialog, "CancelButton")->setFocus();
        Accelerator(dialog, Qt::Key(key));
        QCOMPARE(dialog->focusWidget()->objectName(), part);
        // Sent to the part that now has the focus, so it also shows that none of these parts keeps
        // Esc from closing the dialog.
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
    }};
    QVERIFY(!SelectDirectory(directory, AllOptions, 0));
    VERIFY_SCRIPT(script);
}

void DirectoryDialogTest::OpensAtTheCurrentDirectoryWhateverEdit1Holds() {
    TempDir temp;
    // Sorted without regard to case, hidden entries left out.
    for (const char* name : {"Beta", "alpha", "gamma", ".hidden"})
        fs::create_directory(temp.Path() / name);
    for (const char* name : {"B.txt", "a.jpg", ".profile"})
        Touch(temp.Path() / name);
    // Resolved to its canonical form, so that a symbolic link on the way to the temporary
    // directory does not make the expected paths differ from the ones shown.
    const fs::path shown = fs::canonical(temp.Path());
    ScopedCurrentDir inTemp(shown);
    // Edit1 names an existing directory other than the current one, so a dialog that followed it
    // would show up in the checks.
    Window window(Q(shown / "Beta"));

    // The list holds the root, then each step down to the shown directory, then its
    // subdirectories. For /tmp/x that is /, tmp, x, alpha, Beta, gamma.
    QStringList expectedDirs{QStringLiteral("/")};
    for (const auto& step : shown.relative_path())
        expectedDirs << Q(step);
    expectedDirs << QStringLiteral("alpha") << QStringLiteral("Beta") << QStringLiteral("gamma");

    ModalScript script{[&](QWidget* dialog) {
        QCOMPARE(dialog->parentWidget(), &window.Form);
        QCOMPARE(EntryText(dialog), Q(shown));
        QCOMPARE(DirListNames(dialog), expectedDirs);
        // The shown directory is the current entry of the list.
        QCOMPARE(Part<QListWidget>(dialog, "DirList")->currentItem()->text(), Q(shown.filename()));
        QCOMPARE(FileListNames(dialog), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("B.txt")}));
        // The drive shown is the root of the mounted volume that holds the directory, which need
        // not be "/".
        QCOMPARE(Part<QComboBox>(dialog, "DriveList")->currentText(), QStorageInfo(Q(shown)).rootPath());
        // Into the entry, all of it selected; typing replaces it and moves none of the lists.
        Accelerator(dialog, Qt::Key_N);
        QVERIFY(EntryAllSelected(dialog));
        QTest::keyClicks(Part<QLineEdit>(dialog, "DirEdit"), QStringLiteral("/nowhere"));
        QCOMPARE(EntryText(dialog), QStringLiteral("/nowhere"));
        QCOMPARE(DirListNames(dialog), expectedDirs);
        QTest::mouseClick(Part<QPushButton>(dialog, "CancelButton"), Qt::LeftButton);
    }};
    window.Browse();
    VERIFY_SCRIPT(script);
    // Cancelling leaves the field as it was, though the dialog showed and held other paths.
    QCOMPARE(window.Form.Edit1->text(), Q(shown / "Beta"));
    QCOMPARE(fs::current_path(), shown);
}

void DirectoryDialogTest::OpensAtAGivenDirectory() {
    TempDir temp;
    fs::create_directory(temp.Path() / "given");
    const fs::path given = fs::canonical(temp.Path() / "given");
    ScopedCurrentDir inTemp(temp.Path());
    // The argument serves both ways: a path on the way in says where to open, and the choice comes
    // back in it.
    QString directory = Q(given);
    ModalScript script{[&](QWidget* dialog) {
        QCOMPARE(EntryText(dialog), Q(given));
        QTest::keyClick(dialog, Qt::Key_Escape);
    }};
    QVERIFY(!SelectDirectory(directory, AllOptions, 0));
    VERIFY_SCRIPT(script);
    QVERIFY(directory.isEmpty());
    // Opening at a given directory already moves the current directory there, and cancelling does
    // not move it back.
    QCOMPARE(fs::current_path(), given);
}

void DirectoryDialogTest::OpensAtTheRootWhenTheCurrentDirectoryIsGone() {
    TempDir temp;
    fs::create_directory(temp.Path() / "gone");
    // The directory is entered first and removed afterwards, which POSIX allows; the process is
    // then left with a current directory that no longer has a path.
    ScopedCurrentDir inGone(temp.Path() / "gone");
    fs::remove(temp.Path() / "gone");
    QString directory;
    ModalScript script{[&](QWidget* dialog) {
        QCOMPARE(EntryText(dialog), QDir::rootPath());
        // The root is really listed, not just named in the entry.
        QVERIFY(!DirListNames(dialog).isEmpty());
        QTest::keyClick(dialog, Qt::Key_Escape);
    }};
    QVERIFY(!SelectDirectory(directory, AllOptions, 0));
    VERIFY_SCRIPT(script);
}

void DirectoryDialogTest::OpeningADirectoryShowsItAndMovesTheCurrentDirectory_data() {
    QTest::addColumn<QString>("target"); // relative to the test's directory
    QTest::newRow("double-click a subdirectory") << "inner";
    QTest::newRow("double-click the directory above") << "..";
}

void DirectoryDialogTest::OpeningADirectoryShowsItAndMovesTheCurrentDirectory() {
    QFETCH(QString, target);
    TempDir temp;
    const fs::path start = fs::canonical(temp.Path());
    // "deeper" and "inside.txt" give the opened directory contents that the lists can be checked
    // for.
    fs::create_directories(start / "inner" / "deeper");
    Touch(start / "inner" / "inside.txt");
    // For ".." this resolves to the parent of the start, so both rows can compare with one plain
    // path.
    const fs::path opened = fs::canonical(start / target.toStdString());
    ScopedCurrentDir inTemp(start);
    // Counted before the dialog opens and again at the end: opening and choosing existing
    // directories must not create one.
    const int directoriesBefore = SubdirectoryCount(start);
    Window window(QStringLiteral("before"));

    ModalScript script{[&](QWidget* dialog) {
        // Typed text that was never confirmed must be replaced when a directory is opened.
        TypeIntoEntry(dialog, QStringLiteral("typed and lost"));
        // The list has no ".." entry; the directory above appears under its own name as one of the
        // path steps.
        DoubleClickDirectory(dialog,
                             target == QLatin1String("..") ? Q(start.parent_path().filename()) : target);
        QVERIFY(dialog->isVisible());
        QCOMPARE(EntryText(dialog), Q(opened));
        QVERIFY(EntryAllSelected(dialog));
        const auto* list = Part<QListWidget>(dialog, "DirList");
        QCOMPARE(list->currentItem()->text(), Q(opened.filename()));
        // After going up, the start directory must be listed as a subdirectory; after going down,
        // "deeper" must be.
        QVERIFY(
            !list->findItems(target == QLatin1String("..") ? Q(start.filename()) : QStringLiteral("deeper"),
                             Qt::MatchExactly)
                 .isEmpty());
        // Going up leads to a directory outside the test's control, so its files are not compared.
        if (target != QLatin1String(".."))
            QCOMPARE(FileListNames(dialog), QStringList{QStringLiteral("inside.txt")});
        QCOMPARE(fs::current_path(), opened);
        // An existing directory closes the dialog at once.
        ClickOK(dialog);
    }};
    window.Browse();
    VERIFY_SCRIPT(script);
    QCOMPARE(window.Form.Edit1->text(), Q(opened));
    QCOMPARE(SubdirectoryCount(start), directoriesBefore);
}

void DirectoryDialogTest::EnterPressesOKWhereverTheFocusIs_data() {
    QTest::addColumn<QString>("part"); // the part that has the focus
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("the directory list, Return") << "DirList" << Qt::Key_Return;
    QTest::newRow("the directory list, Enter") << "DirList" << Qt::Key_Enter;
    QTest::newRow("the entry") << "DirEdit" << Qt::Key_Return;
    QTest::newRow("the file list") << "FileList" << Qt::Key_Return;
    QTest::newRow("the drive list") << "DriveList" << Qt::Key_Return;
}

// Enter chooses what the entry holds; on a directory of the list it opens nothing.
void DirectoryDialogTest::EnterPressesOKWhereverTheFocusIs() {
    QFETCH(QString, part);
    QFETCH(Qt::Key, key);
    TempDir temp;
    const fs::path start = fs::canonical(temp.Path());
    fs::create_directories(start / "inner");
    ScopedCurrentDir inTemp(start);
    QString directory;
    ModalScript script{[&](QWidget* dialog) {
        // Looked up as a plain QWidget, because the rows name parts of different types.
        auto* focused = dialog->findChild<QWidget*>(part);
        QVERIFY(focused != nullptr);
        focused->setFocus();
        // Moves the current row onto the subdirectory, so that Enter would have something to open
        // if it acted on the list.
        if (part == QLatin1String("DirList"))
            QTest::keyClick(focused, Qt::Key_Down); // onto "inner"
        QTest::keyClick(focused, key);
    }};
    QVERIFY(SelectDirectory(directory, AllOptions, 0));
    VERIFY_SCRIPT(script);
    // The choice is the shown directory and not "inner", though that row was the current one in
    // the DirList cases.
    QCOMPARE(directory, Q(start));
    QCOMPARE(fs::current_path(), start);
}

void DirectoryDialogTest::ChoosingADriveShowsItsTopDirectory() {
    TempDir temp;
    ScopedCurrentDir inTemp(temp.Path());
    const QString top = QStorageInfo(Q(temp.Path())).rootPath();
    // An empty root path means that no mounted volume was found for the directory, so there is no
    // drive to choose and the test is skipped.
    if (top.isEmpty())
        QSKIP(qPrintable(
            QStringLiteral("no mounted volume holds %1 (in a plain chroot / is no mount point): the "
                           "drive list has no drive of it to choose")
                .arg(Q(temp.Path()))));
    Window window{QString()};
    ModalScript script{[&](QWidget* dialog) {
        auto* drives = Part<QComboBox>(dialog, "DriveList");
        QCOMPARE(drives->currentText(), top);
        Accelerator(dialog, Qt::Key_R);
        // Open the list and take the drive it shows.
        QTest::keyClick(drives, Qt::Key_Down, Qt::AltModifier);
        // The popup may take a few event loop turns to appear, so this retries before Return is
        // sent to its view.
        QTRY_VERIFY(drives->view()->isVisible());
        QTest::keyClick(drives->view(), Qt::Key_Return);
        // Choosing a drive opens its top directory through a queued call, which has to run before
        // the checks.
        Settle(dialog);
        QCOMPARE(EntryText(dialog), top);
        QCOMPARE(DirListNames(dialog).front(), QStringLiteral("/"));
        QCOMPARE(fs::current_path(), fs::path(top.toStdString()));
        // The root keeps its trailing separator on the way out.
        ClickOK(dialog);
    }};
    window.Browse();
    VERIFY_SCRIPT(script);
    QCOMPARE(window.Form.Edit1->text(), top);
    QCOMPARE(fs::current_path(), fs::path(top.toStdString()));
}

void DirectoryDialogTest::CancellingKeepsTheMovedCurrentDirectory_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("キャンセル") << "button";
    QTest::newRow("Esc") << "escape";
    QTest::newRow("close box") << "close";
}

// Separates two effects: the choice is given up, but the move of the current directory that came
// with opening "elsewhere" stays.
void DirectoryDialogTest::CancellingKeepsTheMovedCurrentDirectory() {
    QFETCH(QString, how);
    TempDir temp;
    fs::create_directory(temp.Path() / "elsewhere");
    ScopedCurrentDir inTemp(temp.Path());
    Window window(QStringLiteral("kept"));
    ModalScript script{[&](QWidget* dialog) {
        DoubleClickDirectory(dialog, QStringLiteral("elsewhere"));
        if (how == QLatin1String("button"))
            QTest::mouseClick(Part<QPushButton>(dialog, "CancelButton"), Qt::LeftButton);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
        else
            dialog->close();
    }};
    window.Browse();
    VERIFY_SCRIPT(script);
    QCOMPARE(window.Form.Edit1->text(), QStringLiteral("kept"));
    QCOMPARE(fs::current_path(), fs::canonical(temp.Path() / "elsewhere"));
}

void DirectoryDialogTest::ACancelledChoiceIsEmpty() {
    TempDir temp;
    ScopedCurrentDir inTemp(temp.Path());
    // Starts out filled in, so the final check shows that cancelling clears it and not just that
    // it was never set.
    QString directory = Q(temp.Path());
    ModalScript script{[](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }};
    QVERIFY(!SelectDirectory(directory, AllOptions, 0));
    VERIFY_SCRIPT(script);
    QVERIFY(directory.isEmpty());
}

// The program always passes all three options; the others are the selection function's own.
// Without sdPrompt a missing path is taken without a question (and made only with
// sdPerformCreate); without sdAllowCreate there is no entry and the shown directory is the choice.
void DirectoryDialogTest::FewerOptionsAskAndCreateLess() {
    TempDir temp;
    ScopedCurrentDir inTemp(temp.Path());
    // Two missing levels, so that creating it takes more than one new directory.
    const QString typed = Q(temp.Path()) + QStringLiteral("/new/dir");
    const auto chooseTyped = [&](QWidget* dialog) {
        TypeIntoEntry(dialog, typed);
        QTest::keyClick(Part<QLineEdit>(dialog, "DirEdit"), Qt::Key_Return);
    };

    // Each script in a scope of its own: a script still alive would take the next dialog for one
    // it did not expect.
    {
        QString directory;
        ModalScript script{chooseTyped};
        // Takes the typed path although nothing exists there. It must stay unmade, also because
        // the next block needs it missing again.
        QVERIFY(SelectDirectory(directory, SelectDirOpt::sdAllowCreate, 0));
        VERIFY_SCRIPT(script);
        QCOMPARE(directory, typed);
        QVERIFY(!fs::exists(temp.Path() / "new"));
    }
    {
        QString directory;
        ModalScript script{chooseTyped};
        // One step is enough for this script: were a question to appear, it would be noted as an
        // unexpected window.
        QVERIFY(SelectDirectory(directory, SelectDirOpt::sdAllowCreate | SelectDirOpt::sdPerformCreate, 0));
        VERIFY_SCRIPT(script);
        QCOMPARE(directory, typed);
        QVERIFY(fs::is_directory(temp.Path() / "new/dir"));
    }
    {
        QString directory;
        ModalScript script{[&](QWidget* dialog) {
            QVERIFY(!Part<QLineEdit>(dialog, "DirEdit")->isVisible());
            QTest::mouseClick(Part<QPushButton>(dialog, "OKButton"), Qt::LeftButton);
        }};
        // With no options at all the current directory comes back, since it is the one shown.
        QVERIFY(SelectDirectory(directory, {}, 0));
        VERIFY_SCRIPT(script);
        QCOMPARE(fs::path(directory.toStdString()), fs::current_path());
    }
}

void DirectoryDialogTest::AMissingPathIsAskedForAndCreated_data() {
    QTest::addColumn<QString>("typed");   // "@" stands for the test's directory
    QTest::addColumn<QString>("created"); // relative to the test's directory
    QTest::newRow("three levels below an existing directory") << "@/one/two/three"
                                                              << "one/two/three";
    // The slash stays in the text that is returned, while the directory on the disk is simply
    // "kept".
    QTest::newRow("a trailing slash is kept") << "@/kept/"
                                              << "kept";
    // The field receives the relative text as typed, and the directories are made below the
    // current directory.
    QTest::newRow("relative to the current directory") << "rel/sub"
                                                       << "rel/sub";
}

void DirectoryDialogTest::AMissingPathIsAskedForAndCreated() {
    QFETCH(QString, typed);
    QFETCH(QString, created);
    TempDir temp;
    ScopedCurrentDir inTemp(temp.Path());
    // Filled in here because the temporary path is not known when the rows are made.
    typed.replace(QLatin1Char('@'), Q(temp.Path()));
    Window window(QStringLiteral("before"));
    ModalScript script{[&](QWidget* dialog) {
                           TypeIntoEntry(dialog, typed);
                           QTest::keyClick(Part<QLineEdit>(dialog, "DirEdit"), Qt::Key_Return);
                       },
                       [&](QWidget* question) {
                           auto* box = qobject_cast<QMessageBox*>(question);
                           QVERIFY(box != nullptr);
                           QCOMPARE(box->windowTitle(), QStringLiteral("確認"));
                           QCOMPARE(box->text(), CreateQuestion);
                           QCOMPARE(box->icon(), QMessageBox::Question);
                           QCOMPARE(box->buttons().size(), 2);
                           // Return must mean Yes and Esc must mean No; AnswerQuestion relies on
                           // both.
                           QCOMPARE(box->defaultButton(), BoxButton(box, QStringLiteral("はい(&Y)")));
                           QCOMPARE(box->escapeButton(), BoxButton(box, QStringLiteral("いいえ(&N)")));
                           QVERIFY(IsCentredOnScreen(box));
                           // Nothing is made while the question is open.
                           QVERIFY(!fs::exists(temp.Path() / created.toStdString()));
                           QTest::keyClick(box, Qt::Key_Return);
                       }};
    window.Browse();
    VERIFY_SCRIPT(script);
    // The path is handed on exactly as it was typed, neither made absolute nor tidied up.
    QCOMPARE(window.Form.Edit1->text(), typed);
    QVERIFY(fs::is_directory(temp.Path() / created.toStdString()));
}

void DirectoryDialogTest::AnsweringNoReturnsToTheDialog_data() {
    QTest::addColumn<QString>("typed"); // relative to the test's directory
    QTest::newRow("a missing directory") << "missing/below";
    // A path that names a file is no directory, so it brings up the same question as a missing
    // one.
    QTest::newRow("a file") << "file.txt";
}

// After a No the dialog must come up again with the typed path, so that the user can correct it,
// and nothing may have changed on the disk.
void DirectoryDialogTest::AnsweringNoReturnsToTheDialog() {
    QFETCH(QString, typed);
    TempDir temp;
    Touch(temp.Path() / "file.txt");
    ScopedCurrentDir inTemp(temp.Path());
    const QString path = Q(temp.Path() / typed.toStdString());
    Window window(QStringLiteral("kept"));
    ModalScript script{[&](QWidget* dialog) {
                           TypeIntoEntry(dialog, path);
                           ClickOK(dialog);
                       },
                       AnswerQuestion(Qt::Key_Escape),
                       [&](QWidget* dialog) {
                           // The third step gets the dialog again, because the question was served
                           // in between and FLast no longer names it.
                           QVERIFY(Dialog(dialog) != nullptr);
                           QCOMPARE(EntryText(dialog), path);
                           QTest::mouseClick(Part<QPushButton>(dialog, "CancelButton"), Qt::LeftButton);
                       }};
    window.Browse();
    VERIFY_SCRIPT(script);
    QCOMPARE(window.Form.Edit1->text(), QStringLiteral("kept"));
    // Neither "missing" nor "below" was made on the way to the refused answer.
    QCOMPARE(SubdirectoryCount(temp.Path()), 0);
    QVERIFY(fs::is_regular_file(temp.Path() / "file.txt"));
}

void DirectoryDialogTest::APathThatCannotBeCreatedIsReported_data() {
    QTest::addColumn<QString>("typed"); // "@" stands for the test's directory, which holds file.txt
    // An empty entry is asked about like a missing path, and fails once the answer is Yes.
    QTest::newRow("the empty entry") << "";
    QTest::newRow("a file of that name") << "@/file.txt";
    QTest::newRow("a file on the way") << "@/file.txt/below";
    // A name of 300 characters is longer than the 255 bytes that common file systems allow.
    QTest::newRow("a name the file system refuses") << "@/" + QString(300, QLatin1Char('n'));
}

// The question is answered with Yes, the creation then fails, and the failure passes through the
// click handler into the application's box. The expected text therefore ends in the full stop that
// the box adds.
void DirectoryDialogTest::APathThatCannotBeCreatedIsReported() {
    QFETCH(QString, typed);
    TempDir temp;
    Touch(temp.Path() / "file.txt");
    ScopedCurrentDir inTemp(temp.Path());
    typed.replace(QLatin1Char('@'), Q(temp.Path()));
    Window window(QStringLiteral("kept"));
    ModalScript script{[&](QWidget* dialog) {
                           TypeIntoEntry(dialog, typed);
                           // Makes sure that the text arrived in full, since a shortened name
                           // could be created after all.
                           QCOMPARE(EntryText(dialog), typed);
                           ClickOK(dialog);
                       },
                       AnswerQuestion(Qt::Key_Y),
                       AnswerFailure(QStringLiteral("ディレクトリを作成できません."))};
    window.Browse();
    VERIFY_SCRIPT(script);
    QCOMPARE(window.Form.Edit1->text(), QStringLiteral("kept"));
    // A failed creation must not leave part of the path behind, as with "below" under file.txt.
    QCOMPARE(SubdirectoryCount(temp.Path()), 0);
}

// Calls SelectDirectory directly, with no event handler of the application in between, so the
// failure reaches the caller as an exception and no box is shown.
void DirectoryDialogTest::ACreationFailureLeavesSelectDirectory() {
    TempDir temp;
    Touch(temp.Path() / "file.txt");
    ScopedCurrentDir inTemp(temp.Path());
    QString directory;
    ModalScript script{[&](QWidget* dialog) {
                           TypeIntoEntry(dialog, QStringLiteral("file.txt"));
                           ClickOK(dialog);
                       },
                       AnswerQuestion(Qt::Key_Return)};
    try {
        SelectDirectory(directory, AllOptions, 0);
        // Reached just when the call returned normally; QFAIL records the failure and leaves the
        // test.
        QFAIL("a path that cannot be made was taken");
    } catch (const tessarin::EInOutError& failure) {
        // The message of the exception has no full stop; compare the text of the box in the test
        // above.
        QCOMPARE(QString::fromStdString(failure.Message()), QStringLiteral("ディレクトリを作成できません"));
    }
    // Placed after the catch, so it also shows that the question was asked before the creation
    // failed.
    VERIFY_SCRIPT(script);
    QVERIFY(directory.isEmpty());
}

void DirectoryDialogTest::ADirectoryThatCannotBeOpenedKeepsTheDialogWhereItWas_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("vanished") << "vanished";
    QTest::newRow("no access") << "no access";
}

void DirectoryDialogTest::ADirectoryThatCannotBeOpenedKeepsTheDialogWhereItWas() {
    QFETCH(QString, how);
    // Root can enter a directory without any permissions, so that row could not fail as intended.
    if (how == QLatin1String("no access") && geteuid() == 0)
        QSKIP("permissions do not stop root");
    TempDir temp;
    const fs::path start = fs::canonical(temp.Path());
    const fs::path locked = start / "locked";
    fs::create_directory(locked);
    ScopedCurrentDir inTemp(start);
    Window window(QStringLiteral("kept"));
    ModalScript script{[&](QWidget* dialog) {
                           // Done once the dialog is open, so the list still shows the entry and
                           // the double-click meets a directory that can no longer be entered.
                           if (how == QLatin1String("vanished"))
                               fs::remove(locked);
                           else
                               fs::permissions(locked, fs::perms::none);
                           DoubleClickDirectory(dialog, QStringLiteral("locked"));
                       },
                       AnswerFailure(QStringLiteral("ディレクトリ %1 を開けません.").arg(Q(locked))),
                       [&](QWidget* dialog) {
                           QVERIFY(Dialog(dialog) != nullptr);
                           QCOMPARE(EntryText(dialog), Q(start));
                           // The list still shows its old rows, including one that may no longer
                           // exist: a failed opening must not rebuild or clear it.
                           QCOMPARE(DirListNames(dialog).last(), QStringLiteral("locked"));
                           // The process must not have moved either; otherwise a relative path
                           // typed next would be taken from the wrong place.
                           QCOMPARE(fs::current_path(), start);
                           QTest::keyClick(dialog, Qt::Key_Escape);
                       }};
    window.Browse();
    VERIFY_SCRIPT(script);
    QCOMPARE(window.Form.Edit1->text(), QStringLiteral("kept"));
    QCOMPARE(fs::current_path(), start);
}

// The application object must exist before any window is made, and the tests read its title and
// rely on its failure box. qExec returns the number of failed tests, which becomes the exit code,
// so zero means success.
int main(int argc, char** argv) {
    TApplication application(argc, argv);
    DirectoryDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DirectoryDialogTest.moc"
