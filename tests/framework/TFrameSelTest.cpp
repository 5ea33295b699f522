/*
 * Drives TFrameSel inside a small TFormEdit card with real key presses and mouse clicks, then
 * checks the shown text, Value(), the card's modified mark and the valueChosen signal.
 * TFrameSelTest fills the local mkb directory and loads A00 into a frame prepared by
 * SetupMkbFrame. CentralFrameTest needs a started PgServer: it opens the central connection,
 * creates klv_ps_mkb there and prepares the frame with Setup before loading B01. Each
 * selection-window test registers a script with WhenSelectionWindowRuns before it opens the
 * window, and MessageScript collects the message boxes that get shown.
 */
#include "framework/ui/TFrameSel.h"
#include "directories/ui/MkbSelect.h"
#include "framework/ui/TFormDirCds.h"
#include "framework/ui/TFormEdit.h"
#include "support/PgServer.h"
#include "support/TestEnv.h"
#include "support/WindowDriving.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A card with an edit, a diagnosis frame and another edit, in this tab order.
class DiagnosisCard : public TFormEdit
{
public:
    // Widgets go into the layout as EditBefore, FrameMkb, EditAfter, and the Up and Down test
    // relies on that order. SetupMkbFrame prepares the frame over the mkb directory;
    // TheDiagnosisFrameIsSetUpOverTheDirectory checks the caption, tooltips and read-only name
    // field it leaves.
    DiagnosisCard()
    {
        auto* layout = new QVBoxLayout(PanelMain);
        EditBefore = new QLineEdit(PanelMain);
        EditBefore->setObjectName(QStringLiteral("EditBefore"));
        FrameMkb = new TFrameSel(QString(), PanelMain);
        EditAfter = new QLineEdit(PanelMain);
        EditAfter->setObjectName(QStringLiteral("EditAfter"));
        layout->addWidget(EditBefore);
        layout->addWidget(FrameMkb);
        layout->addWidget(EditAfter);
        SetupMkbFrame(FrameMkb);
    }

    // Loading a record does not count as a change.
    void Load(const QString& code)
    {
        FrameMkb->SetValue(code);
        // This comes after SetValue, so the card starts unmodified whatever setting the value did
        // to the flag.
        SetModified(false);
    }

    QLineEdit* EditBefore;
    TFrameSel* FrameMkb;
    QLineEdit* EditAfter;
};

// Pressing Enter in the name field, or the select button.
enum class Opener { EnterKey, SelectButton };

// Both ways must open the same selection window. Enter needs the name field focused first; the
// button needs only a click.
void OpenSelection(TFrameSel* frame, Opener opener)
{
    if (opener == Opener::EnterKey) {
        frame->EditName->setFocus();
        QTest::keyClick(frame->EditName, Qt::Key_Return);
    } else {
        QTest::mouseClick(frame->SpeedButtonSelect, Qt::LeftButton);
    }
}

class TFrameSelTest : public ::testing::Test
{
protected:
    // The card must be the active window before any test sends keys, so SetUp fails the test if
    // activation never happens.
    void SetUp() override
    {
        // Three rows are enough for the grid tests: a window located on B01 reaches C02 with one
        // Down.
        database.exec(QStringLiteral("insert into mkb (KMKB, NMKB) values ('A00', 'Холера'), "
                                     "('B01', 'Ветряная оспа'), ('C02', 'Новообразование губы')"));
        card = std::make_unique<DiagnosisCard>();
        card->Load(QStringLiteral("A00"));
        card->show();
        card->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(card.get()));
    }

    TFrameSel* frame() const { return card->FrameMkb; }

    // Members are destroyed in reverse order, so the card goes first while the message script and
    // the database still exist.
    TestDatabase database;
    MessageScript messages;
    std::unique_ptr<DiagnosisCard> card;
};

