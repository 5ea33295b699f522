/*
 * Drives the questionnaire card through its registers, its keyboard handling and its save path,
 * then checks what reaches the database. FormProgramTest starts the program with the questionnaire
 * commands installed. FormCardTest builds on it: it keeps one facility, replaces the question
 * directory with a fixed set of questions of kinds 3, 4, 5 and 10, and shows the main window. Each
 * card test opens a new card through its kind's register, sets or types answers, and saves with
 * SaveCard, F9 or the close button. It then reads the stored answers back from form_quest for the
 * latest form. The helpers share territory and reg, so newCard must run before anything reads reg.
 */
#include "questionnaires/ui/TFormEditForm.h"
#include "directories/Directories.h"
#include "framework/CardFields.h"
#include "framework/sDate.h"
#include "questionnaires/FormDetailFields.h"
#include "questionnaires/ui/FormCommands.h"
#include "questionnaires/ui/TFormDirForm.h"
#include "shell/ui/TFormMain.h"
#include "support/ProgramRun.h"
#include "support/WindowDriving.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Identifier the insurer is prepared under before the program starts; the tests only pass it on
// and never read it.
const QString Guid = QStringLiteral("{22222222-3333-4444-5555-666666666666}");

// The program with its workplace, the questionnaire commands and the question directory it is
// delivered with; today is 15 March 2025.
class FormProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Runs before start so the insurer is in place when the program comes up.
        run.prepareInsurer(Guid);
        // The callback installs the questionnaire commands on the main window, which is what later
        // gives newCard its ActionDirForm actions to trigger.
        ASSERT_TRUE(run.start([](TFormMain& w) { InstallFormCommands(w); }));
    }

    // Holds the running program, its database access and the record of shown messages that every
    // test reads.
    ProgramRun run;
};

// One facility and a question directory with the questions the answer rules of kinds 3, 4, 5 and
// 10 read and change.
class FormCardTest : public FormProgramTest
{
protected:
    void SetUp() override
    {
        FormProgramTest::SetUp();
        // An ASSERT failure in the base SetUp only leaves that function, so this check keeps the
        // derived setup from building on a program that did not start.
        if (HasFatalFailure())
            return;
        // The returned territory name is what fillRespondent and the facility tests type; an empty
        // name means no facility was kept, and the fixture fails.
        territory = run.keepOneFacility();
        ASSERT_FALSE(territory.isEmpty());
        // The whole directory is emptied so that each card shows only the questions added below.
        exec(QStringLiteral("delete from quest"));
        // Items are separated by '|'. In the tests below, each backquote after an item matches one
        // detail field of that item; for example, 3017's double backquote gives it both a name and
        // a sum.
        const QString yesNo = QStringLiteral("1. Да|2. Нет");
        const QString yesWhyNo = QStringLiteral("1. Да`|2. Нет");
        // Running position written to NUMB, so the questions keep the order of this list.
        int numb = 0;
        // The kind comes from the id range: 8084 gives 10, 5013 gives 5, 3016 gives 4 and 2010
        // gives 3.
        for (const auto& [id, name, answers] : QList<std::tuple<int, QString, QString>>{
                 {8084, QStringLiteral("Обращались ли вы к врачу?"), yesNo},
                 {8085, QStringLiteral("Довольны ли приемом?"), yesNo},
                 {8089, QStringLiteral("Отказывали ли вам?"), yesWhyNo},
                 {8090, QStringLiteral("Переносили ли прием?"), yesWhyNo},
                 {8091, QStringLiteral("Почему не обращались?"), yesNo},
                 {8098, QStringLiteral("Пришлось ли платить?"),
                  QStringLiteral("1. Да, пришлось платить за лекарства и обследования`|2. Нет")},
                 {8116, QStringLiteral("Будете ли обращаться снова?"),
                  QStringLiteral("1. Да|2. Нет|3. Не знаю")},
                 {8117, QStringLiteral("Куда?"), QStringLiteral("1. В эту же|2. В другую")},
                 {8025, QStringLiteral("К кому не смогли попасть?"),
                  QStringLiteral("1. Терапевт|2. Педиатр|3. Хирург|4. Другой специалист`")},
                 {2010, QStringLiteral("Ждали ли вы приема?"), yesNo},
                 {2011, QStringLiteral("Сколько ждали?"), QStringLiteral("1. Долго`|2. Недолго")},
                 {2012, QStringLiteral("Ждали ли анализов?"), QStringLiteral("1. Долго`|2. Недолго")},
                 {3016, QStringLiteral("Платили ли вы?"), yesNo},
                 {3017, QStringLiteral("За лекарства?"), QStringLiteral("1. Да``|2. Нет")},
                 {3021, QStringLiteral("За питание?"), yesWhyNo},
                 {5013, QStringLiteral("Было ли все хорошо?"), yesNo},
                 {5008, QStringLiteral("Были ли очереди?"), yesNo},
             })
            addQuestion(id, id >= 8000 ? 10 : id >= 5000 ? 5 : id >= 3000 ? 4 : 3, ++numb, name, answers);
        // Shown only after the directory is filled, once the cards have the questions they are
        // built from.
        run.showMain();
    }

