/*
 * Drives the MEE act editor (TFormEditMee) and its register window through the MeeWindowsTest
 * fixture the way a user would. addAct opens a new act from the register, TypeInto and TypeDate
 * type into fields, and pressF9 saves from whichever field has focus. storedCount and stored then
 * read back what was written. Message boxes go through run.messages(), which records their texts
 * and icons; it must be given an answer before the call that asks. The register (reg) is disabled
 * while an editor is open, so most tests check both windows after a save or close. CentralActTest
 * adds a test central register server so that the personal-data lookup can fill an act from a
 * policy number.
 */
#include "MeeWindowsFixture.h"

#include "framework/sSettings.h"
#include "framework/ui/DirGrid.h"
#include "framework/ui/TFrameSel.h"
#include "mee/MeeChecks.h"
#include "registerclient/PersonLookup.h"
#include "support/CentralRegister.h"
#include "support/PgServer.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {

TEST_F(MeeWindowsTest, ANewActIsTypedSavedAndShownInTheRegister)
{
    // addAct returns the editor opened from the register, or null, which ends the test here.
    TFormEditMee* editor = addAct();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Акт медико-экономической экспертизы страхового случая"));
    EXPECT_EQ(editor->EditInDat->text(), QStringLiteral("15.03.2025"));
    EXPECT_EQ(editor->EditInNumb->text(), QStringLiteral("1"));
    EXPECT_EQ(editor->ComboBoxESmo->currentText(), QStringLiteral("СК Здоровье"));
    // Focus starts on the after-payment combo box, not on the first field of the page.
    EXPECT_EQ(editor->focusWidget(), editor->ComboBoxAfterPay);
    // An act just opened with its defaults counts as unmodified, so closing it right away would
    // not ask anything. The register stays disabled for as long as its editor is open.
    EXPECT_FALSE(editor->Modified());
    EXPECT_FALSE(reg->isEnabled());

    // fillRequired supplies every field the save checks demand, so only the fields typed below
    // vary.
    fillRequired(editor);
    // Punctuation is refused in the passport; the number is rewritten on saving.
    TypeInto(editor->EditDPasp, QStringLiteral("75-01 123.456"));
    EXPECT_EQ(editor->EditDPasp->text(), QStringLiteral("7501 123456"));
    // The code is typed in lower case and saved upper case, as the m_mkb check further down shows.
    TypeInto(editor->EditMMkb, QStringLiteral("x99.9"));
    // F9 is pressed inside the diagnosis field, so the save runs while that field still has focus
    // and an uncommitted edit.
    pressF9(editor->EditMMkb);
    // The editor window closes through queued events; without this, activeEditor() could still
    // report it.
    QCoreApplication::processEvents();

    // On failure, the stream prints every recorded message joined by '|' so the refusing check can
    // be seen.
    EXPECT_TRUE(run.messages().shown().isEmpty())
        << run.messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(activeEditor());
    EXPECT_TRUE(reg->isEnabled());
    ASSERT_EQ(storedCount(), 1);
    EXPECT_EQ(stored(QStringLiteral("d_name")).toString(), QStringLiteral("ИВАНОВ ИВАН"));
    EXPECT_EQ(stored(QStringLiteral("in_numb")).toString(), QStringLiteral("1"));
    // The date shown as dd.MM.yyyy is stored in ISO form.
    EXPECT_EQ(stored(QStringLiteral("in_dat")).toString(), QStringLiteral("2025-03-15"));
    EXPECT_EQ(stored(QStringLiteral("Terr")).toString(), QStringLiteral("Велмарск"));
    EXPECT_EQ(stored(QStringLiteral("LpuNpp")).toInt(), 2742);
    // The typed "7501 123456" is stored as "75 01 123456", with a blank after the first two
    // digits.
    EXPECT_EQ(stored(QStringLiteral("d_pasp")).toString(), QStringLiteral("75 01 123456"));
    EXPECT_EQ(stored(QStringLiteral("m_mkb")).toString(), QStringLiteral("X99.9"));
    // An amount left empty is stored as 0.
    EXPECT_EQ(stored(QStringLiteral("q3")).toDouble(), 0.0);
    EXPECT_EQ(stored(QStringLiteral("guid_")).toString(), Guid);
    // The register refreshes after the save, and its row carries display columns resolved from
    // stored codes: the facility name for LpuNpp and the diagnosis name for m_mkb.
    DataSet* rows = reg->GetDataSet();
    ASSERT_EQ(rows->recordCount(), 1);
    EXPECT_EQ(rows->fieldText(QStringLiteral("Lpu")), Facility);
    EXPECT_EQ(rows->fieldText(QStringLiteral("m_mkb_v")), QStringLiteral("Тестовый диагноз"));
}