TEST_F(TFrameSelTest, ShowsTheNameOfTheCodeAndOptionallyTheCode)
{
    struct Case
    {
        const char* what;
        bool showCode;
        QString code;
        QString shown;
        QString value;
    };
    // An unknown code, including a known code in another letter case, is shown as typed while
    // Value() stays empty. The [код …] suffix appears only with ShowCode.
    const Case cases[] = {
        {"name only", false, QStringLiteral("B01"), QStringLiteral("Ветряная оспа"), QStringLiteral("B01")},
        {"name and code", true, QStringLiteral("A00"), QStringLiteral("Холера [код A00]"),
         QStringLiteral("A00")},
        {"unknown code stays visible", true, QStringLiteral("Z99"), QStringLiteral("Z99"), QString()},
        {"another case is another code", false, QStringLiteral("a00"), QStringLiteral("a00"), QString()},
        {"nothing", true, QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame()->ShowCode = c.showCode;
        frame()->SetValue(c.code);
        EXPECT_EQ(frame()->EditName->text(), c.shown);
        EXPECT_EQ(frame()->Value(), c.value);
    }
}

TEST_F(TFrameSelTest, TheDiagnosisFrameIsSetUpOverTheDirectory)
{
    EXPECT_EQ(frame()->LabelCaption->text(), QStringLiteral("Диагноз основной"));
    EXPECT_EQ(frame()->EditName->text(), QStringLiteral("Холера"));
    EXPECT_TRUE(frame()->EditName->isReadOnly());
    EXPECT_EQ(frame()->SpeedButtonClear->toolTip(), QStringLiteral("Отменить выбор"));
    EXPECT_EQ(frame()->SpeedButtonSelect->toolTip(), QStringLiteral("Выбрать из справочника"));
    EXPECT_FALSE(card->Modified());
}

TEST_F(TFrameSelTest, ChoosingInTheDiagnosisWindowWithKeysSetsTheValueAndMarksTheCard)
{
    struct Case
    {
        const char* what;
        Opener opener;
        bool okButton; // else Enter in the grid
    };
    const Case cases[] = {{"Enter, then Enter in the grid", Opener::EnterKey, false},
                          {"select button, then the OK button", Opener::SelectButton, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case reloads B01, so the window locates B01 and one Down lands on C02.
        card->Load(QStringLiteral("B01"));
        // A fresh spy for each case counts only that case's emission.
        QSignalSpy chosen(frame(), &TFrameSel::valueChosen);
        QString caption;
        QString locatedAt;
        // Runs while the selection window is open. It records the title and the located row before
        // moving the grid.
        WhenSelectionWindowRuns([&](TFormDirEh* window) {
            caption = window->windowTitle();
            locatedAt = window->GetStr(QStringLiteral("KMKB"));
            QTest::keyClick(window->DBGrid1, Qt::Key_Down);
            if (c.okButton)
                QTest::mouseClick(window->SpeedButtonOk, Qt::LeftButton);
            else
                QTest::keyClick(window->DBGrid1, Qt::Key_Return);
        });
        OpenSelection(frame(), c.opener);
        EXPECT_EQ(caption, QStringLiteral("Выбор МКБ"));
        EXPECT_EQ(locatedAt, QStringLiteral("B01"));
        EXPECT_EQ(frame()->Value(), QStringLiteral("C02"));
        EXPECT_EQ(frame()->EditName->text(), QStringLiteral("Новообразование губы"));
        // Choosing marks the card, and its first status panel then shows ИЗМ.
        EXPECT_TRUE(card->Modified());
        EXPECT_EQ(card->StatusBarPanel0->text(), QStringLiteral("ИЗМ"));
        ASSERT_EQ(chosen.size(), 1);
        EXPECT_EQ(chosen.front().front().toString(), QStringLiteral("C02"));
        // Choosing must close only the selection window, not the card behind it.
        EXPECT_TRUE(card->isVisible());
    }
}

TEST_F(TFrameSelTest, CancellingTheWindowKeepsTheValue)
{
    QSignalSpy chosen(frame(), &TFrameSel::valueChosen);
    WhenSelectionWindowRuns([](TFormDirEh* window) {
        QTest::keyClick(window->DBGrid1, Qt::Key_Down);
        QTest::keyClick(window->DBGrid1, Qt::Key_Escape);
    });
    OpenSelection(frame(), Opener::EnterKey);
    EXPECT_EQ(frame()->Value(), QStringLiteral("A00"));
    EXPECT_EQ(frame()->EditName->text(), QStringLiteral("Холера"));
    // Even with the grid moved to another row, Esc leaves the value, the card's mark and the
    // signal untouched.
    EXPECT_FALSE(card->Modified());
    EXPECT_TRUE(chosen.isEmpty());
    // Esc closed the selection window only.
    EXPECT_TRUE(card->isVisible());
    EXPECT_TRUE(messages.shown().isEmpty());
}

TEST_F(TFrameSelTest, ClearingEmptiesTheValueAndMarksTheCard)
{
    struct Case
    {
        const char* what;
        std::function<void(TFrameSel*)> clear;
    };
    // Both the Delete key and the clear button must empty the value and the shown name, emit
    // valueChosen once and mark the card.
    const Case cases[] = {
        {"Delete in the name field",
         [](TFrameSel* f) {
             f->EditName->setFocus();
             QTest::keyClick(f->EditName, Qt::Key_Delete);
         }},
        {"the clear button", [](TFrameSel* f) { QTest::mouseClick(f->SpeedButtonClear, Qt::LeftButton); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        card->Load(QStringLiteral("B01"));
        QSignalSpy chosen(frame(), &TFrameSel::valueChosen);
        c.clear(frame());
        EXPECT_TRUE(frame()->Value().isEmpty());
        EXPECT_TRUE(frame()->EditName->text().isEmpty());
        EXPECT_TRUE(card->Modified());
        EXPECT_EQ(chosen.size(), 1);
    }
}

TEST_F(TFrameSelTest, AReadOnlyFrameIgnoresItsKeysAndButtons)
{
    // Any selection window opened here is counted and not shown.
    int windowsOpened = 0;
    // The callback replaces the frame's selection, so the counter shows whether a key or click
    // reached it. SelectMkb still runs, but with sfModal cleared.
    frame()->SelectCallback = [&windowsOpened](QWidget* owner, const QString& key, const QString& value,
                                               const QString& extra, int flags) {
        if (flags & sfModal)
            ++windowsOpened;
        return SelectMkb(owner, key, value, extra, flags & ~sfModal);
    };
    frame()->SetReadOnly(true);
    // Read-only shows as the name field's base painted in the application's button colour. Making
    // the field writable again restores the usual base colour.
    EXPECT_EQ(frame()->EditName->palette().color(QPalette::Base),
              QApplication::palette(frame()->EditName).color(QPalette::Button));

    frame()->EditName->setFocus();
    QTest::keyClick(frame()->EditName, Qt::Key_Return);
    QTest::keyClick(frame()->EditName, Qt::Key_Delete);
    QTest::mouseClick(frame()->SpeedButtonSelect, Qt::LeftButton);
    QTest::mouseClick(frame()->SpeedButtonClear, Qt::LeftButton);
    // None of the four inputs opened a window or changed the value, the shown name or the card's
    // mark.
    EXPECT_EQ(windowsOpened, 0);
    EXPECT_EQ(frame()->Value(), QStringLiteral("A00"));
    EXPECT_EQ(frame()->EditName->text(), QStringLiteral("Холера"));
    EXPECT_FALSE(card->Modified());
    EXPECT_TRUE(card->isVisible());

    // Writable again, the same button opens the window.
    frame()->SetReadOnly(false);
    EXPECT_EQ(frame()->EditName->palette().color(QPalette::Base),
              QApplication::palette(frame()->EditName).color(QPalette::Base));
    QTest::mouseClick(frame()->SpeedButtonSelect, Qt::LeftButton);
    EXPECT_EQ(windowsOpened, 1);
}

TEST_F(TFrameSelTest, UpAndDownInTheNameFieldMoveToTheNeighbouringControls)
{
    // Down moves focus to EditAfter and Up moves it to EditBefore, following the card's layout
    // order; neither changes the value.
    frame()->EditName->setFocus();
    QTest::keyClick(frame()->EditName, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), card->EditAfter);
    frame()->EditName->setFocus();
    QTest::keyClick(frame()->EditName, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), card->EditBefore);
    EXPECT_EQ(frame()->Value(), QStringLiteral("A00"));
}

TEST_F(TFrameSelTest, WithoutTheCentralDatabaseTheErrorIsShownAndTheValueKept)
{
    card->Load(QString());
    // Switches the frame to the klv_ps_mkb table while this fixture never opens a central
    // connection, so a code lookup has nowhere to run.
    frame()->Setup(QStringLiteral("Диагноз"), QStringLiteral("klv_ps_mkb"), false, nullptr, QString(),
                   QStringLiteral("NMKB"), QStringLiteral("KMKB"));
    // The central look-up of a loaded code fails: the caller is told.
    EXPECT_THROW(frame()->SetValue(QStringLiteral("A00")), std::exception);
    // After the throw the name field still shows the code that was set.
    EXPECT_EQ(frame()->EditName->text(), QStringLiteral("A00"));

    frame()->EditName->setFocus();
    // Opening the window fails too, but here the frame shows one error message captioned Ошибка
    // and keeps both the code and the card.
    QTest::keyClick(frame()->EditName, Qt::Key_Return);
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown().front().caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(frame()->EditName->text(), QStringLiteral("A00"));
    EXPECT_TRUE(card->isVisible());
}

// The frames without a selection callback look codes up and pick them on the central database.
class CentralFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a running server the whole fixture is skipped, with the server's error as the
        // reason.
        if (!server.started())
            GTEST_SKIP() << server.error().toStdString();
        database.writeFile(QStringLiteral("OrvelaOra.udl"), server.connectionFileText());
        database.dm().Settings.ConnectToOracle = QStringLiteral("1");
        // OpenCentral runs only after the server's connection text is written to OrvelaOra.udl and
        // the central connection setting is switched on.
        ASSERT_TRUE(database.dm().OpenCentral());
        QSqlQuery query(database.dm().Central());
        // Each statement is checked, so a failed create or insert stops the fixture with the
        // database's message.
        for (const QString& sql :
             {QStringLiteral("create table klv_ps_mkb (KMKB varchar(10) primary key, NMKB varchar(250))"),
              QStringLiteral("insert into klv_ps_mkb (KMKB, NMKB) values ('A00', 'Холера'), "
                             "('B01', 'Ветряная оспа'), ('C02', 'Новообразование губы')")})
            ASSERT_TRUE(query.exec(sql)) << query.lastError().text().toStdString();
        card = std::make_unique<DiagnosisCard>();
        frame()->Setup(QStringLiteral("Диагноз"), QStringLiteral("klv_ps_mkb"), true, nullptr, QString(),
                       QStringLiteral("NMKB"), QStringLiteral("KMKB"));
        // Loaded after Setup, so B01 is looked up in klv_ps_mkb on the central server.
        card->Load(QStringLiteral("B01"));
        card->show();
        card->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(card.get()));
    }

    TFrameSel* frame() const { return card->FrameMkb; }

    PgServer server;
    TestDatabase database;
    MessageScript messages;
    std::unique_ptr<DiagnosisCard> card;
};