    void exec(const QString& sql, const QVariantList& values = {}) { run.exec(sql, values); }

    // F_TYPE receives the kind. subName defaults to empty; only the group-caption test sets it.
    void addQuestion(int id, int kind, int numb, const QString& name, const QString& answers,
                     const QString& subName = {})
    {
        exec(QStringLiteral("insert into quest (QUEST_ID, F_TYPE, NUMB, NAME, SUBNAME, ALLANSW) "
                            "values (?,?,?,?,?,?)"),
             {id, kind, numb, name, subName, answers});
    }

    // Valid only after SetUp has started the program; it dereferences the window without a check.
    TFormMain& main() { return *run.window(); }

    // A new questionnaire of the kind on its card, opened with F2 in the kind's register.
    TFormEditForm* newCard(int kind)
    {
        // The action name is built from the kind, so kind 10 triggers "ActionDirForm10".
        // Processing events lets the register open and become the active child before the cast.
        main().Action(QStringLiteral("ActionDirForm") + QString::number(kind))->trigger();
        QCoreApplication::processEvents();
        // reg stays null when the active child is not a register. newCard then returns null, which
        // every test catches with ASSERT_TRUE.
        reg = qobject_cast<TFormDirForm*>(main().ActiveChild());
        if (!reg)
            return nullptr;
        // The new card is the one the register now holds. reg->Card() becomes null again once the
        // card closes, which is how the tests detect a successful save.
        run.pressInRegister(reg);
        return reg->Card();
    }

    // The place of care and the respondent every save checks.
    void fillRespondent(TFormEditForm* card)
    {
        // The territory goes first because the facility list is filled from it, as the
        // facility-list test shows.
        card->EditTerr->setEditText(territory);
        card->EditLpu->setEditText(QStringLiteral("ГБ №1"));
        card->ComboBoxD_sex->setCurrentIndex(0);
        card->ComboBoxD_age->setEditText(QStringLiteral("30"));
        card->ComboBoxD_categ->setCurrentIndex(0);
        card->ComboBoxD_finpos->setCurrentIndex(0);
    }

    // Types text into the focused control, one key event per character.
    static void type(const QString& text)
    {
        // Digits get their own key codes. Any other character is sent as Key_A carrying the
        // character as its text, so validators judge the text itself.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(),
                                c.isDigit() ? Qt::Key(Qt::Key_0 + c.digitValue()) : Qt::Key_A, QString(c),
                                Qt::NoModifier);
    }
    static void key(Qt::Key k)
    {
        // Events are processed after each key so focus moves and answer rules settle before the
        // next check.
        QTest::keyClick(QApplication::focusWidget(), k);
        QCoreApplication::processEvents();
    }

    QString answer(int questId)
    {
        // Reads the answer from the form with the highest form_id, which after a save is the form
        // just stored. If no such row exists, the null result converts to an empty string.
        return run
            .scalar(QStringLiteral("select ANSW from form_quest where QUEST_ID=? and FORM_ID=(select "
                                   "max(form_id) from form)"),
                    {questId})
            .toString();
    }

    QString territory;
    // Set by newCard; only valid after it has run.
    TFormDirForm* reg = nullptr;
};

TEST_F(FormCardTest, TheFacilityListFollowsTheTerritoryWithAnEmptyFirstItem)
{
    TFormEditForm* card = newCard(10);
    ASSERT_TRUE(card);
    // Collects every item of the facility box, including the empty first one.
    const auto items = [&] {
        QStringList list;
        for (int i = 0; i < card->EditLpu->count(); ++i)
            list << card->EditLpu->itemText(i);
        return list;
    };
    card->EditTerr->setEditText(territory);
    EXPECT_EQ(items(), (QStringList{QString(), QStringLiteral("ГБ №1")}));
    EXPECT_EQ(card->EditLpu->currentText(), QString()) << "the empty item is chosen";
    card->EditLpu->setCurrentIndex(1);
    // Clearing the territory empties the list but leaves the facility already chosen in the edit
    // text.
    card->EditTerr->setEditText(QString());
    EXPECT_EQ(items(), QStringList()) << "no territory, no list";
    EXPECT_EQ(card->EditLpu->currentText(), QStringLiteral("ГБ №1")) << "the facility chosen stays";
}

