/*
 * Converts an appeal card between the values the user edits and a database row, and works out from
 * those values which parts of the card are shown or enabled. ComplStateOf derives the control
 * state from a ComplCardValues. ComplRecordOf first takes that state, then clears in its argument
 * the values of disabled controls, and builds a column-to-value map for saving.
 * ComplValuesOfRecord reads a row through a field callback back into values, with defaults that
 * mirror what the save writes. The column lists fix the order that pairs each results and amount
 * column with its slot in the values' arrays.
 */
#include "appeals/ComplCard.h"

#include "appeals/ComplCodes.h"
#include "framework/CardFields.h"
#include "framework/DataSet.h"
#include "framework/sStr.h"

namespace {

// Blank text counts as unset, so a column holding only spaces reads back as an unticked box.
bool isSet(const QString& text)
{
    return !text.trimmed().isEmpty();
}

// A date edit's text for a column: the bare mask is no value.
QVariant dateValue(const QString& text)
{
    // Any other text, even one that is not a valid date, passes through unchanged as a string.
    if (text.trimmed().isEmpty() || text == EmptyDateMask)
        return {};
    return text;
}

// Unlike isSet this does not trim, so callers trim first where blanks must become null, as for
// in_numb.
QVariant textOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Writes null rather than "0" when unticked; these columns are read back with isSet, where null
// and empty both mean unticked.
QVariant mark(bool ticked)
{
    return ticked ? QVariant(QStringLiteral("1")) : QVariant();
}

// These columns are read back with isOne, so only "1" means ticked.
QString flag(bool ticked)
{
    return ticked ? QStringLiteral("1") : QStringLiteral("0");
}

// A date of a row as the card's edit shows it: dd.MM.yyyy, or the bare mask.
QString dateText(const QVariant& value)
{
    // A stored date that ParseAnyDateTime cannot read shows as the bare mask, so saving the card
    // again stores null for it.
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return EmptyDateMask;
    const QDateTime dt = ParseAnyDateTime(text);
    return dt.isValid() ? DisplayDate(dt.date()) : EmptyDateMask;
}

// A code column as a list position; `otherwise` when it holds no number.
int position(const QVariant& value, int otherwise)
{
    // For example "3" gives 3, while an empty or non-numeric value gives `otherwise`, which lets
    // each column pick its own default, such as -1 for d_pol.
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    return ok ? number : otherwise;
}

bool isOne(const QVariant& value)
{
    // Only an exact "1" after trimming counts; "2" or "1.0" read as false.
    return value.toString().trimmed() == QLatin1String("1");
}

QString collapseBlanks(const QString& text)
{
    // Trims and collapses every inner run of whitespace to one space.
    return text.simplified();
}

} // namespace

const QStringList& ComplResultColumns()
{
    // Position i pairs with v.ares[i], v.aresTicked[i] and resultKinds[i] in ComplStateOf, so the
    // order must stay in step with them.
    static const QStringList columns{QStringLiteral("ares_1_1"), QStringLiteral("ares_1_2"),
                                     QStringLiteral("ares_1_3"), QStringLiteral("ares_2"),
                                     QStringLiteral("ares_3")};
    return columns;
}

const QStringList& ComplAmountColumns()
{
    // The first two are the refund amounts (i < 2 in ComplStateOf), the rest the lawsuit amounts;
    // positions pair with v.amounts.
    static const QStringList columns{QStringLiteral("cres_1_1"),    QStringLiteral("cres_1_1s"),
                                     QStringLiteral("cres_2_2_1"),  QStringLiteral("cres_2_2_2"),
                                     QStringLiteral("cres_2_2_1s"), QStringLiteral("cres_2_2_2s"),
                                     QStringLiteral("cres_2_2_1f"), QStringLiteral("cres_2_2_2f")};
    return columns;
}

