// A new user's day with the program: the first start on an empty program folder, the workplace set
// up in the settings window, then every data window opened from the main window's menus and worked
// with keys and the mouse against the program's own database file, as the program's entry point
// puts it together.

#include "appeals/ui/AppealCommands.h"
#include "appeals/ui/ComplReportCommands.h"
#include "appeals/ui/TFormDirCompl.h"
#include "appeals/ui/TFormEditCompl.h"
#include "directories/Directories.h"
#include "exchange/ui/ExchangeCommands.h"
#include "framework/DataSet.h"
#include "framework/sDate.h"
#include "framework/ui/TFormEditDbDe.h"
#include "framework/ui/TFormEditDbDeTerrLpu.h"
#include "mee/ui/MeeCommands.h"
#include "mee/ui/TFormDirMee.h"
#include "mee/ui/TFormEditMee.h"
#include "questionnaires/ui/FormCommands.h"
#include "questionnaires/ui/QuestReportCommands.h"
#include "questionnaires/ui/TFormDirForm.h"
#include "questionnaires/ui/TFormDirQuest.h"
#include "questionnaires/ui/TFormEditForm.h"
#include "reports/ui/GridExportCommand.h"
#include "shell/ui/TFormMain.h"
#include "shell/ui/TFormMemo.h"
#include "support/ProgramRun.h"
#include "support/WindowDriving.h"
#include "workplaces/SettingsWindowSupport.h"
#include "workplaces/WorkplaceSettings.h"
#include "workplaces/ui/TFormDirSets.h"
#include "workplaces/ui/WorkplaceCommands.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <deque>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Activates the control's window and focuses the control before the key, because keys go to the
// focused widget of the active window. Processing events afterwards lets windows the key opens or
// closes settle before the test looks at them.
void press(QWidget* control, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QApplication::setActiveWindow(control->window());
    control->setFocus();
    QTest::keyClick(control, key, modifiers);
    QCoreApplication::processEvents();
}

// One run of the program on its own fresh folder, with every command the entry point installs.
class Program
{
public:
    Program() = default;

    // The first start: the notice, then the settings window where the workplace is named.
    bool firstStart(const QString& workplace, ModalSteps& user)
    {
        // The settings window is modal and appears during start, so its step must be queued before
        // run.start. It picks the InsurerKind item, the first insurer name and the first
        // territory, types the workplace and operator names, and presses OK.
        user.then<TFormSets>([workplace](TFormSets& form) {
            chooseItem(form.ComboBoxSmo, InsurerKind);
            chooseItem(form.ComboBoxSmoName, 0);
            typeText(form.EditClient, workplace);
            chooseItem(form.ComboBoxTerrName, 0);
            typeText(form.EditOperFIO, QStringLiteral("Иванова А.И."));
            QTest::mouseClick(form.ButtonOk, Qt::LeftButton);
        });
        // The lambda installs every command group into the main window. When start fails the main
        // window is never shown and the caller gets false.
        const bool started = run.start([](TFormMain& w) {
            InstallWorkplaceCommands(w);
            InstallAppealCommands(w);
            InstallMeeCommands(w);
            InstallFormCommands(w);
            InstallExchangeCommands(w);
            InstallComplReportCommands(w);
            InstallQuestReportCommands(w);
            InstallGridExport();
        });
        if (!started)
            return false;
        run.showMain();
        return true;
    }

    // Valid only after firstStart has returned true.
    TFormMain& main() { return *run.window(); }

    // A command of the main menu, found by its caption under the menu's title, as the user finds it.
    QAction* menuCommand(const QString& menuTitle, const QString& caption)
    {
        // Captions are compared with their '&' mnemonic markers removed. Only top-level entries
        // with a menu are searched, submenus included through findIn, and the first match wins.
        for (QAction* top : main().menuBar()->actions()) {
            if (top->text().remove(QLatin1Char('&')) != menuTitle || !top->menu())
                continue;
            if (QAction* found = findIn(top->menu(), caption))
                return found;
        }
        return nullptr;
    }

