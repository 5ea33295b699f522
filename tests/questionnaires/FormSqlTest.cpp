/*
 * Tests the register SQL pieces on a fixture database. FormRegisterSelect plus FormRegisterOrder
 * is the register query of a kind, with one ANSW_ column per question and text columns for coded
 * values. The condition builders return a FormCondition whose where text and parameters are run
 * through registerNumbers. FormDefaultColumns builds three parallel lists of fields, captions and
 * widths, each separated by backticks.
 */
#include "questionnaires/FormSql.h"
#include "questionnaires/FormSave.h"

#include "FormsFixture.h"

#include <QSqlError>
#include <QSqlRecord>

namespace {

// Saves a questionnaire of the given kind with the given answers, stamped 15 March 2025 9:00, and
// returns its form id for comparison with the register row.
class FormSqlTest : public FormsFixture
{
protected:
    qlonglong addForm(int kind, const QString& date, int number, const QString& terr,
                      const QMap<int, QString>& answers)
    {
        FormSaveRequest request;
        request.columns = {{QStringLiteral("f_type"), kind}, {QStringLiteral("guid_"), guid},
                           {QStringLiteral("in_dat"), date}, {QStringLiteral("in_numb"), number},
                           {QStringLiteral("Terr"), terr},   {QStringLiteral("Lpu"), QStringLiteral("ГБ №1")},
                           {QStringLiteral("d_sex"), 1}};
        request.answers = answers;
        return SaveQuestionnaire(db.db(), request, QDateTime(QDate(2025, 3, 15), QTime(9, 0))).formId;
    }

    // The numbers of the questionnaires of the kind's register under the condition, in order.
    QList<int> numbers(int kind, const FormCondition& condition)
    {
        // A FormCondition carries its fragment in "where", unlike a search result's
        // "condition.text".
        return registerNumbers(kind, condition.where, condition.params);
    }
};

// Kind 10's register has a column for each of its questions, including the withdrawn 8004, and
// that column shows the saved answer. The test also expects ANSW_8117 to read as null, no
// ANSW_8118 column, and decoded text columns for subtype and sex, where d_sex 1 reads "муж.".
TEST_F(FormSqlTest, TheRegisterShowsOneColumnPerQuestionWithdrawnOnesIncluded)
{
    const qlonglong id = addForm(10, QStringLiteral("2025-03-01"), 5, QStringLiteral("Город"),
                                 {{8001, QStringLiteral("1. Да")}, {8004, QStringLiteral("2. Нет")}});
    QSqlQuery query(db.db());
    // An ASSERT here stops the test and prints the SQL error if the query itself does not run.
    ASSERT_TRUE(query.exec(FormRegisterSelect(10) + FormRegisterOrder))
        << query.lastError().text().toStdString();
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(QStringLiteral("form_id")).toLongLong(), id);
    EXPECT_EQ(query.value(QStringLiteral("ANSW_8001")).toString(), QStringLiteral("1. Да"));
    EXPECT_EQ(query.value(QStringLiteral("ANSW_8004")).toString(), QStringLiteral("2. Нет"));
    EXPECT_TRUE(query.value(QStringLiteral("ANSW_8117")).isNull());
    EXPECT_EQ(query.value(QStringLiteral("f_subtype_v")).toString(), QStringLiteral("поликлиника"));
    EXPECT_EQ(query.value(QStringLiteral("d_sex_v")).toString(), QStringLiteral("муж."));
    EXPECT_FALSE(query.record().contains(QStringLiteral("ANSW_8118")));
}

// A questionnaire of kind 11 must not appear in the kind 10 register, even with no condition.
TEST_F(FormSqlTest, OtherKindsStayOutOfTheRegister)
{
    addForm(10, QStringLiteral("2025-03-01"), 1, QStringLiteral("Город"), {});
    addForm(11, QStringLiteral("2025-03-01"), 2, QStringLiteral("Город"), {});
    EXPECT_EQ(numbers(10, {}), QList<int>{1});
}

// FormSearchNumber keeps the leading digits, and gives 0 when there are none or when "99999999999"
// does not fit an int. A facility condition with empty territory and name matches nothing. The
// month range is half-open, so 1 Feb to 1 Mar finds number 12 (28 Feb) but not 13 (1 Mar).
TEST_F(FormSqlTest, SearchesBindTheirValues)
{
    addForm(10, QStringLiteral("2025-02-28"), 12, QStringLiteral("Город"), {});
    addForm(10, QStringLiteral("2025-03-01"), 13, QStringLiteral("О'Брайен"), {});
    EXPECT_EQ(FormSearchNumber(QStringLiteral("№ 12а")), 12);
    EXPECT_EQ(FormSearchNumber(QStringLiteral("нет")), 0);
    EXPECT_EQ(FormSearchNumber(QStringLiteral("99999999999")), 0);
    EXPECT_EQ(numbers(10, FormNumberCondition(FormSearchNumber(QStringLiteral("№ 12а")))), QList<int>{12});
    EXPECT_EQ(numbers(10, FormTerritoryCondition(QStringLiteral("О'Брайен"))), QList<int>{13});
    EXPECT_EQ(numbers(10, FormFacilityCondition(QStringLiteral("Город"), QStringLiteral("ГБ №1"))),
              QList<int>{12});
    EXPECT_EQ(numbers(10, FormFacilityCondition({}, {})), QList<int>{});
    EXPECT_EQ(numbers(10, FormMonthCondition(QDate(2025, 2, 1), QDate(2025, 3, 1))), QList<int>{12});
}

// For kind 10 the lists are 15 front columns, then one per question passed, then 4 tail columns
// ending with dateoper. Question fields are lowercase answ_ plus the id. A caption is
// name|subname, or the name alone when the subname is empty. All three lists must have the same
// length.
TEST_F(FormSqlTest, DefaultColumnsJoinTheKindsFrontTheQuestionsAndTheTail)
{
    const FormColumnLists lists =
        FormDefaultColumns(10, {{8001, QStringLiteral("Удовлетворены ли вы?"), QStringLiteral("в целом")},
                                {8003, QStringLiteral("Комментарий"), {}}});
    const QStringList fields = lists.fields.split(QLatin1Char('`'));
    const QStringList captions = lists.captions.split(QLatin1Char('`'));
    ASSERT_EQ(fields.size(), 15 + 2 + 4);
    EXPECT_EQ(captions.size(), fields.size());
    EXPECT_EQ(lists.widths.split(QLatin1Char('`')).size(), fields.size());
    EXPECT_EQ(fields.at(15), QStringLiteral("answ_8001"));
    EXPECT_EQ(captions.at(15), QStringLiteral("Удовлетворены ли вы?|в целом"));
    EXPECT_EQ(captions.at(16), QStringLiteral("Комментарий"));
    EXPECT_EQ(fields.last(), QStringLiteral("dateoper"));
}

} // namespace
