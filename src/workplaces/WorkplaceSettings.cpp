/*
 * Validates and stores a workplace's identity. The checks match the user's texts against directory
 * lists without regard to case and replace them with the list's spelling. The SMO_ID is derived
 * from the chosen name's place in those lists. Rows of sets pass to and from a plain WorkplaceRow
 * through a DataSet. The local row is saved by reopening its data set, writing the first row and
 * reopening it again.
 */
#include "workplaces/WorkplaceSettings.h"

#include "directories/Directories.h"
#include "framework/DataSet.h"

namespace {

// The position of the text in the list: the exact item, else the first item equal to it without
// regard to case; -1 when there is none.
int itemIndex(const QStringList& list, const QString& text)
{
    const QString wanted = text.trimmed();
    // A blank or all-space text matches nothing, even when the list holds an empty item.
    if (wanted.isEmpty())
        return -1;
    // The exact match comes first, so of items differing only in case the one spelled as typed
    // wins: "abc" in ["ABC", "abc"] gives 1.
    const int exact = int(list.indexOf(wanted));
    if (exact >= 0)
        return exact;
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Gives the text its list's spelling; false when it is not in the list.
bool takeListSpelling(QString& text, const QStringList& list)
{
    const int index = itemIndex(list, text);
    if (index < 0)
        return false;
    text = list[index];
    return true;
}

WorkplaceCheckFailure failure(WorkplaceField field, const char* message)
{
    return {field, QString::fromUtf8(message)};
}

} // namespace

const QStringList& WorkplaceKindItems()
{
    static const QStringList items{QStringLiteral("Филиал территориального фонда ОМС"),
                                   QStringLiteral("Страховая медицинская компания")};
    return items;
}

QStringList WorkplaceNames(int kind)
{
    switch (kind) {
    case FundUnitKind:
        return FundUnits();
    case InsurerKind:
        return ActiveCompanyNames();
    default:
        return {};
    }
}

int DeriveSmoId(int kind, const QString& name, const QStringList& companyNames, const QList<int>& companyIds,
                const QStringList& fundUnits)
{
    if (kind == InsurerKind) {
        const qsizetype row = companyNames.indexOf(name);
        // Names and ids are parallel lists; a name that is not found, or a row past the end of the
        // ids, gives 0.
        return row >= 0 && row < companyIds.size() ? companyIds[row] : 0;
    }
    if (kind == FundUnitKind) {
        const qsizetype position = fundUnits.indexOf(name);
        // Positions are 0-based, so the first fund unit gets 1 and 0 is left to mean "not found".
        return position >= 0 ? int(position) + 1 : 0;
    }
    return 0;
}

int DeriveSmoId(int kind, const QString& name)
{
    return DeriveSmoId(kind, name, CompanyNames(), CompanyIds(), FundUnits());
}

std::optional<WorkplaceCheckFailure>
CheckWorkplaceChoice(WorkplaceChoice& choice, const WorkplaceLists& lists, bool checkStructuralUnit)
{
    if (choice.kind != FundUnitKind && choice.kind != InsurerKind)
        return failure(WorkplaceField::Kind, "Некорректно указано место установки программы");
    if (!takeListSpelling(choice.name, lists.names))
        return failure(WorkplaceField::Name, "Укажите наименование СМО/филиала TARVIS из справочника");
    choice.client = choice.client.trimmed();
    if (choice.client.isEmpty())
        return failure(WorkplaceField::Client, "Не указано рабочее место");
    // An insurer has no territory or structural unit, so its checks end here.
    if (choice.kind != FundUnitKind)
        return std::nullopt;
    if (!takeListSpelling(choice.territory, lists.territories))
        return failure(WorkplaceField::Territory, "Укажите территорию СМО/филиала TARVIS из справочника");
    // The name already carries the list's spelling, so indexOf is exact: the fourteenth name,
    // index 13, is the one that keeps structural units.
    const bool keepsStructuralUnits = lists.names.indexOf(choice.name) == FundUnitWithStructuralUnits - 1;
    if (checkStructuralUnit && keepsStructuralUnits &&
        !takeListSpelling(choice.structuralUnit, lists.structuralUnits))
        return failure(WorkplaceField::StructuralUnit, "Укажите структурное подразделение из справочника");
    return std::nullopt;
}

WorkplaceRow ReadWorkplaceRow(DataSet* row)
{
    WorkplaceRow values;
    if (!row || !row->isOpen() || row->isEmpty())
        return values;
    values.ver = FieldText(QStringLiteral("VER"), row);
    values.guid = FieldText(QStringLiteral("GUID_"), row);
    const QVariant smo = row->fieldValue(QStringLiteral("SMO"));
    bool isNumber = false;
    // SMO is parsed from text, so an integer and a numeric string both give the kind; NULL or a
    // non-numeric value gives -1.
    const int kind = smo.toString().trimmed().toInt(&isNumber);
    values.smo = !smo.isNull() && isNumber ? kind : -1;
    values.smoName = FieldText(QStringLiteral("SMONAME"), row);
    values.smoId = FieldInt(QStringLiteral("SMO_ID"), row);
    values.terrName = FieldText(QStringLiteral("TERRNAME"), row);
    values.client = FieldText(QStringLiteral("CLIENT"), row);
    return values;
}

void WriteWorkplaceRow(DataSet* row, const WorkplaceRow& values, bool insertWhenEmpty)
{
    // A row is inserted only when asked and the set is empty; otherwise the current row is edited,
    // so the caller must position it first.
    if (insertWhenEmpty && row->isEmpty())
        row->insert();
    else
        row->edit();
    try {
        row->setFieldValue(QStringLiteral("VER"), values.ver);
        row->setFieldValue(QStringLiteral("GUID_"), values.guid);
        row->setFieldValue(QStringLiteral("SMO"), values.smo);
        row->setFieldValue(QStringLiteral("SMONAME"), values.smoName);
        row->setFieldValue(QStringLiteral("SMO_ID"), values.smoId);
        row->setFieldValue(QStringLiteral("TERRNAME"), values.terrName);
        row->setFieldValue(QStringLiteral("CLIENT"), values.client);
        row->post();
    } catch (...) {
        // Cancelling drops the half-set values and leaves edit state before the error is raised
        // again.
        row->cancel();
        throw;
    }
}

void SaveLocalWorkplaceRow(DataSet& sets, const WorkplaceRow& values)
{
    // Reopening first makes the write land on the current first row by SETS_ID.
    sets.close();
    sets.open();
    sets.first();
    WriteWorkplaceRow(&sets, values, true);
    // Reopening after the post re-reads the stored row and leaves it current for readers of the
    // data set.
    sets.close();
    sets.open();
    sets.first();
}
