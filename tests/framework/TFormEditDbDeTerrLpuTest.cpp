/*
 * Drives the TFormEditDbDeTerrLpu dialog with real key and mouse events against a test database
 * and directory files. The tests check its captions, the lists it fills from the directories and
 * the lpu table, focus movement, refusals on OK, the SQL condition and parameters it builds, and
 * that accepted values come back in the next dialog. The fixture writes the same directories and
 * lpu rows before each test. Helpers show the dialog and wait until it is active before typing,
 * because key events and focusWidget depend on it. Messages the dialog raises are captured by the
 * MessageScript member, and the tests read them after pressing OK.
 */
#include "framework/ui/TFormEditDbDeTerrLpu.h"
#include "directories/Directories.h"
#include "directories/DirectoryFile.h"
#include "framework/DataSet.h"
#include "framework/sDate.h"
#include "support/TestEnv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Keeps every item in list order, blanks included, so comparisons check the mark entries and empty
// entries by position.
QStringList itemsOf(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// The directory files and the lpu table of a workplace: two territories, three organisations,
// two services, two insurers (one closed) and two departments.
class TFormEditDbDeTerrLpuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Called before writing and again in TearDown, so each test starts from the files written
        // below.
        ForgetDirectoryFiles();
        // The first line of each directory is its header. There are three organisations over two
        // territories, keyed by npp.
        writeDirectory(QStringLiteral("lpu.dat"), {QStringLiteral("name\tnpp\tTerrFullName"),
                                                   QStringLiteral("Велмарск. ГБ №1\t101\tг. Велмарск"),
                                                   QStringLiteral("Велмарск. ДП №2\t102\tг. Велмарск"),
                                                   QStringLiteral("Заречный р-н. ЦРБ\t201\tЗаречный район")});
        // Поликлиника appears twice. The tests expect it once in the service list, with Терапевт
        // and Педиатр as its specialities in file order.
        writeDirectory(QStringLiteral("serv.dat"),
                       {QStringLiteral("serv\tspec"), QStringLiteral("Поликлиника\tТерапевт"),
                        QStringLiteral("Стационар\tХирург"), QStringLiteral("Поликлиника\tПедиатр")});
        // ACTIVE 0 marks the insurer that ShowsItsControlsAndLists expects to be left out of the
        // insurer list.
        writeDirectory(QStringLiteral("smo.dat"),
                       {QStringLiteral("NAME\tSMO_ID\tACTIVE"), QStringLiteral("АО \"Первая\"\t11\t1"),
                        QStringLiteral("ООО \"Закрытая\"\t22\t0")});
        // A plain text file with CRLF line ends; each line becomes one department after the blank
        // item.
        database.writeFile(QStringLiteral("dept.txt"), "Отдел защиты прав\r\nЮридический отдел\r\n");
        // Npp is bound as an int. Rows are matched to territories by TerrName, which is how the
        // organisation box is filled when a territory is chosen.
        for (const auto& [npp, terr, name] :
             {std::tuple{101, "Велмарск", "ГБ №1"}, std::tuple{102, "Велмарск", "ДП №2"},
              std::tuple{201, "Заречный р-н", "ЦРБ"},
              // Loaded from an older file: not in the territory list.
              std::tuple{301, "Ольшанка", "Больница"}})
            database.exec(QStringLiteral("insert into lpu (Npp, TerrName, Name) values (?, ?, ?)"),
                          {npp, QString::fromUtf8(terr), QString::fromUtf8(name)});
    }
    void TearDown() override { ForgetDirectoryFiles(); }

    // The lines are joined with LF and stored as UTF-8 under name plus ".tsv".
    // ConvertDirectorySource then produces the file under the plain name.
    void writeDirectory(const QString& name, const QStringList& lines)
    {
        const QString source = name + QStringLiteral(".tsv");
        database.writeFile(source, lines.join(QLatin1Char('\n')).toUtf8());
        ConvertDirectorySource(database.file(source), database.file(name));
    }

    // In gtest, an ASSERT here returns only from this helper, so a dialog that never becomes
    // active fails the test, but the caller still runs on.
    void show(TFormEditDbDeTerrLpu& dialog)
    {
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    // Each edit is reset to the empty mask with the cursor at 0, so typed digits fill the mask
    // from the start. For example, "01032024" reads back as "01.03.2024".
    void typePeriod(TFormEditDbDeTerrLpu& dialog, const QString& begin, const QString& end)
    {
        for (auto [edit, text] : {std::pair{dialog.EditDb, begin}, std::pair{dialog.EditDe, end}}) {
            edit->setFocus();
            edit->setText(EmptyDateMask);
            edit->setCursorPosition(0);
            QTest::keyClicks(edit, text);
        }
    }

    // Replaces the text of an editable box by typing, as a user does (Cyrillic letters too, which
    // QTest::keyClicks cannot type).
    void type(QComboBox* combo, const QString& text)
    {
        // Select-all then Delete clears the editable text first. An empty text therefore just
        // empties the box, as the organisation test relies on.
        combo->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClick(combo, Qt::Key_Delete);
        for (QChar c : text) {
            // Each character goes as a press and release with Key_unknown and the character as
            // text, so the line edit inserts it as typed.
            QTest::sendKeyEvent(QTest::Press, combo, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, combo, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    // A real click, so the dialog's own OK path and its checks run as they would for a user.
    void pressOk(TFormEditDbDeTerrLpu& dialog) { QTest::mouseClick(dialog.ButtonOk, Qt::LeftButton); }

    QString focused(TFormEditDbDeTerrLpu& dialog) const
    {
        // Empty when nothing in the dialog has focus. Otherwise it returns the object name, such
        // as "ComboBoxLpu".
        return dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString();
    }

    // Holds the lpu table and the files the directories are written to.
    TestDatabase database;
    // Collects the texts, captions and icons of the message boxes shown during a test.
    MessageScript messages;
};

TEST_F(TFormEditDbDeTerrLpuTest, ShowsItsControlsAndLists)
{
    TFormEditDbDeTerrLpu dialog;
    show(dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Укажите период и дополнительные параметры"));
    EXPECT_EQ(dialog.LabelTitle->text(), QStringLiteral("Укажите параметры"));
    EXPECT_EQ(dialog.ButtonOk->text(), QStringLiteral("Далее (F9)"));
    EXPECT_EQ(dialog.LabelTerr->text(), QStringLiteral("Территория"));
    EXPECT_EQ(dialog.LabelLpu->text(), QStringLiteral("Наименование МО"));
    EXPECT_EQ(dialog.LabelLpuServ->text(), QStringLiteral("Служба"));
    EXPECT_EQ(dialog.LabelLpuSpec->text(), QStringLiteral("Специальность"));
    EXPECT_EQ(dialog.LabelLpuDept->text(), QStringLiteral("Стр. подразделение МО"));
    EXPECT_EQ(dialog.LabelDept->text(), QStringLiteral("Стр. подразделение СМО/TARVIS"));
    EXPECT_EQ(dialog.LabelD_smo->text(), QStringLiteral("Страховая компания по полису"));
    EXPECT_EQ(dialog.LabelStatus->text(), QStringLiteral("Соц. статус гражданина"));
    EXPECT_EQ(dialog.LabelGuid->text(), QStringLiteral("Рабочее место (база данных)"));
    EXPECT_EQ(dialog.CheckBoxC_hotline->text(), QStringLiteral("По телефону \"горячей линии\""));
    EXPECT_EQ(dialog.CheckBoxPens->text(), QStringLiteral("Обращения пенсионеров"));
    EXPECT_EQ(dialog.CheckBoxRepresent->text(), QStringLiteral("Рассмотрено страховым представителем"));
    // The hint lines are looked up among all child labels, so their order and placement are not
    // checked.
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    for (const QString& hint :
         {QStringLiteral("Для территории, наименования, службы, специальности и подразделения медицинской "
                         "организации:"),
          QStringLiteral("- для поиска незаполненных полей проставляем  ! (воскл. знак)"),
          QStringLiteral("- для поиска заполненных полей - * (звезда)")})
        EXPECT_TRUE(labels.contains(hint)) << hint.toStdString();

    // The filterable boxes start with a blank item, "!" and "*", followed by their directory
    // entries.
    const QStringList marks = {QString(), QStringLiteral("!"), QStringLiteral("*")};
    EXPECT_EQ(itemsOf(dialog.ComboBoxTerr), marks + QStringList({"Велмарск", "Заречный р-н"}));
    EXPECT_EQ(itemsOf(dialog.ComboBoxLpu), marks);
    EXPECT_EQ(itemsOf(dialog.ComboBoxLpuServ), marks + QStringList({"Поликлиника", "Стационар"}));
    EXPECT_EQ(itemsOf(dialog.ComboBoxLpuSpec), marks);
    // The organisation department box lists the fixed services after the marks.
    EXPECT_EQ(itemsOf(dialog.ComboBoxLpuDept), marks + FixedServices());
    // The SMO department box has a blank item of its own after the marks, then the file's lines.
    EXPECT_EQ(itemsOf(dialog.ComboBoxDept),
              marks + QStringList({"", "Отдел защиты прав", "Юридический отдел"}));
    // The insurer and status boxes have no marks, and the closed insurer 22 is missing.
    EXPECT_EQ(itemsOf(dialog.ComboBoxD_smo), QStringList({"", "АО \"Первая\""}));
    EXPECT_EQ(itemsOf(dialog.ComboBoxStatus), QStringList({"", "неработающие", "работающие"}));
    EXPECT_EQ(dialog.ComboBoxGuid->currentText(), QStringLiteral("<...>"));
    // The workplace box is shown but disabled.
    EXPECT_FALSE(dialog.ComboBoxGuid->isEnabled());
}

TEST_F(TFormEditDbDeTerrLpuTest, TheTerritoryAndTheServiceFillTheirDependentLists)
{
    TFormEditDbDeTerrLpu dialog;
    show(dialog);
    const QStringList marks = {QString(), QStringLiteral("!"), QStringLiteral("*")};

    dialog.ComboBoxTerr->setFocus();
    // PageDown steps one item from the blank at index 0. "!" leaves the organisation box with only
    // the marks.
    QTest::keyClick(dialog.ComboBoxTerr, Qt::Key_PageDown); // "!"
    EXPECT_EQ(itemsOf(dialog.ComboBoxLpu), marks);
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(dialog.ComboBoxTerr, Qt::Key_PageDown); // "*", then "Велмарск"
    EXPECT_EQ(dialog.ComboBoxTerr->currentText(), QStringLiteral("Велмарск"));
    // A real territory fills the organisation box with that territory's rows, and the selection
    // stays on the blank.
    EXPECT_EQ(itemsOf(dialog.ComboBoxLpu), marks + QStringList({"ГБ №1", "ДП №2"}));
    EXPECT_EQ(dialog.ComboBoxLpu->currentIndex(), 0);

    // Index 4 is "ДП №2". Switching to Заречный р-н refills the box, and the selection falls back
    // to blank because that name is not in the new list.
    dialog.ComboBoxLpu->setCurrentIndex(4);
    type(dialog.ComboBoxTerr, QStringLiteral("Заречный р-н"));
    EXPECT_EQ(itemsOf(dialog.ComboBoxLpu), marks + QStringList({"ЦРБ"}));
    EXPECT_EQ(dialog.ComboBoxLpu->currentText(), QString());

    // Index 3 is Поликлиника. Later, "*" at index 2 empties the speciality list to the marks and
    // clears the chosen Педиатр.
    dialog.ComboBoxLpuServ->setCurrentIndex(3);
    EXPECT_EQ(itemsOf(dialog.ComboBoxLpuSpec), marks + QStringList({"Терапевт", "Педиатр"}));
    dialog.ComboBoxLpuSpec->setCurrentIndex(4);
    dialog.ComboBoxLpuServ->setCurrentIndex(2); // "*"
    EXPECT_EQ(itemsOf(dialog.ComboBoxLpuSpec), marks);
    EXPECT_EQ(dialog.ComboBoxLpuSpec->currentText(), QString());
}

TEST_F(TFormEditDbDeTerrLpuTest, EnterAndTheArrowsMoveBetweenTheBoxes)
{
    TFormEditDbDeTerrLpu dialog;
    show(dialog);
    dialog.ComboBoxTerr->setFocus();
    // Return and Down move focus to the next box, and Up moves it back. Space does not move focus;
    // it steps the status box from blank to its first entry.
    QTest::keyClick(dialog.ComboBoxTerr, Qt::Key_Return);
    EXPECT_EQ(focused(dialog), QStringLiteral("ComboBoxLpu"));
    QTest::keyClick(dialog.ComboBoxLpu, Qt::Key_Down);
    EXPECT_EQ(focused(dialog), QStringLiteral("ComboBoxLpuServ"));
    QTest::keyClick(dialog.ComboBoxLpuServ, Qt::Key_Up);
    EXPECT_EQ(focused(dialog), QStringLiteral("ComboBoxLpu"));
    dialog.ComboBoxStatus->setFocus();
    QTest::keyClick(dialog.ComboBoxStatus, Qt::Key_Space);
    EXPECT_EQ(dialog.ComboBoxStatus->currentText(), QStringLiteral("неработающие"));
}

TEST_F(TFormEditDbDeTerrLpuTest, BeginEqualToEndIsRefused)
{
    TFormEditDbDeTerrLpu dialog;
    show(dialog);
    // Equal dates are refused with the shared period message captioned Ошибка, and the dialog
    // stays open.
    typePeriod(dialog, QStringLiteral("01032024"), QStringLiteral("01032024"));
    pressOk(dialog);
    ASSERT_EQ(messages.texts(), QStringList{TFormEditDbDe::WrongPeriodMessage});
    EXPECT_EQ(messages.shown().front().caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(TFormEditDbDeTerrLpuTest, ATerritoryInAnotherCaseIsTakenInTheDirectorysSpelling)
{
    TFormEditDbDeTerrLpu dialog;
    show(dialog);
    typePeriod(dialog, QStringLiteral("01032024"), QStringLiteral("01042024"));
    // Ольшанка is not in the territory list, but the typed uppercase spelling still matches a
    // stored row, and the box then offers Больница.
    type(dialog.ComboBoxTerr, QStringLiteral("ОЛЬШАНКА"));
    EXPECT_EQ(itemsOf(dialog.ComboBoxLpu).last(), QStringLiteral("Больница"));
    type(dialog.ComboBoxLpu, QStringLiteral("БОЛЬНИЦА"));
    pressOk(dialog);
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // On OK both boxes are rewritten in the stored spelling, and the organisation resolves to npp
    // 301.
    EXPECT_EQ(dialog.ComboBoxTerr->currentText(), QStringLiteral("Ольшанка"));
    EXPECT_EQ(dialog.ComboBoxLpu->currentText(), QStringLiteral("Больница"));
    EXPECT_EQ(dialog.LpuNpp(), QStringLiteral("301"));

    QString condition, fileWords, folderWords;
    // Each chosen value adds an " and" clause with a named parameter to the condition and a
    // space-led word to the file words.
    dialog.BuildCondition(condition, fileWords, folderWords);
    EXPECT_EQ(condition, QStringLiteral(" and c.TERR=:TERR and c.LPUNPP=:LPUNPP"));
    EXPECT_EQ(fileWords, QStringLiteral(" Ольшанка Больница"));
    DataSet query(TDM::LocalConnection);
    query.setSql(QStringLiteral("select :TERR, :LPUNPP, :DB, :DE"));
    // LPUNPP is bound as the number 301. The dates come back as ISO text, so 01.03.2024 becomes
    // "2024-03-01".
    dialog.ApplyParams(&query);
    query.open();
    EXPECT_EQ(query.fieldValue(0).toString(), QStringLiteral("Ольшанка"));
    EXPECT_EQ(query.fieldValue(1).toInt(), 301);
    EXPECT_EQ(query.fieldValue(2).toString(), QStringLiteral("2024-03-01"));
    EXPECT_EQ(query.fieldValue(3).toString(), QStringLiteral("2024-04-01"));
}

TEST_F(TFormEditDbDeTerrLpuTest, AnOrganisationOfAnotherTerritoryIsRefusedUntilTheBoxIsEmptied)
{
    TFormEditDbDeTerrLpu dialog;
    show(dialog);
    typePeriod(dialog, QStringLiteral("01032024"), QStringLiteral("01042024"));
    // Lowercase велмарск is accepted, but ЦРБ belongs to Заречный р-н, so OK is refused with a
    // critical message and focus goes to the organisation box.
    type(dialog.ComboBoxTerr, QStringLiteral("велмарск"));
    type(dialog.ComboBoxLpu, QStringLiteral("ЦРБ"));
    pressOk(dialog);
    ASSERT_EQ(messages.texts(),
              QStringList{QStringLiteral("Укажите ЛПУ из справочника или вообще не указывайте.")});
    EXPECT_EQ(messages.shown().front().icon, QMessageBox::Critical);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(focused(dialog), QStringLiteral("ComboBoxLpu"));
    // The territory has already been rewritten as Велмарск even though the dialog refused.
    EXPECT_EQ(dialog.ComboBoxTerr->currentText(), QStringLiteral("Велмарск"));
    EXPECT_EQ(dialog.ComboBoxLpu->currentText(), QStringLiteral("ЦРБ"));

    messages.clear();
    // With the organisation box emptied, the same territory is accepted and no npp is chosen.
    type(dialog.ComboBoxLpu, QString());
    pressOk(dialog);
    EXPECT_TRUE(messages.shown().isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.LpuNpp(), QString());
}

TEST_F(TFormEditDbDeTerrLpuTest, AnUnknownTerritoryIsRefused)
{
    // Both an unknown territory without an organisation and an empty territory with an
    // organisation are refused the same way. A fresh dialog and cleared messages are used for each
    // case.
    for (const auto& [terr, lpu] : {std::pair{"Нигде", ""}, std::pair{"", "ГБ №1"}}) {
        messages.clear();
        TFormEditDbDeTerrLpu dialog;
        show(dialog);
        typePeriod(dialog, QStringLiteral("01032024"), QStringLiteral("01042024"));
        type(dialog.ComboBoxTerr, QString::fromUtf8(terr));
        type(dialog.ComboBoxLpu, QString::fromUtf8(lpu));
        pressOk(dialog);
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Укажите территорию из справочника.")})
            << terr;
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(focused(dialog), QStringLiteral("ComboBoxTerr"));
    }
}

TEST_F(TFormEditDbDeTerrLpuTest, MarksGiveTheirConditionsAndStatusItsParameter)
{
    TFormEditDbDeTerrLpu dialog;
    show(dialog);
    typePeriod(dialog, QStringLiteral("01032024"), QStringLiteral("01042024"));
    // "!" gives an equals-empty clause and "*" a not-empty clause, each adding a word to the file
    // words. Status index 2, работающие, gives D_STATUS 1 and the word "раб".
    type(dialog.ComboBoxTerr, QStringLiteral("!"));
    type(dialog.ComboBoxLpuServ, QStringLiteral("*"));
    dialog.ComboBoxStatus->setCurrentIndex(2);
    pressOk(dialog);
    EXPECT_TRUE(messages.shown().isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    QString condition, fileWords, folderWords;
    dialog.BuildCondition(condition, fileWords, folderWords);
    EXPECT_EQ(condition,
              QStringLiteral(" and c.TERR='' and c.LPUSERV <>'' and c.D_TYPE=0 and c.D_STATUS=:D_STATUS"));
    EXPECT_EQ(fileWords, QStringLiteral(" терр_не_указана служба_указана раб"));
    // None of these choices adds folder words.
    EXPECT_EQ(folderWords, QString());
    DataSet query(TDM::LocalConnection);
    query.setSql(QStringLiteral("select :D_STATUS"));
    dialog.ApplyParams(&query);
    EXPECT_EQ(query.param(QStringLiteral("D_STATUS")).toInt(), 1);
}

TEST_F(TFormEditDbDeTerrLpuTest, TheLastValuesAreOfferedAgain)
{
    {
        TFormEditDbDeTerrLpu dialog;
        show(dialog);
        typePeriod(dialog, QStringLiteral("01032024"), QStringLiteral("01042024"));
        type(dialog.ComboBoxTerr, QStringLiteral("Велмарск"));
        // Index 4 is ДП №2 and service index 3 is Поликлиника. Speciality index 4 is Педиатр,
        // department index 5 is Юридический отдел, and insurer index 1 is АО "Первая".
        dialog.ComboBoxLpu->setCurrentIndex(4);
        dialog.ComboBoxLpuServ->setCurrentIndex(3);
        dialog.ComboBoxLpuSpec->setCurrentIndex(4);
        dialog.ComboBoxLpuDept->setCurrentIndex(4);
        dialog.ComboBoxDept->setCurrentIndex(5);
        dialog.ComboBoxD_smo->setCurrentIndex(1);
        dialog.ComboBoxStatus->setCurrentIndex(1);
        dialog.CheckBoxPens->setChecked(true);
        dialog.CheckBoxRepresent->setChecked(true);
        pressOk(dialog);
        ASSERT_EQ(dialog.result(), QDialog::Accepted)
            << messages.texts().join(QLatin1Char('\n')).toStdString();
    }
    TFormEditDbDeTerrLpu next;
    show(next);
    EXPECT_EQ(next.EditDb->text(), QStringLiteral("01.03.2024"));
    EXPECT_EQ(next.EditDe->text(), QStringLiteral("01.04.2024"));
    EXPECT_EQ(next.ComboBoxTerr->currentText(), QStringLiteral("Велмарск"));
    EXPECT_EQ(next.ComboBoxLpu->currentText(), QStringLiteral("ДП №2"));
    // The organisation list is refilled for the restored territory: three marks plus two
    // organisations.
    EXPECT_EQ(itemsOf(next.ComboBoxLpu).size(), 5);
    EXPECT_EQ(next.ComboBoxLpuServ->currentText(), QStringLiteral("Поликлиника"));
    EXPECT_EQ(next.ComboBoxLpuSpec->currentText(), QStringLiteral("Педиатр"));
    EXPECT_EQ(next.ComboBoxLpuDept->currentText(), QStringLiteral("Стационар"));
    EXPECT_EQ(next.ComboBoxDept->currentText(), QStringLiteral("Юридический отдел"));
    EXPECT_EQ(next.ComboBoxD_smo->currentText(), QStringLiteral("АО \"Первая\""));
    EXPECT_EQ(next.ComboBoxStatus->currentIndex(), 1);
    EXPECT_FALSE(next.CheckBoxC_hotline->isChecked());
    EXPECT_TRUE(next.CheckBoxPens->isChecked());
    EXPECT_TRUE(next.CheckBoxRepresent->isChecked());

    // Accepted at once, the remembered organisation is looked up again.
    pressOk(next);
    EXPECT_TRUE(messages.shown().isEmpty());
    EXPECT_EQ(next.LpuNpp(), QStringLiteral("102"));
}

} // namespace