TEST_F(FormCardTest, KeysOnlyThroughTheAnswerRulesOfKindTen)
{
    TFormEditForm* card = newCard(10);
    ASSERT_TRUE(card);
    ASSERT_EQ(QApplication::focusWidget(), card->EditTerr);
    // Typed in lower case; the save at the end succeeding shows the card accepts this spelling.
    type(territory.toLower());
    key(Qt::Key_Return); // facility
    type(QStringLiteral("ГБ №1"));
    key(Qt::Key_Return); // department
    key(Qt::Key_Return); // name
    key(Qt::Key_Return); // sex
    ASSERT_EQ(QApplication::focusWidget(), card->ComboBoxD_sex);
    key(Qt::Key_Space);
    key(Qt::Key_Return); // age
    type(QStringLiteral("52"));
    key(Qt::Key_Return); // social position
    key(Qt::Key_Space);
    key(Qt::Key_Return); // income
    key(Qt::Key_Space);
    // Returns are pressed until the first answer box has focus, bounded at ten; the ASSERT below
    // fails if focus never arrives.
    for (int i = 0; i < 10 && QApplication::focusWidget() != card->FindAnswerBox(8084); ++i)
        key(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), card->FindAnswerBox(8084));

    type(QStringLiteral("1")); // visited a doctor: the questions for those who did not are closed
    EXPECT_FALSE(card->FindAnswerBox(8085)->isEnabled());
    EXPECT_FALSE(card->FindAnswerLabel(8085)->isEnabled());
    EXPECT_TRUE(card->FindAnswerBox(8091)->isEnabled());
    key(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), card->FindAnswerBox(8091)) << "Enter passes the closed questions";
    type(QStringLiteral("2"));
    key(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), card->FindAnswerBox(8098));
    type(QStringLiteral("1")); // paid: the detail field opens
    key(Qt::Key_Return);
    // Detail address: question 8098, item 0, first detail field. Choosing that item moves Enter
    // into its detail.
    ASSERT_EQ(QApplication::focusWidget(), card->FindDetailControl(8098, 0, 0));
    type(QStringLiteral("500"));
    key(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), card->FindAnswerBox(8116));
    type(QStringLiteral("3")); // "не знаю" hides where to
    EXPECT_TRUE(card->FindAnswerBox(8117)->isHidden());
    key(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), card->FindAnswerBox(8025)) << "Enter passes the hidden question";
    type(QStringLiteral("4"));
    key(Qt::Key_Return);
    // Item index 3 is "4. Другой специалист", the item with the backquote, so its detail field
    // opens.
    ASSERT_EQ(QApplication::focusWidget(), card->FindDetailControl(8025, 3, 0));
    type(QStringLiteral("Лор"));
    // F9 saves the card. The register no longer holding a card proves the save went through;
    // otherwise the collected messages explain why.
    key(Qt::Key_F9);
    QCoreApplication::processEvents();

    ASSERT_FALSE(reg->Card()) << run.messages().texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(answer(8084), QStringLiteral("1. Да"));
    EXPECT_EQ(answer(8085), QStringLiteral("2. Нет")) << "a closed question takes its implied answer";
    // 8089 was never reached by keys; it was closed by the first answer and stores "2. Нет".
    EXPECT_EQ(answer(8089), QStringLiteral("2. Нет"));
    EXPECT_EQ(answer(8091), QStringLiteral("2. Нет"));
    EXPECT_EQ(answer(8098), QStringLiteral("1. Да, пришлось платить за лекарства и обследования`500"));
    EXPECT_EQ(answer(8116), QStringLiteral("3. Не знаю"));
    // 8117 was hidden by answer 3 of 8116, yet it still stores its first item.
    EXPECT_EQ(answer(8117), QStringLiteral("1. В эту же"));
    EXPECT_EQ(answer(8025), QStringLiteral("4. Другой специалист`Лор"));
}

