#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The protocol of an import: lines stamped "[dd.mm.yyyy hh:nn:ss] ", some texts appended to the last
// line. The information window shows it as it grows; the batch program prints it.
class ImportProtocol
{
public:
    // Starts a new line with the current time.
    void LogLine(const QString& text);
    // Appends to the last line (starts one when there is none).
    void LogAppend(const QString& text);

    const QStringList& Lines() const { return m_lines; }
    QString Text() const { return m_lines.join(QLatin1Char('\n')); }
    void Clear() { m_lines.clear(); }

    // Called after every change with the index of the line that was added or changed.
    std::function<void(int line)> Changed;

private:
    QStringList m_lines;
};
