// SPDX-License-Identifier: MIT
// Measurements of the window, each side by side with its baseline in one run (bench/window-measure.sh
// runs them under Xvfb):
//   startup   process start to the first painted window: the program's start-up against a bare
//             Qt window of the same size, and against one of the same size and controls (the same
//             widgets, places, texts and design face, none of the program's own code), each in a
//             new process, taken turn about;
//   generate  a click on "Generate" at 1024 until the new picture is painted, once the coders are
//             prepared, against libjpeg's bare encode of the same picture, taken turn about;
//   first     the first click of each size on a window just shown (the label face and coders
//             still being prepared), against a window whose preparation is stopped (the face
//             looked up by the first click, every file saved with libjpeg), taken turn about;
//   memory    the resident size after 100 Generates at 1024 against that after the first, once
//             the coders are prepared.
#include "Application.h"
#include "Generate.h"
#include "Mainform1.h"
#include "formats/JpegImage.h"
#include "maze/Random.h"
#include "picture/LabelFont.h"
#include "picture/Raster.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Sets Painted once `watched` has received a paint event.
class PaintWatch : public QObject {
public:
    bool Painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            Painted = true;
        return false;
    }
};

// In a child: once the window has been painted (and the paint has been flushed, which happens
// before queued calls run), writes one byte to `reportFd` and quits.
class FirstPaintReport : public QObject {
public:
    explicit FirstPaintReport(int reportFd) : FFd(reportFd) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !FReported) {
            FReported = true;
            QTimer::singleShot(0, this, [this] {
                const char byte = 1;
                if (write(FFd, &byte, 1) != 1)
                    std::perror("write");
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    int FFd;
    bool FReported = false;
};

int ChildBare(int argc, char** argv, int reportFd) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(435, 313);
    window.move(192, 114);
    FirstPaintReport report(reportFd);
    window.installEventFilter(&report);
    window.show();
    return application.exec();
}

// The window's controls as plain Qt widgets: the same classes, places, texts and face as the form's
// design, without its icons, picture view, handlers or preparation.
int ChildControls(int argc, char** argv, int reportFd) {
    QApplication application(argc, argv);
    QFont::insertSubstitution(QString::fromUtf16(u"ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
    QWidget window;
    window.setFont(QFont(QString::fromUtf16(u"ＭＳ Ｐゴシック"), 9));
    window.setWindowTitle(QStringLiteral("Tessarin - Ver1.0"));
    window.setFixedSize(435, 313);
    window.move(192, 114);
    const auto place = [](QWidget* widget, int x, int y, int width, int height) {
        widget->setGeometry(x, y, width, height);
    };
    place(new QToolButton(&window), 320, 24, 23, 22);
    place(new QLabel(QStringLiteral("Output Directory"), &window), 8, 8, 85, 12);
    place(new QLineEdit(&window), 8, 24, 313, 20);
    place(new QGroupBox(QStringLiteral("Size"), &window), 8, 56, 113, 73);
    int y = 72;
    for (const char* size : {"512x512", "768x768", "1024x1024"}) {
        auto* button = new QRadioButton(QString::fromLatin1(size), &window);
        place(button, 24, y, 89, 17);
        button->setChecked(y == 72);
        y += 16;
    }
    place(new QPushButton(QStringLiteral("Generate"), &window), 352, 104, 75, 25);
    place(new QScrollArea(&window), 8, 144, 417, 161);
    FirstPaintReport report(reportFd);
    window.installEventFilter(&report);
    window.show();
    return application.exec();
}

int ChildForm(int argc, char** argv, int reportFd) {
    TApplication application(argc, argv);
    FirstPaintReport report(reportFd);
    return application.Execute([&] {
        application.CreateForm(Form1);
        Form1->installEventFilter(&report);
    });
}

// Milliseconds from the fork of a child running `mode` to its report of the first paint.
double TimeChild(const char* self, const char* mode) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        const std::string fd = std::to_string(pipeFds[1]);
        execl("/proc/self/exe", self, "child", mode, fd.c_str(), static_cast<char*>(nullptr));
        std::perror("execl");
        _exit(127);
    }
    close(pipeFds[1]);
    char byte = 0;
    const bool reported = read(pipeFds[0], &byte, 1) == 1;
    const Clock::time_point painted = Clock::now();
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!reported || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the %s child failed\n", mode);
        std::exit(1);
    }
    return Milliseconds(painted - start);
}