TEST_F(FormCardTest, AnAnswerClosesOthersAndSavingEmptiesTheirDetails)
{
    TFormEditForm* card = newCard(10);
    ASSERT_TRUE(card);
    fillRespondent(card);
    // Index 1 is "2. Нет". It leaves 8089 open, so its first item and detail can be filled.
    card->FindAnswerBox(8084)->setCurrentIndex(1);
    card->FindAnswerBox(8089)->setCurrentIndex(0);
    QComboBox* reason = card->FindDetailControl(8089, 0, 0);
    ASSERT_TRUE(reason->isEnabled());
    reason->setEditText(QStringLiteral("нет талонов"));
    EXPECT_FALSE(card->FindAnswerBox(8091)->isEnabled());

    // Switching 8084 to "Да" closes 8089 and its detail and reopens 8091.
    card->FindAnswerBox(8084)->setCurrentIndex(0); // the operator corrects the first answer
    EXPECT_FALSE(card->FindAnswerBox(8089)->isEnabled());
    EXPECT_FALSE(reason->isEnabled()) << "the detail of a closed question closes too";
    EXPECT_TRUE(card->FindAnswerBox(8091)->isEnabled());
    card->SaveCard();
    QCoreApplication::processEvents();
    ASSERT_FALSE(reg->Card()) << run.messages().texts().join(QLatin1Char('\n')).toStdString();
    // The reason typed earlier is not stored: a closed question keeps only its implied answer,
    // with no detail appended.
    EXPECT_EQ(answer(8089), QStringLiteral("2. Нет"));
    // 8090 was never touched and is stored with its implied answer.
    EXPECT_EQ(answer(8090), QStringLiteral("2. Нет"));
}

TEST_F(FormCardTest, ASaveThatMeetsABusyDatabaseSaysSoAndKeepsTheCard)
{
    // With a 200 ms busy timeout, the locked save fails quickly instead of waiting a long time.
    exec(QStringLiteral("pragma busy_timeout=200"));
    TFormEditForm* card = newCard(10);
    ASSERT_TRUE(card);
    fillRespondent(card);
    card->FindAnswerBox(8084)->setCurrentIndex(1);
    {
        // The write lock is held only inside this block and released at the closing brace, before
        // the second save.
        DatabaseWriteLock importing(run.file(QStringLiteral("Orvela.db")));
        card->SaveCard();
        QCoreApplication::processEvents();
    }
    // Exactly one message is expected, and it says the database is busy.
    ASSERT_EQ(run.messages().texts().size(), 1);
    EXPECT_TRUE(run.messages().texts()[0].startsWith(QStringLiteral("База данных занята другой операцией")))
        << run.messages().texts()[0].toStdString();
    // The failed save keeps the card open with its answer intact and writes no form row.
    ASSERT_EQ(reg->Card(), card);
    EXPECT_EQ(card->FindAnswerBox(8084)->currentIndex(), 1);
    EXPECT_EQ(run.scalar(QStringLiteral("select count(*) from form")).toInt(), 0);

    run.messages().clear();
    // The retry runs after the lock is gone and must store the answer that survived.
    card->SaveCard();
    QCoreApplication::processEvents();
    ASSERT_FALSE(reg->Card()) << run.messages().texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(answer(8084), QStringLiteral("2. Нет"));
}

// The questionnaire's date and age are checked like the other cards' fields: a day that does not
// exist and an age that is no number are refused naming their field, which takes the focus.
TEST_F(FormCardTest, ADateThatIsNoDayAndAnAgeThatIsNoNumberAreRefusedNamingTheirField)
{
    TFormEditForm* card = newCard(10);
    ASSERT_TRUE(card);
    fillRespondent(card);
    // Digits are typed without separators. The refusal message names the field and shows the date
    // with dots.
    TypeDate(card->EditIn_dat, QStringLiteral("31022026"));
    card->SaveCard();
    EXPECT_EQ(run.messages().texts(), QStringList{FieldDateMessage(QStringLiteral("Дата анкетирования"),
                                                                   QStringLiteral("31.02.2026"))});
    EXPECT_EQ(QApplication::focusWidget(), card->EditIn_dat);
    EXPECT_EQ(reg->Card(), card);

    run.messages().clear();
    // A valid day replaces the refused one so that only the age can fail next.
    TypeDate(card->EditIn_dat, QStringLiteral("14032025"));
    // Letters typed into the age do not enter it; text that came in otherwise is refused.
    card->ComboBoxD_age->setFocus();
    card->ComboBoxD_age->lineEdit()->clear();
    // The letter is filtered out while typing, so only "4" remains.
    type(QStringLiteral("4a"));
    EXPECT_EQ(card->ComboBoxD_age->currentText(), QStringLiteral("4"));
    // setEditText bypasses the key filter, so the save-time check is what refuses the text.
    card->ComboBoxD_age->setEditText(QStringLiteral("abc"));
    card->SaveCard();
    EXPECT_EQ(run.messages().texts(),
              QStringList{FieldNumberMessage(QStringLiteral("Возраст (лет)"), QStringLiteral("abc"))});
    // Focus may land on the combo box or on its line edit; either counts as the age field.
    EXPECT_TRUE(QApplication::focusWidget() == card->ComboBoxD_age ||
                QApplication::focusWidget() == card->ComboBoxD_age->lineEdit());
    EXPECT_EQ(run.scalar(QStringLiteral("select count(*) from form")).toInt(), 0);

    run.messages().clear();
    card->ComboBoxD_age->setEditText(QStringLiteral("45"));
    card->SaveCard();
    QCoreApplication::processEvents();
    ASSERT_FALSE(reg->Card()) << run.messages().texts().join(QLatin1Char('\n')).toStdString();
    // Date and age are stored together: age 45 and the date as year-month-day.
    EXPECT_EQ(run.scalar(QStringLiteral("select d_age || ' ' || in_dat from form")).toString(),
              QStringLiteral("45 2025-03-14"));
}

