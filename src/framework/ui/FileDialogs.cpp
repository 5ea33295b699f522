#include "framework/ui/FileDialogs.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLocale>

namespace {

// The file model's columns.
constexpr int SizeColumn = 1;
constexpr int DateColumn = 3;

struct NamedType
{
    const char* suffix;
    const char* name;
};

// Types by the extension, in lower case; the files of the program folder first.
constexpr NamedType NamedTypes[] = {
    {"xml", "Файл XML"},
    {"dat", "Файл данных"},
    {"db", "База данных SQLite"},
    {"sqlite", "База данных SQLite"},
    {"sqlite3", "База данных SQLite"},
    {"md_", "Шаблон базы данных"},
    {"udl", "Файл подключения"},
    {"ini", "Файл настроек"},
    {"log", "Журнал"},
    {"txt", "Текстовый документ"},
    {"xlsx", "Электронная таблица"},
    {"xls", "Электронная таблица"},
    {"dbf", "Таблица DBF"},
    {"mdb", "База данных Access"},
    {"accdb", "База данных Access"},
    {"zip", "Архив ZIP"},
    {"rar", "Архив RAR"},
    {"arj", "Архив ARJ"},
    {"7z", "Архив 7z"},
    {"pdf", "Документ PDF"},
};

// What SQLite and the program keep beside a database ("Orvela.db-wal", "Orvela.db-lock", ...).
constexpr NamedType DatabaseCompanions[] = {
    {"-wal", "Журнал базы данных"},
    {"-journal", "Журнал базы данных"},
    {"-shm", "Служебный файл базы данных"},
    {"-lock", "Служебный файл базы данных"},
};

FileTypeIconProvider& sharedIconProvider()
{
    // Shared by every dialog: the file model keeps a pointer to it after its dialog is gone.
    static FileTypeIconProvider provider;
    return provider;
}

} // namespace

QString FileTypeName(const QFileInfo& info)
{
    if (info.isRoot())
        return QStringLiteral("Диск");
    if (info.isDir())
        return QStringLiteral("Папка");
    const QString name = info.fileName().toLower();
    for (const NamedType& companion : DatabaseCompanions) {
        if (name.endsWith(QLatin1String(companion.suffix)))
            return QString::fromUtf8(companion.name);
    }
    const QString suffix = info.suffix().toLower();
    if (suffix.isEmpty())
        return QStringLiteral("Файл");
    for (const NamedType& type : NamedTypes) {
        if (suffix == QLatin1String(type.suffix))
            return QString::fromUtf8(type.name);
    }
    return QStringLiteral("Файл ") + info.suffix().toUpper();
}

QString FileSizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 байт").arg(bytes);
    static const char* const units[] = {"КБ", "МБ", "ГБ", "ТБ"};
    double value = double(bytes) / 1024.0;
    int unit = 0;
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    return QLocale(QLocale::Russian, QLocale::Russia).toString(value, 'f', 1) + QLatin1Char(' ') +
           QString::fromUtf8(units[unit]);
}

FileTypeIconProvider::FileTypeIconProvider()
{
    setOptions(DontUseCustomDirectoryIcons);
}

QIcon FileTypeIconProvider::icon(const QFileInfo& info) const
{
    // Qt's own provider looks into the file for its type, which would drop the database's locks.
    if (info.isRoot())
        return icon(Drive);
    return icon(info.isDir() ? Folder : File);
}

QString FileTypeIconProvider::type(const QFileInfo& info) const
{
    return FileTypeName(info);
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!files || role != Qt::DisplayRole || (index.column() != SizeColumn && index.column() != DateColumn))
        return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    if (index.column() == DateColumn) {
        const QDateTime modified = files->lastModified(source);
        return modified.isValid() ? modified.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QString();
    }
    if (files->isDir(source))
        return QString();
    return FileSizeText(files->size(source));
}

ProgramFileDialog::ProgramFileDialog(QWidget* parent, const QString& caption, const QString& folder,
                                     const QString& filter)
    : QFileDialog(parent, caption, folder, filter)
{
    // Qt's widget dialog: the desktop's dialogs read the files they show. The file model asks the
    // icon provider only as the folder's entries reach the window's thread, so giving it here, before
    // the dialog runs, is in time for the first folder too.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setIconProvider(&sharedIconProvider());
    setProxyModel(new FileListModel(this));
}

QString ProgramFileDialog::OpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                        const QString& filter)
{
    ProgramFileDialog dialog(parent, caption, folder, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
