/*
 * Turns the period dialog's filter values into a report's SQL condition, its parameter values and
 * the words for the result file and folder names. CheckTerrLpu runs first: it takes the lpu
 * table's spelling of the territory and the organisation and fills LpuNpp. BuildCondition then
 * filters the organisation on that number, and ApplyParams turns it back into a whole number for
 * the query. Every box goes through a FieldFilter: "!" tests that the field is empty, "*" that it
 * is filled, and any other text compares the field with a parameter. The collected words are then
 * cut down to characters allowed in file and folder names.
 */
#include "framework/TerrLpuFilter.h"

#include "framework/DataSet.h"
#include "framework/sDate.h"

namespace {

const QString TerritoryLookupSql = QStringLiteral("select * from lpu where lcase(TerrName)=lcase(:TerrName)");
const QString FacilityLookupSql =
    QStringLiteral("select * from lpu where lcase(TerrName)=lcase(:TerrName) and  lcase(Name)=lcase(:Name)");

// What one of the five medical-organisation boxes appends for "!", for "*" and for a value.
struct FieldFilter
{
    // Every condition fragment starts with " and " so that it can follow an existing where clause,
    // and every word starts with a blank that separates it from the words before it.
    const char* emptyCondition;
    const char* emptyWord;
    const char* filledCondition;
    const char* filledWord;
    const char* valueCondition; // with the parameter of the value
};

const FieldFilter TerrFilter{" and c.TERR=''", " терр_не_указана", " and c.TERR<>''", " терр_указана",
                             " and c.TERR=:TERR"};
const FieldFilter LpuFilter{" and c.LPUNPP IS NULL", " МО_не_указана", " and c.LPUNPP IS NOT NULL",
                            " МО_указана", " and c.LPUNPP=:LPUNPP"};
const FieldFilter ServFilter{" and c.LPUSERV =''", " служба_не_указана", " and c.LPUSERV <>''",
                             " служба_указана", " and c.LPUSERV=:LPUSERV"};
const FieldFilter SpecFilter{" and c.LPUSPEC=''", " спец_не_указана", " and c.LPUSPEC<>''", " спец_указана",
                             " and c.LPUSPEC=:LPUSPEC"};
const FieldFilter LpuDeptFilter{" and c.LPUDEPT=''", " подразделение_МО_не_указано", " and c.LPUDEPT<>''",
                                " подразделение_указано", " and c.LPUDEPT=:LPUDEPT"};
// The insurer's or fund's department list offers "!" and "*" as well; they mean what they mean in
// the other boxes instead of looking for a department literally named "!" or "*".
const FieldFilter DeptFilter{" and c.EX_1=''", " подразделение_СМО_не_указано", " and c.EX_1<>''",
                             " подразделение_СМО_указано", " and c.EX_1=:DEPT"};

// key: the text that decides the filter ("!", "*", a value or empty); word: what names a value.
void appendField(const FieldFilter& filter, const QString& key, const QString& word, QString& condition,
                 QString& words)
{
    // An empty key adds nothing. The key and the word differ only for the organisation, whose key
    // is LpuNpp (a number or a mark) while its word is the name; for example, Terr "*" adds " and
    // c.TERR<>''".
    if (key.isEmpty())
        return;
    if (key == EmptyFieldMark) {
        condition += QString::fromUtf8(filter.emptyCondition);
        words += QString::fromUtf8(filter.emptyWord);
    } else if (key == FilledFieldMark) {
        condition += QString::fromUtf8(filter.filledCondition);
        words += QString::fromUtf8(filter.filledWord);
    } else {
        condition += QString::fromUtf8(filter.valueCondition);
        words += QLatin1Char(' ') + word;
    }
}

// The characters of the Windows-1251 code page that may stand in a file name. "/" would be taken
// as a folder separator, so it is left out of the range from the comma to the digit nine.
bool isFileNameChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u == u' ' || u == u'!' || (u >= u'#' && u <= u')') || (u >= u',' && u <= u'9' && u != u'/') ||
        u == u';' || (u >= u'@' && u <= u'[') || (u >= u']' && u <= u'{') || u == u'}' || u == u'~')
        return true;
    // А..я is one unbroken run of Unicode; Ё and ё lie outside it and are listed apart.
    return u == u'Ё' || u == u'ё' || (u >= u'А' && u <= u'я');
}

