/*
 * GUI tests of the exchange commands installed on the main window. Each test calls start, which
 * prepares a database with one workplace row and one January 2016 appeal and starts the program.
 * The test then triggers a menu action while ModalSteps answers the modal forms in the order they
 * were queued. File choices come from lambdas put into the Desktop hooks, and shown text files are
 * recorded in shownFiles. The tests check the messages, the written files and the database rows.
 */
#include "ExchangeFiles.h"

#include "exchange/ui/ExchangeCommands.h"
#include "framework/ui/TFormEditDbDe.h"
#include "shell/ui/TFormMain.h"
#include "shell/ui/TFormMemo.h"
#include "support/ProgramRun.h"
#include "support/WindowDriving.h"
#include "workplaces/ui/TFormDirSets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <deque>
#include <gtest/gtest.h>

namespace {

const QString LocalGuid = QStringLiteral("{0A1B2C3D-0000-4000-8000-00000000ABCD}");

// Home first, so the digits are typed from the field's first position rather than after the
// cursor's current place.
void typeDate(QLineEdit* edit, const QString& digits)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClicks(edit, digits);
}

class ExchangeCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hooks are copied before showTextFile is replaced, and TearDown puts the copy back,
        // so a hook set by one test does not reach the next.
        saved = Desktop();
        Desktop().showTextFile = [this](const QString& path) { shownFiles << path; };
    }
    void TearDown() override { Desktop() = saved; }

    // smo and smoId go into the workplace row: the split test uses 0 and 14 to get the
    // territory-split question, the other tests use 1 and 5.
    void start(int smo, int smoId)
    {
        run.prepareDatabase([&](QSqlDatabase db) {
            QSqlQuery query(db);
            // The quotes and colon in CLIENT are dropped from the proposed export name, as the
            // first test shows: "compl_Приемная центр_1601.xml".
            query.prepare(QStringLiteral("insert into sets (GUID_, CLIENT, VER, SMO, SMONAME, SMO_ID) "
                                         "values (?, 'Приемная: \"центр\"', '0.98', ?, 'Фонд', ?)"));
            query.addBindValue(LocalGuid);
            query.addBindValue(smo);
            query.addBindValue(smoId);
            ASSERT_TRUE(query.exec());
            // LpuSpec is left empty so the export check logs "Специальность не заполнена", and
            // Terr names the unit whose folder the split export fills.
            ASSERT_TRUE(query.exec(
                QStringLiteral("insert into compl (guid_, in_dat, in_numb, LpuServ, LpuSpec, LpuDept, "
                               "Terr) values ('") +
                LocalGuid +
                QStringLiteral("', '2016-01-05', 17, 'Терапия', '', 'Отделение', "
                               "'Веретейский муниципальный район')")));
        });
        ASSERT_TRUE(run.start([](TFormMain& window) { InstallExchangeCommands(window); }));
        // Messages from startup are cleared, so each test sees only the messages of its own
        // action.
        run.messages().clear();
    }

    // The workplaces list (current row) and the period January 2016 with the check.
    void chooseWorkplaceAndJanuary()
    {
        // The list is answered first and the period form second, which is the order the export
        // shows them; the period runs from 01.01.2016 to 01.02.2016.
        steps.then<TFormDirSets>(
            [](TFormDirSets& list) { QTest::mouseClick(list.SpeedButtonOk, Qt::LeftButton); });
        steps.then<TFormEditDbDe>([](TFormEditDbDe& period) {
            typeDate(period.EditDb, QStringLiteral("01012016"));
            typeDate(period.EditDe, QStringLiteral("01022016"));
            // With the check on, the export writes expcheck.log and passes it to showTextFile.
            period.chbDoCheck->setChecked(true);
            QTest::mouseClick(period.ButtonOk, Qt::LeftButton);
        });
    }

    ProgramRun run;
    ModalSteps steps;
    ExchangeDesktop saved;
    QStringList shownFiles;
};