TEST_F(FormCardTest, DetailFieldsStandBesideTheirAnswersWithTheirCaptions)
{
    TFormEditForm* card = newCard(10);
    ASSERT_TRUE(card);
    QCoreApplication::processEvents();
    // Each row names a question, the item whose detail it has, the expected answer box width and
    // the caption.
    const struct
    {
        int questId, item, answerWidth;
        QString caption;
    } rows[] = {
        {8025, 3, 200, QStringLiteral("напишите к какому специалисту")},
        {8089, 0, 70, QStringLiteral("напишите причину")},
        {8090, 0, 70, QString(14, QLatin1Char(' ')) + QStringLiteral("напишите")},
        {8098, 0, 70, QStringLiteral("напишите")},
    };
    for (const auto& row : rows) {
        QComboBox* answerBox = card->FindAnswerBox(row.questId);
        QComboBox* detail = card->FindDetailControl(row.questId, row.item, 0);
        QLabel* label = card->FindDetailLabel(row.questId, row.item, 0);
        ASSERT_TRUE(answerBox && detail && label) << row.questId;
        EXPECT_EQ(label->text(), row.caption) << row.questId;
        // Label names follow LabelAnsw_<question>_<item>_0, for example LabelAnsw_8025_3_0.
        EXPECT_EQ(label->objectName(), QStringLiteral("LabelAnsw_%1_%2_0").arg(row.questId).arg(row.item));
        EXPECT_TRUE(label->isVisible() && detail->isVisible()) << row.questId;
        EXPECT_EQ(answerBox->width(), row.answerWidth) << row.questId;
        EXPECT_EQ(detail->width(), 325) << row.questId;
        // Positions are mapped into card coordinates so that answer box, label and detail can be
        // compared left to right.
        const int answerRight = answerBox->mapTo(card, QPoint(answerBox->width(), 0)).x();
        const int labelLeft = label->mapTo(card, QPoint(0, 0)).x();
        const int detailLeft = detail->mapTo(card, QPoint(0, 0)).x();
        EXPECT_LT(answerRight, labelLeft) << row.questId;
        EXPECT_LT(labelLeft, detailLeft) << row.questId;
    }
    // A result above 0 means "Терапевт" is present and is not the first entry of the specialist
    // list.
    EXPECT_GT(card->FindDetailControl(8025, 3, 0)->findText(QStringLiteral("Терапевт")), 0)
        << "the specialist is chosen from the specialities";
}

TEST_F(FormCardTest, AHospitalCardStoresANameAndASumBesideItsAnswer)
{
    // Kind 4 reads questions 3016 to 3021 from the directory filled in SetUp.
    TFormEditForm* card = newCard(4);
    ASSERT_TRUE(card);
    fillRespondent(card);
    QLabel* name = card->FindDetailLabel(3017, 0, 0);
    QLabel* sum = card->FindDetailLabel(3017, 0, 1);
    ASSERT_TRUE(name && sum);
    EXPECT_EQ(name->text(), QStringLiteral("Наименование"));
    EXPECT_EQ(sum->text(), QStringLiteral("Сумма"));
    // This caption has a trailing space and is compared exactly.
    EXPECT_EQ(card->FindDetailLabel(3021, 0, 0)->text(), QStringLiteral("Сумма "));
    card->FindAnswerBox(3016)->setCurrentIndex(1);
    card->FindAnswerBox(3017)->setCurrentIndex(0);
    card->FindDetailControl(3017, 0, 0)->setFocus();
    type(QStringLiteral("Бинт"));
    key(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), card->FindDetailControl(3017, 0, 1));
    // The trailing letter is rejected and the comma is kept as the decimal mark.
    type(QStringLiteral("1500,50x"));
    EXPECT_EQ(card->FindDetailControl(3017, 0, 1)->currentText(), QStringLiteral("1500,50"));
    card->FindAnswerBox(3017)->setCurrentIndex(1);
    // Item 2 of 3017 has no backquote, so it has no sum field.
    EXPECT_TRUE(card->FindDetailControl(3017, 0, 1)->isHidden()) << "the second item has no sum";
    card->FindAnswerBox(3017)->setCurrentIndex(0);
    card->SaveCard();
    QCoreApplication::processEvents();
    ASSERT_FALSE(reg->Card()) << run.messages().texts().join(QLatin1Char('\n')).toStdString();
    // Answer, name and sum are joined with backquotes in the order of the detail fields.
    EXPECT_EQ(answer(3017), QStringLiteral("1. Да`Бинт`1500,50"));
}

