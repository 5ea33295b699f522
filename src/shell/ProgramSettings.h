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
    QString ConnectToOracle = QStringLiteral("0");
    QString ExportToOracle;
    QString NotExpandPeriod;

    void Read();
    // Writes Path and Ver, then the eight settings above.
    void Write(const QString& programPath) const;

    // The port as a number; 211 when the setting is not a number.
    int ServerPortNumber() const;

    // The addresses offered for the register server; the first is the default.
    static QStringList ServerAddresses();
};
