// The output directory chooser: a modal dialog that browses directories and drives (mounted file
// systems), takes a typed path, asks before a missing directory is made, and creates it.
#pragma once

#include <QFlags>
#include <QString>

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
