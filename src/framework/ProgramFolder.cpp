/*
 * Finds the program's writable data folder and its assets folder. It fills the data folder with
 * copies of the asset files that are missing there, but leaves the help files in the assets.
 */
#include "framework/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString ConfiguredProgramFolder()
{
    // An environment variable overrides the folder; otherwise a subfolder of the generic data
    // location is used, made absolute.
    QString folder = qEnvironmentVariable("ORVELA_HOME");
    if (folder.isEmpty())
        folder =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/orvela");
    return QDir(folder).absolutePath();
}

QString ProgramFolder()
{
    const QString folder = ConfiguredProgramFolder();
    // The folder is created on every call, and a failure to create it is not reported.
    QDir().mkpath(folder);
    return folder;
}

QString ProgramPath(const QString& fileName)
{
    return QDir(ProgramFolder()).filePath(fileName);
}

QString ProgramBaseName()
{
    return QStringLiteral("Orvela");
}

QString AssetsFolder()
{
    const QString fromEnv = qEnvironmentVariable("ORVELA_ASSETS");
    if (!fromEnv.isEmpty())
        return fromEnv;
    // The application directory is known only once a QCoreApplication exists; without one, only
    // the environment and the build-time path are used.
    if (QCoreApplication::instance()) {
        const QString appDir = QCoreApplication::applicationDirPath();
        for (const QString& candidate :
             QStringList{appDir + QStringLiteral("/assets"), appDir + QStringLiteral("/../share/orvela")}) {
            // A candidate counts only when the file checked here exists in it.
            if (QFileInfo(candidate + "/Orvela.md_").exists())
                return QDir(candidate).absolutePath();
        }
    }
    return QStringLiteral(ORVELA_BUILD_ASSETS_DIR);
}

namespace {

const QString GuideFolderName = QStringLiteral("help");

} // namespace

QString GuideFolder()
{
    return QDir(AssetsFolder()).filePath(GuideFolderName);
}

void ProvisionProgramFolder()
{
    const QDir assets(AssetsFolder());
    const QDir target(ProgramFolder());
    QDirIterator it(assets.absolutePath(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = assets.relativeFilePath(source);
        // Help files stay in the assets, where GuideFolder reads them.
        if (relative.startsWith(GuideFolderName + QLatin1Char('/')))
            continue;
        const QString destination = target.filePath(relative);
        // Existing files are never overwritten, so changed copies survive later runs.
        if (QFileInfo::exists(destination))
            continue;
        QDir().mkpath(QFileInfo(destination).absolutePath());
        QFile::copy(source, destination);
        // Each copy is set to 0644: owner read-write, group and others read-only.
        QFile(destination)
            .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
}
