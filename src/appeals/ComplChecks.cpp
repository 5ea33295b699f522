/*
 * Runs the save checks of the appeal card in a fixed order and normalises the values in place
 * along the way. CheckComplCard calls the helpers in sequence and stops at the first failure,
 * which names a message, a page and a control. Each helper looks only at the values, the control
 * state that ComplStateOf derives from them, the reference directory and the save context. Later
 * helpers depend on earlier ones: the date format check comes first, and the registration date
 * read by checkRegistrationDate is reused by the lawsuit and answer checks. LocalComplDirectory
 * answers the lookups from the local lpu table and the directory files.
 */
#include "appeals/ComplChecks.h"

#include "directories/Directories.h"
#include "framework/Error.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// The day the permitted suit initiators change, as the messages of checkLawsuit state it.
const QDate SuitRuleChange(2011, 10, 1);

// Values are bound by position in list order. A failed exec throws Error, so a broken lookup ends
// CheckComplCard with an exception rather than a check failure.
QSqlQuery lpuQuery(const QSqlDatabase& local, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(local);
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw Error(query.lastError().text());
    return query;
}

ComplCheckFailure failure(const QString& message, int page, const char* control)
{
    return {message, page, QLatin1String(control)};
}

// Case-insensitive, so a service typed in another letter case still matches its directory entry.
bool containsText(const QStringList& items, const QString& text)
{
    return items.contains(text, Qt::CaseInsensitive);
}

using Result = std::optional<ComplCheckFailure>;

// The dates the card writes, each with its field. The checks below run after these are known to be
// empty or days that exist.
QList<DateFieldText> writtenDates(const ComplCardValues& v)
{
    // The state decides which optional dates are checked. The count date is checked only while
    // shown, and the decision date only while enabled, so hidden edits holding stray text never
    // block a save.
    const ComplControlState state = ComplStateOf(v);
    // The list order is the order FirstInvalidDate reports in, so the first bad date on the card
    // is the one focused.
    QList<DateFieldText> dates{
        {v.inDat, {QStringLiteral("1. Дата обращения"), cpGeneral, QStringLiteral("EditInDat")}},
        {v.dDr, {QStringLiteral("Дата рождения"), cpGeneral, QStringLiteral("EditDDr")}}};
    if (state.countDateShown)
        dates.append({v.forRprtDate,
                      {QStringLiteral("Дата учета жалобы"), cpGeneral, QStringLiteral("EditForRprtDate")}});
    dates.append({v.aw5,
                  {QStringLiteral("9.5. Заявителю дано устное разъяснение (дата ответа)"), cpAppeal,
                   QStringLiteral("EditAw5")}});
    dates.append({v.actIn, {QStringLiteral("Дата подачи иска"), cpComplaint, QStringLiteral("EditActIn")}});
    if (state.decisionDateEnabled)
        dates.append(
            {v.actOut, {QStringLiteral("Дата рассмотрения"), cpComplaint, QStringLiteral("EditActOut")}});
    dates.append(
        {v.outDat, {QStringLiteral("Дата исходящего документа"), cpExamined, QStringLiteral("EditOutDat")}});
    return dates;
}

// The amount edits in the order of ComplAmountColumns, each named as the card shows it.
const std::array<CardField, ComplAmountCount>& amountFields()
{
    // Every amount edit sits on page 5 (cpComplaint), so only caption and control vary.
    auto field = [](const QString& caption, const char* control) {
        return CardField{caption, cpComplaint, QLatin1String(control)};
    };
    const QString suit = QStringLiteral("Сумма возмещения по удовлетворенным искам к %1: %2, руб.");
    const QString damage = QStringLiteral("с материальным ущербом");
    const QString harm = QStringLiteral("с моральным вредом");
    // Indexed by the same position as v.amounts in checkAmounts, so it must keep the order of
    // ComplAmountColumns. Being static, it is built once from the first call's strings.
    static const std::array<CardField, ComplAmountCount> fields{
        field(QStringLiteral("Сумма возмещения ЛПУ, руб."), "EditCres1_1"),
        field(QStringLiteral("Сумма возмещения СМО, руб."), "EditCres1_1s"),
        field(suit.arg(QStringLiteral("ЛПУ"), damage), "EditCres2_2_1"),
        field(suit.arg(QStringLiteral("ЛПУ"), harm), "EditCres2_2_2"),
        field(suit.arg(QStringLiteral("СМО"), damage), "EditCres2_2_1s"),
        field(suit.arg(QStringLiteral("СМО"), harm), "EditCres2_2_2s"),
        field(suit.arg(QStringLiteral("TARVIS"), damage), "EditCres2_2_1f"),
        field(suit.arg(QStringLiteral("TARVIS"), harm), "EditCres2_2_2f")};
    return fields;
}