    // Chooses the command from its menu; false when it is missing or grey.
    bool choose(const QString& menuTitle, const QString& caption)
    {
        // A grey command counts as unavailable. The main window is made active before triggering
        // so the command works on the main window's children, and events are processed so the
        // window it opens is already there on return.
        QAction* command = menuCommand(menuTitle, caption);
        if (!command || !command->isEnabled())
            return false;
        QApplication::setActiveWindow(&main());
        command->trigger();
        QCoreApplication::processEvents();
        return true;
    }

    // A command by its name, chosen from whichever menu holds it; false when no menu holds it or it
    // is grey.
    bool chooseNamed(const QString& name)
    {
        // The action is looked up by object name. It must also sit somewhere in the menu bar's
        // tree, so an action that exists but is reachable from no menu is refused.
        QAction* command = main().Action(name);
        bool inMenu = false;
        for (QAction* top : main().menuBar()->actions())
            inMenu = inMenu || (top->menu() && holds(top->menu(), command));
        if (!command || !inMenu || !command->isEnabled())
            return false;
        QApplication::setActiveWindow(&main());
        command->trigger();
        QCoreApplication::processEvents();
        return true;
    }

    // Gives null when the active child is missing or of another type; the tests use this to check
    // that a card has closed.
    template <typename Window> Window* active() { return qobject_cast<Window*>(main().ActiveChild()); }

    QVariant scalar(const QString& sql, const QVariantList& values = {}) { return run.scalar(sql, values); }
    // Joins every message shown so far with '|' for failure output. The const_cast is needed
    // because messages() is called on a non-const run.
    QString shown() const { return const_cast<ProgramRun&>(run).messages().texts().join(QLatin1Char('|')); }

    ProgramRun run;

private:
    // Depth-first search of the menu and all its submenus for this exact action.
    static bool holds(QMenu* menu, QAction* command)
    {
        for (QAction* action : menu->actions())
            if (action == command || (action->menu() && holds(action->menu(), command)))
                return true;
        return false;
    }

    // Depth-first. Entries that open a submenu are never matched by their own caption, only their
    // leaves are, and an empty submenu search moves on to the next entry.
    static QAction* findIn(QMenu* menu, const QString& caption)
    {
        for (QAction* action : menu->actions()) {
            if (action->menu()) {
                if (QAction* found = findIn(action->menu(), caption))
                    return found;
                continue;
            }
            if (action->text().remove(QLatin1Char('&')) == caption)
                return action;
        }
        return nullptr;
    }
};

