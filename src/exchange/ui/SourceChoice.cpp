/*
 * Lets a register narrow its rows to workplaces or to loaded files. Each function opens a
 * selection list placed at the register's current key. On accept, takeChoice appends the chosen
 * keys to keys and sets the register's search box. A cancel returns false and leaves keys
 * untouched.
 */
#include "exchange/ui/SourceChoice.h"

#include "exchange/ui/TFormDirFiles.h"
#include "framework/DataSet.h"
#include "framework/ui/QuietComboBox.h"
#include "framework/ui/TFormDirEh.h"
#include "shell/Workplace.h"
#include "workplaces/ui/TFormDirSets.h"

#include <QComboBox>

#include <functional>
#include <memory>

namespace {

// The chosen keys of the list, and in the register's value box the name of the chosen row when one
// row was chosen (with several, or none, the box is emptied).
void takeChoice(TFormDirEh& list, const QString& keyField, const QString& nameField, TFormDirEh& reg,
                const std::function<QVariant(const QString&)>& keyValue, QVariantList& keys)
{
    // SkipEmptyParts keeps an empty selection from adding an empty key.
    const QStringList chosen =
        list.GetSelectedValues(keyField, QStringLiteral("\n")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& key : chosen)
        keys << keyValue(key);
    QString name;
    // locate moves the list to the chosen row, so GetStr reads that row's name.
    if (chosen.size() == 1 && list.GetDataSet()->locate({keyField}, {keys.front()}))
        name = list.GetStr(nameField);
    SetComboText(reg.EditFind, name);
}

} // namespace

bool ChooseWorkplaces(TFormDirEh& reg, QVariantList& keys)
{
    const QString current = reg.GetStr(QStringLiteral("GUID_"));
    std::unique_ptr<TFormDirSets> list(
        SelectWorkplace(&reg, current.isEmpty() ? WorkplaceField(QStringLiteral("GUID_")) : current));
    if (list->exec() != QDialog::Accepted)
        return false;
    takeChoice(
        *list, QStringLiteral("GUID_"), QStringLiteral("CLIENT"), reg,
        [](const QString& key) { return QVariant(key); }, keys);
    return true;
}

bool ChooseLoadedFiles(TFormDirEh& reg, const QString& fileType, QVariantList& keys)
{
    std::unique_ptr<TFormDirFiles> list(SelectLoadedFiles(
        &reg, QStringLiteral("file_id"), reg.GetStr(QStringLiteral("file_id")),
        QStringLiteral(" and FILE_TYPE=:FILE_TYPE"), {{QStringLiteral("FILE_TYPE"), fileType}}));
    if (list->exec() != QDialog::Accepted)
        return false;
    takeChoice(
        *list, QStringLiteral("file_id"), QStringLiteral("name"), reg,
        [](const QString& key) { return QVariant(key.toLongLong()); }, keys);
    return true;
}
