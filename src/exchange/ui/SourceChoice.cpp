#include "exchange/ui/SourceChoice.h"

#include "exchange/ui/TFormDirFiles.h"
#include "framework/ui/QuietComboBox.h"
#include "framework/ui/TFormDirEh.h"
#include "shell/Workplace.h"
#include "workplaces/ui/TFormDirSets.h"

#include <QComboBox>

#include <memory>

namespace {

QStringList chosenKeys(TFormDirEh& list, const QString& keyField)
{
    return list.GetSelectedValues(keyField, QStringLiteral("\n")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

bool ChooseWorkplaces(TFormDirEh& reg, QVariantList& keys)
{
    const QString current = reg.GetStr(QStringLiteral("GUID_"));
    std::unique_ptr<TFormDirSets> list(
        SelectWorkplace(&reg, current.isEmpty() ? WorkplaceField(QStringLiteral("GUID_")) : current));
    if (list->exec() != QDialog::Accepted)
        return false;
    for (const QString& key : chosenKeys(*list, QStringLiteral("GUID_")))
        keys << key;
    SetComboText(reg.EditFind, keys.isEmpty() ? QString() : list->GetStr(QStringLiteral("CLIENT")));
    return true;
}

bool ChooseLoadedFiles(TFormDirEh& reg, const QString& fileType, QVariantList& keys)
{
    std::unique_ptr<TFormDirFiles> list(SelectLoadedFiles(&reg, QStringLiteral("file_id"),
                                                          reg.GetStr(QStringLiteral("file_id")),
                                                          QStringLiteral(" and FILE_TYPE=:FILE_TYPE"),
                                                          {{QStringLiteral("FILE_TYPE"), fileType}}));
    if (list->exec() != QDialog::Accepted)
        return false;
    for (const QString& key : chosenKeys(*list, QStringLiteral("file_id")))
        keys << key.toLongLong();
    SetComboText(reg.EditFind, keys.isEmpty() ? QString() : list->GetStr(QStringLiteral("name")));
    return true;
}
