// The application object: the title, and the one place where failures that escape an event
// handler are caught and shown in the failure box.
#pragma once

#include <QApplication>
#include <QString>

#include <exception>

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    // Delivers the event; a failure of the family is shown (EAbort silently dropped), running out
    // of memory is shown as EOutOfMemory, and the event loop goes on.
    bool notify(QObject* receiver, QEvent* event) override;

    // The failure box: the message with the full-stop rule applied, the title as caption, the stop
    // icon, one OK button, modal over the program.
    void ShowException(const std::exception& failure);

    // The title: the program file's name without directory, cut at its first ".", every
    // character after the first in lower case ("DRAW.TEST.EXE" gives "Draw").
    static QString TitleFromProgramPath(const QString& programPath);
    // The message with "." appended when its last character sorts after "." as unsigned bytes.
    static QString FailureText(const QString& message);

    QString Title() const { return FTitle; }

private:
    QString FTitle;
};