TEST_F(FormCardTest, AnOlderCardHidesTheDurationsAndStoresTheirImpliedAnswers)
{
    // Kind 3 reads questions 2010 to 2012.
    TFormEditForm* card = newCard(3);
    ASSERT_TRUE(card);
    fillRespondent(card);
    EXPECT_EQ(card->FindDetailLabel(2011, 0, 0)->text(), QStringLiteral("Продолжительностью (минут)"));
    card->FindAnswerBox(2010)->setCurrentIndex(1);
    card->FindAnswerBox(2011)->setCurrentIndex(0);
    EXPECT_TRUE(card->FindDetailControl(2011, 0, 0)->isVisible());
    card->FindAnswerBox(2010)->setCurrentIndex(0); // did not wait
    // Hiding covers the answer box, its detail field and the caption together.
    EXPECT_TRUE(card->FindAnswerBox(2011)->isHidden());
    EXPECT_TRUE(card->FindDetailControl(2011, 0, 0)->isHidden());
    EXPECT_TRUE(card->FindDetailLabel(2011, 0, 0)->isHidden());
    card->SaveCard();
    QCoreApplication::processEvents();
    ASSERT_FALSE(reg->Card()) << run.messages().texts().join(QLatin1Char('\n')).toStdString();
    // Both hidden durations store "2. Недолго", even though 2011 was last set to item 0.
    EXPECT_EQ(answer(2011), QStringLiteral("2. Недолго"));
    EXPECT_EQ(answer(2012), QStringLiteral("2. Недолго"));
}

TEST_F(FormCardTest, TheAccessibilityCardPutsAnswersBackWhileTheirQuestionSaysAllWasWell)
{
    TFormEditForm* card = newCard(5);
    ASSERT_TRUE(card);
    // Answering 5013 with item 0 forces 5008 to item 1.
    card->FindAnswerBox(5013)->setCurrentIndex(0);
    EXPECT_EQ(card->FindAnswerBox(5008)->currentIndex(), 1);
    // While 5013 stays at item 0, any change to 5008 is put back.
    card->FindAnswerBox(5008)->setCurrentIndex(0);
    EXPECT_EQ(card->FindAnswerBox(5008)->currentIndex(), 1) << "the answer jumps back";
    // Once 5013 changes, 5008 accepts the operator's choice.
    card->FindAnswerBox(5013)->setCurrentIndex(1);
    card->FindAnswerBox(5008)->setCurrentIndex(0);
    EXPECT_EQ(card->FindAnswerBox(5008)->currentIndex(), 0);
}

TEST_F(FormCardTest, TheAccessibilityCardChecksTheAgeBandAndTheOrganisation)
{
    // A Fund row gives the territory "Округ" and the organisation the card accepts for it.
    exec(QStringLiteral("insert into Fund (TerrName, Name) values ('Округ', 'Общество защиты')"));
    TFormEditForm* card = newCard(5);
    ASSERT_TRUE(card);
    card->EditTerr->setEditText(QStringLiteral("Округ"));
    // The organisation is typed in a different case from the Fund row; the final save still
    // accepts it.
    card->EditLpu->setEditText(QStringLiteral("общество ЗАЩИТЫ"));
    card->ComboBoxD_sex->setCurrentIndex(1);
    card->ComboBoxD_categ->setCurrentIndex(0);
    card->SaveCard();
    // The age was never set, so the age band is the first field refused.
    EXPECT_EQ(run.messages().texts(), QStringList{QStringLiteral("Указан некорректный возраст.")});
    card->ComboBoxD_age->hidePopup(); // the failed check dropped the bands down
    ASSERT_EQ(QApplication::focusWidget(), card->ComboBoxD_age);
    // Space picks the first band, which is stored as 16.
    key(Qt::Key_Space); // the first band
    card->EditLpu->setEditText(QStringLiteral("Другое общество"));
    card->SaveCard();
    EXPECT_TRUE(run.messages().contains(QStringLiteral(
        "Указано некорректное наименование организации. Выберите подходящее из выпадающего списка.")));
    card->EditLpu->setEditText(QStringLiteral("общество ЗАЩИТЫ"));
    card->SaveCard();
    QCoreApplication::processEvents();
    ASSERT_FALSE(reg->Card()) << run.messages().texts().join(QLatin1Char('\n')).toStdString();
    // Lpu is stored in the Fund row's spelling, not in the case the operator typed.
    EXPECT_EQ(run.scalar(QStringLiteral("select d_age || '|' || Lpu from form")).toString(),
              QStringLiteral("16|Общество защиты"));
}

