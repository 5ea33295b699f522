/*
 * Drives the settings window through its widgets with Qt's test helpers, then checks what it
 * writes to the sets table of a test database and to the in-memory program settings. Before each
 * test the fixture writes the insurer, territory and structural-unit directory files. The derived
 * fixtures either add dated rows for deleting a year or add a second sets row for the window to
 * edit. Message boxes and password prompts go to MessageScript instead of the screen. Answers and
 * prompt replies are queued on it before the click that raises them, which is why every test
 * scripts them first.
 */
#include "workplaces/ui/TFormSets.h"
#include "directories/Directories.h"
#include "directories/DirectoryFile.h"
#include "framework/DataSet.h"
#include "framework/sLog.h"
#include "framework/sSettings.h"
#include "support/TestEnv.h"
#include "workplaces/AdminPassword.h"

#include "SettingsWindowSupport.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Texts the window is expected to show when the insurer name or the structural unit is not an
// entry of its directory; several tests compare against these same strings.
const QString RefusedName = QStringLiteral("Укажите наименование СМО/филиала TARVIS из справочника");
const QString RefusedUnit = QStringLiteral("Укажите структурное подразделение из справочника");

// The settings window of a workplace set up as an insurer's office, over a database with directory
// files of its own: three active insurers, one name twice in the file (first as an inactive row),
// two territories and two structural units.
class SettingsWindow : public ::testing::Test
{
protected:
    // The workplace row is added first so guid holds its key before anything else uses it.
    // ForgetDirectoryFiles runs only after every directory file has been written. It runs again in
    // TearDown, so both sides of a test go through it.
    void SetUp() override
    {
        guid = database.addWorkplace(QStringLiteral("Приемная"));
        // Of these rows, 11, 44 and 55 are active, so the name list holds three entries. One name
        // appears twice: the inactive row with 33 comes before the active one with 44, and the
        // save test relies on that order.
        writeDirectory(QStringLiteral("smo"), "NAME\tSMO_ID\tACTIVE\n"
                                              "АО \"Первая\"\t11\t1\n"
                                              "ООО \"Закрытая\"\t22\t0\n"
                                              "ООО \"Двойник\"\t33\t0\n"
                                              "ООО \"Двойник\"\t44\t1\n"
                                              "ООО \"Пятая\"\t55\t1\n");
        // Two territories. In FundUnit14NeedsAStructuralUnit, choosing index 1 of this list is
        // expected to save a TERRNAME of Велмарск.
        writeDirectory(QStringLiteral("lpu"), "name\tnpp\tTerrFullName\n"
                                              "Тихоозерск. Больница\t1\tгород Тихоозерск\n"
                                              "Велмарск. Поликлиника\t2\tгород Велмарск\n");
        // One structural unit per line. Index 1 is the second line, which the tests choose or
        // expect as Settings.OperName.
        database.writeFile(QStringLiteral("dept.txt"), "Отдел защиты прав\nЮридический отдел\n");
        ForgetDirectoryFiles();
    }
    // Resets the database file chooser because some tests install lambdas that capture their
    // locals by reference, and those must not outlive the test.
    void TearDown() override
    {
        SetDatabaseFileChooser({});
        ForgetDirectoryFiles();
    }

    // Writes name.tsv into the database folder, then converts it into name.dat beside it.
    void writeDirectory(const QString& name, const char* source)
    {
        database.writeFile(name + QStringLiteral(".tsv"), source);
        ConvertDirectorySource(database.file(name + QStringLiteral(".tsv")),
                               database.file(name + QStringLiteral(".dat")));
    }

