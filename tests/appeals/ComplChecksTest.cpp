/*
 * Tests CheckComplCard, the check that an appeal card runs before saving. Each test builds a
 * ComplCardValues, runs it against a small in-memory ComplDirectory and a context that fixes today
 * at 15.03.2025. The tests then compare the failure returned (message, page index and control
 * name) or, when nothing fails, the values the check rewrote in place. The main table fixes which
 * rule fires for each kind of bad input. The other tests pin down the normalising side effects and
 * the answer-term arithmetic of AnswerByTerm.
 */
#include "appeals/ComplChecks.h"

#include <gtest/gtest.h>

namespace {

// A facility directory of one territory with two facilities, one service with two specialities
// and one department.
class FakeDirectory : public ComplDirectory
{
public:
    // Matches the territory regardless of case and returns the directory's spelling, so "гОРОД"
    // comes back as "Город"; any other name gives an empty string, which the checker reads as not
    // in the directory.
    QString Territory(const QString& territory) const override
    {
        return territory.compare(QStringLiteral("Город"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Город")
                                                                                    : QString();
    }
    bool Facility(const QString& territory, const QString& name, QString& dirName,
                  QString& npp) const override
    {
        // An unknown territory finds no facility at all, so a facility name without a valid
        // territory cannot match here.
        if (Territory(territory).isEmpty())
            return false;
        // Finds the name case-insensitively and writes the directory's spelling and its number
        // through the out parameters; "гб №1" yields "ГБ №1" and "101".
        for (const auto& [facility, number] :
             {std::pair{QStringLiteral("ГБ №1"), QStringLiteral("101")},
              std::pair{QStringLiteral("Поликлиника №2"), QStringLiteral("102")}}) {
            if (facility.compare(name, Qt::CaseInsensitive) == 0) {
                dirName = facility;
                npp = number;
                return true;
            }
        }
        return false;
    }
    // Never finds a facility by number, so no test can pass only because a stored number is looked
    // up.
    bool FacilityByNpp(int, QString&, QString&) const override { return false; }
    QStringList Services() const override { return {QStringLiteral("Терапия")}; }
    QStringList Specialties(const QString& service) const override
    {
        // Matches the service exactly, so the checker must pass the directory's spelling; the
        // "терапия" case below only reaches the speciality rule because the service was matched
        // regardless of case.
        if (service == QStringLiteral("Терапия"))
            return {QStringLiteral("Терапевт"), QStringLiteral("Кардиолог")};
        return {};
    }
    QStringList Departments() const override { return {QStringLiteral("Отдел защиты прав")}; }
};

// The key of the local workplace, used both as the context's key and as the appeal's own key, so
// appeals built here count as this workplace's.
const QString LocalGuid = QStringLiteral("{00000000-0000-4000-8000-000000000001}");

ComplCheckContext context()
{
    // Today is 15.03.2025, the flag the central-office cases set is false, and the workplace key
    // is LocalGuid.
    return {QDate(2025, 3, 15), false, LocalGuid};
}

// A complaint registered today about the quality of care, with nothing else filled: it saves.
ComplCardValues complaint()
{
    // The date of registration equals today and one reason, cr_7, is ticked, the least a complaint
    // needs to pass.
    ComplCardValues v;
    v.guid = LocalGuid;
    v.inDat = QStringLiteral("15.03.2025");
    v.kind = ckComplaint;
    v.reasons.insert(QStringLiteral("cr_7"), true);
    return v;
}

// Identical to the complaint but of the consultation kind, whose reason and result rules differ.
ComplCardValues consultation()
{
    ComplCardValues v = complaint();
    v.kind = ckConsultation;
    return v;
}

// The suit dates 01.11.2011 and 01.12.2011 lie in order and before today, so only inDat and the
// initiator code decide the initiator cases; inDat is the date compared with 01.10.2011.
ComplCardValues lawsuit(const QString& inDat, int initiator)
{
    ComplCardValues v = complaint();
    v.inDat = inDat;
    v.cValid = 1;
    v.cres = 1;
    v.cres2 = initiator;
    v.cres22 = 1;
    v.actIn = QStringLiteral("01.11.2011");
    v.actOut = QStringLiteral("01.12.2011");
    return v;
}

// A written appeal (mode 1) registered 01.02.2025, so answer dates can fall before it, after
// today, or past the 30-day term.
ComplCardValues written()
{
    ComplCardValues v = complaint();
    v.mode = 1;
    v.inDat = QStringLiteral("01.02.2025");
    return v;
}

// One row of the table: a label, a change applied to a copy of base, the failure expected or
// Saves, and the context. base and where default to complaint() and context(), so a row lists them
// only to differ.
struct Case
{
    const char* what;
    std::function<void(ComplCardValues&)> change;
    std::optional<ComplCheckFailure> expected;
    ComplCardValues base = complaint();
    ComplCheckContext where = context();
};

// The messages are Cyrillic UTF-8 literals and need fromUtf8; control names are plain ASCII.
ComplCheckFailure fails(const char* message, int page, const char* control)
{
    return {QString::fromUtf8(message), page, QLatin1String(control)};
}

// An empty optional: the row expects the card to pass with no failure.
const std::optional<ComplCheckFailure> Saves;

TEST(ComplChecks, EachRuleInItsOrderWithItsMessagePageAndControl)
{
    // The rows follow the order in which the checks fire; each changes only what its rule needs,
    // so an earlier rule never fires first.
    const Case cases[] = {
        {"a complaint without a facility saves", [](ComplCardValues&) {}, Saves},
        {"a territory not in the directory", [](ComplCardValues& v) { v.terr = QStringLiteral("Деревня"); },
         fails("Укажите территорию из справочника.", 0, "ComboBoxTerr")},
        {"a facility without a territory", [](ComplCardValues& v) { v.lpu = QStringLiteral("ГБ №1"); },
         fails("Укажите территорию из справочника.", 0, "ComboBoxTerr")},
        {"a facility not in the directory",
         [](ComplCardValues& v) {
             v.terr = QStringLiteral("Город");
             v.lpu = QStringLiteral("Частная клиника");
         },
         fails("Укажите ЛПУ из справочника.", 0, "ComboBoxLpu")},
        {"an empty facility of a known territory",
         [](ComplCardValues& v) { v.terr = QStringLiteral("Город"); },
         fails("Укажите ЛПУ из справочника.", 0, "ComboBoxLpu")},
        {"a facility not in the directory, policy reason",
         [](ComplCardValues& v) {
             v.terr = QStringLiteral("Город");
             v.lpu = QStringLiteral("Частная клиника");
             v.reasons.insert(QStringLiteral("cr_1"), true);
         },
         Saves},
        {"a facility not in the directory, insurer reason",
         [](ComplCardValues& v) {
             v.terr = QStringLiteral("Город");
             v.lpu = QStringLiteral("Частная клиника");
             v.reasons.insert(QStringLiteral("cr_14"), true);
         },
         Saves},
        {"a request to a facility that is not in the directory",
         [](ComplCardValues& v) {
             v.aw24 = true;
             v.aw24Terr = QStringLiteral("Город");
             v.aw24Lpu = QStringLiteral("Нет такой");
         },
         fails("Укажите территорию и ЛПУ из справочников.", 3, "ComboBoxAw24Lpu")},
        {"a service not in the list", [](ComplCardValues& v) { v.lpuServ = QStringLiteral("Хирургия"); },
         fails("Укажите службу ЛПУ из справочника.", 0, "ComboBoxLpuServ")},
        {"a speciality not of the service",
         [](ComplCardValues& v) {
             v.lpuServ = QStringLiteral("терапия");
             v.lpuSpec = QStringLiteral("Хирург");
         },
         fails("Укажите специальность из справочника.", 0, "ComboBoxLpuSpec")},
        {"a consultation answered only with 'дано разъяснение'",
         [](ComplCardValues& v) {
             // The text is matched regardless of case, so "дано Разъяснение" still counts as too
             // short an answer for a consultation.
             v.aresTicked[3] = true;
             v.ares[3] = QStringLiteral("дано Разъяснение");
         },
         fails("Распишите подробно результат обращения.", 4, "EditAres2"), consultation()},
        {"the same text in a result box the kind does not use",
         [](ComplCardValues& v) {
             // Box 0 holds the same text but the consultation does not use that box, so the row
             // saves.
             v.aresTicked[0] = true;
             v.ares[0] = QStringLiteral("ДАНО УСТНОЕ РАЗЪЯСНЕНИЕ");
         },
         Saves, consultation()},
        {"a complaint without reasons", [](ComplCardValues& v) { v.reasons.clear(); },
         fails("Не указаны причины жалобы", 1, "CheckBoxCr_1")},
        {"a complaint with only a part of a reason",
         [](ComplCardValues& v) {
             // cr_8_4 alone is only a part of a reason and does not count as one.
             v.reasons.clear();
             v.reasons.insert(QStringLiteral("cr_8_4"), true);
         },
         fails("Не указаны причины жалобы", 1, "CheckBoxCr_1")},
        {"a consultation without reasons", [](ComplCardValues& v) { v.reasons.clear(); },
         fails("Не указаны причины консультации", 1, "CheckBoxCr_1"), consultation()},
        {"a consultation with two reasons",
         [](ComplCardValues& v) { v.reasons.insert(QStringLiteral("cr_3"), true); },
         fails("Должна быть указана только одна причина консультации", 1, "CheckBoxCr_1"), consultation()},
        {"a consultation with a reason and its part",
         [](ComplCardValues& v) {
             // A reason and its part count as one reason, so this consultation is not rejected for
             // having two.
             v.reasons.clear();
             v.reasons.insert(QStringLiteral("cr_8_3"), true);
             v.reasons.insert(QStringLiteral("cr_8_4"), true);
         },
         Saves, consultation()},
        {"no registration date", [](ComplCardValues& v) { v.inDat = EmptyDateMask; },
         fails("Не указана дата обращения", 0, "EditInDat")},
        {"a registration date after today",
         [](ComplCardValues& v) { v.inDat = QStringLiteral("16.03.2025"); },
         fails("Дата обращения не может быть больше текущей", 0, "EditInDat")},
        {"a registration date that is not a date",
         [](ComplCardValues& v) { v.inDat = QStringLiteral("31.02.2025"); },
         fails("В поле \"1. Дата обращения\" указана неверная дата \"31.02.2025\". Укажите существующую "
               "дату в виде дд.мм.гггг.",
               0, "EditInDat")},
        {"a refund that is not a number",
         [](ComplCardValues& v) {
             // cres 0 with refund ticked shows the refund amounts, so amounts[1] is parsed and
             // "сто" fails on page 5.
             v.cValid = 1;
             v.cres = 0;
             v.refund = true;
             v.amounts[1] = QStringLiteral("сто");
         },
         fails("В поле \"Сумма возмещения СМО, руб.\" указана неверная сумма \"сто\". Укажите число рублей, "
               "копейки через запятую или точку, например 2500,50.",
               5, "EditCres1_1s")},
        {"in court from 01.10.2011 on the initiative of others", [](ComplCardValues&) {},
         fails("С 01.10.2011 иск не м.б. подан подан по инициативе страхователя или других.", 5,
               "ComboBoxCres2"),
         lawsuit(QStringLiteral("01.10.2011"), 4)},
        {"in court before 01.10.2011 on the initiative of others", [](ComplCardValues&) {}, Saves,
         lawsuit(QStringLiteral("30.09.2011"), 4)},
        {"in court before 01.10.2011 on the initiative of the prosecutor", [](ComplCardValues&) {},
         fails("До 01.10.2011 иск не м.б. подан подан по инициативе представителя застрахованного или "
               "прокуратуры.",
               5, "ComboBoxCres2"),
         lawsuit(QStringLiteral("30.09.2011"), 6)},
        {"in court without a filing date", [](ComplCardValues& v) { v.actIn = EmptyDateMask; },
         fails("Не указана дата подачи иска", 5, "EditActIn"), lawsuit(QStringLiteral("01.10.2011"), 0)},
        {"a suit in progress needs no decision date",
         [](ComplCardValues& v) {
             // cres22 2 is the suit in progress, which needs no decision date; cres22 1 from
             // lawsuit() does.
             v.cres22 = 2;
             v.actOut = EmptyDateMask;
         },
         Saves, lawsuit(QStringLiteral("01.10.2011"), 0)},
        {"a decided suit without a decision date", [](ComplCardValues& v) { v.actOut = EmptyDateMask; },
         fails("Не указана дата рассмотрения иска в суде", 5, "EditActOut"),
         lawsuit(QStringLiteral("01.10.2011"), 0)},
        {"a suit filed after its decision",
         [](ComplCardValues& v) { v.actIn = QStringLiteral("02.12.2011"); },
         fails("Дата подачи иска не может быть позже даты его рассмотрения", 5, "EditActOut"),
         lawsuit(QStringLiteral("01.10.2011"), 0)},
        {"a suit filed after today",
         [](ComplCardValues& v) {
             // The decision date also lies after today, but the filing date is checked first.
             v.actIn = QStringLiteral("16.03.2025");
             v.actOut = QStringLiteral("17.03.2025");
         },
         fails("Дата подачи иска не может быть больше текущей", 5, "EditActIn"),
         lawsuit(QStringLiteral("01.10.2011"), 0)},
        {"a suit decided after today", [](ComplCardValues& v) { v.actOut = QStringLiteral("16.03.2025"); },
         fails("Дата рассмотрения не может быть больше текущей", 5, "EditActOut"),
         lawsuit(QStringLiteral("01.10.2011"), 0)},
        {"a final answer without its number",
         [](ComplCardValues& v) {
             v.aw4 = true;
             v.outDat = QStringLiteral("01.03.2025");
         },
         fails("Указано, что заявителю направлен окончательный ответ, но нет даты исходящего документа или "
               "его номера",
               6, "EditOutDat"),
         written()},
        {"an answer before the appeal",
         [](ComplCardValues& v) {
             v.outDat = QStringLiteral("31.01.2025");
             v.outNumb = QStringLiteral("12");
         },
         fails("Дата ответа не может быть ранее даты обращения", 6, "EditOutDat"), written()},
        {"an answer after today",
         [](ComplCardValues& v) {
             v.outDat = QStringLiteral("16.03.2025");
             v.outNumb = QStringLiteral("12");
         },
         fails("Дата ответа не может быть больше текущей", 6, "EditOutDat"), written()},
        {"an oral answer after today", [](ComplCardValues& v) { v.aw5 = QStringLiteral("16.03.2025"); },
         fails("Дата устного разъяснения не может быть больше текущей", 3, "EditAw5")},
        {"at the central office, a department not in the list",
         [](ComplCardValues& v) { v.ex[0] = QStringLiteral("Бухгалтерия"); },
         fails("Укажите структурное подразделение из справочника", 6, "ComboBoxEx1"),
         complaint(),
         {QDate(2025, 3, 15), true, LocalGuid}},
        {"at the central office, no department",
         [](ComplCardValues&) {},
         fails("Укажите структурное подразделение из справочника", 6, "ComboBoxEx1"),
         complaint(),
         {QDate(2025, 3, 15), true, LocalGuid}},
        {"at the central office, a department of the list",
         [](ComplCardValues& v) { v.ex[0] = QStringLiteral("отдел защиты прав"); },
         Saves,
         complaint(),
         {QDate(2025, 3, 15), true, LocalGuid}},
        {"at the central office, an appeal of another workplace",
         [](ComplCardValues& v) {
             // At the central office the department is checked only for the local workplace's own
             // appeals; one with another key saves with any text.
             v.guid = QStringLiteral("{00000000-0000-4000-8000-000000000002}");
             v.ex[0] = QStringLiteral("Бухгалтерия");
         },
         Saves,
         complaint(),
         {QDate(2025, 3, 15), true, LocalGuid}},
        {"at an insurer's workplace the department is free text",
         [](ComplCardValues& v) { v.ex[0] = QStringLiteral("Бухгалтерия"); }, Saves},
    };
    // SCOPED_TRACE adds the row's label to each failure message, so a failing row is named in the
    // output.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ComplCardValues values = c.base;
        c.change(values);
        // The FakeDirectory temporary lives until the full expression ends, which covers the whole
        // call.
        const std::optional<ComplCheckFailure> result = CheckComplCard(values, FakeDirectory(), c.where);
        EXPECT_EQ(result.has_value(), c.expected.has_value());
        // The fields are compared only when both sides have a failure; a mismatch in presence is
        // already reported by the line above.
        if (result && c.expected) {
            EXPECT_EQ(result->message, c.expected->message);
            EXPECT_EQ(result->page, c.expected->page);
            EXPECT_EQ(result->control, c.expected->control);
        }
    }
}

// Territory, reasons and date are all wrong at once; the message must be the territory one,
// proving the check returns its first failure and stops.
TEST(ComplChecks, TheFirstFailureInTheOrderWins)
{
    // A wrong territory, no reasons and no date: the territory is checked first.
    ComplCardValues v = complaint();
    v.terr = QStringLiteral("Деревня");
    v.reasons.clear();
    v.inDat = EmptyDateMask;
    EXPECT_EQ(CheckComplCard(v, FakeDirectory(), context())->message,
              QStringLiteral("Укажите территорию из справочника."));
}

// All these values pass, so the check returns no failure and the test reads back what it rewrote
// in v.
TEST(ComplChecks, NormalisesTheValuesItPasses)
{
    ComplCardValues v = written();
    v.terr = QStringLiteral("гОРОД");
    v.lpu = QStringLiteral("гб №1");
    v.lpuServ = QStringLiteral("терапия");
    v.lpuSpec = QStringLiteral("кардиолог");
    v.outDat = QStringLiteral("05.03.2025"); // 32 days after 01.02.2025
    v.outNumb = QStringLiteral("77");
    v.aw21 = false;
    v.aw21Smo = QStringLiteral("СМО");
    v.aw24 = true;
    v.aw24Terr = QStringLiteral("Город");
    v.aw24Lpu = QStringLiteral("Поликлиника №2");
    // Each non-empty name gets a capital first letter; the empty third entry is left as it is and
    // not checked.
    v.ex = {QStringLiteral("отдел"), QStringLiteral("иванов"), QString(), QStringLiteral("петров")};

    // The message is streamed only when the assertion fails, so failure is dereferenced only when
    // it holds a value.
    const auto failure = CheckComplCard(v, FakeDirectory(), context());
    ASSERT_FALSE(failure) << failure->message.toStdString();
    EXPECT_EQ(v.terr, QStringLiteral("Город"));
    EXPECT_EQ(v.lpu, QStringLiteral("ГБ №1"));
    EXPECT_EQ(v.lpuNpp, QStringLiteral("101"));
    EXPECT_EQ(v.lpuServ, QStringLiteral("Терапия"));
    EXPECT_EQ(v.lpuSpec, QStringLiteral("Кардиолог"));
    EXPECT_TRUE(v.aw4) << "an answer with date and number is a final answer";
    EXPECT_EQ(v.answer, 1) << "answered after 30 days";
    EXPECT_EQ(v.aw21Smo, QString()) << "the company of an unticked request is emptied";
    EXPECT_EQ(v.aw24Npp, QStringLiteral("102"));
    EXPECT_EQ(v.ex[0], QStringLiteral("Отдел"));
    EXPECT_EQ(v.ex[1], QStringLiteral("Иванов"));
    EXPECT_EQ(v.ex[3], QStringLiteral("Петров"));

    // The same values checked again with the prolonged term: 32 days fits within 60, so answer
    // drops from 1 to 0.
    v.prolonged = true;
    ASSERT_FALSE(CheckComplCard(v, FakeDirectory(), context()));
    EXPECT_EQ(v.answer, 0) << "a prolonged term is 60 days";
}

// A policy reason (cr_1) lets a facility outside the directory save; its text stays but the stale
// number 101 is cleared, since no directory row backs it.
TEST(ComplChecks, AFacilityOutsideTheDirectoryKeepsItsTextWithoutNumber)
{
    ComplCardValues v = complaint();
    v.terr = QStringLiteral("город");
    v.lpu = QStringLiteral("Частная клиника");
    // A number left from an earlier choice; the check must not keep it for a name it did not find.
    v.lpuNpp = QStringLiteral("101");
    v.reasons.insert(QStringLiteral("cr_1"), true);
    ASSERT_FALSE(CheckComplCard(v, FakeDirectory(), context()));
    EXPECT_EQ(v.terr, QStringLiteral("Город"));
    EXPECT_EQ(v.lpu, QStringLiteral("Частная клиника"));
    EXPECT_EQ(v.lpuNpp, QString());
}

// Even with a valid territory and facility, an unticked request empties its territory, facility
// and number.
TEST(ComplChecks, AnUntickedFacilityRequestLeavesNoNumber)
{
    ComplCardValues v = complaint();
    v.aw24 = false;
    v.aw24Terr = QStringLiteral("Город");
    v.aw24Lpu = QStringLiteral("ГБ №1");
    ASSERT_FALSE(CheckComplCard(v, FakeDirectory(), context()));
    EXPECT_EQ(v.aw24Npp, QString());
    EXPECT_EQ(v.aw24Terr, QString());
    EXPECT_EQ(v.aw24Lpu, QString());
}

// An oral appeal (mode 0) cannot have a final answer, so the check clears aw4 rather than failing.
TEST(ComplChecks, AnOralAppealHasNoFinalAnswer)
{
    ComplCardValues v = complaint();
    v.mode = 0;
    v.aw4 = true;
    ASSERT_FALSE(CheckComplCard(v, FakeDirectory(), context()));
    EXPECT_FALSE(v.aw4);
}

// Pre-trial with refund ticked: amounts[0] "0" is emptied as a zero, amounts[1] is kept, and
// amounts 2 onwards belong to hidden panels and are emptied.
TEST(ComplChecks, AmountsOfHiddenPanelsAndZerosAreEmptied)
{
    ComplCardValues v = complaint();
    v.cValid = 1;
    v.cres = 0; // pre-trial: the refunds are shown, the suit amounts are not
    v.refund = true;
    v.amounts = {QStringLiteral("0"),  QStringLiteral("1500,50"), QStringLiteral("10"), QStringLiteral("20"),
                 QStringLiteral("30"), QStringLiteral("40"),      QStringLiteral("50"), QStringLiteral("60")};
    ASSERT_FALSE(CheckComplCard(v, FakeDirectory(), context()));
    EXPECT_EQ(v.amounts[0], QString());
    EXPECT_EQ(v.amounts[1], QStringLiteral("1500,50"));
    // Every index from 2 up to ComplAmountCount is checked; the index is streamed so a failing one
    // is named.
    for (int i = 2; i < ComplAmountCount; ++i)
        EXPECT_EQ(v.amounts[i], QString()) << i;
}

// AnswerByTerm from 01.01.2025: 31.01 is 30 days and gives 0, 01.02 is 31 and gives 1; prolonged,
// 02.03 is 60 days and gives 0, 03.03 is 61 and gives 1.
TEST(ComplChecks, TheAnswerTermRule)
{
    struct Row
    {
        const char* outDat;
        bool prolonged;
        int answer;
    };
    // With no answer date ("__.__.____") the result is 1 for the usual term and 2 for the
    // prolonged one.
    const Row rows[] = {
        {"31.01.2025", false, 0}, {"01.02.2025", false, 1}, {"01.02.2025", true, 0}, {"02.03.2025", true, 0},
        {"03.03.2025", true, 1},  {"__.__.____", false, 1}, {"__.__.____", true, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.outDat);
        // The registration date is fixed at 01.01.2025 for every row, so the day counts above
        // hold.
        EXPECT_EQ(AnswerByTerm(QStringLiteral("01.01.2025"), QString::fromUtf8(row.outDat), row.prolonged),
                  row.answer);
    }
}

} // namespace