const QStringList& ComplaintReasonColumns()
{
    static const QStringList columns{
        QStringLiteral("cr_1"),    QStringLiteral("cr_2_1"),  QStringLiteral("cr_2_2"),
        QStringLiteral("cr_3"),    QStringLiteral("cr_12"),   QStringLiteral("cr_12_1"),
        QStringLiteral("cr_12_2"), QStringLiteral("cr_4"),    QStringLiteral("cr_5"),
        QStringLiteral("cr_6"),    QStringLiteral("cr_7"),    QStringLiteral("cr_8_1"),
        QStringLiteral("cr_8_2"),  QStringLiteral("cr_8_3"),  QStringLiteral("cr_9_1"),
        QStringLiteral("cr_9_2"),  QStringLiteral("cr_10_1"), QStringLiteral("cr_10_2"),
        QStringLiteral("cr_11"),   QStringLiteral("cr_13"),   QStringLiteral("cr_14"),
        QStringLiteral("cr_15")};
    return columns;
}

const QStringList& ConsultationReasonColumns()
{
    // Built once on first use from the complaint list: 22 columns, less cr_13 to cr_15, plus cr_16
    // and cr_17, gives 21.
    static const QStringList columns = [] {
        QStringList list = ComplaintReasonColumns();
        list.removeAll(QStringLiteral("cr_13"));
        list.removeAll(QStringLiteral("cr_14"));
        list.removeAll(QStringLiteral("cr_15"));
        list << QStringLiteral("cr_16") << QStringLiteral("cr_17");
        return list;
    }();
    return columns;
}

int ComplCardValues::cType() const
{
    return ComplTypeOfChoice(kind, subKind);
}

ComplControlState ComplStateOf(const ComplCardValues& v)
{
    ComplControlState s;
    const bool complaint = v.kind == ckComplaint;
    const bool consultation = v.kind == ckConsultation;
    const bool statement = v.kind == ckStatement;
    const int cType = v.cType();
    s.citizen = v.dType == 0;
    s.cType1Enabled = statement && v.subKind == 0;
    s.hotlineEnabled = v.mode == 0;
    s.internetEnabled = v.mode == 1;
    s.subKindShown = statement;
    s.dontRprtShown = complaint;
    s.countDateShown = complaint && !v.dontRprt;

    s.reasonsShown = complaint || consultation;
    s.reasonsHeading =
        complaint ? QStringLiteral("6. Причины обращения гражданина с жалобой")
        : consultation ? QStringLiteral("6. Обращения гражданина с консультацией (разъяснением) по вопросам")
                       : QStringLiteral("6. Вид обращения не является жалобой/консультацией");
    // Every reason starts enabled and the assignments below narrow it; a later assignment
    // overrides an earlier one, so the order matters.
    for (const ComplReason& reason : ComplReasons())
        s.reasonEnabled.insert(reason.column, true);
    for (const char* column : {"cr_13", "cr_14", "cr_15"})
        s.reasonEnabled[QLatin1String(column)] = complaint;
    for (const char* column : {"cr_16", "cr_17"})
        s.reasonEnabled[QLatin1String(column)] = !complaint;
    s.reasonEnabled[QStringLiteral("cr_1_1")] = v.reason(QStringLiteral("cr_1"));
    s.reasonEnabled[QStringLiteral("cr_1smo")] = v.reason(QStringLiteral("cr_1"));
    s.reasonEnabled[QStringLiteral("cr_8_4")] = v.reason(QStringLiteral("cr_8_3"));
    // For example, with cr_10_1 ticked on a consultation cr_10_3 is enabled, but on a complaint it
    // stays disabled whatever is ticked.
    s.reasonEnabled[QStringLiteral("cr_10_3")] =
        (v.reason(QStringLiteral("cr_10_1")) || v.reason(QStringLiteral("cr_10_2"))) && !complaint;
    s.reasonEnabled[QStringLiteral("cr_11_1")] = v.reason(QStringLiteral("cr_11"));

    s.resultsPanelShown = !complaint;
    s.resultsHeading = complaint ? QStringLiteral("10. Вид обращения является жалобой")
                                 : QStringLiteral("10. Результат рассмотрения обращения");
    // Each results box belongs to one appeal type and is enabled only when the card's type is that
    // type and the appeal is not a complaint.
    const int resultKinds[ComplResultCount] = {ctFunds, ctCompany, ctStatement, ctConsultation, ctProposal};
    for (int i = 0; i < ComplResultCount; ++i) {
        s.resultBoxEnabled[i] = !complaint && cType == resultKinds[i];
        s.resultEditEnabled[i] = s.resultBoxEnabled[i] && v.aresTicked[i];
    }

    s.complaintHeading = complaint ? QStringLiteral("11. Обоснованность жалобы")
                                   : QStringLiteral("11. Вид обращения не является жалобой");
    s.cValidShown = complaint;
    s.cresShown = complaint && v.cValid == 1;
    s.unsubstantiatedShown = complaint && v.cValid == 0;
    // The cres choice picks the pretrial (0), lawsuit (1) or not satisfied (2) panel, and only
    // under a substantiated complaint.
    s.pretrialShown = s.cresShown && v.cres == 0;
    s.lawsuitShown = s.cresShown && v.cres == 1;
    s.notSatisfiedShown = s.cresShown && v.cres == 2;
    s.refundEnabled = v.refund;
    s.expertEnabled = v.expert;
    s.initiatorNameShown = s.lawsuitShown && v.cres2 >= 2 && v.cres2 <= 6;
    s.suitAmountsEnabled = v.cres22 == 1;
    s.decisionDateEnabled = v.cres22 == 0 || v.cres22 == 1;
    s.answerPanelShown = v.mode == 1;
    for (int i = 0; i < ComplAmountCount; ++i) {
        // Refund amounts follow the pretrial panel and refund tick; the others follow the lawsuit
        // panel and cres22 == 1.
        const bool refundAmount = i < 2;
        s.amountShown[i] = refundAmount ? s.pretrialShown : s.lawsuitShown;
        s.amountEnabled[i] = refundAmount ? s.refundEnabled : s.suitAmountsEnabled;
    }
    return s;
}