class Walkthrough : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed clock of 15 March 2025 lies inside the March–April 2025 periods typed into the
        // report and export dialogs.
        SetClockOverride(QDateTime(QDate(2025, 3, 15), QTime(10, 0)));
        ForgetDirectoryFiles();
        // The desktop hooks are saved for TearDown. showTextFile becomes a no-op so no viewer
        // opens during the test.
        savedDesktop = Desktop();
        Desktop().showTextFile = [](const QString&) {};
        program = std::make_unique<Program>();
        // Exactly one modal step, the settings window, must have been seen during the first start.
        ASSERT_TRUE(program->firstStart(QStringLiteral("Приемная на Садовой"), user))
            << program->shown().toStdString();
        ASSERT_EQ(user.seen.size(), 1) << "the settings window opened at the first start";
        // Messages from the first start are dropped so shown() reports only what this test caused.
        program->run.messages().clear();
        // The first territory and its first facility from the local table are typed into every
        // card, so a card gets values that exist in the loaded directory.
        territory = Territories().value(0);
        facility = FacilityNames(program->run.dm().Local(), territory).value(0);
        ASSERT_FALSE(facility.isEmpty()) << "the facility directory was loaded at the first start";
    }
    void TearDown() override
    {
        // The program is destroyed before the desktop hooks, the directory cache and the clock are
        // restored.
        program.reset();
        Desktop() = savedDesktop;
        ForgetDirectoryFiles();
        SetClockOverride({});
    }

    Program& p() { return *program; }

    // A new appeal typed into the card opened by F2 in the appeals register, saved with F9.
    void addAppeal(TFormDirCompl* reg, const QString& name)
    {
        // F2 opens a new card. After the territory and facility are filled, page 1 holds the
        // reason boxes, keyed by name. Space ticks "cr_7" and F9 saves. A card that is still
        // active means the save was refused, and the messages then explain why.
        press(reg->DBGrid1, Qt::Key_F2);
        TFormEditCompl* card = p().active<TFormEditCompl>();
        ASSERT_TRUE(card);
        TypeInto(card->EditDName, name);
        TypeInto(card->ComboBoxTerr->lineEdit(), territory);
        TypeInto(card->ComboBoxLpu->lineEdit(), facility);
        card->SetCurrentPage(1);
        QCheckBox* quality = card->ReasonBoxes.value(QStringLiteral("cr_7"));
        ASSERT_TRUE(quality);
        press(quality, Qt::Key_Space);
        press(quality, Qt::Key_F9);
        EXPECT_FALSE(p().active<TFormEditCompl>()) << p().shown().toStdString();
    }

    // A kind-10 questionnaire typed into the card opened by F2 in its register, saved with F9.
    void addKindTenQuestionnaire(TFormDirForm* reg, const QString& name)
    {
        // The questionnaire card is reached through the register's Card() instead of the active
        // child. Space on a combo box picks an item, and F9 in the last field saves.
        press(reg->DBGrid1, Qt::Key_F2);
        TFormEditForm* card = reg->Card();
        ASSERT_TRUE(card);
        TypeInto(card->EditTerr->lineEdit(), territory);
        TypeInto(card->EditLpu->lineEdit(), facility);
        TypeInto(card->EditD_name, name);
        press(card->ComboBoxD_sex, Qt::Key_Space);
        TypeInto(card->ComboBoxD_age->lineEdit(), QStringLiteral("52"));
        press(card->ComboBoxD_categ, Qt::Key_Space);
        press(card->ComboBoxD_finpos, Qt::Key_Space);
        press(card->ComboBoxD_finpos, Qt::Key_F9);
        EXPECT_FALSE(reg->Card()) << p().shown().toStdString();
    }

    // The workplace list (OK) and the period typed into the export's dialog.
    void exportFor(const QString& from, const QString& to)
    {
        // Two modal steps are queued in the order the export shows them: the workplace list,
        // confirmed with its OK button, then the period dialog. They must be queued before the
        // command is chosen.
        user.then<TFormDirSets>(
            [](TFormDirSets& list) { QTest::mouseClick(list.SpeedButtonOk, Qt::LeftButton); });
        user.then<TFormEditDbDe>([from, to](TFormEditDbDe& period) {
            TypeDate(period.EditDb, from);
            TypeDate(period.EditDe, to);
            QTest::mouseClick(period.ButtonOk, Qt::LeftButton);
        });
    }

    // The workplace list (this workplace, Enter) and a period typed into the report's dialog.
    void reportFor(const QString& from, const QString& to)
    {
        // Enter on the grid accepts the current workplace, and F9 in the end-date field confirms
        // the period dialog.
        user.then<TFormDirSets>([](TFormDirSets& list) { press(list.DBGrid1, Qt::Key_Return); });
        user.then<TFormEditDbDeTerrLpu>([from, to](TFormEditDbDeTerrLpu& dialog) {
            TypeDate(dialog.EditDb, from);
            TypeDate(dialog.EditDe, to);
            QTest::keyClick(dialog.EditDe, Qt::Key_F9);
        });
    }

    // Held by pointer so a test can destroy it and start a second workplace in its place.
    std::unique_ptr<Program> program;
    ModalSteps user;
    // Paths of the files the program opens, which report tests read from opened.paths.
    OpenedFiles opened;
    ExchangeDesktop savedDesktop;
    QString territory;
    QString facility;
};