TEST_F(ExchangeCommands, ExportOfAppealsWritesTheFileAndShowsTheCheckLog)
{
    start(1, 5);
    chooseWorkplaceAndJanuary();
    QString proposed;
    Desktop().saveFileName = [&](QWidget*, const QString& name) {
        proposed = name;
        return run.file(QStringLiteral("sent/a.xml"));
    };
    run.window()->Action(QStringLiteral("ActionComplExport"))->trigger();

    // Two seen forms means both the workplaces list and the period form appeared.
    EXPECT_EQ(steps.seen.size(), 2);
    EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("compl_Приемная центр_1601.xml"));
    EXPECT_EQ(run.messages().texts(), QStringList{QStringLiteral("Файл успешно сохранен\r\n") +
                                                  run.file(QStringLiteral("sent/a.xml")) +
                                                  QStringLiteral("\r\nЗаписей за указанный период: 1")});
    EXPECT_TRUE(QFile::exists(run.file(QStringLiteral("sent/a.xml"))));
    EXPECT_EQ(shownFiles, QStringList{run.file(QStringLiteral("expcheck.log"))});
    QFile log(run.file(QStringLiteral("expcheck.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("Специальность не заполнена")));
}

TEST_F(ExchangeCommands, TheExportSaysWhatItLeftOutAndWhenItWroteNothing)
{
    start(1, 5);
    // This row is flagged dontrprt, so the message still counts 1 exported record and reports 1
    // left out.
    run.exec(
        QStringLiteral("insert into compl (guid_, in_dat, c_type, dontrprt) values (?, '2016-01-07', 1, 1)"),
        {LocalGuid});
    const QString sent = run.file(QStringLiteral("sent/a.xml"));
    Desktop().saveFileName = [&](QWidget*, const QString&) { return sent; };
    chooseWorkplaceAndJanuary();
    run.window()->Action(QStringLiteral("ActionComplExport"))->trigger();
    EXPECT_EQ(
        run.messages().texts(),
        QStringList{QStringLiteral("Файл успешно сохранен\r\n") + sent +
                    QStringLiteral("\r\nЗаписей за указанный период: 1\r\nНе выгружено жалоб с отметкой "
                                   "\"не учитывать жалобу до ее рассмотрения\": 1")});

    // February has nothing: the file of January stays and the message says nothing was written.
    run.messages().clear();
    // The same two forms are queued again for February, this time without the check.
    steps.then<TFormDirSets>(
        [](TFormDirSets& list) { QTest::mouseClick(list.SpeedButtonOk, Qt::LeftButton); });
    steps.then<TFormEditDbDe>([](TFormEditDbDe& period) {
        typeDate(period.EditDb, QStringLiteral("01022016"));
        typeDate(period.EditDe, QStringLiteral("01032016"));
        QTest::mouseClick(period.ButtonOk, Qt::LeftButton);
    });
    run.window()->Action(QStringLiteral("ActionComplExport"))->trigger();
    EXPECT_EQ(run.messages().texts(),
              QStringList{QStringLiteral("За указанный период нет данных. Файл не записан.")});
    // The no-data message is expected under the "Внимание" caption.
    EXPECT_EQ(run.messages().shown().value(0).caption, QStringLiteral("Внимание"));
    QFile file(sent);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The January date inside the file shows it was not overwritten by the empty February export.
    EXPECT_TRUE(file.readAll().contains("05.01.2016")) << "January's file as it was";
    EXPECT_EQ(QDir(run.file(QStringLiteral("sent"))).entryList(QDir::Files),
              QStringList{QStringLiteral("a.xml")});
}

TEST_F(ExchangeCommands, SplitExportAtTheCentralOfficeArchivesTheFilesOfUnitsWithRecords)
{
    start(0, 14);
    chooseWorkplaceAndJanuary();
    Desktop().saveFileName = [&](QWidget*, const QString& name) {
        // The proposed name lies under out/, but the chosen outbox/any.xml decides the folder
        // where the per-unit subfolders are made.
        EXPECT_TRUE(name.startsWith(run.file(QStringLiteral("out/"))));
        return run.file(QStringLiteral("outbox/any.xml"));
    };
    run.window()->Action(QStringLiteral("ActionComplExport"))->trigger();
    EXPECT_EQ(run.messages().texts(),
              QStringList{QStringLiteral("Разбить на отдельные файлы по территориям?")});
    EXPECT_TRUE(
        QFile::exists(run.file(QStringLiteral("outbox/Веретейский ММФ №7/compl_Веретейский_1601.zip"))));
    EXPECT_TRUE(
        QFile::exists(run.file(QStringLiteral("outbox/Веретейский ММФ №7/compl_Веретейский_1601.xml"))));
    // Заречный has no appeals in January, so no file is written for it.
    EXPECT_FALSE(QFile::exists(run.file(QStringLiteral("outbox/Заречный ММФ №2/compl_Заречный_1601.xml"))));
}

TEST_F(ExchangeCommands, ImportShowsTheProtocolModallyAtTheEnd)
{
    start(1, 5);
    const QString file = run.file(QStringLiteral("in.xml"));
    WriteBytes(file, ExchangeDocument(QStringLiteral("COMPLAINT_DOC"), QStringLiteral("COMPLAINT"),
                                      {Appeal(OtherGuid, QStringLiteral("15.01.2016"))}));
    // The import reads the one file returned here instead of asking through a dialog.
    Desktop().openFileNames = [&](QWidget*) { return QStringList{file}; };
    QString protocol;
    QString button;
    steps.then<TFormMemo>([&](TFormMemo& memo) {
        protocol = memo.Memo1->toPlainText();
        // The cancel button's text is kept only if it is visible, and Escape then closes the
        // protocol form.
        button = memo.ButtonCancel->isVisible() ? memo.ButtonCancel->text() : QString();
        QTest::keyClick(&memo, Qt::Key_Escape);
    });
    run.window()->Action(QStringLiteral("ActionComplImport"))->trigger();
    EXPECT_EQ(steps.seen.size(), 1);
    EXPECT_TRUE(protocol.contains(QStringLiteral("Загружено записей 1"))) << protocol.toStdString();
    EXPECT_EQ(button, QStringLiteral("Закрыть (Esc)")) << "the protocol's one button closes it";
    // The main window must be enabled again once the modal protocol is closed.
    EXPECT_TRUE(run.window()->isEnabled());
    EXPECT_EQ(run.scalar(QStringLiteral("select count(*) from compl where guid_=?"), {OtherGuid}).toInt(), 1);
    EXPECT_EQ(shownFiles, QStringList{run.file(QStringLiteral("impcheck.log"))});
}

TEST_F(ExchangeCommands, AddingAsksFirstAndNoStopsIt)
{
    start(1, 5);
    bool asked = false;
    Desktop().openFileNames = [&](QWidget*) {
        asked = true;
        return QStringList();
    };
    // The warning is answered No, which must end the command before any file is asked for.
    run.messages().answer(QMessageBox::No);
    run.window()->Action(QStringLiteral("ActionComplImport2"))->trigger();
    ASSERT_EQ(run.messages().texts().size(), 1);
    EXPECT_TRUE(run.messages().texts()[0].startsWith(QStringLiteral("Данная операция проводит ДОБАВЛЕНИЕ")));
    EXPECT_TRUE(run.messages().texts()[0].contains(
        QStringLiteral("Вместо него запустите \"Импорт данных об обращениях\"!")));
    // The hook was never called, so no file dialog opened after the No.
    EXPECT_FALSE(asked);
}

} // namespace