void Startup(const char* self, int rounds) {
    std::vector<double> bare, controls, form, bareRatios, controlsRatios;
    TimeChild(self, "bare"); // warms the file cache for all three
    TimeChild(self, "controls");
    TimeChild(self, "form");
    for (int i = 0; i < rounds; ++i) {
        bare.push_back(TimeChild(self, "bare"));
        controls.push_back(TimeChild(self, "controls"));
        form.push_back(TimeChild(self, "form"));
        bareRatios.push_back(form.back() / bare.back());
        controlsRatios.push_back(form.back() / controls.back());
    }
    const auto range = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return std::pair{values.front(), values.back()};
    };
    const auto [bareLow, bareHigh] = range(bareRatios);
    const auto [controlsLow, controlsHigh] = range(controlsRatios);
    std::printf(
        "startup: bare Qt window %.1f ms, with the same controls %.1f ms, tessarin %.1f ms (medians of %d)\n",
        Median(bare), Median(controls), Median(form), rounds);
    std::printf(
        "startup: tessarin / bare window %.2f (%.2f-%.2f), / the same controls %.2f (%.2f-%.2f) (medians "
        "of the rounds' ratios)\n",
        Median(bareRatios), bareLow, bareHigh, Median(controlsRatios), controlsLow, controlsHigh);
}