TEST_F(Walkthrough, AfterTheFirstStartTheDataCommandsAreAvailable)
{
    EXPECT_EQ(p().scalar(QStringLiteral("select CLIENT from sets")).toString(),
              QStringLiteral("Приемная на Садовой"));
    // Each pair is a top-level menu title and a command caption that must be present and enabled
    // right after the first start.
    const std::pair<const char*, const char*> commands[] = {
        {"Данные", "Реестр обращений"},
        {"Данные", "Реестр актов МЭЭ страховых случаев"},
        {"Данные", "Анкеты проведения опроса 2-го уровня в поликлинике"},
        {"Данные", "Реестр анкет пациентов поликлиники"},
        {"Данные", "Вопросы анкет"},
        {"Отчеты", "Отчет о работе с обращениями граждан"},
        {"Отчеты", "Форма ПГ 1.1"},
        {"Отчеты", "По анкетам 2-го уровня для поликлиники"},
        {"Экспорт", "Экспорт данных об обращениях"},
        {"Экспорт", "Экспорт новых анкет опросов 2-го уровня (поликлиника)"},
        {"Экспорт", "Экспорт актов МЭЭ"},
        {"Импорт", "Импорт данных об обращениях"},
        {"Импорт", "Импорт данных анкет"},
        {"Сервис", "Рабочие места"},
        {"Сервис", "Параметры"},
    };
    for (const auto& [menu, caption] : commands) {
        QAction* command = p().menuCommand(QString::fromUtf8(menu), QString::fromUtf8(caption));
        ASSERT_TRUE(command) << menu << " / " << caption;
        EXPECT_TRUE(command->isEnabled()) << menu << " / " << caption;
    }
}

// Two appeals are added through the card. One is found by lower-case name, edited with F4, then
// deleted with F3.
TEST_F(Walkthrough, AnAppealIsAddedFoundChangedAndDeleted)
{
    ASSERT_TRUE(p().choose(QStringLiteral("Данные"), QStringLiteral("Реестр обращений")));
    auto* reg = p().active<TFormDirCompl>();
    ASSERT_TRUE(reg);
    addAppeal(reg, QStringLiteral("Петров Петр"));
    addAppeal(reg, QStringLiteral("Сидорова Анна"));
    ASSERT_EQ(p().scalar(QStringLiteral("select count(*) from compl")).toInt(), 2);

    // Found by name.
    reg->ComboBoxFind->setCurrentIndex(4);
    TypeInto(reg->EditFind->lineEdit(), QStringLiteral("сидорова"));
    press(reg->EditFind->lineEdit(), Qt::Key_Return);
    // The search "сидорова" finds the record stored as "СИДОРОВА АННА", so the card stores names
    // in upper case and the search ignores case.
    ASSERT_EQ(reg->GetDataSet()->recordCount(), 1) << p().shown().toStdString();
    EXPECT_EQ(reg->GetStr(QStringLiteral("d_name")), QStringLiteral("СИДОРОВА АННА"));

    // Opened with F4, changed, saved.
    press(reg->DBGrid1, Qt::Key_F4);
    TFormEditCompl* card = p().active<TFormEditCompl>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->EditDName->text(), QStringLiteral("СИДОРОВА АННА"));
    TypeInto(card->EditDName, QStringLiteral("Сидорова Анна Ивановна"));
    press(card->EditDName, Qt::Key_F9);
    EXPECT_FALSE(p().active<TFormEditCompl>()) << p().shown().toStdString();
    EXPECT_EQ(p().scalar(QStringLiteral("select count(*) from compl where d_name='СИДОРОВА АННА ИВАНОВНА'"))
                  .toInt(),
              1);

    // Deleted with F3 and the confirmation.
    press(reg->DBGrid1, Qt::Key_F3);
    // Only rows whose deleted flag is unset are counted. Either removal or marking the row deleted
    // satisfies the check, and the other appeal must remain.
    EXPECT_EQ(p().scalar(QStringLiteral("select count(*) from compl where d_name like 'СИДОРОВА%' and "
                                        "coalesce(deleted, 0)=0"))
                  .toInt(),
              0)
        << p().shown().toStdString();
    EXPECT_EQ(p().scalar(QStringLiteral("select count(*) from compl where coalesce(deleted, 0)=0")).toInt(),
              1);
}

