// SPDX-License-Identifier: MIT
// The output directory chooser: a modal dialog that browses directories and drives (mounted file
// systems), takes a typed path, asks before a missing directory is made, and creates it.
#pragma once

#include <QDialog>
#include <QFlags>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QWidget;

enum class SelectDirOpt { sdAllowCreate = 0x1, sdPerformCreate = 0x2, sdPrompt = 0x4 };
Q_DECLARE_FLAGS(SelectDirOpts, SelectDirOpt)
Q_DECLARE_OPERATORS_FOR_FLAGS(SelectDirOpts)

// Shows "ディレクトリの選択" starting at `directory`, or at the process's current directory when it is
// empty. Returns true with the chosen text in `directory`; false (and `directory` emptied) when the
// user cancels. With sdPerformCreate a confirmed path is created with every missing parent; a path
// that cannot be created raises tessarin::EInOutError "ディレクトリを作成できません".
// helpContext 0: no help button.
bool SelectDirectory(QString& directory, SelectDirOpts options, int helpContext, QWidget* parent = nullptr);

// The dialog behind SelectDirectory. Opening a directory in its list (a double-click) or choosing a
// drive makes that directory the process's current directory; nothing restores the old one. A directory that
// cannot be opened is a tessarin::EInOutError shown in the application's failure box, and the dialog stays
// where it was. "OK", also pressed by Enter wherever the focus is, accepts the entry's text as it
// stands, after asking when it names no existing directory (sdPrompt); the dialog itself creates
// nothing.
class TSelectDirDlg : public QDialog {
    Q_OBJECT
public:
    // `directory` empty: open at the current directory. An existing directory is opened; any other
    // text is put into the entry over the current directory.
    TSelectDirDlg(const QString& directory, SelectDirOpts options, QWidget* parent = nullptr);

    // The choice: the entry's text, or the shown directory when the dialog has no entry (without
    // sdAllowCreate).
    QString Directory() const;
    // The full path of the directory the lists show.
    QString ShownDirectory() const { return FDirectory; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LayOut();
    void OpenLater(const QString& path);
    void OpenDirectory(const QString& path);
    void ShowDirectory(const QString& path);
    void FillDirList();
    void FillFileList();
    void FillDriveList();
    void SelectDriveOf(const QString& path);
    void DirListOpen(QListWidgetItem* item);
    void DriveListChoose(int index);
    void OKButtonClick();
    bool AskCreate();

    SelectDirOpts FOptions;
    QString FDirectory;

    QLabel* DirNameLabel;
    QLineEdit* DirEdit;
    QLabel* DirListLabel;
    QListWidget* DirList;
    QLabel* FileListLabel;
    QListWidget* FileList;
    QLabel* DriveLabel;
    QComboBox* DriveList;
    QPushButton* OKButton;
    QPushButton* CancelButton;
};