// A directory of its own, made the current one for the files Generate writes.
struct ScratchDir {
    fs::path Path;
    fs::path Previous = fs::current_path();
    ScratchDir() {
        std::string pattern = (fs::temp_directory_path() / "tessarin-window-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        Path = pattern;
        fs::current_path(Path);
    }
    ~ScratchDir() {
        fs::current_path(Previous);
        fs::remove_all(Path);
    }
};

// The window, shown, with 1024 checked (`large`); `prepared` false: its preparation stopped before
// it starts.
struct ShownForm {
    TForm1 Form;
    PaintWatch Watch;
    explicit ShownForm(bool prepared = true, bool large = true) {
        if (!prepared)
            Form.Preparation().Stop();
        if (large)
            Form.RadioButton3->setChecked(true);
        Form.mainscreen->installEventFilter(&Watch);
        Form.show();
        WaitForPaint();
    }
    void WaitForPaint() {
        while (!Watch.Painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // One click on "Generate", until the new picture is painted.
    void Click() {
        Watch.Painted = false;
        Form.Button1->click();
        WaitForPaint();
    }
};

void GenerateTimes(int& argc, char** argv, int rounds) {
    TApplication application(argc, argv);
    const ScratchDir scratch;
    ShownForm shown;
    shown.Form.Preparation().Wait();

    std::vector<double> window, encode;
    for (int i = 0; i < rounds + 1; ++i) {
        Clock::time_point start = Clock::now();
        shown.Click();
        const double clicked = Milliseconds(Clock::now() - start);
        start = Clock::now();
        const std::vector<std::uint8_t> bytes =
            tessarin::EncodeJpeg(shown.Form.mainscreen->Picture(), tessarin::MazeJpegQuality);
        const double encoded = Milliseconds(Clock::now() - start);
        if (bytes.empty())
            std::exit(1);
        if (i > 0) { // the first round warms up both
            window.push_back(clicked);
            encode.push_back(encoded);
        }
    }
    const double windowMedian = Median(window), encodeMedian = Median(encode);
    std::printf("generate at 1024: libjpeg's encode %.2f ms, click until painted %.2f ms (medians of %d), "
                "ratio %.2f (range %.2f-%.2f ms for the click)\n",
                encodeMedian, windowMedian, rounds, windowMedian / encodeMedian,
                *std::min_element(window.begin(), window.end()),
                *std::max_element(window.begin(), window.end()));
}

// The first click of each size (512, the size checked at start-up, then 768, then 1024) on a window
// just shown: one that prepares its face and coders, and one whose preparation is stopped before
// it starts, which looks the face up on its first click and saves every file with libjpeg, as the
// window did before it prepared anything. Taken turn about, the clicks at once one after the
// other (the coders are still being made beside them), and with `pause` ms before each click.
void FirstTimes(int& argc, char** argv, int rounds) {
    TApplication application(argc, argv);
    const ScratchDir scratch;
    const auto firstClicks = [&](bool prepared, int pause, double* times) {
        ShownForm shown(prepared, false);
        QRadioButton* buttons[] = {shown.Form.RadioButton1, shown.Form.RadioButton2, shown.Form.RadioButton3};
        for (int size = 0; size < 3; ++size) {
            const Clock::time_point until = Clock::now() + std::chrono::milliseconds(pause);
            while (Clock::now() < until)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            buttons[size]->setChecked(true);
            const Clock::time_point start = Clock::now();
            shown.Click();
            times[size] = Milliseconds(Clock::now() - start);
        }
    };
    for (const int pause : {0, 100}) {
        std::vector<double> prepared[3], unprepared[3];
        for (int i = 0; i < rounds + 1; ++i) {
            double withPreparation[3], without[3];
            firstClicks(true, pause, withPreparation);
            firstClicks(false, pause, without);
            if (i > 0)
                for (int size = 0; size < 3; ++size) {
                    prepared[size].push_back(withPreparation[size]);
                    unprepared[size].push_back(without[size]);
                }
        }
        for (int size = 0; size < 3; ++size)
            std::printf(
                "first click at %d, %d ms after the last: %.2f ms prepared, %.2f ms unprepared (medians "
                "of %d), ratio %.2f\n",
                tessarin::SizePresets[static_cast<std::size_t>(size)].Side, pause, Median(prepared[size]),
                Median(unprepared[size]), rounds, Median(prepared[size]) / Median(unprepared[size]));
    }
}

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void Memory(int& argc, char** argv) {
    TApplication application(argc, argv);
    const ScratchDir scratch;
    ShownForm shown;
    shown.Form.Preparation().Wait();
    shown.Click();
    const long first = ResidentKiB();
    for (int i = 1; i < 100; ++i)
        shown.Click();
    const long hundredth = ResidentKiB();
    std::printf(
        "memory: resident %ld KiB after the first Generate at 1024, %ld KiB after the 100th: %+ld KiB "
        "(limit +2048)\n",
        first, hundredth, hundredth - first);
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "all";
    if (mode == "child" && argc == 4) {
        const int fd = std::atoi(argv[3]);
        int childArgc = 1;
        if (std::strcmp(argv[2], "bare") == 0)
            return ChildBare(childArgc, argv, fd);
        if (std::strcmp(argv[2], "controls") == 0)
            return ChildControls(childArgc, argv, fd);
        return ChildForm(childArgc, argv, fd);
    }
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 20;
    if (mode == "startup" || mode == "all")
        Startup(argv[0], rounds);
    // Each measurement makes an application object of its own.
    int appArgc = 1;
    if (mode == "generate" || mode == "all")
        GenerateTimes(appArgc, argv, rounds);
    if (mode == "first" || mode == "all")
        FirstTimes(appArgc, argv, rounds);
    if (mode == "memory" || mode == "all")
        Memory(appArgc, argv);
    if (mode != "startup" && mode != "generate" && mode != "first" && mode != "memory" && mode != "all") {
        std::fprintf(stderr, "usage: %s [startup|generate|first|memory|all] [rounds]\n", argv[0]);
        return 2;
    }
    return 0;
}