TEST_F(Walkthrough, AnMeeActIsAddedSavedAndPrinted)
{
    ASSERT_TRUE(p().choose(QStringLiteral("Данные"), QStringLiteral("Реестр актов МЭЭ страховых случаев")));
    auto* reg = p().active<TFormDirMee>();
    ASSERT_TRUE(reg);
    press(reg->DBGrid1, Qt::Key_F2);
    TFormEditMee* editor = p().active<TFormEditMee>();
    ASSERT_TRUE(editor);
    TypeInto(editor->ComboBoxTerr->lineEdit(), territory);
    TypeInto(editor->ComboBoxLpu->lineEdit(), facility);
    TypeInto(editor->EditDName, QStringLiteral("Иванов Иван"));
    TypeInto(editor->EditRText, QStringLiteral("заявление"));
    // The date is typed as bare digits, day, month and year, as the field takes them.
    TypeInto(editor->EditMDat, QStringLiteral("01032025"));
    press(editor->EditMDat, Qt::Key_F9);
    EXPECT_FALSE(p().active<TFormEditMee>()) << p().shown().toStdString();
    ASSERT_EQ(p().scalar(QStringLiteral("select count(*) from mee")).toInt(), 1);
    EXPECT_EQ(reg->GetDataSet()->recordCount(), 1);

    // Printing the saved act must open exactly one file, an existing .xlsx.
    ASSERT_TRUE(p().choose(QStringLiteral("Отчеты"), QStringLiteral("Акт МЭЭ страхового случая")));
    ASSERT_EQ(opened.paths.size(), 1) << p().shown().toStdString();
    EXPECT_TRUE(opened.paths.value(0).endsWith(QStringLiteral(".xlsx")));
    EXPECT_TRUE(QFileInfo(opened.paths.value(0)).isFile());
}

TEST_F(Walkthrough, QuestionnairesAreEnteredWithKeysAndTheQuestionsListed)
{
    // The appeals register stays open beside the questionnaires.
    ASSERT_TRUE(p().choose(QStringLiteral("Данные"), QStringLiteral("Реестр обращений")));
    ASSERT_TRUE(p().choose(QStringLiteral("Данные"),
                           QStringLiteral("Анкеты проведения опроса 2-го уровня в поликлинике")));
    // The card opened with F2 must come on top of both registers, with focus in the territory
    // field.
    auto* ten = p().active<TFormDirForm>();
    ASSERT_TRUE(ten);
    ASSERT_EQ(ten->FormKind(), 10);
    press(ten->DBGrid1, Qt::Key_F2);
    TFormEditForm* card = ten->Card();
    ASSERT_TRUE(card);
    EXPECT_EQ(p().main().ActiveChild(), card) << "the card comes on top of the other windows";
    EXPECT_EQ(QApplication::focusWidget(), card->EditTerr);
    TypeInto(QApplication::focusWidget(), territory);
    // Each Return moves focus to the next field of the card. The trailing comments name the field
    // that receives focus, and Space picks an item in the combo boxes.
    press(QApplication::focusWidget(), Qt::Key_Return);
    TypeInto(QApplication::focusWidget(), facility);
    press(QApplication::focusWidget(), Qt::Key_Return); // department
    press(QApplication::focusWidget(), Qt::Key_Return); // name
    TypeInto(QApplication::focusWidget(), QStringLiteral("Кузнецов"));
    press(QApplication::focusWidget(), Qt::Key_Return); // sex
    press(QApplication::focusWidget(), Qt::Key_Space);
    press(QApplication::focusWidget(), Qt::Key_Return); // age
    TypeInto(QApplication::focusWidget(), QStringLiteral("52"));
    press(QApplication::focusWidget(), Qt::Key_Return); // social position
    press(QApplication::focusWidget(), Qt::Key_Space);
    press(QApplication::focusWidget(), Qt::Key_Return); // income
    press(QApplication::focusWidget(), Qt::Key_Space);
    press(QApplication::focusWidget(), Qt::Key_F9);
    EXPECT_FALSE(ten->Card()) << p().shown().toStdString();
    EXPECT_EQ(p().main().ActiveChild(), ten) << "back to the register the card was opened from";
    // One kind-10 questionnaire is stored, and its default answers land in form_quest.
    ASSERT_EQ(p().scalar(QStringLiteral("select count(*) from form where f_type=10")).toInt(), 1);
    EXPECT_GT(p().scalar(QStringLiteral("select count(*) from form_quest")).toInt(), 0)
        << "the default answers are stored";
    EXPECT_EQ(ten->GetDataSet()->recordCount(), 1);

    // Kind 1, under "Анкеты до 2016 года" / "Старые анкеты".
    ASSERT_TRUE(p().chooseNamed(QStringLiteral("ActionDirForm1")));
    auto* one = p().active<TFormDirForm>();
    ASSERT_TRUE(one);
    ASSERT_EQ(one->FormKind(), 1);
    press(one->DBGrid1, Qt::Key_F2);
    card = one->Card();
    ASSERT_TRUE(card);
    TypeInto(card->EditTerr->lineEdit(), territory);
    TypeInto(card->EditLpu->lineEdit(), facility);
    // The combo boxes are set by index directly instead of by keys.
    card->ComboBoxD_sex->setCurrentIndex(1);
    TypeInto(card->ComboBoxD_age->lineEdit(), QStringLiteral("33"));
    card->ComboBoxD_categ->setCurrentIndex(0);
    card->ComboBoxD_finpos->setCurrentIndex(0);
    press(card->ComboBoxD_finpos, Qt::Key_F9);
    EXPECT_FALSE(one->Card()) << p().shown().toStdString();
    EXPECT_EQ(
        p().scalar(QStringLiteral("select count(*) from form where f_type=?"), {one->FormKind()}).toInt(), 1);

    // The questions directory, looked at and closed.
    user.then<TFormDirQuest>([](TFormDirQuest& list) {
        EXPECT_GT(list.GetDataSet()->recordCount(), 100);
        QTest::keyClick(&list, Qt::Key_Escape);
    });
    ASSERT_TRUE(p().choose(QStringLiteral("Данные"), QStringLiteral("Вопросы анкет")));
    EXPECT_TRUE(user.done());
}

