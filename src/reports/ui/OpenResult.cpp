#include "reports/ui/OpenResult.h"

#include "framework/ui/sMsg.h"
#include "reports/XlsxPackage.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

bool OpenResult(const QString& path, const QString& sheetName, QWidget* owner)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    if (!sheetName.isEmpty()) {
        try {
            ActivateSheet(path, sheetName);
        } catch (const std::exception&) {
            // The book opens on the sheet it was saved with.
        }
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())))
        InfoBox(QStringLiteral("Файл сохранен:\r\n") + QDir::toNativeSeparators(path) +
                    QStringLiteral("\r\nНа компьютере нет программы для открытия таких файлов."),
                QMessageBox::Ok, owner);
    return true;
}
