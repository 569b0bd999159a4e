// SPDX-License-Identifier: MIT
#include "DirectoryDialog.h"

#include "Application.h"
#include "Exceptions.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStorageInfo>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// Item data of the directory list: the entry's full path and its depth below the root.
constexpr int PathRole = Qt::UserRole;
constexpr int LevelRole = Qt::UserRole + 1;

// The layout is drawn for 96 pixels per inch; this is the client area there.
constexpr int ClientWidth = 424;
constexpr int ClientHeight = 255;

void CentreOnScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (screen == nullptr)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->geometry().center());
    window->move(frame.topLeft());
}

// Draws each directory indented by its depth, so the list reads as the way down from the root.
class TDirListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem indented(option);
        indented.rect.adjust(Indent(option, index), 0, 0, 0);
        QStyledItemDelegate::paint(painter, indented, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rwidth() += Indent(option, index);
        return size;
    }

private:
    static int Indent(const QStyleOptionViewItem& option, const QModelIndex& index) {
        return index.data(LevelRole).toInt() * option.fontMetrics.horizontalAdvance(QLatin1Char('M'));
    }
};

// A message box that places itself in the middle of the screen rather than over its parent.
class TCentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        CentreOnScreen(this);
    }
};

std::filesystem::path FileSystemPath(const QString& path) {
    const QByteArray utf8 = path.toUtf8();
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.constData()),
                                               static_cast<std::size_t>(utf8.size())));
}

std::string Utf8(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

// The root first, then each directory on the way down to `path` itself.
QStringList WayDown(const QString& path) {
    QStringList chain;
    QString step = QDir::cleanPath(path);
    for (;;) {
        chain.prepend(step);
        const QString parent = QFileInfo(step).path();
        if (QDir(step).isRoot() || parent == step)
            break;
        step = parent;
    }
    return chain;
}

// Creates `path` with every missing directory above it.
void CreateDirectory(const QString& path) {
    if (path.isEmpty() || !QDir().mkpath(path))
        throw tessarin::EInOutError("ディレクトリを作成できません");
}

} // namespace

TSelectDirDlg::TSelectDirDlg(const QString& directory, SelectDirOpts options, QWidget* parent)
    : QDialog(parent), FOptions(options),
      DirNameLabel(new QLabel(QStringLiteral("ディレクトリ名(&N):"), this)), DirEdit(new QLineEdit(this)),
      DirListLabel(new QLabel(QStringLiteral("ディレクトリ(&D):"), this)), DirList(new QListWidget(this)),
      FileListLabel(new QLabel(QStringLiteral("ファイル(&F): (*.*)"), this)), FileList(new QListWidget(this)),
      DriveLabel(new QLabel(QStringLiteral("ドライブ(&R):"), this)), DriveList(new QComboBox(this)),
      OKButton(new QPushButton(QStringLiteral("OK"), this)),
      CancelButton(new QPushButton(QStringLiteral("キャンセル"), this)) {
    setObjectName(QStringLiteral("TSelectDirDlg"));
    setWindowTitle(QStringLiteral("ディレクトリの選択"));
    setModal(true);
    // The face of the window it is opened from, where there is one.
    setAttribute(Qt::WA_WindowPropagation);
    DirNameLabel->setObjectName(QStringLiteral("DirNameLabel"));
    DirEdit->setObjectName(QStringLiteral("DirEdit"));
    DirListLabel->setObjectName(QStringLiteral("DirListLabel"));
    DirList->setObjectName(QStringLiteral("DirList"));
    FileListLabel->setObjectName(QStringLiteral("FileListLabel"));
    FileList->setObjectName(QStringLiteral("FileList"));
    DriveLabel->setObjectName(QStringLiteral("DriveLabel"));
    DriveList->setObjectName(QStringLiteral("DriveList"));
    OKButton->setObjectName(QStringLiteral("OKButton"));
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    DirNameLabel->setBuddy(DirEdit);
    DirListLabel->setBuddy(DirList);
    FileListLabel->setBuddy(FileList);
    DriveLabel->setBuddy(DriveList);

    DirList->setItemDelegate(new TDirListDelegate(DirList));
    // The file list is there to look at: grey, and nothing in it can be chosen.
    FileList->setSelectionMode(QAbstractItemView::NoSelection);
    QPalette grey = FileList->palette();
    grey.setColor(QPalette::Active, QPalette::Text, grey.color(QPalette::Disabled, QPalette::Text));
    grey.setColor(QPalette::Inactive, QPalette::Text, grey.color(QPalette::Disabled, QPalette::Text));
    FileList->setPalette(grey);
    DriveList->setEditable(false);
    OKButton->setDefault(true);

    // Without sdAllowCreate only the directories in the list can be chosen, so there is no entry.
    DirNameLabel->setVisible(FOptions.testFlag(SelectDirOpt::sdAllowCreate));
    DirEdit->setVisible(FOptions.testFlag(SelectDirOpt::sdAllowCreate));

    setTabOrder(DirEdit, DirList);
    setTabOrder(DirList, FileList);
    setTabOrder(FileList, DriveList);
    setTabOrder(DriveList, OKButton);
    setTabOrder(OKButton, CancelButton);

    connect(DirList, &QListWidget::itemDoubleClicked, this, &TSelectDirDlg::DirListOpen);
    connect(DriveList, &QComboBox::activated, this, &TSelectDirDlg::DriveListChoose);
    connect(OKButton, &QPushButton::clicked, this, &TSelectDirDlg::OKButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TSelectDirDlg::reject);

    LayOut();
    FillDriveList();
    if (!directory.isEmpty() && QFileInfo(directory).isDir()) {
        OpenDirectory(directory);
    } else {
        // A current directory removed from under the program has no path any more: the dialog
        // then opens at the root rather than empty.
        const QString current = QDir::currentPath();
        ShowDirectory(!current.isEmpty() && QFileInfo(current).isDir() ? current : QDir::rootPath());
        if (!directory.isEmpty()) {
            DirEdit->setText(directory);
            DirEdit->selectAll();
        }
    }
    DirList->setFocus();
}

