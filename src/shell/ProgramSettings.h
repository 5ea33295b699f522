#pragma once

#include <QString>
#include <QStringList>

// The program settings kept in the settings store under the program key. They are read when the
// main window starts, changed in memory by the settings window and written when the main window
// closes.
struct ProgramSettings
{
    QString OperName;
    QString OperFIO;
    QString ConnectToTarvis = QStringLiteral("0");
    QString ServerIP;
    QString ServerPort = QStringLiteral("211");
    // The register server's certificate file (when the system's store does not vouch for it) and
    // the three texts of the login: user, password and how this workplace names itself.
    QString ServerCertificate;
    QString ServerUser;
    QString ServerPassword;
    QString ServerWorkplace;
    QString ConnectToOracle = QStringLiteral("0");
    QString ExportToOracle;
    QString NotExpandPeriod;

    void Read();
    // Writes Path and Ver, then the settings above. The store is kept readable by its owner only, as it
    // holds the register server's password.
    void Write(const QString& programPath) const;

    // The port as a number; 211 when the setting is not a number.
    int ServerPortNumber() const;

    // The addresses offered for the register server; the first is the default.
    static QStringList ServerAddresses();
};