TEST_F(FormCardTest, TheCloseButtonAsksTheSameThreeWayQuestion)
{
    TFormEditForm* card = newCard(10);
    ASSERT_TRUE(card);
    // The card lives in an MDI sub-window, whose close goes through the card's unsaved-changes
    // question.
    auto* window = qobject_cast<QMdiSubWindow*>(card->parentWidget());
    ASSERT_TRUE(window);
    card->FindAnswerBox(8084)->setCurrentIndex(0);
    ASSERT_TRUE(card->Modified());

    // Scripts the reply to the next message box; close then returns false because Cancel keeps the
    // card.
    run.messages().answer(QMessageBox::Cancel);
    EXPECT_FALSE(window->close());
    ASSERT_EQ(run.messages().shown().size(), 1);
    const MessageRecord asked = run.messages().shown().first();
    EXPECT_EQ(asked.text, TFormEditForm::UnsavedQuestion);
    EXPECT_EQ(asked.caption, QStringLiteral("Внимание"));
    EXPECT_EQ(asked.icon, QMessageBox::Question);
    EXPECT_EQ(asked.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(reg->Card(), card) << "Cancel keeps the card";

    // Yes tries to save, but the place of care is empty, so the save fails and the window refuses
    // to close.
    run.messages().answer(QMessageBox::Yes); // the place of care is missing: the card stays
    EXPECT_FALSE(window->close());
    QCoreApplication::processEvents();
    ASSERT_EQ(reg->Card(), card);
    EXPECT_TRUE(card->Modified());

    fillRespondent(card);
    run.messages().answer(QMessageBox::Yes);
    // With the respondent filled in, Yes saves and the window closes.
    EXPECT_TRUE(window->close());
    QCoreApplication::processEvents();
    EXPECT_FALSE(reg->Card());
    // The register is usable again after its card closes.
    EXPECT_TRUE(reg->isEnabled());
    EXPECT_EQ(answer(8084), QStringLiteral("1. Да"));
}

TEST_F(FormCardTest, NoAtTheCloseButtonClosesWithoutSaving)
{
    TFormEditForm* card = newCard(10);
    ASSERT_TRUE(card);
    fillRespondent(card);
    // No closes the window without storing anything, so the form table stays empty.
    run.messages().answer(QMessageBox::No);
    EXPECT_TRUE(card->parentWidget()->close());
    QCoreApplication::processEvents();
    EXPECT_FALSE(reg->Card());
    EXPECT_EQ(run.scalar(QStringLiteral("select count(*) from form")).toInt(), 0);
}

TEST_F(FormCardTest, ALongItemShowsItsWholeTextWhileHighlighted)
{
    TFormEditForm* card = newCard(10);
    ASSERT_TRUE(card);
    QComboBox* box = card->FindAnswerBox(8098);
    const QString longItem = QStringLiteral("1. Да, пришлось платить за лекарства и обследования");
    // The popup is opened so that its view can have a current row.
    box->showPopup();
    QAbstractItemView* list = box->view();
    // Sets the current row and repaints the list, letting the card react to the highlighted item.
    const auto highlight = [list](int row) {
        list->setCurrentIndex(list->model()->index(row, 0));
        list->viewport()->update();
        QCoreApplication::processEvents();
    };
    highlight(0);
    // The long first item is shown whole both in the hint window and as the box's tooltip.
    EXPECT_TRUE(card->HintWindow()->isVisible());
    EXPECT_EQ(card->HintWindow()->text(), longItem);
    EXPECT_EQ(box->toolTip(), longItem);

    highlight(1);
    EXPECT_FALSE(card->HintWindow()->isVisible()) << "a short item needs no hint";
    EXPECT_TRUE(box->toolTip().isEmpty());

    highlight(0);
    ASSERT_TRUE(card->HintWindow()->isVisible());
    box->hidePopup();
    QCoreApplication::processEvents();
    // Closing the popup also hides the hint.
    EXPECT_FALSE(card->HintWindow()->isVisible()) << "the hint goes with the list";
}

TEST_F(FormCardTest, SubQuestionsShareOneGroupCaption)
{
    // Replaces the kind 10 questions with two that share one NAME but have different SUBNAMEs.
    exec(QStringLiteral("delete from quest where F_TYPE=10"));
    addQuestion(8001, 10, 1, QStringLiteral("Удовлетворены ли вы?"), QStringLiteral("1. Да|2. Нет"),
                QStringLiteral("работой врача"));
    addQuestion(8002, 10, 2, QStringLiteral("Удовлетворены ли вы?"), QStringLiteral("1. Да|2. Нет"),
                QStringLiteral("работой регистратуры"));
    TFormEditForm* card = newCard(10);
    ASSERT_TRUE(card);
    int groups = 0;
    // Counts the labels carrying the shared question text; a single label means the two
    // sub-questions share one group caption.
    for (QLabel* label : card->PanelQuestions->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("Удовлетворены ли вы?"))
            ++groups;
    EXPECT_EQ(groups, 1);
    // The answer label of a sub-question shows its SUBNAME.
    EXPECT_EQ(card->FindAnswerLabel(8002)->text(), QStringLiteral("работой регистратуры"));
}

} // namespace

