/*
 * Tests for questionnaire kinds, the text format of stored answers, and saving questionnaires. The
 * first tests call functions alone: each kind's question id range and card family, kind 5's age
 * and category lists, and the backtick markers and separators of answers. FormSaveTest works on
 * the FormsFixture database through db, guid, answerOf and count. It checks that SaveQuestionnaire
 * writes the form row and its form_quest rows, takes numbers, and leaves nothing when it fails,
 * and that DeleteQuestionnaire leaves no answers behind.
 */
#include "framework/Error.h"
#include "questionnaires/FormAnswers.h"
#include "questionnaires/FormKinds.h"
#include "questionnaires/FormSave.h"

#include "FormsFixture.h"

namespace {

TEST(FormKindsTest, KindsKnowTheirQuestionRangesAndCards)
{
    struct Case
    {
        int kind;
        int first;
        int last;
        FormCardFamily family;
    };
    // Each case gives a kind, its first and last question id, and its card family. Kind 10 must
    // also have 117 ids between 8001 and 8117.
    for (const Case& c : {Case{1, 1, 15, FormCardFamily::Old}, Case{4, 3001, 3023, FormCardFamily::OldA},
                          Case{5, 5001, 5033, FormCardFamily::Old5}, Case{6, 6001, 6008, FormCardFamily::Old},
                          Case{10, 8001, 8117, FormCardFamily::Survey2016}}) {
        const QList<int> ids = FormQuestIds(c.kind);
        EXPECT_EQ(ids.first(), c.first) << c.kind;
        EXPECT_EQ(ids.last(), c.last) << c.kind;
        EXPECT_EQ(FormKind(c.kind).family, c.family) << c.kind;
    }
    EXPECT_EQ(FormQuestIds(10).size(), 117);
}

TEST(FormKindsTest, AKindOutsideTheTwelveIsRefusedWithItsNumber)
{
    // FormKind must throw Error for 0, 13 and -1, and the message ends with the kind number.
    // ADD_FAILURE is reached only if nothing was thrown.
    for (int kind : {0, 13, -1}) {
        try {
            FormKind(kind);
            ADD_FAILURE() << kind;
        } catch (const Error& error) {
            EXPECT_EQ(error.text(), QStringLiteral("Не определен алгоритм для обработки анкет типа F_TYPE=") +
                                        QString::number(kind));
        }
    }
}

TEST(FormKindsTest, KindFiveAgeBandsAndTheirCodes)
{
    EXPECT_EQ(Kind5AgeCode(3), 61);
    EXPECT_EQ(Kind5AgeItem(46), 2);
    // 70 has no item in Kind5AgeItem (-1), yet Kind5AgeText still gives it a text.
    EXPECT_EQ(Kind5AgeItem(70), -1);
    EXPECT_EQ(Kind5AgeText(70), QStringLiteral("старше 60 лет"));
    EXPECT_EQ(FormCategoryItems(5).size(), 11);
    EXPECT_EQ(FormCategoryItems(5).at(6), QStringLiteral("неработающий - участник ВОВ"));
    EXPECT_EQ(QuestCareTypeName(6), QStringLiteral("Скорая МП"));
    EXPECT_EQ(QuestCareTypeName(11), QStringLiteral("Дневной стационар"));
}

TEST(FormAnswersTest, DetailMarkersCountAndStrip)
{
    // Backticks after an item mark its detail fields: item 0 has two and item 2 has one. An index
    // past the list (3) gives 0. Stripping removes every backtick but keeps the "|" separators.
    const QString list = QStringLiteral("1. Да, ожидал``|2. Нет|3. Другое`");
    EXPECT_EQ(DetailCountOfItem(list, 0), 2);
    EXPECT_EQ(DetailCountOfItem(list, 1), 0);
    EXPECT_EQ(DetailCountOfItem(list, 2), 1);
    EXPECT_EQ(DetailCountOfItem(list, 3), 0);
    EXPECT_EQ(StripDetailMarkers(list), QStringLiteral("1. Да, ожидал|2. Нет|3. Другое"));
}

TEST(FormAnswersTest, QuestionNumbersOfNames)
{
    // Only a plain ANSW_ or ComboBoxAnsw_ name with a number gives an id, in either case of
    // letters. Extra parts, non-digits, zero or other names give 0.
    const std::pair<const char*, int> cases[] = {
        {"ANSW_7101", 7101},  {"answ_8025", 8025}, {"ComboBoxAnsw_2011", 2011},
        {"ANSW_8025_3_0", 0}, {"ANSW_x", 0},       {"ANSW_0", 0},
        {"d_name", 0}};
    for (const auto& [name, id] : cases)
        EXPECT_EQ(QuestIdOfName(QString::fromUtf8(name)), id) << name;
    EXPECT_EQ(DetailBoxName(8025, 3, 0), QStringLiteral("ComboBoxAnsw_8025_3_0"));
}

TEST(FormAnswersTest, ComposingAndSplittingStoredAnswers)
{
    struct Case
    {
        QString main;
        bool chosen;
        QStringList details;
        QString stored;
    };
    // The stored form is the main text with each detail after a backtick. A "|" or "`" inside a
    // detail becomes "/" so it can't split the answer. An empty detail still adds its backtick. An
    // answer that is not chosen, or an empty main text, stores no details.
    const Case cases[] = {
        {QStringLiteral("2. Нет"), true, {}, QStringLiteral("2. Нет")},
        {QStringLiteral("1. Да, ожидал"), true, {QStringLiteral("30")}, QStringLiteral("1. Да, ожидал`30")},
        {QStringLiteral("1. Да"), true, {QStringLiteral("a|b`c")}, QStringLiteral("1. Да`a/b/c")},
        {QStringLiteral("1. Да"), true, {QString()}, QStringLiteral("1. Да`")},
        {QStringLiteral("свободный текст"), false, {QStringLiteral("x")}, QStringLiteral("свободный текст")},
        {QString(), true, {QStringLiteral("30")}, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComposeAnswer(c.main, c.chosen, c.details), c.stored) << c.stored.toStdString();

    // Splitting "1. Да`" gives one empty detail, the same as composing with one empty detail.
    const SplitAnswer empty = SplitStoredAnswer(QStringLiteral("1. Да`"));
    EXPECT_EQ(empty.mainText, QStringLiteral("1. Да"));
    EXPECT_EQ(empty.details, QStringList{QString()});
    const SplitAnswer two = SplitStoredAnswer(QStringLiteral("1. Да`30`Терапевт"));
    EXPECT_EQ(two.details, (QStringList{QStringLiteral("30"), QStringLiteral("Терапевт")}));
}

class FormSaveTest : public FormsFixture
{
protected:
    // A new kind-10 form dated 2025-03-15 with number 1 and two answers. takeNumber makes the save
    // take its own number instead of that 1.
    FormSaveRequest newForm(int kind = 10)
    {
        FormSaveRequest request;
        request.columns = {{QStringLiteral("f_type"), kind},
                           {QStringLiteral("guid_"), guid},
                           {QStringLiteral("in_dat"), QStringLiteral("2025-03-15")},
                           {QStringLiteral("in_numb"), 1},
                           {QStringLiteral("d_name"), QStringLiteral("Иванов")}};
        request.answers = {{8001, QStringLiteral("1. Да")},
                           {8002, QStringLiteral("2. Нет, специалист`Хирург")}};
        request.takeNumber = true;
        return request;
    }
    // A fixed clock, so saves don't depend on the real date.
    QDateTime now() const { return QDateTime(QDate(2025, 3, 15), QTime(10, 0)); }
};

TEST_F(FormSaveTest, DetailCountReadsTheDirectory)
{
    // The counts come from the directory in the database, and an unknown question (9999) gives 0.
    EXPECT_EQ(DetailCount(db.db(), 2011, 0), 2);
    EXPECT_EQ(DetailCount(db.db(), 8002, 1), 1);
    EXPECT_EQ(DetailCount(db.db(), 9999, 0), 0);
}

TEST_F(FormSaveTest, SavingWritesTheRowAndItsAnswers)
{
    const FormSaveResult saved = SaveQuestionnaire(db.db(), newForm(), now());
    EXPECT_EQ(saved.number, 1);
    EXPECT_EQ(answerOf(saved.formId, 8001), QStringLiteral("1. Да"));
    EXPECT_EQ(answerOf(saved.formId, 8002), QStringLiteral("2. Нет, специалист`Хирург"));

    // A change with formId set updates only the given column and answer. form_quest still has 2
    // rows, so the answer replaced the old one.
    FormSaveRequest change;
    change.formId = saved.formId;
    change.columns = {{QStringLiteral("d_name"), QStringLiteral("Петров")}};
    change.answers = {{8001, QStringLiteral("2. Нет")}};
    SaveQuestionnaire(db.db(), change, now());
    EXPECT_EQ(answerOf(saved.formId, 8001), QStringLiteral("2. Нет"));
    EXPECT_EQ(count(QStringLiteral("form_quest")), 2);
    EXPECT_EQ(db.scalar(QStringLiteral("select d_name from form")).toString(), QStringLiteral("Петров"));
}

TEST_F(FormSaveTest, NumbersAreTakenAtSavingPerWorkplaceKindAndYear)
{
    const QString other = QStringLiteral("{00000000-0000-4000-8000-0000000000FF}");
    // Rows that don't count for this guid, kind 10 and 2025: one from 2024, one of another guid
    // and one of kind 3. So NextFormNumber gives 0, and the saves start at 1.
    db.exec(
        QStringLiteral("insert into form (f_type, guid_, in_dat, in_numb) values (10, ?, '2024-12-31', 40), "
                       "(10, ?, '2025-01-02', 30), (3, ?, '2025-01-02', 20)"),
        {guid, other, guid});
    EXPECT_EQ(NextFormNumber(db.db(), guid, 10, QDate(2025, 3, 15)), 0);
    // Two cards opened at once both proposed 1; each takes its own number when it is saved.
    EXPECT_EQ(SaveQuestionnaire(db.db(), newForm(), now()).number, 1);
    EXPECT_EQ(SaveQuestionnaire(db.db(), newForm(), now()).number, 2);
    // With takeNumber off, the number typed in the columns (77) is saved as it is.
    FormSaveRequest typed = newForm();
    typed.takeNumber = false;
    typed.columns.insert(QStringLiteral("in_numb"), 77);
    EXPECT_EQ(SaveQuestionnaire(db.db(), typed, now()).number, 77);
}

TEST_F(FormSaveTest, ASaveFailingHalfWayLeavesNothing)
{
    // The trigger aborts only the insert of the second answer. After the Error, the form row
    // written before it must be gone too, so the save is all or nothing.
    db.exec(QStringLiteral("create trigger refuse_answer before insert on form_quest when new.QUEST_ID=8002 "
                           "begin select raise(abort, 'answer refused'); end"));
    EXPECT_THROW(SaveQuestionnaire(db.db(), newForm(), now()), Error);
    EXPECT_EQ(count(QStringLiteral("form")), 0);
    EXPECT_EQ(count(QStringLiteral("form_quest")), 0);
}

TEST_F(FormSaveTest, DeletingLeavesNoOrphanAnswers)
{
    // Two saves of the same request give two forms. Deleting one must remove its answers while the
    // other's stay.
    const qlonglong kept = SaveQuestionnaire(db.db(), newForm(), now()).formId;
    const qlonglong gone = SaveQuestionnaire(db.db(), newForm(), now()).formId;
    DeleteQuestionnaire(db.db(), gone);
    EXPECT_EQ(count(QStringLiteral("form")), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from form_quest where FORM_ID<>?"), {kept}).toInt(),
              0);
    EXPECT_EQ(answerOf(kept, 8001), QStringLiteral("1. Да"));
}

TEST_F(FormSaveTest, AColumnNameThatIsNoPlainNameIsRefused)
{
    FormSaveRequest request = newForm();
    // A column name carrying SQL text: the save throws Error and writes no form row.
    request.columns.insert(QStringLiteral("d_name) values (1); drop table form; --"), 1);
    EXPECT_THROW(SaveQuestionnaire(db.db(), request, now()), Error);
    EXPECT_EQ(count(QStringLiteral("form")), 0);
}

} // namespace