TEST_F(MeeWindowsTest, ASaveThatMeetsABusyDatabaseSaysSoAndKeepsTheAct)
{
    // A 200 ms busy_timeout makes the save give up soon after it meets the lock instead of
    // waiting.
    run.exec(QStringLiteral("pragma busy_timeout=200"));
    TFormEditMee* editor = addAct();
    ASSERT_TRUE(editor);
    fillRequired(editor);
    {
        // The write lock on the database file lasts only for this block, so the first save meets
        // it and the second does not.
        DatabaseWriteLock importing(run.file(QStringLiteral("Orvela.db")));
        pressF9(editor->EditDName);
    }
    // Exactly one message, and the editor stays open with its typed text, so nothing the user
    // entered is lost.
    ASSERT_EQ(run.messages().texts().size(), 1);
    EXPECT_TRUE(run.messages().texts()[0].startsWith(QStringLiteral("База данных занята другой операцией")))
        << run.messages().texts()[0].toStdString();
    EXPECT_EQ(activeEditor(), editor);
    EXPECT_EQ(editor->EditDName->text(), QStringLiteral("ИВАНОВ ИВАН"));
    EXPECT_EQ(storedCount(), 0);

    // Once the lock is gone, the same editor saves on a second F9 without being reopened.
    run.messages().clear();
    pressF9(editor->EditDName);
    EXPECT_TRUE(run.messages().shown().isEmpty())
        << run.messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(storedCount(), 1);
    EXPECT_EQ(stored(QStringLiteral("d_name")).toString(), QStringLiteral("ИВАНОВ ИВАН"));
}

TEST_F(MeeWindowsTest, FailedChecksTurnToTheirPageAndFocus)
{
    TFormEditMee* editor = addAct();
    ASSERT_TRUE(editor);
    fillRequired(editor);
    // Index 1 of the applicant-type combo box means a representative and shows PanelRepresent.
    editor->ComboBoxRType->setCurrentIndex(1);
    EXPECT_TRUE(editor->PanelRepresent->isVisibleTo(editor));
    // The save is started on page 1; the failing check about the representative name turns the
    // editor back to page 0 and focuses EditPName.
    editor->SetCurrentPage(1);
    pressF9(editor->EditMDat);
    ASSERT_EQ(run.messages().texts(),
              QStringList{QStringLiteral("Не указаны ФИО представителя застрахованного")});
    EXPECT_EQ(run.messages().shown().first().icon, QMessageBox::Critical);
    EXPECT_EQ(editor->CurrentPage(), 0);
    EXPECT_EQ(editor->focusWidget(), editor->EditPName);

    // The insured person applied: the panel hides and its contents do not matter.
    run.messages().clear();
    // With index 0 the panel hides, and its empty name no longer blocks the save.
    editor->ComboBoxRType->setCurrentIndex(0);
    EXPECT_FALSE(editor->PanelRepresent->isVisibleTo(editor));
    // The amount edit takes digits and one comma as typed; pasted text can still be anything.
    TypeInto(editor->EditQ3, QStringLiteral("1,5,5"));
    // The second comma is refused, so "1,5,5" becomes "1,55".
    EXPECT_EQ(editor->EditQ3->text(), QStringLiteral("1,55"));
    editor->EditQ3->setText(QStringLiteral("1 500 руб."));
    // The bad code "q0q" is also present, but only the first failing check is reported: the amount
    // message comes first and hides it until the amount is cleared.
    TypeInto(editor->EditMMkb2, QStringLiteral("q0q"));
    pressF9(editor->EditMMkb2);
    ASSERT_EQ(run.messages().texts(), QStringList{FieldAmountMessage(MeeRefundCaption, "1 500 руб.")});
    EXPECT_EQ(editor->CurrentPage(), 1);
    EXPECT_EQ(editor->focusWidget(), editor->EditQ3);
    run.messages().clear();
    // An empty amount passes its check, so the next failing check, the accompanying diagnosis
    // code, is reported and focused.
    editor->EditQ3->clear();
    pressF9(editor->EditMMkb2);
    ASSERT_EQ(run.messages().texts(), QStringList{QStringLiteral("Укажите код МКБ из справочника.")});
    EXPECT_EQ(editor->focusWidget(), editor->EditMMkb2);
    EXPECT_EQ(storedCount(), 0);
}

