/*
 * Checks the columns that the register's select derives from the stored appeal columns, and that
 * the C++ answer state agrees with them. derived() inserts one appeal, reads it back with the
 * register select narrowed to its compl_id, and returns the named field as text, with NULL read as
 * empty. A table of cases walks through the coding of kinds, results, answer terms, amounts and
 * dates. Another compares ComplAnswerStates with the register's answer_v for the row just
 * inserted. The last tests check the grid's columns, the rows the select leaves out, and how
 * dialog choices map to stored kinds.
 */
#include "appeals/ComplSql.h"
#include "appeals/ComplCodes.h"
#include "framework/DataSet.h"
#include "framework/sDate.h"

#include <QSqlQuery>

#include "AppealsFixture.h"

namespace {

class ComplSqlTest : public AppealsFixture
{
protected:
    // The derived column of one appeal as the register's query gives it (NULL as empty text).
    QString derived(const QVariantMap& columns, const QString& name)
    {
        // Each call adds a new row, so its register values are read before any later row is added.
        const qlonglong id = addAppeal(columns);
        DataSet rows(db.dm().LocalConnection);
        // One more clause limits the register select to the row just added.
        rows.setSql(ComplRegisterSelect() + QStringLiteral(" and c.compl_id=:ID"));
        rows.setParam(QStringLiteral("ID"), id);
        rows.open();
        // Exactly one row: a clause of the select that dropped the appeal would show up as 0 here.
        EXPECT_EQ(rows.recordCount(), 1);
        return rows.fieldValue(name).toString();
    }
};

// Counted back from 15 March 2025 in ISO form, like stored in_dat. The 30- and 60-day cases expect
// the register's today to be that day.
QString daysAgo(int days)
{
    return IsoDate(QDate(2025, 3, 15).addDays(-days));
}

// One row of the table: a label for the failure, the columns to store, the derived field to read
// and the text it must hold.
struct DerivedCase
{
    const char* what;
    QVariantMap columns;
    const char* column;
    QString expected;
};

// ex is 1 only when the result that belongs to the kind is filled. An unexamined complaint gives 0
// despite its results, and a statement with a consultation's result gives 0.
TEST_F(ComplSqlTest, DerivedValuesFollowTheAppealsCoding)
{
    // Terms count days from in_dat. Answered on 31 January is day 30 and in time; 1 February is
    // day 31 and late for oral and unprolonged written appeals. A prolonged appeal answered on 15
    // February (day 45) is in time, and one still unanswered turns late after day 60. Amounts add
    // their two parts, 100.5 + 20 giving 120.5, and a pending suit shows none.
    const QList<DerivedCase> cases{
        {"unexamined complaint with filled results",
         {{"c_type", 0}, {"c_valid", 2}, {"cres", 0}, {"cres_1", "возмещено"}, {"c_valid0", "текст"}},
         "ex",
         "0"},
        {"examined complaint", {{"c_type", 0}, {"c_valid", 0}}, "ex", "1"},
        {"consultation without result", {{"c_type", 3}, {"ares_2", ""}}, "ex", "0"},
        {"consultation with result", {{"c_type", 3}, {"ares_2", "разъяснено"}}, "ex", "1"},
        {"statement with another kind's result", {{"c_type", 2}, {"ares_1_1", "x"}}, "ex", "0"},
        {"oral, 31 days, no answer",
         {{"c_mode", 0}, {"in_dat", daysAgo(31)}},
         "answer_v",
         "Нарушены сроки ответа"},
        {"oral, 30 days, no answer",
         {{"c_mode", 0}, {"in_dat", daysAgo(30)}},
         "answer_v",
         "Дата ответа не указана"},
        {"oral answered on day 30",
         {{"c_mode", 0}, {"in_dat", "2025-01-01"}, {"aw_5", "31.01.2025"}},
         "answer_v",
         "В срок"},
        {"oral answered on day 31",
         {{"c_mode", 0}, {"in_dat", "2025-01-01"}, {"aw_5", "01.02.2025"}},
         "answer_v",
         "Нарушены сроки ответа"},
        {"written answered on day 31",
         {{"c_mode", 1}, {"prolonged", 0}, {"in_dat", "2025-01-01"}, {"out_dat", "2025-02-01"}},
         "answer_v",
         "Нарушены сроки ответа"},
        {"written unanswered on day 20",
         {{"c_mode", 1}, {"prolonged", 0}, {"in_dat", daysAgo(20)}},
         "answer_v",
         "Дата ответа не указана"},
        {"prolonged answered on day 45",
         {{"c_mode", 1}, {"prolonged", 1}, {"in_dat", "2025-01-01"}, {"out_dat", "2025-02-15"}},
         "answer_v",
         "В срок"},
        {"prolonged unanswered on day 45",
         {{"c_mode", 1}, {"prolonged", 1}, {"in_dat", daysAgo(45)}},
         "answer_v",
         "Продлены сроки ответа"},
        {"prolonged unanswered on day 61",
         {{"c_mode", 1}, {"prolonged", 1}, {"in_dat", daysAgo(61)}},
         "answer_v",
         "Нарушены сроки ответа"},
        {"written without the prolongation column", {{"c_mode", 1}, {"in_dat", daysAgo(90)}}, "answer_v", ""},
        {"not satisfied without a reason",
         {{"c_type", 0}, {"c_valid", 1}, {"cres", 2}},
         "res_v",
         "Не удовлетворена. "},
        {"settled before trial",
         {{"c_type", 0}, {"c_valid", 1}, {"cres", 0}, {"cres_1", "Возвращено"}},
         "res_v",
         "Удовл. в досудебном порядке. Возвращено"},
        {"suit ended",
         {{"c_type", 0}, {"c_valid", 1}, {"cres", 1}, {"cres_2_2", 3}},
         "res_v",
         "Рассм. в судебном порядке: дело прекращено."},
        {"unsubstantiated complaint",
         {{"c_type", 0}, {"c_valid", 0}, {"c_valid0", "Нет оснований"}},
         "res_v",
         "Нет оснований"},
        {"unexamined complaint result", {{"c_type", 0}, {"c_valid", 2}, {"cres", 3}}, "res_v", ""},
        {"proposal result", {{"c_type", 4}, {"ares_3", "Учтено"}, {"ares_2", "чужое"}}, "res_v", "Учтено"},
        {"statement on funds within the programme",
         {{"c_type", 1}, {"c_type1", 1}},
         "c_type_v",
         "Заявление о выд. ср-в для оплаты МП(в т.ч. утв-ой ТП ОМС)"},
        {"other statement", {{"c_type", 5}}, "c_type_v", "Заявление"},
        {"written through the internet", {{"c_mode", 1}, {"c_hotline", 2}}, "c_mode_v", "письм. [!]"},
        {"oral", {{"c_mode", 0}, {"c_hotline", 0}}, "c_mode_v", "устн."},
        {"reason of a statement", {{"c_type", 5}, {"cr_4", 1}}, "cr_4_v", ""},
        {"reason of a consultation", {{"c_type", 3}, {"cr_4", 1}}, "cr_4_v", "да"},
        {"pre-trial amounts",
         {{"c_type", 0}, {"c_valid", 1}, {"cres", 0}, {"cres_1_1", 100.5}, {"cres_1_1s", 20}},
         "cres_1_1_v",
         "120.5"},
        {"suit amounts of a pending suit",
         {{"c_type", 0}, {"c_valid", 1}, {"cres", 1}, {"cres_2_2", 2}, {"cres_2_2_1", 100}},
         "cres_2_2_1_v",
         ""},
        {"suit amounts of a won suit",
         {{"c_type", 0}, {"c_valid", 1}, {"cres", 1}, {"cres_2_2", 1}, {"cres_2_2_2", 5}, {"cres_2_2_2f", 7}},
         "cres_2_2_2_v",
         "12"},
        {"complaint left out of reports",
         {{"c_type", 0}, {"dontrprt", 1}},
         "ComplDate",
         "Не учитывать жалобу"},
        {"complaint's report date",
         {{"c_type", 0}, {"dontrprt", 0}, {"ForRprtDate", "2025-03-02"}},
         "ComplDate",
         "2025-03-02"},
        {"report date of a consultation", {{"c_type", 3}, {"ForRprtDate", "2025-03-02"}}, "ComplDate", ""},
        {"oral answer date", {{"c_mode", 0}, {"aw_5", "10.02.2025"}}, "answer_dat", "2025-02-10"},
        {"written answer date",
         {{"c_mode", 1}, {"aw_5", "10.02.2025"}, {"out_dat", "2025-02-11"}},
         "answer_dat",
         "2025-02-11"},
        {"unexamined complaint validity", {{"c_type", 0}, {"c_valid", 2}}, "c_valid_v", "не рассм."},
        {"legal entity's status", {{"d_type", 1}, {"d_status", 1}}, "d_status_v", ""},
        {"working citizen", {{"d_type", 0}, {"d_status", 1}}, "d_status_v", "Раб."},
        {"sex not stated", {{"d_pol", 2}}, "d_pol_v", ""},
        {"trimmed content", {{"argument", "  суть  "}}, "argument_", "суть"},
        {"insurance representative", {{"represent", 1}}, "represent_v", "да"},
    };
    // Each case inserts its own appeal, and its label names the one that failed.
    for (const DerivedCase& c : cases)
        EXPECT_EQ(derived(c.columns, QString::fromUtf8(c.column)), c.expected) << c.what;
}

// The answer state worked out without the database is the register's for the values the program
// writes, and nothing for values only the register's expression can tell.
TEST_F(ComplSqlTest, TheAnswerStateWithoutTheDatabaseIsTheRegistersOrNothing)
{
    // worked says whether ComplAnswerStates is expected to give a state at all.
    struct AnswerCase
    {
        const char* what;
        QVariantMap columns;
        bool worked;
    };
    // Expected to work: the values the program writes, including a missing c_mode, prolonged or
    // in_dat, single-digit day and month in aw_5, and aw_5 text that is no date. Expected to give
    // nothing: a time of day, a day the month lacks, in_dat in display form and c_mode in words.
    const QList<AnswerCase> cases{
        {"written in time",
         {{"c_mode", 1}, {"prolonged", 0}, {"in_dat", "2025-01-01"}, {"out_dat", "2025-01-31"}},
         true},
        {"written late",
         {{"c_mode", 1}, {"prolonged", 0}, {"in_dat", "2025-01-01"}, {"out_dat", "2025-02-01"}},
         true},
        {"prolonged on day 60",
         {{"c_mode", 1}, {"prolonged", 1}, {"in_dat", "2025-01-01"}, {"out_dat", "2025-03-02"}},
         true},
        {"prolonged on day 61",
         {{"c_mode", 1}, {"prolonged", 1}, {"in_dat", "2025-01-01"}, {"out_dat", "2025-03-03"}},
         true},
        {"prolonged pending", {{"c_mode", 1}, {"prolonged", 1}, {"in_dat", daysAgo(60)}}, true},
        {"prolonged overdue", {{"c_mode", 1}, {"prolonged", 1}, {"in_dat", daysAgo(61)}}, true},
        {"written pending", {{"c_mode", 1}, {"prolonged", 0}, {"in_dat", daysAgo(30)}}, true},
        {"written overdue", {{"c_mode", 1}, {"prolonged", 0}, {"in_dat", daysAgo(31)}}, true},
        {"written without the prolongation", {{"c_mode", 1}, {"in_dat", "2025-01-01"}}, true},
        {"answered, no registration date",
         {{"c_mode", 1}, {"prolonged", 0}, {"out_dat", "2025-01-05"}},
         true},
        {"pending, no registration date", {{"c_mode", 1}, {"prolonged", 0}}, true},
        {"oral in time", {{"c_mode", 0}, {"in_dat", "2025-01-01"}, {"aw_5", "31.01.2025"}}, true},
        {"oral late", {{"c_mode", 0}, {"in_dat", "2025-01-01"}, {"aw_5", "1.2.2025"}}, true},
        {"oral answer date empty", {{"c_mode", 0}, {"in_dat", daysAgo(31)}, {"aw_5", ""}}, true},
        {"oral answer no date", {{"c_mode", 0}, {"in_dat", daysAgo(10)}, {"aw_5", "позже"}}, true},
        {"oral answer as ISO", {{"c_mode", 0}, {"in_dat", "2025-01-01"}, {"aw_5", "2025-02-15"}}, true},
        {"no way of appeal", {{"in_dat", "2025-01-01"}}, true},
        {"another way of appeal", {{"c_mode", 2}, {"in_dat", "2025-01-01"}}, true},
        {"answer with a time of day",
         {{"c_mode", 1}, {"prolonged", 0}, {"in_dat", "2025-01-01"}, {"out_dat", "2025-01-31 10:00:00"}},
         false},
        {"oral answer with a time of day",
         {{"c_mode", 0}, {"in_dat", "2025-01-01"}, {"aw_5", "31.01.2025 10:00"}},
         false},
        {"a day the month has not",
         {{"c_mode", 1}, {"prolonged", 0}, {"in_dat", "2025-02-30"}, {"out_dat", "2025-03-30"}},
         false},
        {"a date in display form",
         {{"c_mode", 1}, {"prolonged", 0}, {"in_dat", "01.01.2025"}, {"out_dat", "2025-01-05"}},
         false},
        {"a way of appeal in words", {{"c_mode", "устно"}, {"in_dat", "2025-01-01"}}, false},
    };
    // Built once with Today() and used for every case.
    ComplAnswerStates states(Today());
    QSqlQuery stored(db.dm().Local());
    for (const AnswerCase& c : cases) {
        // Called first, so the newest row in compl is this case's appeal.
        const QString expected = derived(c.columns, QStringLiteral("answer_v"));
        // The raw stored columns go to of() in the order they are selected.
        ASSERT_TRUE(stored.exec(QStringLiteral(
            "select c_mode, prolonged, in_dat, out_dat, aw_5 from compl order by compl_id desc limit 1")));
        ASSERT_TRUE(stored.next());
        const std::optional<QString> state =
            states.of({stored.value(0), stored.value(1), stored.value(2), stored.value(3), stored.value(4)});
        // value_or replaces a missing state with a visible text, so it shows in the failure rather
        // than comparing as an empty answer.
        if (c.worked)
            EXPECT_EQ(state.value_or(QStringLiteral("(nothing)")), expected) << c.what;
        else
            EXPECT_FALSE(state.has_value()) << c.what;
    }
}

TEST_F(ComplSqlTest, RegisterQueryHasEveryColumnOfTheGrid)
{
    addAppeal({{"d_name", "ИВАНОВ"}});
    DataSet rows(db.dm().LocalConnection);
    rows.setSql(ComplRegisterSelect() + ComplRegisterOrder());
    rows.open();
    // Each of the 69 grid columns must name a field the register select returns.
    ASSERT_EQ(ComplRegisterColumns().size(), 69);
    for (const ComplRegisterColumn& column : ComplRegisterColumns())
        EXPECT_TRUE(rows.hasField(column.field)) << column.field.toStdString();
    // Two derived fields are checked by name as well.
    EXPECT_TRUE(rows.hasField(QStringLiteral("cr_8_4_v")));
    EXPECT_TRUE(rows.hasField(QStringLiteral("ex")));
}

TEST_F(ComplSqlTest, DeletedAppealsAndAppealsOfUnknownWorkplacesAreNotListed)
{
    addAppeal({{"d_name", "ВИДНО"}});
    addAppeal({{"d_name", "УДАЛЕНО"}, {"deleted", 1}});
    addAppeal({{"d_name", "БЕЗ МЕСТА"}, {"guid_", "{00000000-0000-0000-0000-000000000000}"}});
    // Only the plain appeal is listed; the deleted one and the one given its own guid_ are left
    // out.
    EXPECT_EQ(names(ComplRegisterSelect() + ComplRegisterOrder(), {}), QStringList{QStringLiteral("ВИДНО")});
}

TEST(ComplCodes, StatementSubKindsGiveTheStoredKind)
{
    // A statement's sub-kind picks the stored kind: 0 gives ctFunds, 2 gives ctCompany and 7 the
    // plain statement.
    EXPECT_EQ(ComplTypeOfChoice(1, 0), ctFunds);
    EXPECT_EQ(ComplTypeOfChoice(1, 2), ctCompany);   // "о замене СМО"
    EXPECT_EQ(ComplTypeOfChoice(1, 7), ctStatement); // "другое"
    // The same sub-kind 7 with a complaint still gives ctComplaint.
    EXPECT_EQ(ComplTypeOfChoice(0, 7), ctComplaint);
    EXPECT_EQ(ComplTypeOfChoice(2, 0), ctConsultation);
    EXPECT_EQ(ComplTypeOfChoice(3, 0), ctProposal);
    // Item 2 of the sub-kind list is the one that gives ctCompany above.
    EXPECT_EQ(StatementSubKindItems().value(2), QStringLiteral("о замене СМО"));
    EXPECT_EQ(ApplicantCategoryItems().size(), 19);
}

} // namespace