TEST_F(CentralFrameTest, LooksCodesUpOnTheCentralDatabase)
{
    // With the code shown, the name is followed by [код B01]. An unknown code shows as typed and
    // leaves Value() empty.
    EXPECT_EQ(frame()->EditName->text(), QStringLiteral("Ветряная оспа [код B01]"));
    EXPECT_EQ(frame()->Value(), QStringLiteral("B01"));
    frame()->SetValue(QStringLiteral("Z99"));
    EXPECT_EQ(frame()->EditName->text(), QStringLiteral("Z99"));
    EXPECT_TRUE(frame()->Value().isEmpty());

    // Set up by its fields without a statement, the frame looks the code up in the table itself.
    TFrameSel bare;
    bare.TableName = QStringLiteral("klv_ps_mkb");
    bare.KeyField = QStringLiteral("KMKB");
    bare.NameField = QStringLiteral("NMKB");
    bare.SetValue(QStringLiteral("C02"));
    EXPECT_EQ(bare.EditName->text(), QStringLiteral("Новообразование губы"));
    EXPECT_EQ(bare.Value(), QStringLiteral("C02"));
}

TEST_F(CentralFrameTest, ChoosesInTheCentralSelectionWindow)
{
    QString caption;
    QString statement;
    QString locatedAt;
    bool central = false;
    card->Load(QStringLiteral("A00"));
    WhenSelectionWindowRuns([&](TFormDirEh* window) {
        caption = window->windowTitle();
        statement = window->Sql.SqlSelect;
        locatedAt = window->GetStr(QStringLiteral("KMKB"));
        // True only when the window is a TFormDirCds reading from DM->CdsSel.
        central = qobject_cast<TFormDirCds*>(window) && window->GetDataSet() == DM->CdsSel;
        // Ordered by name: Ветряная оспа, Новообразование губы, Холера.
        QTest::keyClick(window->DBGrid1, Qt::Key_Up);
        // The window opened on A00, the last row by name, so the Up before this lands on C02.
        QTest::keyClick(window->DBGrid1, Qt::Key_Return);
    });
    OpenSelection(frame(), Opener::EnterKey);
    EXPECT_EQ(caption, QStringLiteral("Выбор Диагноз"));
    // The statement puts the name and code columns first under Russian headings, then a null
    // BLANK_ column and every table column, and orders by the name field.
    EXPECT_EQ(statement, QStringLiteral("select NMKB \"Наименование\",KMKB \"Код\",null BLANK_, t.* from "
                                        "klv_ps_mkb t order by NMKB"));
    EXPECT_TRUE(central);
    EXPECT_EQ(locatedAt, QStringLiteral("A00"));
    EXPECT_EQ(frame()->Value(), QStringLiteral("C02"));
    EXPECT_EQ(frame()->EditName->text(), QStringLiteral("Новообразование губы [код C02]"));
    EXPECT_TRUE(card->Modified());
    EXPECT_TRUE(messages.shown().isEmpty());
}

