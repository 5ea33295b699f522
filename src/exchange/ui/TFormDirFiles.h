#pragma once

#include "framework/ui/TFormDirAdo.h"

// "Список загруженных файлов": the exchange files loaded into the local database, newest first; the
// user picks one or several.
class TFormDirFiles : public TFormDirAdo
{
    Q_OBJECT

public:
    explicit TFormDirFiles(QWidget* parent = nullptr);

protected:
    TFormDirFiles(QWidget* parent, DeferCreate defer);
    void FormCreate() override;
    // OK closes the window only when the list has rows.
    void ActionOkExecute() override;
};

// Creates the list owned by the register window, in select mode, limited by the extra condition
// (for example "and FILE_TYPE=:FILE_TYPE" with its parameters) and positioned on the row whose
// keyField is keyValue. The caller shows it modally and on OK reads the chosen files with
// GetSelectedValues("file_id", ...).
TFormDirFiles* SelectLoadedFiles(QWidget* owner, const QString& keyField, const QString& keyValue,
                                 const QString& extraCondition, const QVariantMap& params = {});
