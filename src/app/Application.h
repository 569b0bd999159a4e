// SPDX-License-Identifier: MIT
// The application object: the title, the windows it owns, start-up, and the one route by which a
// failure that escapes an event handler reaches the failure box.
#pragma once

#include <QApplication>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // Delivers the event; a failure of the family is shown (EAbort silently dropped), running out
    // of memory is shown as EOutOfMemory, and the event loop goes on.
    bool notify(QObject* receiver, QEvent* event) override;

    // The failure box: the message with the full-stop rule applied, the title as caption, the stop
    // icon, one OK button, modal over the program.
    void ShowException(const std::exception& failure);

    // The failure route; call it only inside a catch block. Cancels any mouse capture, drops
    // EAbort, and shows every other failure: the family's by its message, running out of memory
    // as EOutOfMemory, another std::exception by its what(), anything else as an empty box.
    void HandleException();
    // HandleException on the running TApplication; without one the failure passes on. Call it
    // only inside a catch block.
    static void HandleCurrentException();

    // The title: the program file's name without directory, cut at its first ".", every
    // character after the first in lower case ("DRAW.TEST.EXE" gives "Draw"). The name is the
    // one the program was run by (argv[0]): run through a link, the link's.
    static QString TitleFromProgramPath(const QString& programPath);
    // The message with "." appended when its last character sorts after "." as unsigned bytes.
    static QString FailureText(const QString& message);

    // The arguments the program passes on to Qt: the program's own name, and only what Qt needs
    // to reach the display ("-display NAME", "-platform NAME", also with two dashes). The window
    // takes no arguments, so "-reverse", "-geometry", "-style" and the like change nothing.
    static std::vector<char*> DisplayArguments(int argc, char** argv);

    QString Title() const { return FTitle; }

    // Makes a window of class Form, owned by the application until it ends, and stores it in
    // `reference`; the first one made is the main window. When the constructor fails,
    // `reference` is left as it was and the failure passes on.
    template <class Form> void CreateForm(Form*& reference) {
        auto form = std::make_unique<Form>();
        reference = form.get();
        FForms.push_back(std::move(form));
    }
    QWidget* MainForm() const { return FForms.empty() ? nullptr : FForms.front().get(); }

    // Shows the main window and runs the event loop until it is closed.
    void Run();

    // The entry point's work: `createForms` (CreateForm for each window), then Run. A failure
    // before the loop runs is shown in the failure box, one outside the family as an empty box.
    // Returns 0 on every path.
    int Execute(const std::function<void()>& createForms);

    // Connects `signal` to the event handler `handler` of `receiver`. The handler is entered from
    // here rather than through Qt's own slot call: QtGui and QtWidgets are built without exception
    // support, so a failure must not unwind through their frames. It is caught at the connection
    // and takes the same route as one that escapes an event handler.
    template <class Sender, class Signal, class Receiver>
    static QMetaObject::Connection ConnectHandler(const Sender* sender, Signal signal, Receiver* receiver,
                                                  void (Receiver::*handler)()) {
        return QObject::connect(sender, signal, receiver, [receiver, handler] {
            try {
                (receiver->*handler)();
            } catch (...) {
                HandleCurrentException();
            }
        });
    }

private:
    QString FTitle;
    std::vector<std::unique_ptr<QWidget>> FForms;
};