QString TSelectDirDlg::Directory() const {
    return FOptions.testFlag(SelectDirOpt::sdAllowCreate) ? DirEdit->text()
                                                          : QDir::toNativeSeparators(FDirectory);
}

void TSelectDirDlg::LayOut() {
    // Positions at 96 pixels per inch, in proportion on other screens.
    const QScreen* shownOn = screen();
    const double scale = shownOn != nullptr ? shownOn->logicalDotsPerInchY() / 96.0 : 1.0;
    const auto scaled = [scale](int value) { return static_cast<int>(std::lround(value * scale)); };
    const auto place = [&scaled](QWidget* widget, int left, int top, int width, int height) {
        widget->setGeometry(scaled(left), scaled(top), scaled(width), scaled(height));
    };
    place(DirNameLabel, 8, 6, 408, 16);
    place(DirEdit, 8, 22, 408, 21);
    place(DirListLabel, 8, 50, 200, 16);
    place(DirList, 8, 66, 200, 138);
    place(FileListLabel, 216, 50, 200, 16);
    place(FileList, 216, 66, 200, 138);
    place(DriveLabel, 8, 210, 200, 16);
    place(DriveList, 8, 226, 200, 22);
    place(OKButton, 260, 224, 75, 25);
    place(CancelButton, 341, 224, 75, 25);
    setFixedSize(scaled(ClientWidth), scaled(ClientHeight));
}

void TSelectDirDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreOnScreen(this);
}

void TSelectDirDlg::DirListOpen(QListWidgetItem* item) {
    OpenLater(item->data(PathRole).toString());
}

void TSelectDirDlg::DriveListChoose(int index) {
    const QString root = DriveList->itemData(index).toString();
    // The list keeps showing the drive of the shown directory until the new one has opened.
    SelectDriveOf(FDirectory);
    OpenLater(root);
}

void TSelectDirDlg::OpenLater(const QString& path) {
    // Opening runs as an event of its own, after the mouse or key handling that asked for it has
    // finished. QtWidgets is built without exception support, so a failure must not unwind through
    // its frames: it is handed to the application's failure route here, and the dialog stays open.
    QMetaObject::invokeMethod(
        this,
        [this, path] {
            try {
                OpenDirectory(path);
            } catch (...) {
                TApplication::HandleCurrentException();
            }
        },
        Qt::QueuedConnection);
}

