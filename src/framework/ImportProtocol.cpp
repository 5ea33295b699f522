/*
 * Keeps the protocol's lines, stamping each new line with the current time or extending the last
 * line. After each change it passes the changed line's index to the optional Changed callback.
 */
#include "framework/ImportProtocol.h"

#include "framework/sDate.h"

void ImportProtocol::LogLine(const QString& text)
{
    m_lines << Now().toString(QStringLiteral("[dd.MM.yyyy hh:mm:ss] ")) + text;
    if (Changed)
        Changed(int(m_lines.size()) - 1);
}

void ImportProtocol::LogAppend(const QString& text)
{
    if (m_lines.isEmpty()) {
        LogLine(text);
        return;
    }
    m_lines.last() += text;
    if (Changed)
        Changed(int(m_lines.size()) - 1);
}
