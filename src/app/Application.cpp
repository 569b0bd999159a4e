// Placeholder until the window lands.
#include "Application.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}
bool TApplication::notify(QObject* receiver, QEvent* event) { return QApplication::notify(receiver, event); }
void TApplication::ShowException(const std::exception&) {}
QString TApplication::TitleFromProgramPath(const QString& programPath) { return programPath; }
QString TApplication::FailureText(const QString& message) { return message; }
