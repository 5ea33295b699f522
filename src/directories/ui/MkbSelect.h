#pragma once

#include "framework/ui/TFormDirEh.h"

class TFrameSel;

// The diagnosis (ICD-10) directory as cards pick from it.

// The selection window "Выбор МКБ" over the local table mkb, keyed by KMKB; a selection callback of
// the selection frames and of SelectValue. Flags as ShowSelectAdo.
TFormDirEh* SelectMkb(QWidget* owner, const QString& keyField, const QString& value, const QString& extra,
                      int flags);

// Sets a selection frame up as a diagnosis field: the table mkb, the name NMKB shown without the
// code, picked in the "Выбор МКБ" window. The caption is "Диагноз основной" unless another is given.
void SetupMkbFrame(TFrameSel* frame, const QString& caption = QStringLiteral("Диагноз основной"));

// The statements of the window and of the frame's look-ups.
inline const QString MkbSelectSql =
    QStringLiteral("select KMKB as \"Код\", NMKB as \"Наименование\" , null as BLANK_, t.* from mkb t ");
inline const QString MkbFrameSql =
    QStringLiteral("select KMKB \"Код\", NMKB \"Наименование\",null BLANK_, t.* from mkb t ");
