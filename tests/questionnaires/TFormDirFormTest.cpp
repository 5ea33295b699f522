/*
 * Drives the questionnaire registers end to end through the running main window. Each test opens a
 * register by its menu action, presses keys or sets controls on the card it opens, and then checks
 * the database rows, the register's data set and the stored settings. FormRegisterTest starts the
 * program through ProgramRun, keeps one facility and replaces the question directory, so every
 * test begins with the same questions and only the forms it adds itself. The fixture's helpers
 * type text one key event per character, open registers and read single values back. The free
 * functions fill and save a card, list the names shown and drag a grid column. Some tests depend
 * on settings being read when a register opens and written when it closes.
 */
#include "questionnaires/ui/TFormDirForm.h"
#include "directories/Directories.h"
#include "framework/DataSet.h"
#include "framework/sDate.h"
#include "framework/sSettings.h"
#include "questionnaires/FormKinds.h"
#include "questionnaires/ui/FormCommands.h"
#include "questionnaires/ui/TFormDirQuest.h"
#include "questionnaires/ui/TFormEditForm.h"
#include "shell/ui/TFormMain.h"
#include "support/ProgramRun.h"
#include "workplaces/SettingsWindowSupport.h"
#include "workplaces/ui/WorkplaceCommands.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The same identifier is passed to prepareInsurer and written into each form added by
// addStoredForm.
const QString Guid = QStringLiteral("{11111111-2222-3333-4444-555555555555}");

// The program with the questionnaire commands, a workplace, one facility and a small question
// directory of kinds 3 and 10; today is 15 March 2025.
class FormRegisterTest : public ::testing::Test
{
protected:
    // The commands are installed inside start, before the window is shown, so the menu actions
    // that openRegister triggers exist. The question table is emptied first, so only the five
    // questions below are present, which the directory test counts.
    void SetUp() override
    {
        run.prepareInsurer(Guid);
        ASSERT_TRUE(run.start([](TFormMain& w) {
            InstallFormCommands(w);
            InstallWorkplaceCommands(w);
        }));
        // keepOneFacility returns the territory of the facility it keeps; every card and stored
        // form here uses it as its territory.
        territory = run.keepOneFacility();
        ASSERT_FALSE(territory.isEmpty());
        exec(QStringLiteral("delete from quest"));
        // Answers are listed as "number. text" separated by '|'. An answer ending in a backquote
        // takes a detail value, which is stored after the backquote, as the kind-3 test shows with
        // "1. Да, ожидал`30".
        addQuestion(2011, 3, 1, QStringLiteral("Ожидание"), {}, QStringLiteral("1. Да, ожидал`|2. Нет"));
        // The seventh argument is the default answer, which new cards preselect.
        addQuestion(8001, 10, 1, QStringLiteral("Удовлетворены?"), QStringLiteral("в целом"),
                    QStringLiteral("1. Да|2. Нет|99. Затрудняюсь ответить"), QStringLiteral("1. Да"));
        addQuestion(8002, 10, 2, QStringLiteral("Удовлетворены?"), QStringLiteral("врачом"),
                    QStringLiteral("1. Да|2. Нет, специалист`|99. Затрудняюсь ответить"));
        // "[text]" makes 8003 a free-text question, answered by typing "Все хорошо" in the
        // keyboard test.
        addQuestion(8003, 10, 3, QStringLiteral("Комментарий"), {}, QStringLiteral("[text]"));
        // The last argument sets DELETED, so 8004 is withdrawn: it is hidden on new cards, yet it
        // is still a register column, kept in stored answers and drawn red in the directory.
        addQuestion(8004, 10, 4, QStringLiteral("Снятый вопрос"), {}, QStringLiteral("1. Да|2. Нет"), {}, 1);
        run.showMain();
    }

    void exec(const QString& sql, const QVariantList& values = {}) { run.exec(sql, values); }

    void addQuestion(int id, int kind, int numb, const QString& name, const QString& subName,
                     const QString& answers, const QString& defaultAnswer = {}, const QVariant& deleted = {})
    {
        exec(QStringLiteral(
                 "insert into quest (QUEST_ID, F_TYPE, NUMB, NAME, SUBNAME, ALLANSW, DEFANSW, DELETED) "
                 "values (?,?,?,?,?,?,?,?)"),
             {id, kind, numb, name, subName, answers, defaultAnswer, deleted});
    }

    TFormMain& main() { return *run.window(); }

    // The year the registers of every kind stored when they were last closed.
    static void storeYear(const QString& year)
    {
        // Writes the section and key that closing a register stores, so a test can start as though
        // that year had been left in the box.
        RegWriteString(QStringLiteral("TFormDirForm"), QStringLiteral("Year"), year);
    }

    TFormDirForm* openRegister(int kind)
    {
        // The action name is "ActionDirForm" followed by the kind number. Events are processed so
        // the sub-window exists and is active before ActiveChild is read; the cast gives null when
        // the active child is not a register.
        main().Action(QStringLiteral("ActionDirForm") + QString::number(kind))->trigger();
        QCoreApplication::processEvents();
        return qobject_cast<TFormDirForm*>(main().ActiveChild());
    }

