#pragma once

#include "framework/ui/TFormDirEh.h"

// A register window over a data set of the central register (for now the central database
// connection). It is created without a data set.
class TFormDirCds : public TFormDirEh
{
    Q_OBJECT

public:
    explicit TFormDirCds(QWidget* parent = nullptr);

    void SetSqlText(const QString& text) override;
    QString GetSqlText() const override;

protected:
    TFormDirCds(QWidget* parent, DeferCreate defer);
};

// A selection window over the shared central selection data set (the data module's CdsSel); flags
// as ShowSelectAdo.
TFormDirCds* ShowSelectCds(const QString& caption, const QString& sql, const QString& keyField, int flags,
                           const QString& keyValue);
