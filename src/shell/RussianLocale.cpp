/*
 * Makes Russian the default locale, and for the windowed program also installs Qt's own qtbase
 * translation, loaded from Qt's translations path.
 */
#include "shell/RussianLocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void SetRussianDefaultLocale()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

bool InstallRussianLocale(QCoreApplication& app)
{
    SetRussianDefaultLocale();
    const QLocale russian;
    // qtbase holds the texts of the standard buttons and dialogs of Qt Widgets.
    auto* translator = new QTranslator(&app);
    // Looks for the qtbase translation matching the default locale; when it is not found, the
    // translator is deleted and nothing is installed.
    if (!translator->load(russian, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}