namespace {

// Finds the label whose buddy is the given box anywhere in the box's top-level window, and returns
// an empty string if there is none.
QString captionOf(QWidget* box)
{
    for (QLabel* label : box->window()->findChildren<QLabel*>())
        if (label->buddy() == box)
            return label->text();
    return {};
}

TEST_F(FormCardTest, RespondentCaptionsFollowTheKind)
{
    const struct
    {
        int kind;
        // Expected captions per kind. An empty frame means the respondent group has no title for
        // that kind.
        QString categ, finpos, oper, lpu, frame;
    } rows[] = {
        {3,
         QStringLiteral("Социальная категория"),
         QStringLiteral("Месячный доход"),
         QStringLiteral("Оператор"),
         QStringLiteral("Наименование ЛПУ"),
         {}},
        {10, QStringLiteral("Социальное положение"), QStringLiteral("Среднемесячный доход"),
         QStringLiteral("Оператор (интервьюер)"), QStringLiteral("Наименование ЛПУ"),
         QStringLiteral(" Сведения о респонденте (анкетируемом лице) ")},
        {5,
         QStringLiteral("3. Социальная категория"),
         QStringLiteral("Месячный доход"),
         QStringLiteral("Оператор"),
         QStringLiteral("1. Организация"),
         {}},
    };
    for (const auto& row : rows) {
        // Built directly with no parent, outside any register, and owned by the unique_ptr, so the
        // card is its own top-level window for captionOf.
        std::unique_ptr<TFormEditForm> card(CreateFormEditor(row.kind, nullptr));
        EXPECT_EQ(captionOf(card->ComboBoxD_categ), row.categ) << row.kind;
        EXPECT_EQ(captionOf(card->ComboBoxD_finpos), row.finpos) << row.kind;
        EXPECT_EQ(captionOf(card->ComboBoxOperFIO), row.oper) << row.kind;
        EXPECT_EQ(captionOf(card->EditLpu), row.lpu) << row.kind;
        EXPECT_EQ(card->GroupRespondent->title(), row.frame) << row.kind;
        // The sex box must sit inside the respondent group for every kind.
        EXPECT_TRUE(card->GroupRespondent->isAncestorOf(card->ComboBoxD_sex)) << row.kind;
    }
}

} // namespace

namespace {

// Runs on the directory delivered with the program rather than on FormCardTest's own questions,
// which is why it also covers kinds 11 and 12.
TEST_F(FormProgramTest, EveryPlacedDetailFieldIsOnItsCardWithItsCaption)
{
    for (int kind : {3, 4, 5, 10, 11, 12}) {
        std::unique_ptr<TFormEditForm> card(CreateFormEditor(kind, nullptr));
        for (const DetailFieldSpec& spec : DetailFieldsOfKind(kind)) {
            // The rule box name is used only to label failures.
            const QString name = RuleBoxName(spec.questId, spec.item, spec.detail);
            QComboBox* box = card->FindDetailControl(spec.questId, spec.item, spec.detail);
            QLabel* label = card->FindDetailLabel(spec.questId, spec.item, spec.detail);
            ASSERT_TRUE(box && label) << "kind " << kind << ": " << name.toStdString();
            EXPECT_EQ(label->text(), spec.caption) << name.toStdString();
            // The widths are compared against maximumWidth, the limit the card sets, rather than
            // against the current width.
            EXPECT_EQ(box->maximumWidth(), spec.width) << name.toStdString();
            EXPECT_FALSE(box->isHidden()) << name.toStdString();
        }
        // Each answer box with a listed width must exist and carry that width as its maximum.
        for (const AnswerBoxWidth& width : AnswerBoxWidthsOfKind(kind)) {
            QComboBox* box = card->FindAnswerBox(width.questId);
            ASSERT_TRUE(box) << width.questId;
            EXPECT_EQ(box->maximumWidth(), width.width) << width.questId;
        }
    }
}

} // namespace