// A date the card must have: the failure when it is empty (the given message).
Result requireDate(const QString& text, const QString& emptyMessage, int page, const char* control,
                   QDate& date)
{
    // Only an empty text fails here. A malformed date was already rejected by FirstInvalidDate, so
    // ReadDateText is expected to fill date for any other text.
    if (ReadDateText(text, &date) == DateTextState::Empty)
        return failure(emptyMessage, page, control);
    return {};
}

Result checkFacility(ComplCardValues& v, const ComplDirectory& directory)
{
    // Cleared first so a facility number from an earlier save never outlives a changed territory
    // or facility.
    v.lpuNpp.clear();
    const QString territory = directory.Territory(v.terr.trimmed());
    // No territory and no facility is allowed. A facility without a known territory fails on the
    // territory box, even if the facility name alone exists.
    if (territory.isEmpty()) {
        if (!v.terr.trimmed().isEmpty() || !v.lpu.trimmed().isEmpty())
            return failure(QStringLiteral("Укажите территорию из справочника."), cpGeneral, "ComboBoxTerr");
        return {};
    }
    // The typed territory and facility are replaced by the directory spelling, e.g. "москва"
    // becomes the case the lpu table stores.
    v.terr = territory;
    QString name;
    QString npp;
    if (directory.Facility(territory, v.lpu.trimmed(), name, npp)) {
        v.lpu = name;
        v.lpuNpp = npp;
        return {};
    }
    // A complaint about the policy or the insurer need not name a facility of the directory.
    if (v.reason(QStringLiteral("cr_1")) || v.reason(QStringLiteral("cr_14")))
        return {};
    // Reached when the territory is known but the facility is not found under it and neither
    // exempt reason is ticked. With cr_1 or cr_14, lpu stays as typed and lpuNpp stays empty.
    return failure(QStringLiteral("Укажите ЛПУ из справочника."), cpGeneral, "ComboBoxLpu");
}

Result checkFacilityRequest(ComplCardValues& v, const ComplDirectory& directory)
{
    // Cleared first so an unticked or changed request leaves no number behind.
    v.aw24Npp.clear();
    // Either box empty means no request to resolve, so no failure.
    if (v.aw24Terr.trimmed().isEmpty() || v.aw24Lpu.trimmed().isEmpty())
        return {};
    const QString territory = directory.Territory(v.aw24Terr.trimmed());
    QString name;
    QString npp;
    // The pair is checked whenever both boxes are filled, even while 9.2.4 is unticked. Only the
    // number depends on aw24.
    if (territory.isEmpty() || !directory.Facility(territory, v.aw24Lpu.trimmed(), name, npp))
        return failure(QStringLiteral("Укажите территорию и ЛПУ из справочников."), cpAppeal,
                       "ComboBoxAw24Lpu");
    if (v.aw24)
        v.aw24Npp = npp;
    return {};
}

Result checkServiceAndSpecialty(ComplCardValues& v, const ComplDirectory& directory)
{
    // The service is normalised before the specialty is looked up, because the specialty list is
    // taken under that normalised service. With an empty service, LocalComplDirectory returns no
    // specialties, so any specialty fails.
    v.lpuServ = FirstLetterUp(v.lpuServ);
    if (!v.lpuServ.isEmpty() && !containsText(directory.Services(), v.lpuServ))
        return failure(QStringLiteral("Укажите службу ЛПУ из справочника."), cpGeneral, "ComboBoxLpuServ");
    v.lpuSpec = FirstLetterUp(v.lpuSpec);
    if (!v.lpuSpec.isEmpty() && !containsText(directory.Specialties(v.lpuServ), v.lpuSpec))
        return failure(QStringLiteral("Укажите специальность из справочника."), cpGeneral, "ComboBoxLpuSpec");
    return {};
}