    TFormEditForm* pressInRegister(TFormDirForm* reg, Qt::Key key)
    {
        // Card returns the card the register has open, or null when none is, which is how tests
        // see whether saving closed it.
        run.pressInRegister(reg, key);
        return reg->Card();
    }

    // Types text into the focused control, one key event per character.
    static void type(const QString& text)
    {
        // The key code only carries the text: digits and space get their own keys, and any other
        // character is sent as Key_A with the character as its text, which is what line edits and
        // editable combo boxes insert. Focus is read again for every character.
        for (const QChar c : text) {
            QWidget* focused = QApplication::focusWidget();
            QTest::sendKeyEvent(QTest::Click, focused,
                                c.isDigit() ? Qt::Key(Qt::Key_0 + c.digitValue())
                                            : (c == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_A),
                                QString(c), Qt::NoModifier);
        }
    }
    static void key(Qt::Key k)
    {
        // Events are processed after each key, so the card's reaction to Enter, Space or F9 has
        // happened before the next check.
        QTest::keyClick(QApplication::focusWidget(), k);
        QCoreApplication::processEvents();
    }

    QVariant scalar(const QString& sql, const QVariantList& values = {}) { return run.scalar(sql, values); }

    // Every stored form gets the same respondent: sex 1, age 40 and facility "ГБ №1" in the kept
    // territory. Only the kind, number, name and date vary between tests.
    qlonglong addStoredForm(int kind, int number, const QString& d_name,
                            const QString& inDat = QStringLiteral("2025-03-01"))
    {
        exec(QStringLiteral(
                 "insert into form (f_type, guid_, in_dat, in_numb, d_name, d_sex, d_age, Terr, Lpu, "
                 "d_categ, d_finpos, f_subtype) values (?, ?, ?, ?, ?, 1, 40, ?, 'ГБ №1', "
                 "'рабочий', 'свыше 30.000 рублей', 1)"),
             {kind, Guid, inDat, number, d_name, territory});
        // The new row's id is taken as the largest form_id, which assumes ids grow with each
        // insert.
        return scalar(QStringLiteral("select max(form_id) from form")).toLongLong();
    }

    QString answer(qlonglong formId, int questId)
    {
        return scalar(QStringLiteral("select ANSW from form_quest where FORM_ID=? and QUEST_ID=?"),
                      {formId, questId})
            .toString();
    }

    ProgramRun run;
    QString territory;
};

// There is one register window per kind: triggering kind 10 again returns the same window. Each
// register's columns come from its own kind's questions, the withdrawn 8004 included, while kind 3
// has none of kind 10's.
TEST_F(FormRegisterTest, OneWindowPerKindWithItsOwnColumns)
{
    TFormDirForm* ten = openRegister(10);
    ASSERT_TRUE(ten);
    EXPECT_EQ(ten->windowTitle(), FormKind(10).registerTitle);
    TFormDirForm* three = openRegister(3);
    ASSERT_TRUE(three);
    EXPECT_NE(ten, three);
    EXPECT_EQ(openRegister(10), ten);
    EXPECT_TRUE(ten->FieldList.contains(QStringLiteral("answ_8004")));
    EXPECT_FALSE(three->FieldList.contains(QStringLiteral("answ_8001")));
}

// Replaces the text of the register's year box by typing, one key a character.
void typeYear(TFormDirForm* reg, const QString& text)
{
    // Ctrl+A then Delete empties the box first, so the typed text replaces the year shown instead
    // of being added to it.
    QLineEdit* edit = reg->ComboBoxYear->lineEdit();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    QCoreApplication::processEvents();
}

