#pragma once

class QCoreApplication;

// The program speaks Russian: the Russian locale becomes the default (numbers, dates, the texts of
// standard dialogs), and Qt's own Russian translations are installed, so that the standard buttons
// ("Да", "Нет", "Отмена") and the file dialogs speak Russian too. True when the translations were
// found (Debian's qt6-translations-l10n); without them the program works with Qt's English texts.
bool InstallRussianLocale(QCoreApplication& app);

// The Russian locale as the default alone, for a program without windows: numbers and dates it
// prints or writes take the same form as the windowed program's, whatever the system's locale.
void SetRussianDefaultLocale();