Result checkResultTexts(const ComplCardValues& v, const ComplControlState& state)
{
    static const char* edits[ComplResultCount] = {"EditAres1_1", "EditAres1_2", "EditAres1_3", "EditAres2",
                                                  "EditAres3"};
    for (int i = 0; i < ComplResultCount; ++i) {
        // Only edits enabled for the values are checked. Others are emptied later by
        // ComplRecordOf.
        if (!state.resultEditEnabled[i])
            continue;
        // Trimmed and upper-cased, so " дано разъяснение " is rejected just like the exact phrase.
        const QString text = v.ares[i].trimmed().toUpper();
        if (text == QStringLiteral("ДАНО РАЗЪЯСНЕНИЕ") || text == QStringLiteral("ДАНО УСТНОЕ РАЗЪЯСНЕНИЕ"))
            return failure(QStringLiteral("Распишите подробно результат обращения."), cpConsideration,
                           edits[i]);
    }
    return {};
}

int countReasons(const ComplCardValues& v, const QStringList& columns)
{
    int count = 0;
    for (const QString& column : columns)
        count += v.reason(column) ? 1 : 0;
    return count;
}

Result checkReasons(const ComplCardValues& v)
{
    // A complaint needs at least one complaint reason. Statements and proposals need none.
    if (v.kind == ckComplaint && countReasons(v, ComplaintReasonColumns()) == 0)
        return failure(QStringLiteral("Не указаны причины жалобы"), cpReasons, "CheckBoxCr_1");
    if (v.kind == ckConsultation) {
        const int count = countReasons(v, ConsultationReasonColumns());
        if (count == 0)
            return failure(QStringLiteral("Не указаны причины консультации"), cpReasons, "CheckBoxCr_1");
        // A consultation needs exactly one, e.g. cr_3 and cr_5 both ticked gives count 2 and
        // fails.
        if (count > 1)
            return failure(QStringLiteral("Должна быть указана только одна причина консультации"), cpReasons,
                           "CheckBoxCr_1");
    }
    return {};
}

Result checkRegistrationDate(const ComplCardValues& v, const ComplCheckContext& context, QDate& inDat)
{
    if (Result r =
            requireDate(v.inDat, QStringLiteral("Не указана дата обращения"), cpGeneral, "EditInDat", inDat))
        return r;
    // inDat is returned to the caller even on success, for the lawsuit and answer checks.
    if (inDat > context.today)
        return failure(QStringLiteral("Дата обращения не может быть больше текущей"), cpGeneral, "EditInDat");
    return {};
}

Result checkAmounts(ComplCardValues& v, const ComplControlState& state)
{
    for (int i = 0; i < ComplAmountCount; ++i) {
        // Amounts hidden for the values are emptied, so the written row carries only amounts that
        // belong to the current choices.
        if (!state.amountShown[i]) {
            v.amounts[i].clear();
            continue;
        }
        const std::optional<double> amount = ReadAmount(v.amounts[i]);
        if (!amount) {
            const CardField& field = amountFields()[i];
            return ComplCheckFailure{FieldAmountMessage(field.caption, v.amounts[i]), field.page,
                                     field.control};
        }
        // Rewrites the edit in the card's amount format, so the saved text is the normalised one.
        v.amounts[i] = AmountEditText(*amount);
    }
    return {};
}

