// SPDX-License-Identifier: MIT
#include "Application.h"

#include "Exceptions.h"
#include "Images.h"
#include "system/Console.h"

#include <QFont>
#include <QMessageBox>
#include <QWidget>
#include <algorithm>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The face the windows are designed in, and the metric-compatible face that stands in for it where
// it is not installed (Debian's fonts-ipafont-gothic).
constexpr char16_t DesignFace[] = u"ＭＳ Ｐゴシック";
constexpr char16_t DesignFaceStandIn[] = u"IPAPGothic";

// The window a failure box is shown over: the modal one in front, else the active one, else the
// main window when it is on screen; none during start-up.
QWidget* BoxOwner(const TApplication& application) {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    QWidget* main = application.MainForm();
    return main != nullptr && main->isVisible() ? main : nullptr;
}

} // namespace

std::vector<char*> TApplication::DisplayArguments(int argc, char** argv) {
    std::vector<char*> kept;
    if (argc > 0)
        kept.push_back(argv[0]);
    for (int i = 1; i + 1 < argc; ++i) {
        std::string_view name = argv[i];
        if (name.starts_with("--"))
            name.remove_prefix(1);
        if (name == "-display" || name == "-platform") {
            kept.push_back(argv[i]);
            kept.push_back(argv[++i]);
        }
    }
    kept.push_back(nullptr); // argv[argc], as the C runtime gives it
    return kept;
}

namespace {

// The name the program was run by: argv[0], which names a link rather than the file it leads to;
// the program file where there is none. On Windows it is read from the wide command line, since
// argv holds it in the code page, where a name outside that page has lost its letters.
QString ProgramPath(int argc, char** argv) {
    if (argc > 0 && argv[0] != nullptr && argv[0][0] != '\0') {
        const std::vector<std::string> arguments = tessarin::CommandLineArguments(argc, argv);
        return QString::fromStdString(arguments.empty() || arguments.front().empty() ? std::string(argv[0])
                                                                                     : arguments.front());
    }
    return QCoreApplication::applicationFilePath();
}

} // namespace

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv), FTitle(TitleFromProgramPath(ProgramPath(argc, argv))) {
    if (FTitle.isEmpty() && argc > 0) {
        // A window without a title is captioned with the application's name, which Qt takes from
        // argv[0] (".hidden" for a program file of that name); an empty title must stay empty.
        static char noName[] = "";
        argv[0] = noName;
        setApplicationName(QString());
    }
    QFont::insertSubstitution(QString::fromUtf16(DesignFace), QString::fromUtf16(DesignFaceStandIn));
    setWindowIcon(QIcon(QPixmap::fromImage(MainIcon())));
    // Desktops that take the task-bar icon from the desktop entry find it by this name.
    setDesktopFileName(QStringLiteral("org.example.tessarin"));
}

// The windows go before the application object they belong to.
TApplication::~TApplication() {
    FForms.clear();
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException();
        return true;
    }
}

void TApplication::HandleException() {
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    try {
        throw;
    } catch (const tessarin::EAbort&) {
    } catch (const std::bad_alloc&) {
        ShowException(tessarin::EOutOfMemory());
    } catch (const std::exception& failure) {
        ShowException(failure);
    } catch (...) {
        ShowException(tessarin::Exception(""));
    }
}

void TApplication::HandleCurrentException() {
    if (auto* application = qobject_cast<TApplication*>(QCoreApplication::instance()))
        application->HandleException();
    else
        throw;
}

void TApplication::ShowException(const std::exception& failure) {
    QMessageBox box(QMessageBox::Critical, FTitle, FailureText(QString::fromUtf8(failure.what())),
                    QMessageBox::Ok, BoxOwner(*this));
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

QString TApplication::TitleFromProgramPath(const QString& programPath) {
#ifdef Q_OS_WIN
    const qsizetype directoryEnd = std::max(programPath.lastIndexOf(u'/'), programPath.lastIndexOf(u'\\'));
#else
    const qsizetype directoryEnd = programPath.lastIndexOf(u'/');
#endif
    QString name = programPath.mid(directoryEnd + 1);
    if (const qsizetype dot = name.indexOf(u'.'); dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    const qsizetype first = name.front().isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(first) + name.mid(first).toLower();
}

QString TApplication::FailureText(const QString& message) {
    // As unsigned bytes of UTF-8 a character compares with "." by its first byte alone: an ASCII
    // character is its code, and every other character starts with a byte of 0xC2 or more. So the
    // last code unit decides: a low surrogate or any non-ASCII unit is above U+002E as well.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

void TApplication::Run() {
    if (QWidget* main = MainForm()) {
        main->show();
        exec();
    }
}

int TApplication::Execute(const std::function<void()>& createForms) {
    try {
        createForms();
        Run();
    } catch (const tessarin::Exception& failure) {
        ShowException(failure);
    } catch (const std::bad_alloc&) {
        ShowException(tessarin::EOutOfMemory());
    } catch (...) {
        ShowException(tessarin::Exception(""));
    }
    return 0;
}
