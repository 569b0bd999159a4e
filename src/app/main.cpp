// SPDX-License-Identifier: MIT
// The entry point: the application, the main window Form1, the event loop; 0 on every path.
#include "Application.h"
#include "Mainform1.h"
#include "files/StartUp.h"

#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Qt ends the program when it can reach no display at all, before any failure box could be
// shown: say why on stderr and end with 0, as every other path does.
void ReportFatalStartUp(QtMsgType type, const QMessageLogContext&, const QString& message) {
    std::fprintf(stderr, "%s\n", qUtf8Printable(message));
    if (type == QtFatalMsg)
        std::_Exit(0);
}

} // namespace

int main(int argc, char** argv) {
    tessarin::OpenMissingStandardStreams();
    // A save past a file size limit, or onto a closed pipe, fails with the failure box instead of
    // ending the program.
    tessarin::IgnoreFileSizeSignal();
    tessarin::IgnoreBrokenPipeSignal();
    const QtMessageHandler previous = qInstallMessageHandler(ReportFatalStartUp);
    std::vector<char*> arguments = TApplication::DisplayArguments(argc, argv);
    int argumentCount = static_cast<int>(arguments.size()) - 1;
    TApplication application(argumentCount, arguments.data());
    qInstallMessageHandler(previous);
    return application.Execute([&application] { application.CreateForm(Form1); });
}
