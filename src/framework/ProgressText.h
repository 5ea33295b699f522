#pragma once

#include <QString>

// The labels of the progress window, from its position, maximum and the seconds since it started.

// "Тек 50 из 100", and once at least one second has passed ". Скор 5 з/с" (rows a second, rounded).
QString ProgressSpeedText(int position, int maximum, double elapsedSeconds);

// "00:00:10 (ост 00:00:10)": the elapsed time and the remaining time estimated from the speed so far;
// "(неизв.)" in place of the remaining time at position 0.
QString ProgressTimeText(int position, int maximum, double elapsedSeconds);
