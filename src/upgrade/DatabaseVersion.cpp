/*
 * Classifies the local database's version text against the program's, and builds the user message
 * for each verdict other than Current. The newer and not-upgraded messages share two opening lines
 * naming both versions.
 */
#include "upgrade/DatabaseVersion.h"

#include "framework/sSettings.h"
#include "shell/Schema.h"

#include <QStringList>

namespace {

// "Верcия" is written with a Latin "c" as its fourth letter, as every copy of the program shows it.
QString runningVersionLines(const QString& version)
{
    return QStringLiteral("Запущено приложение версии ") + ProgramVersion + QStringLiteral("\r\nВер") +
           QLatin1Char('c') + QStringLiteral("ия базы данных ") + version + QStringLiteral("\r\n");
}

} // namespace

DatabaseVersionVerdict CheckDatabaseVersion(const QString& version)
{
    // The too-old test comes first, so a version below "0.40" is TooOld even though it is also
    // below the program's.
    if (QString::compare(version, OldestUpgradableVersion, Qt::CaseSensitive) < 0)
        return DatabaseVersionVerdict::TooOld;
    // For example, with a program at "0.98", "0.97" gives NotUpgraded and "0.99" gives Newer.
    const int order = QString::compare(version, ProgramVersion, Qt::CaseSensitive);
    if (order > 0)
        return DatabaseVersionVerdict::Newer;
    if (order < 0)
        return DatabaseVersionVerdict::NotUpgraded;
    return DatabaseVersionVerdict::Current;
}

QString SupportContact()
{
    return RegReadString({}, QStringLiteral("SupportContact"),
                         QStringLiteral("Фонд TARVIS, телефон техподдержки (000) 000-00-00"));
}

QString TooOldDatabaseMessage(const QString& supportContact)
{
    // Lines are joined with CR LF, with the support contact last and no line break after it.
    return QStringList{QStringLiteral("У вас слишком старая версия программы.    "),
                       QStringLiteral("Необходимо прежде произвести              "),
                       QStringLiteral("промежуточное обновление программы        "),
                       QStringLiteral("до версии от 0.40, дистрибутив которой    "),
                       QStringLiteral("можно запросить по телефону техподдержки  "),
                       supportContact}
        .join(QStringLiteral("\r\n"));
}

QString NewerDatabaseMessage(const QString& version)
{
    // runningVersionLines ends with CR LF, so the closing words start a line of their own.
    return runningVersionLines(version) + QStringLiteral("Обновите программу");
}

QString NotUpgradedDatabaseMessage(const QString& version, const QString& logFile)
{
    return runningVersionLines(version) + QStringLiteral("Не прошло обновление базы данных до ") +
           ProgramVersion + QStringLiteral("\r\nСм. лог ") + logFile;
}
