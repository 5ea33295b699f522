#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class DataSet;

// The identity of a workplace as the settings window edits it: where it is set up (a unit of the
// territorial fund or an insurance company), the name chosen from the matching directory, the code
// derived from that name, its territory and its own name. Everything here works on plain values or
// data sets; the window only gathers and shows them.

// The item index of "Установлено в" (sets.SMO).
enum WorkplaceKind : int {
    FundUnitKind = 0, // "Филиал территориального фонда ОМС"
    InsurerKind = 1,  // "Страховая медицинская компания"
};

// The items of "Установлено в", in item-index order.
const QStringList& WorkplaceKindItems();

// The names a workplace of the kind chooses from: the active insurers of smo.dat, or the fixed list
// of fund units. Empty for any other value.
QStringList WorkplaceNames(int kind);

// The code of the chosen name (sets.SMO_ID). An insurer: SMO_ID of the row of the insurer file whose
// name equals it, looked up among all rows, inactive ones included, so that of two rows with one
// name the first wins. A fund unit: its 1-based position in the fund-unit list. 0 when the name is
// not there.
int DeriveSmoId(int kind, const QString& name, const QStringList& companyNames, const QList<int>& companyIds,
                const QStringList& fundUnits);
// The same over the directory files and the fixed fund-unit list.
int DeriveSmoId(int kind, const QString& name);

// The fund unit at this 1-based position keeps a structural unit from "dept.txt".
inline constexpr int FundUnitWithStructuralUnits = 14;

// What the user chose on the general page.
struct WorkplaceChoice
{
    int kind = -1; // item index of "Установлено в"; -1 when nothing is selected
    QString name;  // the company or fund unit, as typed or chosen
    QString client;
    QString territory;
    QString structuralUnit;
};

// The lists the choice is checked against.
struct WorkplaceLists
{
    QStringList names; // WorkplaceNames(kind)
    QStringList territories;
    QStringList structuralUnits;
};

// The control a failed check points at.
enum class WorkplaceField { Kind, Name, Client, Territory, StructuralUnit };

struct WorkplaceCheckFailure
{
    WorkplaceField field;
    QString message;
};

// The checks of saving, in their order; the first failure is returned. A name, territory or
// structural unit counts as chosen when it equals an item of its list without regard to case; it is
// then given the list's own spelling. The client is trimmed. The structural unit is checked only
// when `checkStructuralUnit` (it belongs to this workplace's settings, not to a row of sets).
std::optional<WorkplaceCheckFailure>
CheckWorkplaceChoice(WorkplaceChoice& choice, const WorkplaceLists& lists, bool checkStructuralUnit = true);

// The columns of a row of sets that the settings window writes.
struct WorkplaceRow
{
    QString ver;
    QString guid;
    int smo = -1; // -1 when NULL
    QString smoName;
    int smoId = 0;
    QString terrName;
    QString client;
};

// The current row of a data set over sets.
WorkplaceRow ReadWorkplaceRow(DataSet* row);

// Writes the row into the current row of the data set (or into a new row when it is empty and
// `insertWhenEmpty`) and posts it; a failing post cancels the edit and raises the error.
void WriteWorkplaceRow(DataSet* row, const WorkplaceRow& values, bool insertWhenEmpty = false);

// Writes the local workplace row (the first row of sets, a new one when the table is empty) through
// the data set that holds it ("select * from sets order by sets_id") and reopens it. Requires the
// local database to be open.
void SaveLocalWorkplaceRow(DataSet& sets, const WorkplaceRow& values);