TEST_F(CentralFrameTest, CancellingTheCentralWindowKeepsTheValue)
{
    // Moving the grid before Esc must still leave B01 and an unmodified card.
    WhenSelectionWindowRuns([](TFormDirEh* window) {
        QTest::keyClick(window->DBGrid1, Qt::Key_Up);
        QTest::keyClick(window->DBGrid1, Qt::Key_Escape);
    });
    QTest::mouseClick(frame()->SpeedButtonSelect, Qt::LeftButton);
    EXPECT_EQ(frame()->Value(), QStringLiteral("B01"));
    EXPECT_FALSE(card->Modified());
    EXPECT_TRUE(card->isVisible());
    EXPECT_TRUE(messages.shown().isEmpty());
}

TEST_F(CentralFrameTest, WithoutAStatementTheWindowListsTheWholeTable)
{
    TFrameSel* f = frame();
    // With SelectSql cleared, the frame builds its own statement over the whole table.
    f->SelectSql.clear();
    QString statement;
    WhenSelectionWindowRuns([&](TFormDirEh* window) {
        statement = window->Sql.SqlSelect;
        // Enter without moving picks the located row, so the value stays B01.
        QTest::keyClick(window->DBGrid1, Qt::Key_Return);
    });
    OpenSelection(f, Opener::SelectButton);
    EXPECT_EQ(statement, QStringLiteral("select t.*, null BLANK_ from klv_ps_mkb t"));
    EXPECT_EQ(f->Value(), QStringLiteral("B01"));
    EXPECT_TRUE(messages.shown().isEmpty());
}

} // namespace