bool isFolderNameChar(QChar c)
{
    // Folder words may also hold ":" and "\", as a drive and path would.
    return isFileNameChar(c) || c == QLatin1Char(':') || c == QLatin1Char('\\');
}

QString keepChars(const QString& text, bool (*keep)(QChar))
{
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        if (keep(c))
            kept += c;
    }
    return kept;
}

// The organisation number as the lpu table holds it: a whole number when it reads as one.
QVariant facilityNumber(const QString& npp)
{
    bool isNumber = false;
    // "0123" gives the number 123; "12a", an empty string and the marks stay text.
    const qlonglong number = npp.toLongLong(&isNumber);
    return isNumber ? QVariant(number) : QVariant(npp);
}

} // namespace

bool IsFieldMark(const QString& text)
{
    return text == EmptyFieldMark || text == FilledFieldMark;
}

const QStringList& StatusItems()
{
    // The empty entry sits at index 0 so that StatusIndex 0 means "any".
    static const QStringList items = {QString(), QStringLiteral("неработающие"),
                                      QStringLiteral("работающие")};
    return items;
}

TerrLpuCheck CheckTerrLpu(TerrLpuFilter& filter, const QString& connectionName)
{
    // Cleared first so that the number from an earlier check cannot outlive a failed or empty
    // lookup.
    filter.LpuNpp.clear();
    // With a mark in the territory box and a name in the organisation box, LpuNpp stays empty, so
    // the organisation sets no condition.
    if (IsFieldMark(filter.Terr) || IsFieldMark(filter.Lpu)) {
        if (IsFieldMark(filter.Lpu))
            filter.LpuNpp = filter.Lpu;
        return TerrLpuCheck::Passed;
    }

    DataSet lookup(connectionName);
    lookup.setSql(TerritoryLookupSql);
    lookup.setParam(QStringLiteral("TerrName"), filter.Terr);
    lookup.open();
    // When no territory row matches, the check passes only if both boxes are empty; an
    // organisation without a known territory fails on the territory.
    if (lookup.isEmpty()) {
        if (filter.Terr.isEmpty() && filter.Lpu.isEmpty())
            return TerrLpuCheck::Passed;
        return TerrLpuCheck::UnknownTerritory;
    }
    filter.Terr = lookup.fieldValue(QStringLiteral("TerrName")).toString();

    lookup.setSql(FacilityLookupSql);
    lookup.setParam(QStringLiteral("TerrName"), filter.Terr);
    lookup.setParam(QStringLiteral("Name"), filter.Lpu);
    lookup.open();
    // An empty organisation box passes with LpuNpp left empty; a name that is not found fails.
    if (lookup.isEmpty())
        return filter.Lpu.isEmpty() ? TerrLpuCheck::Passed : TerrLpuCheck::UnknownFacility;
    filter.Lpu = lookup.fieldValue(QStringLiteral("Name")).toString();
    filter.LpuNpp = lookup.fieldValue(QStringLiteral("Npp")).toString();
    return TerrLpuCheck::Passed;
}

