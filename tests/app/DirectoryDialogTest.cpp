// Placeholder until the directory chooser lands.
#include <QTest>

class DirectoryDialogTest : public QObject {
    Q_OBJECT
};

QTEST_MAIN(DirectoryDialogTest)
#include "DirectoryDialogTest.moc"