// With no year stored, the box starts at the current year, 2025 here, and filters by in_dat, so
// only the 2025 form of the two added is listed. The box needs a full year before it searches
// again, and closing writes the year under "TFormDirForm", where every kind reads it.
TEST_F(FormRegisterTest, TheYearBoxFiltersAndIsRememberedForEveryKind)
{
    addStoredForm(10, 1, QStringLiteral("Прошлогодний"), QStringLiteral("2024-05-01"));
    addStoredForm(10, 2, QStringLiteral("Нынешний"), QStringLiteral("2025-02-01"));
    TFormDirForm* reg = openRegister(10);
    ASSERT_TRUE(reg);
    EXPECT_EQ(reg->ComboBoxYear->currentText(), QStringLiteral("2025")) << "nothing stored: the current year";
    ASSERT_EQ(reg->GetDataSet()->recordCount(), 1);
    EXPECT_EQ(reg->GetStr(QStringLiteral("d_name")), QStringLiteral("Нынешний"));

    // "abc" is not a year and is cleared from the box; Enter on the empty box then lists both
    // years.
    typeYear(reg, QStringLiteral("abc"));
    EXPECT_EQ(reg->ComboBoxYear->currentText(), QString()) << "text that is no year is cleared";
    QTest::keyClick(reg->ComboBoxYear->lineEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(reg->GetDataSet()->recordCount(), 2) << "Enter on an empty year lists every year";

    // After "202" both rows remain because the partial year does not query; the "5" that completes
    // 2025 narrows the list to one row.
    typeYear(reg, QStringLiteral("202"));
    EXPECT_EQ(reg->GetDataSet()->recordCount(), 2) << "three characters do not reopen the rows";
    QTest::keyClicks(reg->ComboBoxYear->lineEdit(), QStringLiteral("5"));
    QCoreApplication::processEvents();
    EXPECT_EQ(reg->GetDataSet()->recordCount(), 1) << "a full year reopens them";
    EXPECT_EQ(reg->GetStr(QStringLiteral("d_name")), QStringLiteral("Нынешний"));

    // Closing the sub-window stores the settings that the checks below read.
    reg->parentWidget()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(RegReadString(QStringLiteral("TFormDirForm"), QStringLiteral("Year"), {}),
              QStringLiteral("2025"));
    EXPECT_FALSE(RegValueExists(FormKind(10).registerTitle, QStringLiteral("Year")))
        << "the kind's section holds its columns only";

    TFormDirForm* three = openRegister(3);
    ASSERT_TRUE(three);
    EXPECT_EQ(three->ComboBoxYear->currentText(), QStringLiteral("2025")) << "one year for every kind";
}

// With 2024 stored, the box starts at 2024. Selecting all and typing "2" must leave the text "2",
// with the one row of 2024 still listed. Only when "025" completes 2025 does the search run and
// show the form of that year.
TEST_F(FormRegisterTest, AYearTypedOverTheShownOneIsTakenAsTyped)
{
    addStoredForm(10, 1, QStringLiteral("Прошлогодний"), QStringLiteral("2024-05-01"));
    addStoredForm(10, 2, QStringLiteral("Нынешний"), QStringLiteral("2025-02-01"));
    storeYear(QStringLiteral("2024"));
    TFormDirForm* reg = openRegister(10);
    ASSERT_TRUE(reg);
    ASSERT_EQ(reg->ComboBoxYear->currentText(), QStringLiteral("2024")) << "the stored year";

    // The whole text selected and the new year typed over it, as a user does. A first digit
    // completed to the first year of the list would be a full year: the register would run the
    // search for it and take the focus away from the box before the rest is typed.
    QApplication::setActiveWindow(&main());
    // Focus only reaches a widget in the active window, so the main window is made active first.
    reg->ComboBoxYear->setFocus();
    QTest::keyClick(reg->ComboBoxYear, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(reg->ComboBoxYear, QStringLiteral("2"));
    QCoreApplication::processEvents();
    EXPECT_EQ(reg->ComboBoxYear->currentText(), QStringLiteral("2"));
    EXPECT_EQ(reg->GetDataSet()->recordCount(), 1) << "no search for a year nobody typed";

    QTest::keyClicks(reg->ComboBoxYear, QStringLiteral("025"));
    QCoreApplication::processEvents();
    EXPECT_EQ(reg->ComboBoxYear->currentText(), QStringLiteral("2025"));
    ASSERT_EQ(reg->GetDataSet()->recordCount(), 1);
    EXPECT_EQ(reg->GetStr(QStringLiteral("d_name")), QStringLiteral("Нынешний"));
}

// Kind 5 rows name an organisation from the Fund table. Search field 5 shows a second box of Fund
// territories, set to the current row's territory, and the value box offers that territory's
// organisations. Typing another territory and pressing Enter replaces the offered list and empties
// the value.
TEST_F(FormRegisterTest, TheAccessQuestionnairesSearchTheFundsOrganisations)
{
    // One organisation is in another territory ('Округ') and one is in the kept territory, so the
    // two offered lists can be told apart.
    exec(QStringLiteral("insert into Fund (TerrName, Name) values ('Округ', 'Общество защиты')"));
    exec(QStringLiteral("insert into Fund (TerrName, Name) values (?, 'Совет ветеранов')"), {territory});
    addStoredForm(5, 1, QStringLiteral("Анонимно"));
    TFormDirForm* reg = openRegister(5);
    ASSERT_TRUE(reg);
    ASSERT_EQ(reg->GetDataSet()->recordCount(), 1);

    reg->ComboBoxFind->setCurrentIndex(5);
    ASSERT_TRUE(reg->EditFindAux->isVisible());
    EXPECT_GE(reg->EditFindAux->findText(QStringLiteral("Округ")), 0) << "the fund's territories";
    EXPECT_EQ(reg->EditFindAux->currentText(), territory) << "the current row's territory";
    EXPECT_EQ(reg->EditFind->currentText(), QStringLiteral("ГБ №1"));
    EXPECT_GE(reg->EditFind->findText(QStringLiteral("Совет ветеранов")), 0);

    // Choosing another territory offers its organisations and empties the value.
    QLineEdit* aux = reg->EditFindAux->lineEdit();
    QApplication::setActiveWindow(&main());
    aux->setFocus();
    QTest::keyClick(aux, Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("Округ"));
    QTest::keyClick(aux, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(reg->EditFind->currentText(), QString());
    QStringList offered;
    for (int i = 0; i < reg->EditFind->count(); ++i)
        offered << reg->EditFind->itemText(i);
    EXPECT_EQ(offered, QStringList{QStringLiteral("Общество защиты")});
}

// A new kind-10 questionnaire is entered with the keyboard only. F2 opens the 2016 card numbered
// 1; Enter walks through the respondent boxes and then the answers in question order; Space steps
// a combo box; and F9 saves. The saved row is then checked field by field, including the trimmed
// name, today's date and an answer with its detail value.
TEST_F(FormRegisterTest, AKindTenQuestionnaireEnteredWithKeysOnly)
{
    TFormDirForm* reg = openRegister(10);
    ASSERT_TRUE(reg);
    // Setting the year explicitly keeps the test independent of any year left in the settings.
    reg->SetYear(QStringLiteral("2025"));
    TFormEditForm* card = pressInRegister(reg, Qt::Key_F2);
    ASSERT_TRUE(card);
    EXPECT_TRUE(qobject_cast<TFormEditForm2016*>(card));
    EXPECT_EQ(card->EditIn_numb->text(), QStringLiteral("1"));
    EXPECT_EQ(card->GetAnswerValue(8001), QStringLiteral("1. Да")) << "the default answer is preselected";
    EXPECT_FALSE(card->FindAnswerBox(8004)) << "a withdrawn question is not shown";
    EXPECT_EQ(QApplication::focusWidget(), card->EditTerr);
    // The register is enabled again once the card has saved and closed, as checked after F9.
    EXPECT_FALSE(reg->isEnabled()) << "the register waits for its card";

    // The territory is typed in lower case, and the save still succeeds with it.
    type(territory.toLower());
    key(Qt::Key_Return); // facility
    EXPECT_EQ(QApplication::focusWidget(), card->EditLpu);
    type(QStringLiteral("ГБ №1"));
    key(Qt::Key_Return); // department
    key(Qt::Key_Return); // name
    type(QStringLiteral("Иванов  Иван "));
    key(Qt::Key_Return); // sex
    EXPECT_EQ(QApplication::focusWidget(), card->ComboBoxD_sex);
    // The two presses end on the value stored as d_sex 1.
    key(Qt::Key_Space);  // "жен."
    key(Qt::Key_Space);  // "муж."
    key(Qt::Key_Return); // age
    type(QStringLiteral("40"));
    key(Qt::Key_Return); // social position
    EXPECT_EQ(QApplication::focusWidget(), card->ComboBoxD_categ);
    key(Qt::Key_Space);
    key(Qt::Key_Return); // income
    key(Qt::Key_Space);
    key(Qt::Key_Return); // education
    key(Qt::Key_Space);
    // On to the first answer: Enter through the remaining respondent boxes.
    for (int i = 0; i < 10 && QApplication::focusWidget() != card->FindAnswerBox(8001); ++i)
        key(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), card->FindAnswerBox(8001));
    type(QStringLiteral("2"));
    key(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), card->FindAnswerBox(8002));
    type(QStringLiteral("2")); // "2. Нет, специалист" enables its detail field
    key(Qt::Key_Return);
    // The detail field of answer index 1 of question 8002 takes focus straight after the answer,
    // before the next question.
    ASSERT_EQ(QApplication::focusWidget(), card->FindDetailControl(8002, 1, 0));
    type(QStringLiteral("Хирург"));
    key(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), card->FindAnswerBox(8003));
    type(QStringLiteral("Все хорошо"));
    // F9 saves from any control, here from the free-text answer.
    key(Qt::Key_F9);
    QCoreApplication::processEvents();

    // The messages shown are printed on failure, so a refused save explains itself.
    EXPECT_FALSE(reg->Card()) << run.messages().texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reg->isEnabled());
    ASSERT_EQ(scalar(QStringLiteral("select count(*) from form")).toInt(), 1);
    const qlonglong id = scalar(QStringLiteral("select form_id from form")).toLongLong();
    // The double space between the names and the trailing space are collapsed and trimmed on save.
    EXPECT_EQ(scalar(QStringLiteral("select d_name from form")).toString(), QStringLiteral("Иванов Иван"));
    EXPECT_EQ(scalar(QStringLiteral("select d_sex from form")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select LpuNpp from form")).toInt(), 501);
    // in_dat is today's date, which the fixture gives as 15 March 2025.
    EXPECT_EQ(scalar(QStringLiteral("select in_dat from form")).toString(), QStringLiteral("2025-03-15"));
    EXPECT_EQ(answer(id, 8001), QStringLiteral("2. Нет"));
    EXPECT_EQ(answer(id, 8002), QStringLiteral("2. Нет, специалист`Хирург"));
    EXPECT_EQ(answer(id, 8003), QStringLiteral("Все хорошо"));
    EXPECT_EQ(reg->GetDataSet()->recordCount(), 1);
    // After saving, the register reloads and shows the stored answer, detail included, in the
    // question's column.
    EXPECT_EQ(reg->GetStr(QStringLiteral("ANSW_8002")), QStringLiteral("2. Нет, специалист`Хирург"));
}

TEST_F(FormRegisterTest, FirstLevelPresetsAreStoredWithoutBeingShown)
{
    // On a kind-7 card the three respondent boxes below are hidden, yet saving stores fixed values
    // in d_categ, d_finpos and d_degree.
    TFormDirForm* reg = openRegister(7);
    ASSERT_TRUE(reg);
    TFormEditForm* card = pressInRegister(reg, Qt::Key_F2);
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->ComboBoxD_categ->isHidden());
    EXPECT_TRUE(card->ComboBoxD_finpos->isHidden());
    EXPECT_TRUE(card->ComboBoxD_degree->isHidden());
    card->EditTerr->setEditText(territory);
    card->EditLpu->setEditText(QStringLiteral("ГБ №1"));
    card->ComboBoxD_sex->setCurrentIndex(0);
    // Only territory, facility and sex are set, and that is enough for this kind-7 save to store a
    // row.
    card->SaveCard();
    EXPECT_EQ(
        scalar(QStringLiteral("select d_categ || '|' || d_finpos || '|' || d_degree from form")).toString(),
        QStringLiteral("руководитель|10-15.000 рублей|среднее"));
}