Result checkLawsuit(const ComplCardValues& v, const QDate& inDat, const ComplCheckContext& context)
{
    // Applies only to a complaint found valid (position 1 of ComplValidItems) whose result is the
    // court one (position 1 of ComplResultItems).
    if (!(v.kind == ckComplaint && v.cValid == 1 && v.cres == 1))
        return {};
    // cres2 positions follow SuitInitiatorItems: 3 and 4 are the policy holder and others, allowed
    // only before the change. 5 and 6 are the representative and the prosecutor, allowed only from
    // it. For example, a registration on 30.09.2011 with cres2 5 fails.
    if (inDat >= SuitRuleChange && (v.cres2 == 3 || v.cres2 == 4))
        return failure(
            QStringLiteral("С 01.10.2011 иск не м.б. подан подан по инициативе страхователя или других."),
            cpComplaint, "ComboBoxCres2");
    if (inDat < SuitRuleChange && (v.cres2 == 5 || v.cres2 == 6))
        return failure(QStringLiteral("До 01.10.2011 иск не м.б. подан подан по инициативе представителя "
                                      "застрахованного или прокуратуры."),
                       cpComplaint, "ComboBoxCres2");
    QDate filed;
    if (Result r = requireDate(v.actIn, QStringLiteral("Не указана дата подачи иска"), cpComplaint,
                               "EditActIn", filed))
        return r;
    // A decision date is needed only for positions 0 and 1 of SuitResultItems (refused,
    // satisfied). A suit still in progress, or closed, ends the checks here.
    if (v.cres22 != 0 && v.cres22 != 1)
        return {};
    QDate decided;
    if (Result r = requireDate(v.actOut, QStringLiteral("Не указана дата рассмотрения иска в суде"),
                               cpComplaint, "EditActOut", decided))
        return r;
    // The order comparison runs before the checks against today, so a reversed pair is reported as
    // such.
    if (filed > decided)
        return failure(QStringLiteral("Дата подачи иска не может быть позже даты его рассмотрения"),
                       cpComplaint, "EditActOut");
    if (filed > context.today)
        return failure(QStringLiteral("Дата подачи иска не может быть больше текущей"), cpComplaint,
                       "EditActIn");
    if (decided > context.today)
        return failure(QStringLiteral("Дата рассмотрения не может быть больше текущей"), cpComplaint,
                       "EditActOut");
    return {};
}

Result checkAnswer(ComplCardValues& v, const QDate& inDat, const ComplCheckContext& context)
{
    // For oral appeals the final-answer box is always unticked.
    if (v.mode != 1) {
        v.aw4 = false;
        return {};
    }
    QDate answered;
    const bool hasDate = ReadDateText(v.outDat, &answered) == DateTextState::Valid;
    const bool hasNumber = !v.outNumb.trimmed().isEmpty();
    if (v.aw4 && (!hasDate || !hasNumber))
        return failure(QStringLiteral("Указано, что заявителю направлен окончательный ответ, но нет даты "
                                      "исходящего документа или его номера"),
                       cpExamined, "EditOutDat");
    // A written appeal with both an outgoing date and a number is treated as answered even if 9.4
    // was left unticked.
    if (hasDate && hasNumber)
        v.aw4 = true;
    if (!v.aw4)
        return {};
    // inDat is valid here because checkRegistrationDate already passed.
    if (answered < inDat)
        return failure(QStringLiteral("Дата ответа не может быть ранее даты обращения"), cpExamined,
                       "EditOutDat");
    if (answered > context.today)
        return failure(QStringLiteral("Дата ответа не может быть больше текущей"), cpExamined, "EditOutDat");
    // The answer state is recomputed from the dates and overrides the user's choice, e.g. a reply
    // on day 45 of a prolonged appeal gives 0 under the 60-day term.
    v.answer = AnswerByTerm(v.inDat, v.outDat, v.prolonged);
    return {};
}

Result checkOralAnswerDate(const ComplCardValues& v, const ComplCheckContext& context)
{
    QDate answered;
    // An empty oral-answer date is allowed.
    if (ReadDateText(v.aw5, &answered) != DateTextState::Valid)
        return {};
    if (answered > context.today)
        return failure(QStringLiteral("Дата устного разъяснения не может быть больше текущей"), cpAppeal,
                       "EditAw5");
    return {};
}

void emptyUntickedRequests(ComplCardValues& v)
{
    // Runs only after every other check has passed, so on a failure the card keeps what the user
    // typed.
    if (!v.aw21)
        v.aw21Smo.clear();
    if (!v.aw23)
        v.aw23Terr.clear();
    if (!v.aw24) {
        v.aw24Terr.clear();
        v.aw24Lpu.clear();
    }
    if (!v.aw32)
        v.aw32Terr.clear();
}

