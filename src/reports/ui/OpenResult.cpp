#include "reports/ui/OpenResult.h"

#include "framework/ui/sMsg.h"
#include "reports/XlsxPackage.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

bool isSavedFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// Hands the file to the desktop; false when it has no program for it.
bool openWithDesktop(const QString& path, const QString& sheetName)
{
    if (!sheetName.isEmpty()) {
        try {
            ActivateSheet(path, sheetName);
        } catch (const std::exception&) {
            // The book opens on the sheet it was saved with.
        }
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

// One message for the saved files the desktop could not open.
void nameSavedFiles(const QStringList& paths, QWidget* owner)
{
    if (paths.isEmpty())
        return;
    QStringList shown;
    for (const QString& path : paths)
        shown << QDir::toNativeSeparators(path);
    InfoBox(
        (paths.size() == 1 ? QStringLiteral("Файл сохранен:\r\n") : QStringLiteral("Файлы сохранены:\r\n")) +
            shown.join(QStringLiteral("\r\n")) +
            QStringLiteral("\r\nНа компьютере нет программы для открытия таких файлов."),
        QMessageBox::Ok, owner);
}

} // namespace

bool OpenResult(const QString& path, const QString& sheetName, QWidget* owner)
{
    if (!isSavedFile(path))
        return false;
    if (!openWithDesktop(path, sheetName))
        nameSavedFiles({path}, owner);
    return true;
}

int OpenResults(const QStringList& paths, QWidget* owner)
{
    int saved = 0;
    QStringList notOpened;
    for (const QString& path : paths) {
        if (!isSavedFile(path))
            continue;
        ++saved;
        if (!openWithDesktop(path, {}))
            notOpened << path;
    }
    nameSavedFiles(notOpened, owner);
    return saved;
}
