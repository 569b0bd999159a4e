// Placeholder until the directory chooser lands.
#include "DirectoryDialog.h"

bool SelectDirectory(QString& directory, SelectDirOpts, int, QWidget*) {
    directory.clear();
    return false;
}