// A withdrawn question's stored answer still shows in its register column. Editing the form with
// F4 changes 8001 to "2. Нет", while 8004's answer and the form number 4 stay as they were.
TEST_F(FormRegisterTest, AWithdrawnAnswerStaysInTheRegisterAndSurvivesAChange)
{
    const qlonglong id = addStoredForm(10, 4, QStringLiteral("Петров"));
    // Answer rows are inserted directly, one for the withdrawn 8004 and one for 8001.
    exec(QStringLiteral("insert into form_quest values (?, 8004, '2. Нет'), (?, 8001, '1. Да')"), {id, id});
    TFormDirForm* reg = openRegister(10);
    ASSERT_TRUE(reg);
    reg->SetYear(QStringLiteral("2025"));
    ASSERT_EQ(reg->GetDataSet()->recordCount(), 1);
    EXPECT_EQ(reg->GetStr(QStringLiteral("ANSW_8004")), QStringLiteral("2. Нет"));
    TFormEditForm* card = pressInRegister(reg, Qt::Key_F4);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->GetAnswerValue(8001), QStringLiteral("1. Да"));
    card->FindAnswerBox(8001)->setCurrentIndex(1);
    card->SaveCard();
    EXPECT_EQ(answer(id, 8001), QStringLiteral("2. Нет"));
    EXPECT_EQ(answer(id, 8004), QStringLiteral("2. Нет"));
    EXPECT_EQ(scalar(QStringLiteral("select in_numb from form")).toInt(), 4);
}