TEST_F(Walkthrough, AnAppealListReportAndAFormAreBuiltFromTheMenu)
{
    ASSERT_TRUE(p().choose(QStringLiteral("Данные"), QStringLiteral("Реестр обращений")));
    auto* reg = p().active<TFormDirCompl>();
    ASSERT_TRUE(reg);
    addAppeal(reg, QStringLiteral("Петров Петр"));

    // The report's dialogs are queued before the command. Each report must open one new file, and
    // the two paths must differ.
    reportFor(QStringLiteral("01032025"), QStringLiteral("01042025"));
    ASSERT_TRUE(p().choose(QStringLiteral("Отчеты"), QStringLiteral("Отчет о работе с обращениями граждан")));
    EXPECT_TRUE(user.done());
    ASSERT_EQ(opened.paths.size(), 1) << p().shown().toStdString();
    EXPECT_TRUE(QFileInfo(opened.paths.value(0)).isFile());

    reportFor(QStringLiteral("01012025"), QStringLiteral("01042025"));
    ASSERT_TRUE(p().choose(QStringLiteral("Отчеты"), QStringLiteral("Форма ПГ 1.1")));
    EXPECT_TRUE(user.done());
    ASSERT_EQ(opened.paths.size(), 2) << p().shown().toStdString();
    EXPECT_TRUE(QFileInfo(opened.paths.value(1)).isFile());
    EXPECT_NE(opened.paths.value(0), opened.paths.value(1));
}

