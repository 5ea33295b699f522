/*
 * Builds the progress window's two labels from the position, the maximum and the seconds elapsed.
 */
#include "framework/ProgressText.h"

#include "framework/sDate.h"

#include <cmath>

QString ProgressSpeedText(int position, int maximum, double elapsedSeconds)
{
    QString text = QStringLiteral("Тек %1 из %2").arg(position).arg(maximum);
    // The speed is skipped under one second; 50 rows in 10 seconds gives 5.
    if (elapsedSeconds >= 1.0)
        text += QStringLiteral(". Скор %1 з/с").arg(std::llround(position / elapsedSeconds));
    return text;
}

QString ProgressTimeText(int position, int maximum, double elapsedSeconds)
{
    return ElapsedText(elapsedSeconds, maximum, position);
}