// F6 opens a card for a copy, numbered one past 4 and dated today. Saving it makes a second form
// with the same name and the copied answer, detail text included.
TEST_F(FormRegisterTest, DuplicatingCopiesTheAnswersUnderTheNextNumber)
{
    const qlonglong id = addStoredForm(10, 4, QStringLiteral("Петров"));
    exec(QStringLiteral("insert into form_quest values (?, 8002, '2. Нет, специалист`Хирург')"), {id});
    TFormDirForm* reg = openRegister(10);
    ASSERT_TRUE(reg);
    reg->SetYear(QStringLiteral("2025"));
    TFormEditForm* card = pressInRegister(reg, Qt::Key_F6);
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->Modified()) << "closing asks whether to save";
    EXPECT_EQ(card->EditIn_numb->text(), QStringLiteral("5"));
    EXPECT_EQ(card->EditIn_dat->text(), QStringLiteral("15.03.2025"));
    card->SaveCard();
    ASSERT_EQ(scalar(QStringLiteral("select count(*) from form")).toInt(), 2);
    const qlonglong copy = scalar(QStringLiteral("select max(form_id) from form")).toLongLong();
    EXPECT_EQ(answer(copy, 8002), QStringLiteral("2. Нет, специалист`Хирург"));
    EXPECT_EQ(scalar(QStringLiteral("select d_name from form where form_id=?"), {copy}).toString(),
              QStringLiteral("Петров"));
}

// F3 on the only row deletes the form and its answer rows together, leaving both tables empty.
TEST_F(FormRegisterTest, DeletingLeavesNoOrphanAnswers)
{
    const qlonglong id = addStoredForm(10, 4, QStringLiteral("Петров"));
    exec(QStringLiteral("insert into form_quest values (?, 8001, '1. Да')"), {id});
    TFormDirForm* reg = openRegister(10);
    ASSERT_TRUE(reg);
    reg->SetYear(QStringLiteral("2025"));
    ASSERT_EQ(reg->GetDataSet()->recordCount(), 1);
    pressInRegister(reg, Qt::Key_F3);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from form")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from form_quest")).toInt(), 0);
}

// Kind 3 uses the older TFormEditFormA card. Choosing the first answer of 2011 enables its detail
// box, and the value typed there is saved after the backquote.
TEST_F(FormRegisterTest, AnOlderCardStoresItsDetailField)
{
    TFormDirForm* reg = openRegister(3);
    ASSERT_TRUE(reg);
    TFormEditForm* card = pressInRegister(reg, Qt::Key_F2);
    ASSERT_TRUE(card);
    EXPECT_TRUE(qobject_cast<TFormEditFormA*>(card));
    card->EditTerr->setEditText(territory);
    card->EditLpu->setEditText(QStringLiteral("ГБ №1"));
    card->ComboBoxD_sex->setCurrentIndex(0);
    card->ComboBoxD_age->setEditText(QStringLiteral("30"));
    card->ComboBoxD_categ->setCurrentIndex(0);
    card->ComboBoxD_finpos->setCurrentIndex(0);
    card->FindAnswerBox(2011)->setCurrentIndex(0);
    ASSERT_TRUE(card->FindDetailControl(2011, 0, 0)->isEnabled());
    card->FindDetailControl(2011, 0, 0)->setEditText(QStringLiteral("30"));
    card->SaveCard();
    const qlonglong id = scalar(QStringLiteral("select max(form_id) from form")).toLongLong();
    EXPECT_EQ(answer(id, 2011), QStringLiteral("1. Да, ожидал`30"));
}

} // namespace