void TSelectDirDlg::OpenDirectory(const QString& path) {
    const QString target = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    // A directory that cannot be read, or that has gone, fails before anything moves.
    std::error_code error;
    const std::filesystem::directory_iterator probe(FileSystemPath(target), error);
    if (error || !QDir::setCurrent(target))
        throw tessarin::EInOutError("ディレクトリ " + Utf8(QDir::toNativeSeparators(target)) +
                                    " を開けません");
    ShowDirectory(QDir::currentPath());
}

void TSelectDirDlg::ShowDirectory(const QString& path) {
    FDirectory = QDir::cleanPath(path);
    FillDirList();
    FillFileList();
    SelectDriveOf(FDirectory);
    DirEdit->setText(QDir::toNativeSeparators(FDirectory));
    DirEdit->selectAll();
}

void TSelectDirDlg::FillDirList() {
    DirList->clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QStringList chain = WayDown(FDirectory);
    int level = 0;
    for (const QString& step : chain) {
        const QString name = level == 0 ? QDir::toNativeSeparators(step) : QFileInfo(step).fileName();
        auto* item = new QListWidgetItem(open, name, DirList);
        item->setData(PathRole, step);
        item->setData(LevelRole, level);
        ++level;
    }
    DirList->setCurrentRow(static_cast<int>(chain.size()) - 1);
    // Hidden directories stay out, as they do in the file managers of the platform.
    const QFileInfoList subdirectories =
        QDir(FDirectory).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& subdirectory : subdirectories) {
        auto* item = new QListWidgetItem(closed, subdirectory.fileName(), DirList);
        item->setData(PathRole, subdirectory.absoluteFilePath());
        item->setData(LevelRole, level);
    }
}

void TSelectDirDlg::FillFileList() {
    FileList->clear();
    FileList->addItems(QDir(FDirectory).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
}

void TSelectDirDlg::FillDriveList() {
    QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    std::sort(volumes.begin(), volumes.end(),
              [](const QStorageInfo& a, const QStorageInfo& b) { return a.rootPath() < b.rootPath(); });
    const QIcon drive = style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (const QStorageInfo& volume : volumes)
        if (volume.isValid() && volume.isReady())
            DriveList->addItem(drive, QDir::toNativeSeparators(volume.rootPath()), volume.rootPath());
}

void TSelectDirDlg::SelectDriveOf(const QString& path) {
    DriveList->setCurrentIndex(DriveList->findData(QStorageInfo(path).rootPath()));
}

void TSelectDirDlg::OKButtonClick() {
    const QString choice = Directory();
    if (QFileInfo(choice).isDir()) {
        accept();
    } else if (FOptions.testFlag(SelectDirOpt::sdPrompt)) {
        if (AskCreate())
            accept();
    } else if (FOptions.testFlag(SelectDirOpt::sdAllowCreate)) {
        accept();
    }
}

bool TSelectDirDlg::AskCreate() {
    TCentredMessageBox question(QMessageBox::Question, QStringLiteral("確認"),
                                QStringLiteral("指定されたディレクトリが存在しません。作成しますか？"),
                                QMessageBox::NoButton, this);
    question.setObjectName(QStringLiteral("CreateQuestion"));
    question.setAttribute(Qt::WA_WindowPropagation);
    QPushButton* yes = question.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
    QPushButton* no = question.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
    question.setDefaultButton(yes);
    question.setEscapeButton(no);
    QWidget* const focused = focusWidget();
    question.exec();
    // Without a window manager nobody gives the focus back when the box closes, and keys would
    // reach no window: the dialog takes it back itself, to where it was.
    activateWindow();
    if (focused != nullptr)
        focused->setFocus(Qt::OtherFocusReason);
    return question.clickedButton() == yes;
}

// The program has no help, so helpContext never brings a help button.
bool SelectDirectory(QString& directory, SelectDirOpts options, int /*helpContext*/, QWidget* parent) {
    QString chosen;
    {
        TSelectDirDlg dialog(directory, options, parent);
        if (dialog.exec() != QDialog::Accepted) {
            directory.clear();
            return false;
        }
        chosen = dialog.Directory();
    }
    if (options.testFlag(SelectDirOpt::sdPerformCreate) && !QFileInfo(chosen).isDir())
        CreateDirectory(chosen);
    directory = chosen;
    return true;
}