// A date that is no day, in any date field of the act, is named, its page shown and the field
// focused; nothing is written.
TEST_F(MeeWindowsTest, ADateThatIsNoDayIsNamedOnItsPageAndFocused)
{
    const struct
    {
        const char* caption;
        int page;
        // A pointer to member lets one loop reach the same QLineEdit in each freshly opened
        // editor.
        QLineEdit* TFormEditMee::*edit;
    } cases[] = {
        {"Дата акта", mpPersonal, &TFormEditMee::EditInDat},
        {"Дата рождения", mpPersonal, &TFormEditMee::EditDDr},
        {"Дата рождения представителя", mpPersonal, &TFormEditMee::EditPDr},
        {"Период лечения: в период с", mpQuestions, &TFormEditMee::EditMDb},
        {"Период лечения: по", mpQuestions, &TFormEditMee::EditMDe},
        {"Дата обращения гражданина в медицинское учреждение", mpQuestions, &TFormEditMee::EditMDat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        run.messages().clear();
        // Each case opens its own act; the previous one is discarded at the end of the loop.
        TFormEditMee* editor = addAct();
        ASSERT_TRUE(editor);
        fillRequired(editor);
        editor->ComboBoxRType->setCurrentIndex(1); // a representative: the panel with its birth date
        // Naming the representative lets the representative check pass, so the bad date is the
        // only failure.
        TypeInto(editor->EditPName, QStringLiteral("петрова"));
        editor->SetCurrentPage(c.page);
        QCoreApplication::processEvents();
        QLineEdit* edit = editor->*c.edit;
        // "31022026" is typed as digits and shown as 31.02.2026, a day February never has.
        TypeDate(edit, QStringLiteral("31022026"));
        // Saved from the other page.
        const bool personal = c.page == mpPersonal;
        editor->SetCurrentPage(personal ? mpQuestions : mpPersonal);
        // The cast gives both branches of ?: a common type, since the two fields need not share a
        // class.
        pressF9(personal ? static_cast<QWidget*>(editor->EditMNum) : editor->EditDName);
        EXPECT_EQ(run.messages().texts(),
                  QStringList{FieldDateMessage(QString::fromUtf8(c.caption), QStringLiteral("31.02.2026"))});
        EXPECT_EQ(editor->CurrentPage(), c.page);
        EXPECT_EQ(editor->focusWidget(), edit);
        EXPECT_EQ(storedCount(), 0);
        // The answer is queued before CancelCard because the changed editor asks its close
        // question; No discards the act. The ASSERT stops the loop if an editor is left over.
        run.messages().answer(QMessageBox::No);
        editor->CancelCard();
        QCoreApplication::processEvents();
        ASSERT_FALSE(activeEditor());
    }
}

TEST_F(MeeWindowsTest, ClosingAsksAndNoDiscardsTheNewAct)
{
    TFormEditMee* editor = addAct();
    ASSERT_TRUE(editor);
    TypeInto(editor->EditDName, QStringLiteral("кузнецов"));
    // Cancel answers the close question and leaves the editor open with its text.
    run.messages().answer(QMessageBox::Cancel);
    editor->CancelCard();
    ASSERT_EQ(run.messages().texts(), QStringList{TFormEditMee::CloseQuestion});
    EXPECT_EQ(activeEditor(), editor);
    // The register stays while its editor is open.
    reg->parentWidget()->close();
    // The register's close is refused while its editor exists, so it stays visible.
    QCoreApplication::processEvents();
    EXPECT_TRUE(reg->isVisible());
    run.messages().answer(QMessageBox::No);
    editor->CancelCard();
    QCoreApplication::processEvents();
    EXPECT_FALSE(activeEditor());
    EXPECT_EQ(storedCount(), 0);
    // Discarding a new act leaves the register's dataset browsing, not stuck in insert mode.
    EXPECT_EQ(reg->GetDataSet()->state(), DataSet::dsBrowse);
}

// The window's close button asks the editor's own question, as Cancel does: Cancel keeps the act,
// No drops it, Yes saves it and closes.
TEST_F(MeeWindowsTest, TheCloseButtonOfAChangedEditorAsksWhetherToSave)
{
    struct Case
    {
        const char* name;
        QMessageBox::StandardButton answer;
        bool closes;
        int stored;
    };
    const Case cases[] = {
        {"Cancel", QMessageBox::Cancel, false, 0},
        {"No", QMessageBox::No, true, 0},
        {"Yes", QMessageBox::Yes, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // After the Cancel case the editor stays open, so later cases reuse it; a new act is added
        // only when none is active.
        TFormEditMee* editor = activeEditor() ? activeEditor() : addAct();
        ASSERT_TRUE(editor);
        fillRequired(editor);
        ASSERT_TRUE(editor->Modified());
        run.messages().clear();
        run.messages().answer(c.answer);
        // close() reports whether the MDI subwindow actually closed; Cancel makes it refuse.
        EXPECT_EQ(editor->parentWidget()->close(), c.closes);
        QCoreApplication::processEvents();
        EXPECT_EQ(run.messages().texts(), QStringList{TFormEditMee::CloseQuestion});
        EXPECT_EQ(activeEditor() == editor, !c.closes);
        EXPECT_EQ(storedCount(), c.stored);
        // The register becomes enabled only once the editor is gone, for either No or Yes.
        EXPECT_EQ(reg->isEnabled(), c.closes) << "the register waits for its open editor";
    }
}

TEST_F(MeeWindowsTest, SearchesOpensAndDeletesActs)
{
    // Two acts are inserted straight into the mee table, bypassing the editor, with different
    // numbers 12 and 13.
    for (const auto& [name, number] : {std::pair{"АКТОВ", "12"}, std::pair{"ДРУГОЙ", "13"}}) {
        QSqlQuery query(run.dm().Local());
        query.prepare(
            QStringLiteral("insert into mee (guid_, in_dat, in_numb, d_name, Terr, LpuNpp, r_text, m_dat) "
                           "values (?, '2025-03-01', ?, ?, 'Велмарск', 2742, 'заявл', '2025-02-01')"));
        query.addBindValue(Guid);
        query.addBindValue(QString::fromUtf8(number));
        query.addBindValue(QString::fromUtf8(name));
        ASSERT_TRUE(query.exec());
    }
    reg->ComboBoxFind->setCurrentIndex(mskActNumber);
    // The blanks around " 12 " are ignored: the search still finds act 12 alone.
    TypeInto(reg->EditFind->lineEdit(), QStringLiteral(" 12 "));
    QTest::keyClick(reg->EditFind->lineEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    DataSet* rows = reg->GetDataSet();
    ASSERT_EQ(rows->recordCount(), 1);
    EXPECT_EQ(rows->fieldText(QStringLiteral("d_name")), QStringLiteral("АКТОВ"));

    // Opening the act shows it; saving keeps its number.
    reg->DBGrid1->setFocus();
    // Enter on the register grid opens the current row in an editor.
    QTest::keyClick(reg->DBGrid1, Qt::Key_Return);
    QCoreApplication::processEvents();
    TFormEditMee* editor = activeEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->EditInNumb->text(), QStringLiteral("12"));
    EXPECT_EQ(editor->ComboBoxLpu->currentText(), Facility);
    TypeInto(editor->EditDAddr, QStringLiteral("улица"));
    EXPECT_EQ(editor->EditDAddr->text(), QStringLiteral("улица"));
    EXPECT_TRUE(editor->Modified());
    // Saving an existing act updates its row in place; the query by in_numb=12 finds the new
    // address.
    pressF9(editor->EditDAddr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(run.messages().shown().isEmpty())
        << run.messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(activeEditor());
    EXPECT_EQ(run.scalar(QStringLiteral("select d_addr from mee where in_numb=12")).toString(),
              QStringLiteral("улица"));

    // The facility search without a territory lists nothing.
    reg->ComboBoxFind->setCurrentIndex(mskLpu);
    // Both search boxes are emptied, so the facility search has no territory and returns no rows.
    reg->EditFindAux->setEditText(QString());
    reg->EditFind->setEditText(QString());
    reg->ActionFind->trigger();
    // rows was fetched before these searches; the test relies on GetDataSet keeping the same
    // dataset object across searches.
    EXPECT_EQ(rows->recordCount(), 0);

    reg->ComboBoxFind->setCurrentIndex(mskAll);
    reg->ActionFind->trigger();
    ASSERT_EQ(rows->recordCount(), 2);
    // Yes is queued before the delete asks for confirmation; one of the two acts remains.
    run.messages().answer(QMessageBox::Yes);
    reg->ActionDelete->trigger();
    EXPECT_EQ(storedCount(), 1);
}

TEST_F(MeeWindowsTest, ChoosingInTheDiagnosisWindowFillsTheCodeBox)
{
    QSqlQuery query(run.dm().Local());
    // A second mkb row exists so that moving Down in the picker reaches a real row.
    ASSERT_TRUE(
        query.exec(QStringLiteral("insert into mkb (KMKB, NMKB) values ('A00.1', 'Тестовая холера')")));
    TFormEditMee* editor = addAct();
    ASSERT_TRUE(editor);
    QListWidget* pages = editor->ListPages;
    // Clicking the second entry of the page list switches to page 1, where the diagnosis fields
    // are.
    QTest::mouseClick(pages->viewport(), Qt::LeftButton, {}, pages->visualItemRect(pages->item(1)).center());
    ASSERT_EQ(editor->CurrentPage(), 1);

    // A code typed and left shows its name in the picker.
    TypeInto(editor->EditMMkb, QStringLiteral("x99.9"));
    // Leaving the field with Tab looks the code up and shows its name in FrameMkb.
    QTest::keyClick(editor->EditMMkb, Qt::Key_Tab);
    EXPECT_EQ(editor->FrameMkb->EditName->text(), QStringLiteral("Тестовый диагноз"));

    // The picker of the accompanying diagnosis: another row of "Выбор МКБ" chosen with Enter.
    QString caption;
    QString chosen;
    // Each then<TFormDirEh> step runs when the next modal TFormDirEh appears, and done reports
    // whether it ran; the step is queued before the click that opens the picker.
    ModalSteps user;
    user.then<TFormDirEh>([&](TFormDirEh* list) {
        caption = list->windowTitle();
        // Down moves off the row the picker opened on; GetStr reads the KMKB of the row now
        // current, and Enter chooses that row.
        QTest::keyClick(list->DBGrid1, Qt::Key_Down);
        chosen = list->GetStr(QStringLiteral("KMKB"));
        QTest::keyClick(list->DBGrid1, Qt::Key_Return);
    });
    QTest::mouseClick(editor->FrameMkb2->SpeedButtonSelect, Qt::LeftButton);
    EXPECT_TRUE(user.done());
    EXPECT_EQ(caption, QStringLiteral("Выбор МКБ"));
    ASSERT_FALSE(chosen.isEmpty());
    EXPECT_EQ(editor->EditMMkb2->text(), chosen);
    // The name shown in FrameMkb2 is the NMKB of the chosen code, read directly from the table.
    EXPECT_EQ(editor->FrameMkb2->EditName->text(),
              run.scalar(QStringLiteral("select NMKB from mkb where KMKB=?"), {chosen}).toString());
    EXPECT_EQ(editor->EditMMkb->text(), QStringLiteral("X99.9")) << "the main diagnosis stays";
    EXPECT_TRUE(editor->Modified());

    // Cancelling the window keeps the code.
    user.then<TFormDirEh>([](TFormDirEh* list) { QTest::keyClick(list->DBGrid1, Qt::Key_Escape); });
    // Escape closes the picker without a choice, so the code chosen before stays.
    QTest::mouseClick(editor->FrameMkb2->SpeedButtonSelect, Qt::LeftButton);
    EXPECT_TRUE(user.done());
    EXPECT_EQ(editor->EditMMkb2->text(), chosen);

    // Both diagnoses are saved to their own columns, and choosing the second does not touch the
    // first.
    fillRequired(editor);
    pressF9(editor->EditMRecom);
    EXPECT_TRUE(run.messages().shown().isEmpty())
        << run.messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(stored(QStringLiteral("m_mkb2")).toString(), chosen);
    EXPECT_EQ(stored(QStringLiteral("m_mkb")).toString(), QStringLiteral("X99.9"));
}

// The act editor connected to the central register of the test's own server. Its person lookup
// differs from the appeal card's: a unified policy of any kind is found, a nine-character number is
// not split into series and number, and the telephone and the passport are filled in.
class CentralActTest : public MeeWindowsTest
{
protected:
    // The central server starts first; when it is skipped or fails, SetUp returns before touching
    // the program. The seed data renames the insurer, gives the known policy a phone and a
    // passport, and adds a unified policy of kind 1. Only then is the program connected and the
    // base SetUp run, so the editor opens already knowing about the central register.
    void SetUp() override
    {
        StartCentralRegister(server, Connection);
        if (IsSkipped() || HasFatalFailure())
            return;
        QSqlQuery query(QSqlDatabase::database(Connection, false));
        for (const QString& statement :
             {QStringLiteral("update klv_ps_smo set name='АО \"Велмарская медицинская страховая компания\"' "
                             "where smo_id=1"),
              QStringLiteral("update klv_ps_policy set phone='8-900-111-22-33', sdoc='7501', ndoc='123456' "
                             "where npolice=1234567890"),
              QStringLiteral(
                  "insert into klv_ps_policy (npolice, uip, uipfacet, uipnpp, vpolic, family, name, "
                  "bday, sex, smo_id, status) values (56, '7760000098765432', '60000098', 76543, 1, "
                  "'ОРЛОВА', 'ЕЛЕНА', '1985-06-07', 0, 1, 1)")})
            ASSERT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
        ConnectProgramToCentral(server, run);
        MeeWindowsTest::SetUp();
    }

    // The connection is removed before the base TearDown runs.
    void TearDown() override
    {
        RemoveCentralConnection(Connection);
        MeeWindowsTest::TearDown();
    }

    // The connection name is shared by SetUp, the server start and TearDown.
    const QString Connection = QStringLiteral("central_fill");
    PgServer server;
};

TEST_F(CentralActTest, PersonalDataFillTheCitizenFromThePolicyNumber)
{
    ASSERT_TRUE(run.dm().CentralConnected());
    TFormEditMee* editor = addAct();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->ButtonPersData->isEnabled());
    // Enter in the policy field runs the same lookup as ButtonPersData.
    TypeInto(editor->EditDNpol, QStringLiteral("1234567890"));
    QTest::keyClick(editor->EditDNpol, Qt::Key_Return);
    EXPECT_TRUE(run.messages().shown().isEmpty())
        << run.messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(editor->EditDName->text(), QStringLiteral("СМИРНОВА АННА ПЕТРОВНА"));
    EXPECT_EQ(editor->EditDDr->text(), QStringLiteral("17.05.1980"));
    EXPECT_EQ(editor->EditDAddr->text(), QStringLiteral("г. Велмарск, ул. Садовая, д. 12, кв. 4"));
    EXPECT_EQ(editor->EditDTel->text(), QStringLiteral("8-900-111-22-33"));
    // The passport is put together from the sdoc and ndoc columns seeded in SetUp, joined by a
    // blank.
    EXPECT_EQ(editor->EditDPasp->text(), QStringLiteral("7501 123456"));
    EXPECT_EQ(editor->ComboBoxDSmo->currentText(),
              QStringLiteral("АО \"Велмарская медицинская страховая компания\""));
    EXPECT_TRUE(editor->Modified());

    // A unified policy whose kind is not 3: the appeal card's lookup passes it by, the act's finds it.
    const QString unified = QStringLiteral("7760000098765432");
    // The same number, looked up for the appeal card, is not found.
    EXPECT_EQ(LookUpPerson(run.dm().Central(), unified, PersonLookupKind::AppealCard).status,
              PersonLookupStatus::NotFound);
    TypeInto(editor->EditDNpol, unified);
    QTest::mouseClick(editor->ButtonPersData, Qt::LeftButton);
    EXPECT_EQ(editor->EditDName->text(), QStringLiteral("ОРЛОВА ЕЛЕНА"));
    EXPECT_EQ(editor->EditDDr->text(), QStringLiteral("07.06.1985"));

    // Nine characters are one plain number here, not series and number: nobody has it.
    TypeInto(editor->EditDNpol, QStringLiteral("АБВ123456"));
    QTest::mouseClick(editor->ButtonPersData, Qt::LeftButton);
    EXPECT_EQ(run.messages().texts(), QStringList{PolicyNotFoundText});
    EXPECT_EQ(run.messages().shown().value(0).icon, QMessageBox::Critical);
    // A lookup that finds nothing shows a critical message and leaves every field as it was.
    EXPECT_EQ(editor->EditDName->text(), QStringLiteral("ОРЛОВА ЕЛЕНА")) << "the act is unchanged";

    // The series typed first goes behind the number, which then finds the certificate.
    run.messages().clear();
    TypeInto(editor->EditDNpol, QStringLiteral("АБВ 123456"));
    QTest::keyClick(editor->EditDNpol, Qt::Key_Return);
    EXPECT_TRUE(run.messages().shown().isEmpty());
    EXPECT_EQ(editor->EditDNpol->text(), QStringLiteral("123456 АБВ"));
    EXPECT_EQ(editor->EditDName->text(), QStringLiteral("ЛЕБЕДЕВ ОЛЕГ ИВАНОВИЧ"));
    EXPECT_EQ(editor->EditDDr->text(), QStringLiteral("31.12.1990"));

    // What was filled in is saved with the act.
    TypeInto(editor->ComboBoxTerr->lineEdit(), QStringLiteral("велмарск"));
    // The remaining required fields are typed here one by one; saving then stores the rewritten
    // policy number.
    TypeInto(editor->ComboBoxLpu->lineEdit(), Facility.toLower());
    TypeInto(editor->EditRText, QStringLiteral("заявление"));
    TypeInto(editor->EditMDat, QStringLiteral("01032025"));
    pressF9(editor->EditMDat);
    EXPECT_TRUE(run.messages().shown().isEmpty())
        << run.messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(stored(QStringLiteral("d_npol")).toString(), QStringLiteral("123456 АБВ"));
    EXPECT_EQ(stored(QStringLiteral("d_name")).toString(), QStringLiteral("ЛЕБЕДЕВ ОЛЕГ ИВАНОВИЧ"));
}

// The fields of a new act of the given applicant; its act date is kept unless one is given.
void FillAct(TFormEditMee* editor, const QString& name, const QString& date)
{
    // A failed ASSERT inside this void helper returns only from the helper; the calling test goes
    // on. The territory and facility are typed in lower case; the message date is typed as digits.
    ASSERT_TRUE(editor);
    if (!date.isEmpty())
        editor->EditInDat->setText(date);
    TypeInto(editor->ComboBoxTerr->lineEdit(), QStringLiteral("велмарск"));
    TypeInto(editor->ComboBoxLpu->lineEdit(), QString(Facility).toLower());
    TypeInto(editor->EditDName, name);
    TypeInto(editor->EditRText, QStringLiteral("заявление"));
    TypeInto(editor->EditMDat, QStringLiteral("01032025"));
}

TEST_F(MeeWindowsTest, ActsAddedInARowIntoAnEmptyRegisterAreAllShownAndASearchEndsThat)
{
    // The register starts with no rows listed.
    ASSERT_EQ(listed(), QStringList{});
    // The first of another year: a register that showed nothing shows it all the same.
    FillAct(addAct(), QStringLiteral("анохин"), QStringLiteral("20.12.2024"));
    // The first act is dated in a year other than the default, yet it appears after the save.
    pressF9(activeEditor()->EditDName);
    EXPECT_EQ(listed(), QStringList{QStringLiteral("АНОХИН")})
        << run.messages().texts().join(QLatin1Char('|')).toStdString();
    for (const QString& name : {QStringLiteral("белов"), QStringLiteral("волков")}) {
        // An empty date keeps the editor's default act date.
        FillAct(addAct(), name, QString());
        pressF9(activeEditor()->EditDName);
    }
    EXPECT_FALSE(activeEditor());
    EXPECT_EQ(listed(),
              (QStringList{QStringLiteral("АНОХИН"), QStringLiteral("БЕЛОВ"), QStringLiteral("ВОЛКОВ")}));
    // After the saves, the current row of the register is the act saved last.
    EXPECT_EQ(reg->GetDataSet()->fieldText(QStringLiteral("d_name")), QStringLiteral("ВОЛКОВ"));
    // The year box shows the default year even though the first act belongs to another year.
    EXPECT_EQ(reg->ComboBoxYear->currentText(), QStringLiteral("2025"));

    // A new search keeps to its year and its condition again.
    search(mskAll);
    // The new search filters by that year, so the act from the other year drops out.
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("БЕЛОВ"), QStringLiteral("ВОЛКОВ")}));
}

