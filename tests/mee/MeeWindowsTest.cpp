#include "framework/DataSet.h"
#include "framework/sDate.h"
#include "mee/MeeChecks.h"
#include "mee/ui/MeeCommands.h"
#include "mee/ui/TFormDirMee.h"
#include "mee/ui/TFormEditMee.h"
#include "shell/ui/TFormMain.h"
#include "support/ProgramRun.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString Guid = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
const QString Facility = QStringLiteral("ГБУЗ \"Велмарская городская клиническая больница №1\"");

// The program with the MEE commands and a workplace of an insurer; today is 15 March 2025.
class MeeWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetClockOverride(QDateTime(QDate(2025, 3, 15), QTime(10, 0)));
        run.prepareDatabase([](QSqlDatabase db) {
            QSqlQuery query(db);
            query.exec(QStringLiteral("insert into sets (GUID_, CLIENT, VER, SMO, SMONAME) values ('") +
                       Guid + QStringLiteral("', 'Приемная', '0.98', 2, 'СК Здоровье')"));
            query.exec(QStringLiteral("delete from lpu"));
            query.exec(QStringLiteral("insert into lpu (Npp, TerrName, TerrFullName, Name) values "
                                      "(2742, 'Велмарск', 'город Велмарск', '") +
                       QString(Facility).replace(QLatin1Char('\''), QStringLiteral("''")) +
                       QStringLiteral("')"));
            query.exec(QStringLiteral("insert into mkb (KMKB, NMKB) values ('X99.9', 'Тестовый диагноз')"));
        });
        ASSERT_TRUE(run.start([](TFormMain& w) { InstallMeeCommands(w); }));
        main().resize(1200, 900);
        main().show();
        QApplication::setActiveWindow(&main());
        main().Action(QStringLiteral("ActionDirMee"))->trigger();
        QCoreApplication::processEvents();
        reg = qobject_cast<TFormDirMee*>(main().ActiveChild());
        ASSERT_TRUE(reg);
    }
    void TearDown() override { SetClockOverride({}); }

    TFormMain& main() { return *run.window(); }
    TFormEditMee* activeEditor() { return qobject_cast<TFormEditMee*>(main().ActiveChild()); }

    TFormEditMee* addAct()
    {
        QApplication::setActiveWindow(&main());
        reg->DBGrid1->setFocus();
        QTest::keyClick(reg->DBGrid1, Qt::Key_F2);
        QCoreApplication::processEvents();
        return activeEditor();
    }

    static void typeInto(QWidget* control, const QString& text)
    {
        control->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->selectAll();
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, control,
                                c.isDigit() ? Qt::Key(Qt::Key_0 + c.digitValue())
                                            : (c == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_A),
                                QString(c), Qt::NoModifier);
    }

    // "Сохранить (F9)" typed in a control of the active editor.
    void pressF9(QWidget* control)
    {
        QApplication::setActiveWindow(&main());
        control->setFocus();
        QTest::keyClick(control, Qt::Key_F9);
        QCoreApplication::processEvents();
    }

    // The fields every act needs, typed as a user types them.
    void fillRequired(TFormEditMee* editor)
    {
        typeInto(editor->ComboBoxTerr->lineEdit(), QStringLiteral("велмарск"));
        typeInto(editor->ComboBoxLpu->lineEdit(), Facility.toLower());
        typeInto(editor->EditDName, QStringLiteral("иванов иван"));
        typeInto(editor->EditRText, QStringLiteral("заявление"));
        typeInto(editor->EditMDat, QStringLiteral("01032025"));
    }

    QVariant stored(const QString& column)
    {
        return run.scalar(QStringLiteral("select ") + column +
                          QStringLiteral(" from mee order by mee_id desc"));
    }
    int storedCount() { return run.scalar(QStringLiteral("select count(*) from mee")).toInt(); }

    ProgramRun run;
    TFormDirMee* reg = nullptr;
};

TEST_F(MeeWindowsTest, ANewActIsTypedSavedAndShownInTheRegister)
{
    TFormEditMee* editor = addAct();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Акт медико-экономической экспертизы страхового случая"));
    EXPECT_EQ(editor->EditInDat->text(), QStringLiteral("15.03.2025"));
    EXPECT_EQ(editor->EditInNumb->text(), QStringLiteral("1"));
    EXPECT_EQ(editor->ComboBoxESmo->currentText(), QStringLiteral("СК Здоровье"));
    EXPECT_EQ(editor->focusWidget(), editor->ComboBoxAfterPay);
    EXPECT_FALSE(editor->Modified());
    EXPECT_FALSE(reg->isEnabled());

    fillRequired(editor);
    // Punctuation is refused in the passport; the number is rewritten on saving.
    typeInto(editor->EditDPasp, QStringLiteral("75-01 123.456"));
    EXPECT_EQ(editor->EditDPasp->text(), QStringLiteral("7501 123456"));
    typeInto(editor->EditMMkb, QStringLiteral("x99.9"));
    pressF9(editor->EditMMkb);
    QCoreApplication::processEvents();

    EXPECT_TRUE(run.messages().shown().isEmpty())
        << run.messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(activeEditor());
    EXPECT_TRUE(reg->isEnabled());
    ASSERT_EQ(storedCount(), 1);
    EXPECT_EQ(stored(QStringLiteral("d_name")).toString(), QStringLiteral("ИВАНОВ ИВАН"));
    EXPECT_EQ(stored(QStringLiteral("in_numb")).toString(), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("in_dat")).toString(), QStringLiteral("2025-03-15"));
    EXPECT_EQ(stored(QStringLiteral("Terr")).toString(), QStringLiteral("Велмарск"));
    EXPECT_EQ(stored(QStringLiteral("LpuNpp")).toInt(), 2742);
    EXPECT_EQ(stored(QStringLiteral("d_pasp")).toString(), QStringLiteral("75 01 123456"));
    EXPECT_EQ(stored(QStringLiteral("m_mkb")).toString(), QStringLiteral("X99.9"));
    EXPECT_EQ(stored(QStringLiteral("q3")).toDouble(), 0.0);
    EXPECT_EQ(stored(QStringLiteral("guid_")).toString(), Guid);
    DataSet* rows = reg->GetDataSet();
    ASSERT_EQ(rows->recordCount(), 1);
    EXPECT_EQ(rows->fieldText(QStringLiteral("Lpu")), Facility);
    EXPECT_EQ(rows->fieldText(QStringLiteral("m_mkb_v")), QStringLiteral("Тестовый диагноз"));
}