    // The settings of this workplace, shown and active.
    std::unique_ptr<TFormSets> openLocal()
    {
        // LoadLocalWorkplace runs before show, so the widgets already hold the workplace's values
        // when the window appears.
        auto form = std::make_unique<TFormSets>();
        form->LoadLocalWorkplace();
        show(*form);
        return form;
    }
    // Focus checks such as hasFocus only make sense for an active window, so each opened window is
    // shown and activated. A window that fails to activate is reported, but the test keeps
    // running.
    void show(TFormSets& form)
    {
        form.show();
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    // Reads one column of one sets row, selected by key. setsId 1 is the row added in SetUp. The
    // column name is pasted into the SQL text, so it must be a bare column name.
    QVariant setsValue(const QString& column, int setsId = 1)
    {
        return database.scalar(
            QStringLiteral("select ") + column + QStringLiteral(" from sets where sets_id=?"), {setsId});
    }
    // Counts the rows of table that match where. Both are pasted into the SQL text, and a where of
    // 1=1 counts every row.
    int count(const QString& table, const QString& where)
    {
        return database
            .scalar(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") + where)
            .toInt();
    }

    // Test database that holds the sets table, the directory files and dm() with its in-memory
    // Settings.
    TestDatabase database;
    // Captures every message and prompt the window raises instead of showing it.
    MessageScript messages;
    // Key of the workplace row added in SetUp; openLocal loads this row.
    QString guid;
};

// Settings are filled before openLocal because the window takes them when it loads. An OperName
// equal to the second line of dept.txt therefore comes up as index 1. The remaining checks pin
// what a fresh workplace shows: insurer kind, a name outside the three active insurers, and a
// territory that is left blank.
TEST_F(SettingsWindow, IsFilledFromTheWorkplaceRowAndTheSettings)
{
    database.dm().Settings.OperFIO = QStringLiteral("Иванова А. П.");
    database.dm().Settings.OperName = QStringLiteral("Юридический отдел");
    auto form = openLocal();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Параметры"));
    EXPECT_EQ(form->EditVersion->text(), QStringLiteral("0.98"));
    EXPECT_EQ(form->EditConnection->text(), QStringLiteral("FILE NAME=Orvela.udl"));
    EXPECT_EQ(form->EditVer->text(), QStringLiteral("0.98"));
    EXPECT_EQ(form->EditGuid->text(), guid);
    EXPECT_EQ(form->ComboBoxSmo->currentText(), QStringLiteral("Страховая медицинская компания"));
    EXPECT_EQ(form->ComboBoxSmoName->count(), 3) << "the active insurers";
    EXPECT_EQ(form->ComboBoxSmoName->currentIndex(), -1) << "a name outside the list is kept as typed";
    EXPECT_EQ(form->ComboBoxSmoName->currentText(), QStringLiteral("Страховая компания"));
    EXPECT_EQ(form->ComboBoxTerrName->currentText(), QString())
        << "a territory outside the list is not shown";
    EXPECT_EQ(form->EditClient->text(), QStringLiteral("Приемная"));
    EXPECT_TRUE(form->EditClient->font().bold());
    EXPECT_EQ(form->EditOperName->currentIndex(), 1);
    EXPECT_EQ(form->EditOperFIO->text(), QStringLiteral("Иванова А. П."));
    EXPECT_EQ(form->PageControl1->count(), 3);
    EXPECT_TRUE(form->PageControl1->isTabVisible(form->PageControl1->indexOf(form->TabSheetConnection)));
    EXPECT_EQ(form->ComboBoxServerIP->currentIndex(), 0);
    EXPECT_EQ(form->EditServerPort->text(), QStringLiteral("211"));
    EXPECT_FALSE(form->Modified());
}

// The name combo keeps its index when the kind changes. Fund unit 2 becomes insurer index 2, the
// third active row, code 55, and switching back restores fund unit 2. Index 14 exists among the 17
// fund units but not among the 3 insurers, so the combo drops to -1 with empty text.
TEST_F(SettingsWindow, SwitchingWhereItIsSetUpReplacesTheListAndKeepsThePosition)
{
    auto form = openLocal();
    chooseItem(form->ComboBoxSmo, FundUnitKind);
    ASSERT_EQ(form->ComboBoxSmoName->count(), 17);
    chooseItem(form->ComboBoxSmoName, 2);
    EXPECT_EQ(form->ComboBoxSmoName->currentText(), FundUnits()[2]);

    chooseItem(form->ComboBoxSmo, InsurerKind);
    ASSERT_EQ(form->ComboBoxSmoName->count(), 3);
    EXPECT_EQ(form->ComboBoxSmoName->currentIndex(), 2);
    EXPECT_EQ(form->ComboBoxSmoName->currentText(), QStringLiteral("ООО \"Пятая\""));

    chooseItem(form->ComboBoxSmo, FundUnitKind);
    EXPECT_EQ(form->ComboBoxSmoName->currentText(), FundUnits()[2]);

    // A position the other list does not have leaves nothing chosen.
    chooseItem(form->ComboBoxSmoName, 14);
    chooseItem(form->ComboBoxSmo, InsurerKind);
    EXPECT_EQ(form->ComboBoxSmoName->currentIndex(), -1);
    EXPECT_EQ(form->ComboBoxSmoName->currentText(), QString());
    // Choosing items alone marks the window modified, even though nothing has been saved.
    EXPECT_TRUE(form->Modified());
}

// The test starts on the admin page to show that a refusal brings the general page back and
// focuses the name combo. The stored SMONAME keeps the value the workplace row was created with.
TEST_F(SettingsWindow, ATypedCompanyNameIsRefused)
{
    auto form = openLocal();
    form->PageControl1->setCurrentWidget(form->TabSheetAdmin);
    typeText(form->ComboBoxSmoName, QStringLiteral("Своя страховая"));
    QTest::mouseClick(form->ButtonOk, Qt::LeftButton);

    EXPECT_EQ(messages.texts(), QStringList{RefusedName});
    EXPECT_EQ(messages.shown().value(0).caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheetGeneral);
    EXPECT_TRUE(hasFocus(form.get(), form->ComboBoxSmoName));
    EXPECT_EQ(setsValue(QStringLiteral("SMONAME")).toString(), QStringLiteral("Страховая компания"));
}

// The name is matched without regard to case, and the list's spelling is what gets saved. The code
// comes from the first row in the file with that name, 33, even though that row is inactive and
// the list shows only the active 44. The key and version are written unchanged, and the table
// still holds one row.
TEST_F(SettingsWindow, ANameOfTheListSavesTheCodeOfItsFirstRowInTheFile)
{
    auto form = openLocal();
    // Typed in small letters: the list's spelling is saved.
    typeText(form->ComboBoxSmoName, QStringLiteral("ооо \"двойник\""));
    // Leading and trailing spaces are trimmed on save, as the CLIENT check below shows.
    typeText(form->EditClient, QStringLiteral("  Офис на Садовой  "));
    QTest::mouseClick(form->ButtonOk, Qt::LeftButton);

    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(setsValue(QStringLiteral("SMONAME")).toString(), QStringLiteral("ООО \"Двойник\""));
    EXPECT_EQ(setsValue(QStringLiteral("SMO_ID")).toInt(), 33) << "the inactive row comes first in the file";
    EXPECT_EQ(setsValue(QStringLiteral("SMO")).toInt(), 1);
    EXPECT_EQ(setsValue(QStringLiteral("CLIENT")).toString(), QStringLiteral("Офис на Садовой"));
    EXPECT_EQ(setsValue(QStringLiteral("GUID_")).toString(), guid);
    EXPECT_EQ(setsValue(QStringLiteral("VER")).toString(), QStringLiteral("0.98"));
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from sets")).toInt(), 1);
}

// Fund unit index 13 needs a structural unit from dept.txt. With none, and then with a typed name
// missing from the file, OK is refused and focus goes to the unit field. Choosing index 1 saves
// SMO 0, SMO_ID 14 (index 13 plus one), the territory, and the unit into Settings.OperName.
TEST_F(SettingsWindow, FundUnit14NeedsAStructuralUnit)
{
    auto form = openLocal();
    chooseItem(form->ComboBoxSmo, FundUnitKind);
    chooseItem(form->ComboBoxSmoName, 13);
    chooseItem(form->ComboBoxTerrName, 1);
    QTest::mouseClick(form->ButtonOk, Qt::LeftButton);
    EXPECT_EQ(messages.texts(), QStringList{RefusedUnit});
    EXPECT_TRUE(hasFocus(form.get(), form->EditOperName));
    EXPECT_TRUE(form->isVisible());

    messages.clear();
    // A typed unit that is absent from dept.txt is refused exactly like an empty one.
    typeText(form->EditOperName, QStringLiteral("Другой отдел"));
    QTest::mouseClick(form->ButtonOk, Qt::LeftButton);
    EXPECT_EQ(messages.texts(), QStringList{RefusedUnit});

    messages.clear();
    chooseItem(form->EditOperName, 1);
    QTest::mouseClick(form->ButtonOk, Qt::LeftButton);
    EXPECT_TRUE(messages.shown().isEmpty());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(setsValue(QStringLiteral("SMO")).toInt(), 0);
    EXPECT_EQ(setsValue(QStringLiteral("SMONAME")).toString(), FundUnits()[13]);
    EXPECT_EQ(setsValue(QStringLiteral("SMO_ID")).toInt(), 14);
    EXPECT_EQ(setsValue(QStringLiteral("TERRNAME")).toString(), QStringLiteral("Велмарск"));
    EXPECT_EQ(database.dm().Settings.OperName, QStringLiteral("Юридический отдел"));
}

// Fund unit index 14 saves SMO_ID 15 and asks for no unit, but it does require a territory. A
// territory typed in small letters matches the first row and is saved in the list's spelling.
// OperName stays empty because no unit applies.
TEST_F(SettingsWindow, OtherFundUnitsSaveWithoutAStructuralUnit)
{
    auto form = openLocal();
    chooseItem(form->ComboBoxSmo, FundUnitKind);
    chooseItem(form->ComboBoxSmoName, 14);
    QTest::mouseClick(form->ButtonOk, Qt::LeftButton);
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Укажите территорию СМО/филиала TARVIS из справочника")});
    EXPECT_TRUE(hasFocus(form.get(), form->ComboBoxTerrName));

    messages.clear();
    typeText(form->ComboBoxTerrName, QStringLiteral("тихоозерск"));
    QTest::mouseClick(form->ButtonOk, Qt::LeftButton);
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(setsValue(QStringLiteral("SMO_ID")).toInt(), 15);
    EXPECT_EQ(setsValue(QStringLiteral("TERRNAME")).toString(), QStringLiteral("Тихоозерск"));
    EXPECT_EQ(database.dm().Settings.OperName, QString());
}

// Choosing insurer 0 first makes the name valid, so the only refusal left is the workplace name.
// Spaces alone count as blank, and the stored CLIENT keeps its old value.
TEST_F(SettingsWindow, ABlankWorkplaceNameIsRefused)
{
    auto form = openLocal();
    chooseItem(form->ComboBoxSmoName, 0);
    typeText(form->EditClient, QStringLiteral("   "));
    QTest::mouseClick(form->ButtonOk, Qt::LeftButton);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Не указано рабочее место")});
    EXPECT_TRUE(hasFocus(form.get(), form->EditClient));
    EXPECT_EQ(setsValue(QStringLiteral("CLIENT")).toString(), QStringLiteral("Приемная"));
}

// The server address and port stay disabled until the connect box is ticked. OK then copies the
// operator, the box as the string 1, the third server address and the port into Settings. The port
// was typed as 2x12 and is kept as 212. OperFIO is not found among the stored values afterwards.
TEST_F(SettingsWindow, TheSettingsChangeInMemoryOnly)
{
    auto form = openLocal();
    chooseItem(form->ComboBoxSmoName, 0);
    typeText(form->EditOperFIO, QStringLiteral("Петров П. П."));
    form->PageControl1->setCurrentWidget(form->TabSheetConnection);
    EXPECT_FALSE(form->ComboBoxServerIP->isEnabled());
    EXPECT_FALSE(form->EditServerPort->isEnabled());
    QTest::mouseClick(form->CheckBoxConnectToTarvis, Qt::LeftButton);
    ASSERT_TRUE(form->CheckBoxConnectToTarvis->isChecked());
    EXPECT_TRUE(form->ComboBoxServerIP->isEnabled());
    EXPECT_TRUE(form->EditServerPort->isEnabled());
    chooseItem(form->ComboBoxServerIP, 2);
    typeText(form->EditServerPort, QStringLiteral("2x12"));
    EXPECT_EQ(form->EditServerPort->text(), QStringLiteral("212")) << "the port takes digits only";
    QTest::mouseClick(form->ButtonOk, Qt::LeftButton);

    ASSERT_EQ(form->result(), QDialog::Accepted);
    const ProgramSettings& settings = database.dm().Settings;
    EXPECT_EQ(settings.OperFIO, QStringLiteral("Петров П. П."));
    EXPECT_EQ(settings.ConnectToTarvis, QStringLiteral("1"));
    EXPECT_EQ(settings.ServerIP, ProgramSettings::ServerAddresses()[2]);
    EXPECT_EQ(settings.ServerPort, QStringLiteral("212"));
    EXPECT_FALSE(RegValueExists({}, QStringLiteral("OperFIO")))
        << "the main window writes them when it closes";
}

// With connecting already on, the login fields open filled from Settings and the password is
// masked. On save the user name is trimmed, while the certificate and workplace are copied as
// typed. The password keeps its leading space.
TEST_F(SettingsWindow, TheConnectionPageEditsTheRegisterServersLogin)
{
    database.dm().Settings.ConnectToTarvis = QStringLiteral("1");
    database.dm().Settings.ServerUser = QStringLiteral("office");
    database.dm().Settings.ServerPassword = QStringLiteral("старый пароль");
    auto form = openLocal();
    chooseItem(form->ComboBoxSmoName, 0);
    form->PageControl1->setCurrentWidget(form->TabSheetConnection);
    EXPECT_EQ(form->EditServerUser->text(), QStringLiteral("office"));
    EXPECT_EQ(form->EditServerPassword->echoMode(), QLineEdit::Password) << "the password is never shown";
    EXPECT_NE(form->EditServerPassword->displayText(), QStringLiteral("старый пароль"));
    typeText(form->EditServerCertificate, QStringLiteral("/etc/orvela/fund.crt"));
    typeText(form->EditServerUser, QStringLiteral(" zarechny "));
    typeText(form->EditServerPassword, QStringLiteral(" новый пароль"));
    typeText(form->EditServerWorkplace, QStringLiteral("Заречный офис"));
    QTest::mouseClick(form->ButtonOk, Qt::LeftButton);

    ASSERT_EQ(form->result(), QDialog::Accepted);
    const ProgramSettings& settings = database.dm().Settings;
    EXPECT_EQ(settings.ServerCertificate, QStringLiteral("/etc/orvela/fund.crt"));
    EXPECT_EQ(settings.ServerUser, QStringLiteral("zarechny"));
    EXPECT_EQ(settings.ServerPassword, QStringLiteral(" новый пароль")) << "a password is kept as typed";
    EXPECT_EQ(settings.ServerWorkplace, QStringLiteral("Заречный офис"));

    // Without the server the login fields are not for editing.
    auto again = openLocal();
    again->PageControl1->setCurrentWidget(again->TabSheetConnection);
    QTest::mouseClick(again->CheckBoxConnectToTarvis, Qt::LeftButton);
    ASSERT_FALSE(again->CheckBoxConnectToTarvis->isChecked());
    for (QWidget* control : std::initializer_list<QWidget*>{
             again->EditServerCertificate, again->ButtonServerCertificate, again->EditServerUser,
             again->EditServerPassword, again->EditServerWorkplace})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
}

// Writes a password into the program settings store and reads it back through a fresh object. It
// then checks that the store file carries no read or write bit for group or others.
TEST(ProgramSettingsStore, TheStoreThatHoldsTheServersPasswordIsTheOwnersAlone)
{
    TestProgramFolder folder;
    ProgramSettings settings;
    settings.ServerPassword = QStringLiteral("секрет");
    settings.Write(QStringLiteral("/opt/orvela/orvela"));
    ProgramSettings read;
    read.Read();
    EXPECT_EQ(read.ServerPassword, QStringLiteral("секрет"));
    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // Opens the settings file under these organization and application names and masks its
    // permissions with the group and other bits. An empty result means only the owner can read or
    // write it.
    EXPECT_EQ(QFile(QSettings(QStringLiteral("Tarvis"), QStringLiteral("Orvela")).fileName()).permissions() &
                  others,
              QFileDevice::Permissions());
}

// The local database is closed after the window has loaded. OK still accepts without any message
// and updates Settings, but once the database is reopened the sets row shows the old workplace
// name and insurer.
TEST_F(SettingsWindow, SavingWithTheDatabaseClosedChangesOnlyTheSettingsInMemory)
{
    auto form = openLocal();
    database.dm().CloseLocalDatabase();
    chooseItem(form->ComboBoxSmoName, 0);
    typeText(form->EditClient, QStringLiteral("Новое имя"));
    typeText(form->EditOperFIO, QStringLiteral("Сидорова"));
    QTest::mouseClick(form->ButtonOk, Qt::LeftButton);

    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(database.dm().Settings.OperFIO, QStringLiteral("Сидорова"));
    EXPECT_FALSE(database.dm().LocalConnected());
    ASSERT_TRUE(database.dm().OpenLocalDatabase());
    EXPECT_EQ(setsValue(QStringLiteral("CLIENT")).toString(), QStringLiteral("Приемная"));
    EXPECT_EQ(setsValue(QStringLiteral("SMONAME")).toString(), QStringLiteral("Страховая компания"));
}

// Cancelling with edits asks whether to drop them, so the Yes answer must be queued before the
// click. The dialog is Rejected, and both the sets row and Settings keep their values; OperFIO
// stays empty as SetUp left it.
TEST_F(SettingsWindow, CancelLeavesEverythingAsItWas)
{
    auto form = openLocal();
    typeText(form->EditClient, QStringLiteral("Другое"));
    typeText(form->EditOperFIO, QStringLiteral("Другой"));
    messages.answer(QMessageBox::Yes); // the changes are to be lost
    QTest::mouseClick(form->ButtonCancel, Qt::LeftButton);
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_EQ(setsValue(QStringLiteral("CLIENT")).toString(), QStringLiteral("Приемная"));
    EXPECT_EQ(database.dm().Settings.OperFIO, QString());
}

// Deletion tests start from two compl and two form rows per workplace, dated in 2011 and 2012, for
// this workplace and for a second key. Each table therefore holds 4 rows, 2 of them in 2012. The
// window opens on the admin page with 2012 chosen.
class YearDeletionWindow : public SettingsWindow
{
protected:
    void SetUp() override
    {
        SettingsWindow::SetUp();
        for (const QString& workplace : {guid, QStringLiteral("{AAAAAAAA-2222-3333-4444-555555555555}")}) {
            for (const char* day : {"2011-06-01", "2012-06-01"}) {
                database.exec(QStringLiteral("insert into compl (guid_, in_dat) values (?, ?)"),
                              {workplace, QString::fromLatin1(day)});
                database.exec(QStringLiteral("insert into form (guid_, in_dat) values (?, ?)"),
                              {workplace, QString::fromLatin1(day)});
            }
        }
        form = openLocal();
        form->PageControl1->setCurrentWidget(form->TabSheetAdmin);
        form->ComboBoxYear->setFocus();
        chooseItem(form->ComboBoxYear, form->ComboBoxYear->findText(QStringLiteral("2012")));
        // Asserting here stops every deletion test early if 2012 is missing from the year list.
        ASSERT_EQ(form->ComboBoxYear->currentText(), QStringLiteral("2012"));
    }

    std::unique_ptr<TFormSets> form;
};

// The year list runs from 2007 up to the current year. The delete button's tooltip is checked as
// well.
TEST_F(YearDeletionWindow, TheYearsRunToTheCurrentOne)
{
    EXPECT_EQ(form->ComboBoxYear->itemText(0), QStringLiteral("2007"));
    EXPECT_EQ(form->ComboBoxYear->itemText(form->ComboBoxYear->count() - 1),
              QString::number(QDate::currentDate().year()));
    EXPECT_EQ(form->ButtonDeleteYear->toolTip(), QStringLiteral("Удалить все данные за указанный год"));
}

// A wrong password, then the right one with the prompt cancelled (the false argument), each end
// the deletion silently. No message appears, both tables keep all 4 rows, and no update log file
// is created.
TEST_F(YearDeletionWindow, AWrongOrCancelledPasswordDeletesNothingAndShowsNothing)
{
    messages.answerPrompt(QStringLiteral("2"));
    QTest::mouseClick(form->ButtonDeleteYear, Qt::LeftButton);
    messages.answerPrompt(QStringLiteral("1"), false);
    QTest::mouseClick(form->ButtonDeleteYear, Qt::LeftButton);

    EXPECT_TRUE(messages.shown().isEmpty());
    EXPECT_EQ(count(QStringLiteral("compl"), QStringLiteral("1=1")), 4);
    EXPECT_EQ(count(QStringLiteral("form"), QStringLiteral("1=1")), 4);
    EXPECT_FALSE(QFile::exists(UpdateLogPath()));
}

// Password 1 leads to a question whose counts cover every workplace: 2 compl and 2 form rows for
// 2012, and 0 mee rows. A completion message follows. Only the 2012 rows go, the two 2011 rows per
// table remain, and both the database and the window stay open.
TEST_F(YearDeletionWindow, TheAdministratorPasswordDeletesTheYearOfEveryWorkplace)
{
    messages.answerPrompt(QStringLiteral("1"));
    QTest::mouseClick(form->ButtonDeleteYear, Qt::LeftButton);

    EXPECT_EQ(messages.texts(),
              (QStringList{QStringLiteral("Будут удалены данные всех рабочих мест за 2012 год: обращений 2, "
                                          "анкет 2, актов МЭЭ 0. Продолжить?"),
                           QStringLiteral("Удаление старых данных завершено.\r\n"
                                          "Рекомендуется провести профилактику и сжать базу данных.")}));
    EXPECT_EQ(messages.shown().value(0).caption, QStringLiteral("Внимание"));
    EXPECT_EQ(messages.shown().value(1).caption, QStringLiteral("Информация"));
    EXPECT_EQ(count(QStringLiteral("compl"), QStringLiteral("in_dat like '2012%'")), 0);
    EXPECT_EQ(count(QStringLiteral("form"), QStringLiteral("in_dat like '2012%'")), 0);
    EXPECT_EQ(count(QStringLiteral("compl"), QStringLiteral("in_dat like '2011%'")), 2);
    EXPECT_EQ(count(QStringLiteral("form"), QStringLiteral("in_dat like '2011%'")), 2);
    EXPECT_TRUE(database.dm().LocalConnected());
    EXPECT_TRUE(form->isVisible());
}

// One mee row dated 2012 raises the third count to 1. Answering No to that question leaves every
// table whole, and YearDeleted stays false.
TEST_F(YearDeletionWindow, NoToTheQuestionWithTheCountsDeletesNothing)
{
    database.exec(QStringLiteral("insert into mee (guid_, in_dat) values (?, '2012-03-01')"), {guid});
    messages.answerPrompt(QStringLiteral("1"));
    messages.answer(QMessageBox::No);
    QTest::mouseClick(form->ButtonDeleteYear, Qt::LeftButton);

    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Будут удалены данные всех рабочих мест за 2012 год: "
                                         "обращений 2, анкет 2, актов МЭЭ 1. Продолжить?")});
    EXPECT_EQ(count(QStringLiteral("compl"), QStringLiteral("1=1")), 4);
    EXPECT_EQ(count(QStringLiteral("form"), QStringLiteral("1=1")), 4);
    EXPECT_EQ(count(QStringLiteral("mee"), QStringLiteral("1=1")), 1);
    EXPECT_FALSE(form->YearDeleted());
}

