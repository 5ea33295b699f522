#pragma once

#include <QFileDialog>
#include <QFileIconProvider>
#include <QIdentityProxyModel>

// The program's file dialogs. Every file dialog of the program is a ProgramFileDialog (or one of its
// static functions), never QFileDialog's own static functions, for two reasons:
//
// - The database's locks. SQLite's locks on the database file and its "-wal" and "-shm" are POSIX
//   locks, which belong to the process: when any other code of the process opens and closes one of
//   these files, every lock the process holds on it is gone, and another copy of the program may then
//   checkpoint and delete the WAL under this one. Qt's own icon provider reads each file of the folder
//   it shows to tell its type; the desktop's native dialogs do the same inside the process. The
//   program's dialogs are Qt's widget dialog with FileTypeIconProvider, which tells types by name.
// - Russian throughout: the types are named in Russian, dates are shown as dd.MM.yyyy and sizes in
//   Russian units whatever the system's locale (Qt's file model takes those from the system's).

// Tells a file's type and icon from its name and the kind of entry (folder or file) alone; never
// opens a file.
class FileTypeIconProvider : public QFileIconProvider
{
public:
    FileTypeIconProvider();
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};

// The Russian type name of a file by its name: "Папка", "Файл XML", "База данных SQLite", ... and
// "Файл ABC" for any other extension.
QString FileTypeName(const QFileInfo& info);

// The file list of a program file dialog: the file model's rows with sizes in Russian units and the
// modification time as "dd.MM.yyyy HH:mm".
class FileListModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override;
};

// The size of a file in Russian units: "512 байт", "12,1 КБ", "4,8 МБ".
QString FileSizeText(qint64 bytes);

class ProgramFileDialog : public QFileDialog
{
    Q_OBJECT

public:
    ProgramFileDialog(QWidget* parent, const QString& caption, const QString& folder = {},
                      const QString& filter = {});

    // An existing file to open; empty when cancelled.
    static QString OpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                const QString& filter);
};
