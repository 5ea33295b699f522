/*
 * Moves the program settings between the settings store and memory. Read fills each field from its
 * key under the program key, falling back to the field's default where one is given. Write stores
 * the fields back after the program's path and version, then syncs the store and keeps it private.
 * ServerPortNumber turns the stored port text into a usable number. The default server address
 * comes from ServerAddresses, so a site's configured list also decides the address used on first
 * read.
 */
#include "shell/ProgramSettings.h"

#include "framework/sSettings.h"
#include "shell/Schema.h"

void ProgramSettings::Read()
{
    OperName = RegReadString({}, QStringLiteral("OperName"));
    OperFIO = RegReadString({}, QStringLiteral("OperFIO"));
    ConnectToTarvis = RegReadString({}, QStringLiteral("ConnectToTarvis"), QStringLiteral("0"));
    // With no stored address, the first offered address is used; value(0) gives an empty string if
    // the list is empty, for example when the configured text holds only semicolons.
    ServerIP = RegReadString({}, QStringLiteral("ServerIP"), ServerAddresses().value(0));
    ServerPort = RegReadString({}, QStringLiteral("ServerPort"), QStringLiteral("211"));
    ServerCertificate = RegReadString({}, QStringLiteral("ServerCertificate"));
    ServerUser = RegReadString({}, QStringLiteral("ServerUser"));
    ServerPassword = RegReadString({}, QStringLiteral("ServerPassword"));
    ServerWorkplace = RegReadString({}, QStringLiteral("ServerWorkplace"));
    ConnectToOracle = RegReadString({}, QStringLiteral("ConnectToOracle"), QStringLiteral("0"));
    ExportToOracle = RegReadString({}, QStringLiteral("ExportToOracle"));
    NotExpandPeriod = RegReadString({}, QStringLiteral("NotExpandPeriod"));
}

void ProgramSettings::Write(const QString& programPath) const
{
    RegWriteString({}, QStringLiteral("Path"), programPath);
    RegWriteString({}, QStringLiteral("Ver"), ProgramVersion);
    RegWriteString({}, QStringLiteral("OperName"), OperName);
    RegWriteString({}, QStringLiteral("OperFIO"), OperFIO);
    RegWriteString({}, QStringLiteral("ConnectToTarvis"), ConnectToTarvis);
    RegWriteString({}, QStringLiteral("ServerIP"), ServerIP);
    RegWriteString({}, QStringLiteral("ServerPort"), ServerPort);
    RegWriteString({}, QStringLiteral("ServerCertificate"), ServerCertificate);
    RegWriteString({}, QStringLiteral("ServerUser"), ServerUser);
    RegWriteString({}, QStringLiteral("ServerPassword"), ServerPassword);
    RegWriteString({}, QStringLiteral("ServerWorkplace"), ServerWorkplace);
    RegWriteString({}, QStringLiteral("ConnectToOracle"), ConnectToOracle);
    RegWriteString({}, QStringLiteral("ExportToOracle"), ExportToOracle);
    RegWriteString({}, QStringLiteral("NotExpandPeriod"), NotExpandPeriod);
    RegSync();
    RegKeepPrivate();
}

int ProgramSettings::ServerPortNumber() const
{
    bool ok = false;
    const int port = ServerPort.trimmed().toInt(&ok);
    // Spaces around the number are ignored. Text that is not a number, or a number outside
    // 1..65535, gives 211: "0", "70000" and "abc" all fall back to it.
    return ok && port > 0 && port < 65536 ? port : 211;
}

QStringList ProgramSettings::ServerAddresses()
{
    // The register servers of the fund; kept in the settings store so that a site can change them.
    const QString configured = RegReadString(QStringLiteral("Servers"), QStringLiteral("Addresses"));
    // The configured list is separated by ';' and empty pieces are dropped, so "a;;b;" gives two
    // addresses; without a configured list the four built-in ones apply.
    if (!configured.isEmpty())
        return configured.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return {QStringLiteral("10.10.1.11"), QStringLiteral("10.10.1.12"), QStringLiteral("10.10.2.11"),
            QStringLiteral("10.10.2.12")};
}