namespace {

// The question directory lists every question, withdrawn ones included, starting with kind 3,
// whose F_TYPE_ column shows its kind's name. When opened with a key field and value, it is
// positioned on that question, and an extra SQL condition with named parameters filters it.
// Withdrawn rows are drawn red, and Ok on an empty list does not accept the dialog.
TEST_F(FormRegisterTest, TheQuestionsDirectoryMarksWithdrawnQuestionsAndFiltersByKind)
{
    // The unique_ptr deletes the returned window at the end of the test.
    std::unique_ptr<TFormDirQuest> all(OpenQuestionList(&main()));
    ASSERT_EQ(all->GetDataSet()->recordCount(), 5);
    EXPECT_EQ(all->GetStr(QStringLiteral("F_TYPE_")), QStringLiteral("Поликлиника"));
    EXPECT_EQ(all->GetStr(QStringLiteral("QUEST_ID")), QStringLiteral("2011")) << "kind 3 comes first";

    std::unique_ptr<TFormDirQuest> ten(OpenQuestionList(&main(), QStringLiteral("QUEST_ID"), 8004,
                                                        QStringLiteral(" and F_TYPE=:kind"),
                                                        {{QStringLiteral("kind"), 10}}));
    EXPECT_EQ(ten->GetDataSet()->recordCount(), 4);
    EXPECT_EQ(ten->GetStr(QStringLiteral("QUEST_ID")), QStringLiteral("8004"));
    const auto colour = [&ten](int row) {
        return ten->DBGrid1->model()->index(row, 0).data(Qt::ForegroundRole).value<QColor>();
    };
    // recNo is the current row, the one positioned on 8004; row 0 holds another question and keeps
    // its normal colour.
    EXPECT_EQ(colour(ten->GetDataSet()->recNo()), QColor(Qt::red));
    EXPECT_NE(colour(0), QColor(Qt::red));

    std::unique_ptr<TFormDirQuest> none(OpenQuestionList(&main(), {}, {}, QStringLiteral(" and F_TYPE=:kind"),
                                                         {{QStringLiteral("kind"), 11}}));
    none->ActionOk->trigger();
    EXPECT_NE(none->result(), QDialog::Accepted);
}

} // namespace

namespace {

// Two more kinds save through their own cards. Kind 6 uses the base TFormEditForm, which refuses
// an age of 111 with a message and stores nothing until a valid age is given. Kind 5 uses
// TFormEditForm5, whose territory and organisation come from the Fund table.
TEST_F(FormRegisterTest, TheOldestAndTheAccessibilityCardsSaveTheirAnswers)
{
    addQuestion(6001, 6, 1, QStringLiteral("Оценка"), {},
                QStringLiteral("1. Удовлетворительно|2. Неудовлетворительно|3. Затрудняюсь ответить"));
    addQuestion(5001, 5, 1, QStringLiteral("Доступность"), {}, QStringLiteral("1. Да|2. Нет"));
    exec(QStringLiteral("insert into Fund (TerrName, Name) values ('Округ', 'Общество защиты')"));

    TFormDirForm* emergency = openRegister(6);
    ASSERT_TRUE(emergency);
    TFormEditForm* card = pressInRegister(emergency, Qt::Key_F2);
    ASSERT_TRUE(card);
    // className gives the most derived class, so this checks that no subclass of the card was
    // made.
    EXPECT_EQ(QString::fromLatin1(card->metaObject()->className()), QStringLiteral("TFormEditForm"));
    card->EditTerr->setEditText(territory);
    card->EditLpu->setEditText(QStringLiteral("ГБ №1"));
    card->ComboBoxD_sex->setCurrentIndex(1);
    card->ComboBoxD_age->setEditText(QStringLiteral("111"));
    card->ComboBoxD_categ->setCurrentIndex(0);
    card->ComboBoxD_finpos->setCurrentIndex(0);
    card->FindAnswerBox(6001)->setCurrentIndex(1);
    card->SaveCard();
    // The refused save leaves the card open, so the age is corrected and saved again on the same
    // card.
    EXPECT_TRUE(run.messages().contains(QStringLiteral("Указан некорректный возраст.")));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from form")).toInt(), 0);
    card->ComboBoxD_age->setEditText(QStringLiteral("70"));
    card->SaveCard();
    EXPECT_EQ(scalar(QStringLiteral("select ANSW from form_quest where QUEST_ID=6001")).toString(),
              QStringLiteral("2. Неудовлетворительно"));

    TFormDirForm* access = openRegister(5);
    ASSERT_TRUE(access);
    card = pressInRegister(access, Qt::Key_F2);
    ASSERT_TRUE(card);
    EXPECT_TRUE(qobject_cast<TFormEditForm5*>(card));
    card->EditTerr->setEditText(QStringLiteral("Округ"));
    card->EditLpu->setEditText(QStringLiteral("Общество защиты"));
    card->ComboBoxD_sex->setCurrentIndex(0);
    // Chosen indexes are stored as the texts they show: age index 3 is saved as 61, and category
    // index 6 is saved as its full wording.
    card->ComboBoxD_age->setCurrentIndex(3);
    card->ComboBoxD_categ->setCurrentIndex(6);
    card->FindAnswerBox(5001)->setCurrentIndex(0);
    card->SaveCard();
    EXPECT_EQ(scalar(QStringLiteral("select d_age || '|' || d_categ from form where f_type=5")).toString(),
              QStringLiteral("61|неработающий - участник ВОВ"));
    EXPECT_EQ(scalar(QStringLiteral("select ANSW from form_quest where QUEST_ID=5001")).toString(),
              QStringLiteral("1. Да"));
}

} // namespace

