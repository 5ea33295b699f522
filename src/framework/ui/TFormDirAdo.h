#pragma once

#include "framework/ui/TFormDirEh.h"

// A register window over a query on the local database. Every register of the program derives
// from it; a register overrides ApplyParams to give its query its parameters by name.
class TFormDirAdo : public TFormDirEh
{
    Q_OBJECT

public:
    explicit TFormDirAdo(QWidget* parent = nullptr);

    void SetSqlText(const QString& text) override;
    QString GetSqlText() const override;

protected:
    TFormDirAdo(QWidget* parent, DeferCreate defer);
};

// A selection window over the shared local selection data set (the data module's ADOQuerySel): the
// given caption and SQL, select mode, search panel hidden. Flags: 1 opens it at once and moves to
// the row whose keyField is keyValue; 2 shows it modally; 4 shows it without waiting. The caller
// owns the window.
TFormDirAdo* ShowSelectAdo(const QString& caption, const QString& sql, const QString& keyField, int flags,
                           const QString& keyValue);
