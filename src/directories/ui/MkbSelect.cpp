/*
 * Gives the diagnosis picker: SelectMkb opens the selection window over mkb keyed by KMKB, and
 * SetupMkbFrame hands that callback to a frame.
 */
#include "directories/ui/MkbSelect.h"

#include "framework/ui/TFormDirAdo.h"
#include "framework/ui/TFrameSel.h"

TFormDirEh* SelectMkb(QWidget*, const QString&, const QString& value, const QString&, int flags)
{
    return ShowSelectAdo(QStringLiteral("Выбор МКБ"), MkbSelectSql, QStringLiteral("KMKB"), flags, value);
}

void SetupMkbFrame(TFrameSel* frame, const QString& caption)
{
    frame->Setup(caption, QStringLiteral("mkb"), false, SelectMkb, MkbFrameSql, QStringLiteral("NMKB"),
                 QStringLiteral("KMKB"));
}