namespace {

// Closing a changed card asks whether to save. Cancel keeps the card; Yes tries to save and keeps
// the card when that fails; No closes it without storing anything. Each answer is queued with
// run.messages() before CancelCard shows the question.
TEST_F(FormRegisterTest, ClosingAChangedCardAsksWhetherToSave)
{
    TFormDirForm* reg = openRegister(10);
    ASSERT_TRUE(reg);
    TFormEditForm* card = pressInRegister(reg, Qt::Key_F2);
    ASSERT_TRUE(card);
    card->FindAnswerBox(8001)->setCurrentIndex(1);
    // Choosing a non-default answer marks the card as modified, which is what makes CancelCard
    // ask.
    ASSERT_TRUE(card->Modified());
    run.messages().answer(QMessageBox::Cancel);
    card->CancelCard();
    QCoreApplication::processEvents();
    ASSERT_TRUE(reg->Card()) << "Cancel keeps the card open";
    EXPECT_TRUE(run.messages().contains(TFormEditForm::UnsavedQuestion));
    run.messages().answer(QMessageBox::Yes); // saving stops on the missing facility: the card stays
    card->CancelCard();
    QCoreApplication::processEvents();
    ASSERT_TRUE(reg->Card());
    run.messages().answer(QMessageBox::No);
    card->CancelCard();
    QCoreApplication::processEvents();
    EXPECT_FALSE(reg->Card());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from form")).toInt(), 0);
}

} // namespace

