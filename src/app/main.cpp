// The entry point: the application, the main window Form1, the event loop; 0 on every path.
#include "Application.h"
#include "Mainform1.h"

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    return application.Execute([&application] { application.CreateForm(Form1); });
}