TEST_F(Walkthrough, AppealsAndQuestionnairesExportedToFilesAreImportedIntoAnotherWorkplace)
{
    ASSERT_TRUE(p().choose(QStringLiteral("Данные"), QStringLiteral("Реестр обращений")));
    auto* reg = p().active<TFormDirCompl>();
    ASSERT_TRUE(reg);
    addAppeal(reg, QStringLiteral("Петров Петр"));
    // The exporting workplace's GUID_. After the import, the appeal in the second workplace must
    // carry it.
    const QString guid = p().scalar(QStringLiteral("select GUID_ from sets")).toString();

    ASSERT_TRUE(p().choose(QStringLiteral("Данные"),
                           QStringLiteral("Анкеты проведения опроса 2-го уровня в поликлинике")));
    auto* ten = p().active<TFormDirForm>();
    ASSERT_TRUE(ten);
    addKindTenQuestionnaire(ten, QStringLiteral("Кузнецов"));
    ASSERT_EQ(p().scalar(QStringLiteral("select count(*) from form")).toInt(), 1);
    // Counts only answered questions, so the import can be checked to bring back exactly as many.
    const QString answered = QStringLiteral("select count(*) from form_quest where coalesce(ANSW, '')<>''");
    const int answers = p().scalar(answered).toInt();
    ASSERT_GT(answers, 0);

    QTemporaryDir outbox;
    const QString file = outbox.filePath(QStringLiteral("appeals.xml"));
    const QString forms = outbox.filePath(QStringLiteral("forms.xml"));
    // The save-file hook returns the temporary path, so the export writes there without a dialog.
    Desktop().saveFileName = [file](QWidget*, const QString&) { return file; };
    exportFor(QStringLiteral("01032025"), QStringLiteral("01042025"));
    ASSERT_TRUE(p().choose(QStringLiteral("Экспорт"), QStringLiteral("Экспорт данных об обращениях")));
    EXPECT_TRUE(user.done());
    ASSERT_TRUE(QFile::exists(file)) << p().shown().toStdString();
    Desktop().saveFileName = [forms](QWidget*, const QString&) { return forms; };
    exportFor(QStringLiteral("01032025"), QStringLiteral("01042025"));
    ASSERT_TRUE(p().choose(QStringLiteral("Экспорт"),
                           QStringLiteral("Экспорт новых анкет опросов 2-го уровня (поликлиника)")));
    EXPECT_TRUE(user.done());
    ASSERT_TRUE(QFile::exists(forms)) << p().shown().toStdString();

    // A second workplace, on a program folder of its own.
    program.reset();
    program = std::make_unique<Program>();
    SetClockOverride(QDateTime(QDate(2025, 3, 15), QTime(10, 0))); // the first folder took it along
    ASSERT_TRUE(program->firstStart(QStringLiteral("Филиал на Озерной"), user));
    // The open-file hook hands the exported file to the import.
    Desktop().openFileNames = [file](QWidget*) { return QStringList{file}; };
    QString protocol;
    // The import protocol is shown modally. Its text is kept for the checks below, and Escape
    // closes it.
    user.then<TFormMemo>([&protocol](TFormMemo& memo) {
        protocol = memo.Memo1->toPlainText();
        QTest::keyClick(&memo, Qt::Key_Escape);
    });
    ASSERT_TRUE(p().choose(QStringLiteral("Импорт"), QStringLiteral("Импорт данных об обращениях")));
    EXPECT_TRUE(user.done());
    EXPECT_TRUE(protocol.contains(QStringLiteral("Загружено записей 1"))) << protocol.toStdString();
    // The imported appeal keeps the first workplace's GUID_ and the upper-case name.
    EXPECT_EQ(p().scalar(QStringLiteral("select count(*) from compl where guid_=? and d_name='ПЕТРОВ ПЕТР'"),
                         {guid})
                  .toInt(),
              1);

    Desktop().openFileNames = [forms](QWidget*) { return QStringList{forms}; };
    user.then<TFormMemo>([&protocol](TFormMemo& memo) {
        protocol = memo.Memo1->toPlainText();
        QTest::keyClick(&memo, Qt::Key_Escape);
    });
    ASSERT_TRUE(p().choose(QStringLiteral("Импорт"), QStringLiteral("Импорт данных анкет")));
    EXPECT_TRUE(user.done());
    EXPECT_TRUE(protocol.contains(QStringLiteral("Загружено записей 1"))) << protocol.toStdString();
    EXPECT_EQ(
        p().scalar(QStringLiteral("select count(*) from form where f_type=10 and d_name='Кузнецов'")).toInt(),
        1);
    EXPECT_EQ(p().scalar(answered).toInt(), answers) << "every answer travels with its questionnaire";

    ASSERT_TRUE(p().choose(QStringLiteral("Данные"), QStringLiteral("Реестр обращений")));
    reg = p().active<TFormDirCompl>();
    ASSERT_TRUE(reg);
    // Enter with the search field unchanged lists the register's records, and only the imported
    // appeal is there.
    press(reg->EditFind->lineEdit(), Qt::Key_Return); // "...все" of the year
    EXPECT_EQ(reg->GetDataSet()->recordCount(), 1) << "the imported appeal is in the register";
    // The imported appeal keeps the name of the workplace that exported it, not this one's.
    EXPECT_EQ(reg->GetStr(QStringLiteral("client")), QStringLiteral("Приемная на Садовой"));
}

} // namespace