void BuildCondition(const TerrLpuFilter& filter, QString& condition, QString& fileWords, QString& folderWords)
{
    // The organisation is filtered by LpuNpp but named by Lpu, so the file shows the name while
    // the SQL compares the number.
    appendField(TerrFilter, filter.Terr, filter.Terr, condition, fileWords);
    appendField(LpuFilter, filter.LpuNpp, filter.Lpu, condition, fileWords);
    appendField(ServFilter, filter.LpuServ, filter.LpuServ, condition, fileWords);
    appendField(SpecFilter, filter.LpuSpec, filter.LpuSpec, condition, fileWords);
    appendField(LpuDeptFilter, filter.LpuDept, filter.LpuDept, condition, fileWords);

    if (filter.Pens) {
        // ToPositionalSql upper-cases parameter names, so :d60 and :d55 here are the D60 and D55
        // that ApplyParams assigns.
        condition += QStringLiteral(" and c.D_TYPE=0 and (c.D_DR<:d60 or (c.D_DR<:d55 and "
                                    "ucase(right(c.D_NAME,2))='НА'))");
        folderWords += QStringLiteral(" Пенс");
    }
    if (filter.StatusIndex > 0) {
        condition += QStringLiteral(" and c.D_TYPE=0 and c.D_STATUS=:D_STATUS");
        // Position 1 gives D_STATUS 0 and position 2 gives 1, through the "StatusIndex - 1" in
        // ApplyParams.
        fileWords += filter.StatusIndex == 1 ? QStringLiteral(" нераб") : QStringLiteral(" раб");
    }
    if (filter.Hotline) {
        condition += QStringLiteral(" and c.C_HOTLINE=1");
        folderWords += QStringLiteral(" Гор.линия");
    }
    if (filter.Represent) {
        condition += QStringLiteral(" and c.REPRESENT=1");
        folderWords += QStringLiteral(" Страх.предст");
    }
    if (!filter.D_smo.isEmpty()) {
        condition += QStringLiteral(" and D_SMO=:D_SMO");
        // Only the first ten characters of the insurer go into the folder name.
        folderWords += QLatin1Char(' ') + filter.D_smo.left(10);
    }
    // The department's words go to the folder name, unlike the five organisation boxes, which go
    // to the file name.
    appendField(DeptFilter, filter.Dept, filter.Dept, condition, folderWords);

    // Filters the whole strings, including anything the caller had put in them before.
    fileWords = FileNameWords(fileWords);
    folderWords = FolderNameWords(folderWords);
}

void ApplyParams(const TerrLpuFilter& filter, DataSet* query)
{
    // Skips parameters that the query's SQL does not have, so one call serves any report's select.
    auto assign = [query](const char* name, const QVariant& value) {
        const QString param = QString::fromLatin1(name);
        if (query->hasParam(param))
            query->setParam(param, value);
    };
    const QDate today = Today();
    assign("DB", filter.Begin);
    assign("DE", filter.End);
    assign("DB1", filter.Begin);
    assign("TERR", filter.Terr);
    assign("LPUNPP", facilityNumber(filter.LpuNpp));
    assign("LPU", filter.Lpu);
    assign("LPUSERV", filter.LpuServ);
    assign("LPUSPEC", filter.LpuSpec);
    assign("LPUDEPT", filter.LpuDept);
    assign("DEPT", filter.Dept);
    assign("D_SMO", filter.D_smo);
    // Position 0 gives -1; the status condition is only added for positions above 0.
    assign("D_STATUS", filter.StatusIndex - 1);
    // Anyone born before D60 has had their sixtieth birthday by today.
    assign("D60", today.addYears(-60));
    assign("D55", today.addYears(-55));
}

QString FileNameWords(const QString& words)
{
    return keepChars(words, isFileNameChar);
}

QString FolderNameWords(const QString& words)
{
    QString collapsed;
    collapsed.reserve(words.size());
    for (QChar c : words) {
        if (c == QLatin1Char(' ') && collapsed.endsWith(QLatin1Char(' ')))
            continue;
        collapsed += c;
    }
    // After collapsing, at most one blank can be left at each end: " a  b " gives "a b".
    if (collapsed.startsWith(QLatin1Char(' ')))
        collapsed.remove(0, 1);
    if (collapsed.endsWith(QLatin1Char(' ')))
        collapsed.chop(1);
    return keepChars(collapsed, isFolderNameChar);
}