// Once another password is set, 1 is refused and no question is asked. The new password deletes
// the 2 rows of 2012 out of 4 in compl. The update log written by that deletion must not contain
// the password.
TEST_F(YearDeletionWindow, AChangedPasswordIsNeverWrittenToTheLog)
{
    const QString secret = QStringLiteral("Пароль администратора");
    SetAdministratorPassword(secret);
    messages.answerPrompt(QStringLiteral("1"));
    QTest::mouseClick(form->ButtonDeleteYear, Qt::LeftButton);
    EXPECT_TRUE(messages.shown().isEmpty()) << "the default no longer opens it";
    EXPECT_EQ(count(QStringLiteral("compl"), QStringLiteral("1=1")), 4);

    messages.answerPrompt(secret);
    QTest::mouseClick(form->ButtonDeleteYear, Qt::LeftButton);
    EXPECT_EQ(count(QStringLiteral("compl"), QStringLiteral("1=1")), 2);
    QFile log(UpdateLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QString::fromUtf8(log.readAll()).contains(secret));
}

// A trigger aborts any delete on form, so the deletion fails after the question. The error message
// carries the trigger's text, and neither compl nor form loses a row.
TEST_F(YearDeletionWindow, AFailingDeleteShowsTheErrorAndKeepsEveryRow)
{
    database.exec(QStringLiteral("create trigger form_kept before delete on form "
                                 "begin select raise(abort, 'удаление анкет запрещено'); end"));
    messages.answerPrompt(QStringLiteral("1"));
    QTest::mouseClick(form->ButtonDeleteYear, Qt::LeftButton);

    ASSERT_EQ(messages.shown().size(), 2) << "the question, then the error";
    EXPECT_EQ(messages.shown()[1].caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(messages.shown()[1].text.contains(QStringLiteral("удаление анкет запрещено")));
    EXPECT_EQ(count(QStringLiteral("compl"), QStringLiteral("1=1")), 4);
    EXPECT_EQ(count(QStringLiteral("form"), QStringLiteral("1=1")), 4);
}

// The chooser receives the current database file and returns another one. The connection field
// keeps the same text, while the connection file now names the chosen database and holds no
// password. The open connection is left as it was.
TEST_F(SettingsWindow, TheConnectionButtonNamesTheChosenDatabaseFile)
{
    auto form = openLocal();
    EXPECT_EQ(form->ButtonConnection->toolTip(), QStringLiteral("Настроить подключение"));
    QString offered;
    const QString chosen = database.file(QStringLiteral("archive/old.db"));
    // The lambda captures offered and chosen by reference; TearDown clears it while they are still
    // alive.
    SetDatabaseFileChooser([&](QWidget*, const QString& current) {
        offered = current;
        return chosen;
    });
    QTest::mouseClick(form->ButtonConnection, Qt::LeftButton);

    EXPECT_EQ(offered, database.file(QStringLiteral("Orvela.db")));
    EXPECT_TRUE(form->ConnectionChanged());
    EXPECT_EQ(form->EditConnection->text(), QStringLiteral("FILE NAME=Orvela.udl"));
    QFile file(database.file(QStringLiteral("Orvela.udl")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Provider=SQLite;Data Source=") + chosen)) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("assword"), Qt::CaseInsensitive));
    EXPECT_TRUE(database.dm().LocalConnected()) << "the open database stays until the next start";
}

// An empty choice counts as no choice. The connection file's bytes are compared before and after,
// and ConnectionChanged stays false.
TEST_F(SettingsWindow, NoChosenFileLeavesTheConnectionFile)
{
    auto form = openLocal();
    QFile file(database.file(QStringLiteral("Orvela.udl")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    SetDatabaseFileChooser([](QWidget*, const QString&) { return QString(); });
    QTest::mouseClick(form->ButtonConnection, Qt::LeftButton);
    EXPECT_FALSE(form->ConnectionChanged());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

// Resetting the columns removes only the AllField value under a window's key and leaves Year
// beside it. Resetting the windows removes the whole key.
TEST_F(SettingsWindow, TheResetButtonsForgetTheStoredLayouts)
{
    RegWriteString(QStringLiteral("TFormDirCompl"), QStringLiteral("AllField"), QStringLiteral("a`b"));
    RegWriteString(QStringLiteral("TFormDirCompl"), QStringLiteral("Year"), QStringLiteral("2012"));
    auto form = openLocal();
    EXPECT_EQ(form->ButtonResetColumns->toolTip(),
              QStringLiteral("Вернуть положение и размеры столбцов таблиц к первоначальному состоянию"));
    QTest::mouseClick(form->ButtonResetColumns, Qt::LeftButton);
    EXPECT_FALSE(RegValueExists(QStringLiteral("TFormDirCompl"), QStringLiteral("AllField")));
    EXPECT_EQ(RegReadString(QStringLiteral("TFormDirCompl"), QStringLiteral("Year")), QStringLiteral("2012"));

    EXPECT_EQ(form->ButtonResetWindows->toolTip(),
              QStringLiteral("Вернуть вид окон к первоначальному состоянию"));
    QTest::mouseClick(form->ButtonResetWindows, Qt::LeftButton);
    EXPECT_FALSE(RegKeyExists(QStringLiteral("TFormDirCompl")));
}

// The card as the editor of another workplace's row.
class WorkplaceRowEditor : public SettingsWindow
{
protected:
    // Adds a second sets row, keyed importedGuid, as fund unit 2 with version 0.97 and a
    // territory. A DataSet over all sets rows, ordered by key, is then positioned on that row
    // before LoadFromRow, and the window is built in WorkplaceRow mode. Settings hold a unit and
    // an operator so the tests can show they are neither displayed nor changed.
    void SetUp() override
    {
        SettingsWindow::SetUp();
        database.exec(QStringLiteral("insert into sets (GUID_, CLIENT, VER, SMO, SMONAME, TERRNAME, SMO_ID) "
                                     "values (?, 'Филиал на Озерной', '0.97', 0, ?, 'Велмарск', 3)"),
                      {importedGuid, FundUnits()[2]});
        database.dm().Settings.OperName = QStringLiteral("Юридический отдел");
        database.dm().Settings.OperFIO = QStringLiteral("Иванова");
        rows = std::make_unique<DataSet>(TDM::LocalConnection);
        rows->setSql(QStringLiteral("select * from sets order by sets_id"));
        rows->setKeyFields({QStringLiteral("SETS_ID")});
        rows->open();
        // LoadFromRow takes the data set as it stands, so locate must already have found the
        // imported row; the assert stops the test if it did not.
        ASSERT_TRUE(rows->locate({QStringLiteral("GUID_")}, {importedGuid}));

        form = std::make_unique<TFormSets>(nullptr, TFormSets::Mode::WorkplaceRow);
        form->LoadFromRow(rows.get());
        show(*form);
    }

    const QString importedGuid = QStringLiteral("{BBBBBBBB-2222-3333-4444-555555555555}");
    std::unique_ptr<DataSet> rows;
    std::unique_ptr<TFormSets> form;
};

// The row's values fill the fields. The local-only fields are disabled, the connection and reset
// buttons are hidden and disabled, and the connection tab is hidden.
TEST_F(WorkplaceRowEditor, ShowsTheRowWithTheLocalControlsLocked)
{
    EXPECT_EQ(form->EditVer->text(), QStringLiteral("0.97"));
    EXPECT_EQ(form->EditGuid->text(), importedGuid);
    EXPECT_EQ(form->ComboBoxSmo->currentIndex(), FundUnitKind);
    EXPECT_EQ(form->ComboBoxSmoName->currentIndex(), 2);
    EXPECT_EQ(form->ComboBoxTerrName->currentText(), QStringLiteral("Велмарск"));
    EXPECT_EQ(form->EditClient->text(), QStringLiteral("Филиал на Озерной"));

    for (QWidget* locked : std::initializer_list<QWidget*>{form->EditVersion, form->EditConnection,
                                                           form->EditOperName, form->EditOperFIO})
        EXPECT_FALSE(locked->isEnabled()) << locked->objectName().toStdString();
    for (QPushButton* hidden : {form->ButtonConnection, form->ButtonResetWindows, form->ButtonResetColumns}) {
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
        EXPECT_FALSE(hidden->isEnabled()) << hidden->objectName().toStdString();
    }
    EXPECT_FALSE(form->PageControl1->isTabVisible(form->PageControl1->indexOf(form->TabSheetConnection)));
    EXPECT_TRUE(form->EditOperName->currentText().isEmpty()) << "this workplace's settings are not shown";
}

// The imported row has sets_id 2 because it was inserted after the workplace row. Choosing index
// 13 saves SMO_ID 14 without asking for a unit, and the key and version 0.97 stay as they were.
// Row 1 and Settings are left unchanged.
TEST_F(WorkplaceRowEditor, SavesIntoTheRowWithoutTouchingThisWorkplace)
{
    // Fund unit 14: the structural unit belongs to this workplace, not to the row.
    chooseItem(form->ComboBoxSmoName, 13);
    typeText(form->EditClient, QStringLiteral("Западный филиал"));
    QTest::mouseClick(form->ButtonOk, Qt::LeftButton);
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(form->result(), QDialog::Accepted);

    EXPECT_EQ(setsValue(QStringLiteral("SMONAME"), 2).toString(), FundUnits()[13]);
    EXPECT_EQ(setsValue(QStringLiteral("SMO_ID"), 2).toInt(), 14);
    EXPECT_EQ(setsValue(QStringLiteral("CLIENT"), 2).toString(), QStringLiteral("Западный филиал"));
    EXPECT_EQ(setsValue(QStringLiteral("GUID_"), 2).toString(), importedGuid);
    EXPECT_EQ(setsValue(QStringLiteral("VER"), 2).toString(), QStringLiteral("0.97"));
    EXPECT_EQ(setsValue(QStringLiteral("CLIENT"), 1).toString(), QStringLiteral("Приемная"));
    EXPECT_EQ(setsValue(QStringLiteral("SMO_ID"), 1).toInt(), 5);
    EXPECT_EQ(database.dm().Settings.OperName, QStringLiteral("Юридический отдел"));
    EXPECT_EQ(database.dm().Settings.OperFIO, QStringLiteral("Иванова"));
}

// Switching this row to the insurer kind and picking index 0 saves SMO 1 with code 11, the first
// active row of the file.
TEST_F(WorkplaceRowEditor, AnInsurerPickedFromTheListGetsItsCode)
{
    chooseItem(form->ComboBoxSmo, InsurerKind);
    chooseItem(form->ComboBoxSmoName, 0);
    QTest::mouseClick(form->ButtonOk, Qt::LeftButton);
    ASSERT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(setsValue(QStringLiteral("SMO"), 2).toInt(), 1);
    EXPECT_EQ(setsValue(QStringLiteral("SMONAME"), 2).toString(), QStringLiteral("АО \"Первая\""));
    EXPECT_EQ(setsValue(QStringLiteral("SMO_ID"), 2).toInt(), 11);
}

} // namespace
