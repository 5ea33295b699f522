/*
 * Drives the program inside the test process. ProgramRun owns the data module and the main window
 * and publishes the module through the global DM. Construction, restart and destruction keep DM
 * pointing at the live module, or at null. The window helpers show the main window, trigger
 * actions or press keys, then process events so the window that opened is the active child they
 * return. The free functions run the separate batch program as a child process and collect its
 * exit code and output.
 */
#include "support/ProgramRun.h"

#include "directories/Directories.h"
#include "framework/ProgramFolder.h"
#include "framework/sDate.h"
#include "framework/ui/TFormDirEh.h"
#include "program/ProgramAssembly.h"
#include "shell/ui/TFormMain.h"

#include <QAction>
#include <QApplication>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

ProgramRun::ProgramRun() : m_dm(std::make_unique<TDM>())
{
    DM = m_dm.get();
    // The program assembles itself with its commands; a test that drives the main window alone is
    // assembled too.
    AssembleProgram();
}

ProgramRun::~ProgramRun()
{
    // The window goes first, then the module, then DM is cleared, so the window is never alive
    // without the module DM points to.
    m_window.reset();
    m_dm.reset();
    DM = nullptr;
}

bool ProgramRun::start(const std::function<void(TFormMain&)>& prepare)
{
    m_window = std::make_unique<TFormMain>();
    if (prepare)
        prepare(*m_window);
    return m_window->Start();
}

void ProgramRun::restart()
{
    // Uses the same order as the destructor. No window exists afterwards until start() is called
    // again.
    m_window.reset();
    m_dm = std::make_unique<TDM>();
    DM = m_dm.get();
}

void ProgramRun::prepareDatabase(const std::function<void(QSqlDatabase)>& fill)
{
    ProvisionProgramFolder();
    // ASSERT_TRUE in a void helper only returns from this helper: on failure `fill` is not called
    // and nothing is closed, and the caller continues unless it checks HasFatalFailure().
    ASSERT_TRUE(m_dm->OpenLocalDatabase()) << m_dm->LocalConnectError.toStdString();
    fill(m_dm->Local());
    m_dm->CloseLocalDatabase();
}

void ProgramRun::prepareInsurer(const QString& guid, const std::function<void(QSqlDatabase)>& fill)
{
    SetClockOverride(QDateTime(QDate(2025, 3, 15), QTime(10, 0)));
    // The lambda captures by reference, which holds because prepareDatabase calls it before
    // returning.
    prepareDatabase([&](QSqlDatabase db) {
        InsertInsurerWorkplace(db, guid, QStringLiteral("СК"));
        if (fill)
            fill(db);
    });
}

void ProgramRun::showMain()
{
    m_window->resize(1200, 900);
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
}

QWidget* ProgramRun::showAndRun(const QString& actionName)
{
    showMain();
    m_window->Action(actionName)->trigger();
    // Processing events lets the window opened by the action become active before ActiveChild is
    // read.
    QCoreApplication::processEvents();
    return m_window->ActiveChild();
}

QWidget* ProgramRun::newRecordCard(const QString& registerCommand)
{
    auto* reg = qobject_cast<TFormDirEh*>(showAndRun(registerCommand));
    if (!reg)
        return nullptr;
    QWidget* card = pressInRegister(reg);
    // If the register itself is still active, the key opened no card, so null is returned.
    return card == reg ? nullptr : card;
}

QWidget* ProgramRun::pressInRegister(TFormDirEh* reg, Qt::Key key)
{
    QApplication::setActiveWindow(m_window.get());
    reg->DBGrid1->setFocus();
    QTest::keyClick(reg->DBGrid1, key);
    QCoreApplication::processEvents();
    return m_window->ActiveChild();
}

// Values bind to the ? marks by position, in list order. A failure ends only this call and marks
// the test failed.
void ProgramRun::exec(const QString& sql, const QVariantList& values)
{
    QSqlQuery query(m_dm->Local());
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
}

QString ProgramRun::keepOneFacility()
{
    // value(0) on an empty list gives an empty string, so with no territories nothing is deleted
    // and "" is returned.
    const QString territory = Territories().value(0);
    if (territory.isEmpty())
        return territory;
    exec(QStringLiteral("delete from lpu"));
    exec(QStringLiteral("insert into lpu (Npp, TerrName, TerrFullName, Name) values (501, ?, ?, 'ГБ №1')"),
         {territory, territory});
    return territory;
}

// Opens Orvela.db in the program folder through a second, privately named SQLite connection, so
// reading does not go through the program's own connection.
QVariant ProgramRun::scalar(const QString& sql, const QVariantList& values)
{
    const QString name = QStringLiteral("program_run_reader");
    QVariant result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file(QStringLiteral("Orvela.db")));
        if (!db.open()) {
            ADD_FAILURE() << db.lastError().text().toStdString();
        } else {
            QSqlQuery query(db);
            query.prepare(sql);
            for (int i = 0; i < values.size(); ++i)
                query.bindValue(i, values[i]);
            // Only the first column of the first row is taken. A query with no rows counts as a
            // failure and returns an invalid QVariant.
            if (!query.exec() || !query.next())
                ADD_FAILURE() << query.lastError().text().toStdString() << "\n" << sql.toStdString();
            else
                result = query.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

void InsertInsurerWorkplace(QSqlDatabase db, const QString& guid, const QString& companyName)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("insert into sets (GUID_, CLIENT, VER, SMO, SMONAME) "
                                 "values (?, 'Приемная', '0.98', 2, ?)"));
    query.addBindValue(guid);
    query.addBindValue(companyName);
    // EXPECT rather than ASSERT, so a failed insert still lets the preparation go on.
    EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
}

std::unique_ptr<QProcess> StartBatch(const QString& program, const QString& home, const QStringList& args,
                                     const std::function<void()>& child)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // ORVELA_HOME is removed from the inherited environment, so the program folder comes only from
    // --home.
    environment.remove(QStringLiteral("ORVELA_HOME"));
    process->setProcessEnvironment(environment);
    // The modifier runs in the child after fork and before the program starts, so a umask or limit
    // it sets applies to the batch program only.
    if (child)
        process->setChildProcessModifier(child);
    // start() does not wait; a failure to start shows up in FinishBatch as an error exit and empty
    // output.
    process->start(program, QStringList{QStringLiteral("--home"), home} + args);
    return process;
}

BatchRun FinishBatch(QProcess& process)
{
    // A two-minute timeout fails the test, but the exit code and the output read so far are still
    // returned.
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

BatchRun RunBatch(const QString& program, const QString& home, const QStringList& args)
{
    // The temporary QProcess lives until the end of this full expression, so its output is read
    // before it is destroyed.
    return FinishBatch(*StartBatch(program, home, args));
}
