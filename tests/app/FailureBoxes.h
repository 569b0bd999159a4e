// SPDX-License-Identifier: MIT
// For the window's tests: records every message box shown while it lives and answers it with its
// OK button, so no box is left waiting; and the main() that runs a Qt Test class under TApplication.
#pragma once

#include "Application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <vector>

namespace tessarin::test {

struct ShownBox {
    QString Caption;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons Buttons;
    qsizetype ButtonCount = 0;
    Qt::WindowModality Modality = Qt::NonModal;
};

class FailureBoxes : public QObject {
public:
    FailureBoxes() { Schedule(); }

    const std::vector<ShownBox>& Boxes() const { return FBoxes; }

private:
    // A fresh single-shot timer each time keeps polling inside the box's own event loop.
    void Schedule() { QTimer::singleShot(1, this, &FailureBoxes::Poll); }

    void Poll() {
        Schedule();
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || box == FLast || !box->isVisible())
            return;
        FLast = box;
        FBoxes.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                          box->buttons().size(), box->windowModality()});
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->reject();
    }

    std::vector<ShownBox> FBoxes;
    QPointer<QMessageBox> FLast;
};

// Checks one failure box: the caption, the text, the stop icon, one OK button, modal over the program.
inline void CheckFailureBox(const ShownBox& box, const QString& caption, const QString& text) {
    QCOMPARE(box.Caption, caption);
    QCOMPARE(box.Text, text);
    QCOMPARE(box.Icon, QMessageBox::Critical);
    QCOMPARE(box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.ButtonCount, 1);
    QCOMPARE(box.Modality, Qt::ApplicationModal);
}

} // namespace tessarin::test

// A Qt Test main() with the program's application object in place of QApplication.
#define TESSARIN_APP_TEST_MAIN(TestClass)                                                                    \
    int main(int argc, char** argv) {                                                                        \
        TApplication application(argc, argv);                                                                \
        TestClass test;                                                                                      \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