int AnswerByTerm(const QString& inDat, const QString& outDat, bool prolonged)
{
    // Gives 0 when answered in time, 1 when late; e.g. registered 01.03.2024 and answered
    // 31.03.2024 is 30 days, within 30, so 0, while 01.04.2024 is 31 days, so 1, but still 0 when
    // prolonged (limit 60). If either date does not parse, the result is 2 when prolonged and 1
    // otherwise.
    const QDate registered = ParseDisplayDate(inDat);
    const QDate answered = ParseDisplayDate(outDat);
    if (!registered.isValid() || !answered.isValid())
        return prolonged ? 2 : 1;
    const qint64 limit = prolonged ? 60 : 30;
    return registered.daysTo(answered) <= limit ? 0 : 1;
}

QString FirstLetterUp(const QString& text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

QVariantMap ComplRecordOf(ComplCardValues& v, const QDateTime& now)
{
    // The state is taken from the values as they came in, before the clearing below changes them;
    // the clearing also alters the caller's v.
    const ComplControlState state = ComplStateOf(v);
    QVariantMap r;
    auto put = [&r](const char* column, const QVariant& value) { r.insert(QLatin1String(column), value); };

    // dateins is set only on the first save; dateoper on every save.
    if (v.isNew)
        put("dateins", now);
    put("dateoper", now);
    put("in_dat", dateValue(v.inDat));
    if (v.kind == ckComplaint) {
        put("dontrprt", v.dontRprt ? 1 : 0);
        // When the appeal is reported, an empty report date takes the registration date, and the
        // card's value is updated to match.
        if (!v.dontRprt && dateValue(v.forRprtDate).isNull())
            v.forRprtDate = v.inDat;
        put("ForRprtDate", v.dontRprt ? QVariant() : dateValue(v.forRprtDate));
    } else {
        put("dontrprt", 0);
        put("ForRprtDate", QVariant());
    }

    put("in_numb", textOrNull(v.inNumb.trimmed()));
    put("d_type", v.dType);
    put("d_name", v.dName);
    put("d_dr", dateValue(v.dDr));
    // No choice is -1 (as ComplValuesOfRecord reads a missing d_pol) and is stored as 2.
    put("d_pol", v.dPol < 0 ? 2 : v.dPol);
    put("d_addr", v.dAddr);
    put("d_email", v.dEmail);
    put("d_tel", v.dTel);
    put("d_npol", v.dNpol);
    put("d_smo", v.dSmo);
    put("d_status", v.dStatus);
    put("d_work", v.dWork);
    put("d_categ", v.dCateg);

    put("Terr", v.terr);
    put("Lpu", v.lpu);
    put("LpuDept", v.lpuDept);
    put("LpuServ", v.lpuServ);
    put("LpuSpec", v.lpuSpec);
    put("LpuNpp", textOrNull(v.lpuNpp));
    put("LpuDoct", v.lpuDoct.trimmed());

    put("c_type", v.cType());
    // Only statements carry a subkind; -1 from other kinds is clamped to 0.
    put("c_type2", v.kind == ckStatement ? qMax(v.subKind, 0) : 0);
    if (!state.cType1Enabled)
        v.cType1 = false;
    if (!state.hotlineEnabled)
        v.hotline = false;
    if (!state.internetEnabled)
        v.internet = v.internetOffice = false;
    put("c_type1", flag(v.cType1));
    put("c_mode", v.mode);
    // The ticks are checked in order, so the last ticked wins: with internet and internetOffice
    // both ticked the value is 3.
    int hotline = 0;
    if (v.hotline)
        hotline = 1;
    if (v.internet)
        hotline = 2;
    if (v.internetOffice)
        hotline = 3;
    put("c_hotline", hotline);
    put("c_juridical", flag(v.juridical));

    for (const ComplReason& reason : ComplReasons())
        r.insert(reason.column, flag(v.reason(reason.column)));
    put("cr_1smo", v.cr1Smo);

    for (int i = 0; i < 4; ++i)
        r.insert(QStringLiteral("prev%1").arg(i + 1), v.prev[i]);
    put("argument", v.argument);
    put("aw_1", v.aw1);
    put("aw_2_1", v.aw21Smo);
    put("aw_2_2", mark(v.aw22));
    put("aw_2_3", v.aw23Terr);
    put("aw_2_4", textOrNull(v.aw24Npp));
    put("aw_2_5", mark(v.aw25));
    put("aw_2_6", mark(v.aw26));
    put("aw_3_1", mark(v.aw31));
    put("aw_3_2", v.aw32Terr);
    put("aw_3_3", mark(v.aw33));
    if (v.aw4)
        put("aw_4", dateValue(v.outDat).isNull() ? DisplayDate(now.date()) : v.outDat);
    else
        put("aw_4", QVariant());
    put("aw_5", dateValue(v.aw5));

    for (int i = 0; i < ComplResultCount; ++i) {
        // A result text is kept only when its box is both ticked and enabled; otherwise it is
        // cleared in v as well as in the row.
        if (!v.aresTicked[i] || !state.resultBoxEnabled[i])
            v.ares[i].clear();
        r.insert(ComplResultColumns()[i], v.ares[i]);
    }

    put("c_valid", v.cValid);
    // The reason for an unsubstantiated verdict is kept only for a complaint with c_valid 0.
    if (!(v.kind == ckComplaint && v.cValid == 0))
        v.cValid0.clear();
    put("c_valid0", v.cValid0);
    put("cres", v.cres);
    put("cres_1", v.cres1);
    for (int i = 0; i < ComplAmountCount; ++i)
        r.insert(ComplAmountColumns()[i], ReadAmount(v.amounts[i]).value_or(0));
    put("cres_1_2", v.cres12);
    put("cres_2", v.cres2);
    put("cres_2_1", v.cres21);
    put("cres_2_2", v.cres22);
    put("act_in", dateValue(v.actIn));
    // The decision date is dropped when cres22 is neither 0 nor 1, matching its disabled edit.
    put("act_out", state.decisionDateEnabled ? dateValue(v.actOut) : QVariant());
    put("cres_3", v.cres3);
    put("cres_note", v.cresNote);

    for (int i = 0; i < 4; ++i)
        r.insert(QStringLiteral("ex_%1").arg(i + 1), v.ex[i]);
    put("represent", flag(v.represent));
    put("out_dat", dateValue(v.outDat));
    put("out_numb", v.outNumb);
    put("answer", v.answer);
    // The prolongation reason is cleared when the term is not prolonged.
    if (!v.prolonged)
        v.prReason.clear();
    put("prolonged", v.prolonged ? 1 : 0);
    put("prreason", v.prReason);
    return r;
}

ComplCardValues ComplValuesOfRecord(const std::function<QVariant(const QString&)>& field,
                                    const FacilityByNpp& facilityByNpp)
{
    auto text = [&field](const char* column) { return field(QLatin1String(column)).toString(); };
    auto at = [&field](const char* column) { return field(QLatin1String(column)); };
    ComplCardValues v;
    v.isNew = false;
    v.guid = text("guid_");
    v.dateIns = DataSet::displayText(at("dateins"));
    v.dateOper = DataSet::displayText(at("dateoper"));
    v.inDat = dateText(at("in_dat"));
    v.dontRprt = isOne(at("dontrprt"));
    v.forRprtDate = dateText(at("ForRprtDate"));
    // An empty report date shows as the registration date, as the save would fill it.
    if (v.forRprtDate == EmptyDateMask)
        v.forRprtDate = v.inDat;

    v.inNumb = text("in_numb");
    v.dType = position(at("d_type"), 0);
    // Names are shown upper-cased with their whitespace collapsed, so saving the card stores them
    // in that form.
    v.dName = collapseBlanks(text("d_name").toUpper());
    v.dDr = dateText(at("d_dr"));
    v.dPol = position(at("d_pol"), -1);
    v.dAddr = text("d_addr");
    v.dTel = text("d_tel");
    v.dEmail = text("d_email");
    v.dNpol = text("d_npol");
    v.dSmo = text("d_smo").trimmed();
    v.dStatus = position(at("d_status"), 0);
    v.dCateg = position(at("d_categ"), 0);
    v.dWork = text("d_work");

    v.terr = text("Terr");
    v.lpu = text("Lpu");
    v.lpuNpp = text("LpuNpp");
    v.lpuDoct = text("LpuDoct");
    v.lpuDept = text("LpuDept").trimmed();
    v.lpuServ = text("LpuServ");
    v.lpuSpec = text("LpuSpec");

    // Any type other than complaint, consultation or proposal, a missing one included, reads as a
    // statement.
    switch (position(at("c_type"), -1)) {
    case ctComplaint:
        v.kind = ckComplaint;
        break;
    case ctConsultation:
        v.kind = ckConsultation;
        break;
    case ctProposal:
        v.kind = ckProposal;
        break;
    default:
        v.kind = ckStatement;
    }
    // Only statements get a subkind; the others get -1, which the save clamps back to 0.
    v.subKind = v.kind == ckStatement ? position(at("c_type2"), 0) : -1;
    v.mode = position(at("c_mode"), 0);
    v.cType1 = isOne(at("c_type1"));
    const int hotline = position(at("c_hotline"), 0);
    v.hotline = hotline == 1;
    v.internet = hotline == 2;
    v.internetOffice = hotline == 3;
    v.juridical = isOne(at("c_juridical"));

    for (const ComplReason& reason : ComplReasons())
        v.reasons.insert(reason.column, isOne(field(reason.column)));
    v.cr1Smo = text("cr_1smo").trimmed();

    for (int i = 0; i < 4; ++i)
        v.prev[i] = field(QStringLiteral("prev%1").arg(i + 1)).toString();
    v.argument = text("argument");
    v.aw1 = text("aw_1");
    v.aw21Smo = text("aw_2_1").trimmed();
    v.aw21 = isSet(v.aw21Smo);
    v.aw22 = isSet(text("aw_2_2"));
    v.aw23Terr = text("aw_2_3").trimmed();
    v.aw23 = isSet(v.aw23Terr);
    const QString aw24 = text("aw_2_4").trimmed();
    v.aw24 = isSet(aw24);
    // aw_2_4 holds either a positive facility number, resolved through facilityByNpp when one is
    // given, or older text; e.g. "North. Hospital 2" gives territory "North" and facility
    // "Hospital 2", and text with no dot goes wholly to the territory.
    bool isNumber = false;
    const int npp = aw24.toInt(&isNumber);
    if (isNumber && npp > 0) {
        if (facilityByNpp)
            facilityByNpp(npp, v.aw24Terr, v.aw24Lpu);
    } else if (!aw24.isEmpty()) {
        // Older rows hold the facility as text: territory, ". ", facility name.
        const int dot = aw24.indexOf(QLatin1Char('.'));
        v.aw24Terr = (dot < 0 ? aw24 : aw24.left(dot)).trimmed();
        if (dot >= 0)
            v.aw24Lpu = aw24.mid(dot + 1).trimmed();
    }
    v.aw25 = isSet(text("aw_2_5"));
    v.aw26 = isSet(text("aw_2_6"));
    v.aw31 = isSet(text("aw_3_1"));
    v.aw32Terr = text("aw_3_2").trimmed();
    v.aw32 = isSet(v.aw32Terr);
    v.aw33 = isSet(text("aw_3_3"));
    v.aw4 = isSet(text("aw_4"));
    v.aw5 = dateText(at("aw_5"));

    for (int i = 0; i < ComplResultCount; ++i) {
        v.ares[i] = field(ComplResultColumns()[i]).toString();
        v.aresTicked[i] = isSet(v.ares[i]);
    }

    v.cValid = position(at("c_valid"), 0);
    v.cValid0 = text("c_valid0");
    v.cres = position(at("cres"), 0);
    v.cres1 = text("cres_1");
    for (int i = 0; i < ComplAmountCount; ++i)
        v.amounts[i] = AmountEditText(field(ComplAmountColumns()[i]).toDouble());
    // The refund box counts as ticked when either refund amount is above zero.
    v.refund = at("cres_1_1").toDouble() > 0 || at("cres_1_1s").toDouble() > 0;
    v.cres12 = text("cres_1_2");
    v.expert = isSet(v.cres12);
    v.cres2 = position(at("cres_2"), 0);
    v.cres21 = text("cres_2_1").trimmed();
    // With no stored value cres22 is 2, which leaves both the lawsuit amounts and the decision
    // date disabled.
    v.cres22 = position(at("cres_2_2"), 2);
    v.actIn = dateText(at("act_in"));
    v.actOut = dateText(at("act_out"));
    v.cres3 = text("cres_3");
    v.cresNote = text("cres_note");

    for (int i = 0; i < 4; ++i)
        v.ex[i] = field(QStringLiteral("ex_%1").arg(i + 1)).toString().trimmed();
    v.represent = isOne(at("represent"));
    v.outDat = dateText(at("out_dat"));
    v.outNumb = text("out_numb");
    v.answer = position(at("answer"), 0);
    v.prolonged = isOne(at("prolonged"));
    // The prolongation reason is read only for a prolonged term, as the save stores it.
    v.prReason = v.prolonged ? text("prreason") : QString();
    return v;
}