namespace {

// Fills the respondent of a new kind-10 card and saves it with F9.
void fillAndSave(TFormEditForm* card, const QString& territory, const QString& name)
{
    // Only the respondent fields are set, and the answers stay at their defaults. F9 is sent to
    // the name field after it takes focus, so saving starts as it would from a key press.
    card->EditTerr->setEditText(territory);
    card->EditLpu->setEditText(QStringLiteral("ГБ №1"));
    card->EditD_name->setText(name);
    card->ComboBoxD_sex->setCurrentIndex(0);
    card->ComboBoxD_age->setEditText(QStringLiteral("40"));
    card->ComboBoxD_categ->setCurrentIndex(0);
    card->ComboBoxD_finpos->setCurrentIndex(0);
    card->EditD_name->setFocus();
    QTest::keyClick(card->EditD_name, Qt::Key_F9);
    QCoreApplication::processEvents();
}

// Collects the name of every row in data-set order, so tests can check both which forms are listed
// and their order.
QStringList namesShown(TFormDirForm* reg)
{
    QStringList names;
    DataSet* rows = reg->GetDataSet();
    for (int row = 0; row < rows->recordCount(); ++row)
        names << rows->value(row, rows->fieldIndex(QStringLiteral("d_name"))).toString();
    return names;
}

// A register that shows no forms for its year follows the questionnaire saved from it. The 2025
// form appears in the 2024 register without the year box changing, stays the only row after an F4
// change, and the next new form is added after it and made current. A fresh search from EditFind
// applies the year again and empties the list.
TEST_F(FormRegisterTest, ARegisterOfOneQuestionnaireFollowsItOutsideTheYearShown)
{
    storeYear(QStringLiteral("2024"));
    TFormDirForm* reg = openRegister(10);
    ASSERT_TRUE(reg);
    ASSERT_EQ(reg->ComboBoxYear->currentText(), QStringLiteral("2024")) << "the stored year";
    ASSERT_EQ(reg->GetDataSet()->recordCount(), 0);

    TFormEditForm* card = pressInRegister(reg, Qt::Key_F2);
    ASSERT_TRUE(card);
    fillAndSave(card, territory, QStringLiteral("Сидоров"));
    ASSERT_FALSE(reg->Card()) << run.messages().texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(namesShown(reg), QStringList{QStringLiteral("Сидоров")})
        << "the questionnaire of 2025 is shown in the register of 2024";
    EXPECT_EQ(reg->GetStr(QStringLiteral("in_numb")), QStringLiteral("1"));
    EXPECT_EQ(reg->ComboBoxYear->currentText(), QStringLiteral("2024")) << "the year box is left as it was";

    // Changed again, it is still the one row shown.
    card = pressInRegister(reg, Qt::Key_F4);
    ASSERT_TRUE(card);
    fillAndSave(card, territory, QStringLiteral("Сидоров Петр"));
    EXPECT_EQ(namesShown(reg), QStringList{QStringLiteral("Сидоров Петр")});

    // The next new one joins it rather than vanishing from view.
    card = pressInRegister(reg, Qt::Key_F2);
    ASSERT_TRUE(card);
    fillAndSave(card, territory, QStringLiteral("Орлова"));
    EXPECT_EQ(namesShown(reg), QStringList({QStringLiteral("Сидоров Петр"), QStringLiteral("Орлова")}));
    EXPECT_EQ(reg->GetStr(QStringLiteral("d_name")), QStringLiteral("Орлова"));

    // A new search (all questionnaires) shows the year again.
    reg->EditFind->setFocus();
    QTest::keyClick(reg->EditFind, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(reg->GetDataSet()->recordCount(), 0);
}

// When the register already lists several forms of its year, a new form of another year is saved
// but not added to the list. A listed form changed with F4 keeps its place and stays current.
TEST_F(FormRegisterTest, ARegisterOfSeveralQuestionnairesKeepsItsYear)
{
    addStoredForm(10, 1, QStringLiteral("Первый"), QStringLiteral("2024-05-01"));
    addStoredForm(10, 2, QStringLiteral("Второй"), QStringLiteral("2024-06-01"));
    storeYear(QStringLiteral("2024"));
    TFormDirForm* reg = openRegister(10);
    ASSERT_TRUE(reg);
    ASSERT_EQ(reg->GetDataSet()->recordCount(), 2);

    TFormEditForm* card = pressInRegister(reg, Qt::Key_F2);
    ASSERT_TRUE(card);
    fillAndSave(card, territory, QStringLiteral("Третий"));
    ASSERT_FALSE(reg->Card());
    // The new form is in the database, dated today, even though the register does not show it.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from form where in_dat='2025-03-15'")).toInt(), 1);
    EXPECT_EQ(namesShown(reg), QStringList({QStringLiteral("Первый"), QStringLiteral("Второй")}))
        << "a questionnaire of 2025 stays out of the register of 2024";

    // A questionnaire of the year shown, changed, stays among the others.
    card = pressInRegister(reg, Qt::Key_F4);
    ASSERT_TRUE(card);
    fillAndSave(card, territory, QStringLiteral("Первый исправленный"));
    EXPECT_EQ(namesShown(reg),
              QStringList({QStringLiteral("Первый исправленный"), QStringLiteral("Второй")}));
    EXPECT_EQ(reg->GetStr(QStringLiteral("d_name")), QStringLiteral("Первый исправленный"));
}

// Widens a column of the grid by dragging the right edge of its title with the mouse.
void dragColumnEdge(QHeaderView* header, int column, int by)
{
    // Events go to the viewport, where the header receives its mouse input.
    QWidget* area = header->viewport();
    // This is the last pixel inside the section, on its right edge, so pressing there grabs the
    // edge rather than the title.
    const int edge = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
    const QPoint from(edge, header->height() - 4);
    const QPoint to = from + QPoint(by, 0);
    auto send = [area](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, area->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(area, &event);
    };
    send(QEvent::MouseMove, from, Qt::NoButton);
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // The drag passes a midpoint before reaching the end, and the release there leaves the width
    // at its designed size plus by.
    send(QEvent::MouseMove, from + QPoint(by / 2, 0), Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Column widths are stored under the kind's register title on close (AllWidth) and restored on the
// next open. The reset in the settings window removes the section of every kind from 1 to 12,
// together with the shared year, so the next register opens with the designed width.
TEST_F(FormRegisterTest, TheWindowResetForgetsTheLayoutOfEveryKind)
{
    const QString section = FormKind(10).registerTitle;
    TFormDirForm* reg = openRegister(10);
    ASSERT_TRUE(reg);
    QHeaderView* header = reg->DBGrid1->horizontalHeader();
    const int designed = header->sectionSize(1);
    dragColumnEdge(header, 1, 60);
    ASSERT_EQ(header->sectionSize(1), designed + 60);
    reg->parentWidget()->close();
    QCoreApplication::processEvents();
    ASSERT_TRUE(RegValueExists(section, QStringLiteral("AllWidth")));

    reg = openRegister(10);
    ASSERT_TRUE(reg);
    EXPECT_EQ(reg->DBGrid1->horizontalHeader()->sectionSize(1), designed + 60) << "the stored layout";
    reg->parentWidget()->close();
    QCoreApplication::processEvents();

    // A RowHeight value is written for every kind so that each section exists before the reset and
    // its removal can be checked.
    for (int kind = 1; kind <= 12; ++kind)
        RegWriteString(FormKind(kind).registerTitle, QStringLiteral("RowHeight"), QStringLiteral("90"));

    // "Параметры" from the menu, then "Восстановить окна".
    WhenSettingsWindowOpens reset([](TFormSets& settings) {
        QTest::mouseClick(settings.ButtonResetWindows, Qt::LeftButton);
        settings.reject();
    });
    main().Action(QStringLiteral("ActionOptions"))->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(reset.opened);
    for (int kind = 1; kind <= 12; ++kind)
        EXPECT_FALSE(RegKeyExists(FormKind(kind).registerTitle)) << kind;
    // "-" as the default shows that the key is gone, since a stored value would be returned
    // instead.
    EXPECT_EQ(RegReadString(QStringLiteral("TFormDirForm"), QStringLiteral("Year"), QStringLiteral("-")),
              QStringLiteral("-"))
        << "the shared year goes with the register class's group";

    reg = openRegister(10);
    ASSERT_TRUE(reg);
    EXPECT_EQ(reg->DBGrid1->horizontalHeader()->sectionSize(1), designed);
}

} // namespace