Result checkDepartment(ComplCardValues& v, const ComplDirectory& directory, const ComplCheckContext& context)
{
    // First letters of all four edits are raised for every appeal, before the department rule is
    // applied.
    for (QString& ex : v.ex)
        ex = FirstLetterUp(ex);
    // The department must be a directory entry only at the fund's central office, and only for
    // appeals registered at this workplace.
    if (!context.fundCentralOffice || v.guid != context.localGuid)
        return {};
    const QString department = v.ex[0].trimmed();
    // An exact, case-sensitive match of the trimmed text against the trimmed lines of
    // Departments().
    if (department.isEmpty() || !directory.Departments().contains(department))
        return failure(QStringLiteral("Укажите структурное подразделение из справочника"), cpExamined,
                       "ComboBoxEx1");
    return {};
}

} // namespace

QString LocalComplDirectory::Territory(const QString& territory) const
{
    // Compared case-insensitively through lcase, but returned as the table spells it. An empty
    // result means no facility row carries that territory.
    QSqlQuery query =
        lpuQuery(m_local, QStringLiteral("select TerrName from lpu where lcase(TerrName)=lcase(?) limit 1"),
                 {territory});
    return query.next() ? query.value(0).toString() : QString();
}

bool LocalComplDirectory::Facility(const QString& territory, const QString& name, QString& dirName,
                                   QString& npp) const
{
    // The first matching row wins when several facilities share the name.
    QSqlQuery query = lpuQuery(m_local,
                               QStringLiteral("select Name, Npp from lpu where lcase(TerrName)=lcase(?) and "
                                              "lcase(Name)=lcase(?) limit 1"),
                               {territory, name});
    if (!query.next())
        return false;
    dirName = query.value(0).toString();
    npp = query.value(1).toString();
    return true;
}

bool LocalComplDirectory::FacilityByNpp(int npp, QString& territory, QString& name) const
{
    QSqlQuery query =
        lpuQuery(m_local, QStringLiteral("select TerrName, Name from lpu where NPP=? limit 1"), {npp});
    if (!query.next())
        return false;
    territory = query.value(0).toString();
    name = query.value(1).toString();
    return true;
}

QStringList LocalComplDirectory::Services() const
{
    return ::Services();
}

QStringList LocalComplDirectory::Specialties(const QString& service) const
{
    // No service means no specialties, which makes any specialty fail in checkServiceAndSpecialty.
    if (service.isEmpty())
        return {};
    return ::Specialties(service);
}

QStringList LocalComplDirectory::Departments() const
{
    QStringList lines;
    // Lines are trimmed so that stray spaces in the file do not defeat the exact match in
    // checkDepartment.
    for (const QString& line : StructuralUnits())
        lines << line.trimmed();
    return lines;
}

bool IsFundCentralOffice(const QString& smo, const QString& smoId)
{
    // Both values are trimmed, so " 14 " still counts.
    return smo.trimmed() == QLatin1String("0") && smoId.trimmed() == QLatin1String("14");
}

std::optional<ComplCheckFailure> CheckComplCard(ComplCardValues& v, const ComplDirectory& directory,
                                                const ComplCheckContext& context)
{
    // The dates are checked before anything reads them. The helpers below rely on each written
    // date being empty or a real day.
    if (Result r = FirstInvalidDate(writtenDates(v)))
        return r;
    if (Result r = checkFacility(v, directory))
        return r;
    if (Result r = checkFacilityRequest(v, directory))
        return r;
    if (Result r = checkServiceAndSpecialty(v, directory))
        return r;
    // The state is taken from the values as normalised so far. The facility checks above may have
    // rewritten some of them.
    if (Result r = checkResultTexts(v, ComplStateOf(v)))
        return r;
    if (Result r = checkReasons(v))
        return r;
    QDate inDat;
    // Must come before the lawsuit and answer checks, which compare against inDat.
    if (Result r = checkRegistrationDate(v, context, inDat))
        return r;
    if (Result r = checkAmounts(v, ComplStateOf(v)))
        return r;
    if (Result r = checkLawsuit(v, inDat, context))
        return r;
    if (Result r = checkAnswer(v, inDat, context))
        return r;
    if (Result r = checkOralAnswerDate(v, context))
        return r;
    // Emptied only after the facility request was checked, so a filled but unticked 9.2.4 pair
    // still has to name a directory facility.
    emptyUntickedRequests(v);
    return checkDepartment(v, directory, context);
}