TEST_F(MeeWindowsTest, ARegisterOfSeveralActsKeepsItsYear)
{
    // Three acts share number 7, and one of them is in a different year.
    for (const auto& [date, name] : {std::pair{"2025-02-01", "ГРОМОВ"}, std::pair{"2025-02-02", "ДРОЗДОВ"},
                                     std::pair{"2024-06-01", "ЕГОРОВ"}})
        insertAct({{QStringLiteral("in_dat"), QString::fromUtf8(date)},
                   {QStringLiteral("in_numb"), QStringLiteral("7")},
                   {QStringLiteral("d_name"), QString::fromUtf8(name)}});
    search(mskAll);
    // The search lists only the acts of the selected year.
    ASSERT_EQ(listed(), (QStringList{QStringLiteral("ГРОМОВ"), QStringLiteral("ДРОЗДОВ")}));
    FillAct(addAct(), QStringLiteral("жуков"), QString());
    pressF9(activeEditor()->EditDName);
    // The new act is appended to the list, and the act from the other year stays hidden.
    EXPECT_EQ(listed(),
              (QStringList{QStringLiteral("ГРОМОВ"), QStringLiteral("ДРОЗДОВ"), QStringLiteral("ЖУКОВ")}));
    EXPECT_EQ(reg->ComboBoxYear->currentText(), QStringLiteral("2025"));
}

} // namespace