TEST_F(MeeWindowsTest, FailedChecksTurnToTheirPageAndFocus)
{
    TFormEditMee* editor = addAct();
    ASSERT_TRUE(editor);
    fillRequired(editor);
    editor->ComboBoxRType->setCurrentIndex(1);
    EXPECT_TRUE(editor->PanelRepresent->isVisibleTo(editor));
    editor->SetCurrentPage(1);
    pressF9(editor->EditMDat);
    ASSERT_EQ(run.messages().texts(),
              QStringList{QStringLiteral("Не указаны ФИО представителя застрахованного")});
    EXPECT_EQ(run.messages().shown().first().icon, QMessageBox::Critical);
    EXPECT_EQ(editor->CurrentPage(), 0);
    EXPECT_EQ(editor->focusWidget(), editor->EditPName);

    // The insured person applied: the panel hides and its contents do not matter.
    run.messages().clear();
    editor->ComboBoxRType->setCurrentIndex(0);
    EXPECT_FALSE(editor->PanelRepresent->isVisibleTo(editor));
    // The amount edit takes digits and one comma as typed; pasted text can still be anything.
    typeInto(editor->EditQ3, QStringLiteral("1,5,5"));
    EXPECT_EQ(editor->EditQ3->text(), QStringLiteral("1,55"));
    editor->EditQ3->setText(QStringLiteral("1 500 руб."));
    typeInto(editor->EditMMkb2, QStringLiteral("q0q"));
    pressF9(editor->EditMMkb2);
    ASSERT_EQ(run.messages().texts(), QStringList{MeeBadAmountMessage});
    EXPECT_EQ(editor->CurrentPage(), 1);
    EXPECT_EQ(editor->focusWidget(), editor->EditQ3);
    run.messages().clear();
    editor->EditQ3->clear();
    pressF9(editor->EditMMkb2);
    ASSERT_EQ(run.messages().texts(), QStringList{QStringLiteral("Укажите код МКБ из справочника.")});
    EXPECT_EQ(editor->focusWidget(), editor->EditMMkb2);
    EXPECT_EQ(storedCount(), 0);
}

TEST_F(MeeWindowsTest, ClosingAsksAndNoDiscardsTheNewAct)
{
    TFormEditMee* editor = addAct();
    ASSERT_TRUE(editor);
    typeInto(editor->EditDName, QStringLiteral("кузнецов"));
    run.messages().answer(QMessageBox::Cancel);
    editor->CancelCard();
    ASSERT_EQ(run.messages().texts(), QStringList{TFormEditMee::CloseQuestion});
    EXPECT_EQ(activeEditor(), editor);
    // The register stays while its editor is open.
    reg->parentWidget()->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(reg->isVisible());
    run.messages().answer(QMessageBox::No);
    editor->CancelCard();
    QCoreApplication::processEvents();
    EXPECT_FALSE(activeEditor());
    EXPECT_EQ(storedCount(), 0);
    EXPECT_EQ(reg->GetDataSet()->state(), DataSet::dsBrowse);
}

TEST_F(MeeWindowsTest, SearchesOpensAndDeletesActs)
{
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
    typeInto(reg->EditFind->lineEdit(), QStringLiteral(" 12 "));
    QTest::keyClick(reg->EditFind->lineEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    DataSet* rows = reg->GetDataSet();
    ASSERT_EQ(rows->recordCount(), 1);
    EXPECT_EQ(rows->fieldText(QStringLiteral("d_name")), QStringLiteral("АКТОВ"));

    // Opening the act shows it; saving keeps its number.
    reg->DBGrid1->setFocus();
    QTest::keyClick(reg->DBGrid1, Qt::Key_Return);
    QCoreApplication::processEvents();
    TFormEditMee* editor = activeEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->EditInNumb->text(), QStringLiteral("12"));
    EXPECT_EQ(editor->ComboBoxLpu->currentText(), Facility);
    typeInto(editor->EditDAddr, QStringLiteral("улица"));
    EXPECT_EQ(editor->EditDAddr->text(), QStringLiteral("улица"));
    EXPECT_TRUE(editor->Modified());
    pressF9(editor->EditDAddr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(run.messages().shown().isEmpty())
        << run.messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(activeEditor());
    EXPECT_EQ(run.scalar(QStringLiteral("select d_addr from mee where in_numb=12")).toString(),
              QStringLiteral("улица"));

    // The facility search without a territory lists nothing.
    reg->ComboBoxFind->setCurrentIndex(mskLpu);
    reg->EditFindAux->setEditText(QString());
    reg->EditFind->setEditText(QString());
    reg->ActionFind->trigger();
    EXPECT_EQ(rows->recordCount(), 0);

    reg->ComboBoxFind->setCurrentIndex(mskAll);
    reg->ActionFind->trigger();
    ASSERT_EQ(rows->recordCount(), 2);
    run.messages().answer(QMessageBox::Yes);
    reg->ActionDelete->trigger();
    EXPECT_EQ(storedCount(), 1);
}

} // namespace
