/*
 * Sets up the ground each test stands on. TestProgramFolder points ORVELA_HOME and both user-scope
 * settings formats at a temporary folder. TestDatabase builds on it: it copies the database
 * template into that folder and opens it through a data module published as DM, and gives helpers
 * that run SQL and fail the test on error. MessageScript answers the program's message boxes and
 * prompts from queues. DatabaseWriteLock holds a write transaction on its own SQLite connection.
 * The destructors undo the global handlers, the clock override and the environment variable that
 * the constructors set.
 */
#include "support/TestEnv.h"

#include "framework/ProgramFolder.h"
#include "framework/sDate.h"
#include "program/ProgramAssembly.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

TestProgramFolder::TestProgramFolder()
{
    // The previous value is kept so that the destructor can put it back once the test ends.
    m_oldHome = qgetenv("ORVELA_HOME");
    QDir(m_dir.path()).mkpath(QStringLiteral("settings"));
    qputenv("ORVELA_HOME", m_dir.path().toUtf8());
    // Settings objects created from here on, in either the native or the INI format, read and
    // write under the test's folder instead of the user's own store.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       m_dir.filePath(QStringLiteral("settings")));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       m_dir.filePath(QStringLiteral("settings")));
}

TestProgramFolder::~TestProgramFolder()
{
    // These handlers and the clock are process-wide and may capture objects of the ending test, so
    // they are cleared before a later test could call them.
    SetClockOverride({});
    SetMessageHandler({});
    SetPromptHandler({});
    qputenv("ORVELA_HOME", m_oldHome);
}

void TestProgramFolder::writeFile(const QString& name, const QByteArray& content) const
{
    QFile out(file(name));
    // The name may contain subfolders, which must exist before the file can be opened.
    QDir().mkpath(QFileInfo(out.fileName()).absolutePath());
    // ASSERT_TRUE returns only from this helper: the test is marked failed but goes on with the
    // file unwritten.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(content);
}

TestDatabase::TestDatabase() : m_dm(std::make_unique<TDM>())
{
    // DM is set before the program is assembled and the database opened, so anything they reach
    // through DM finds this module.
    DM = m_dm.get();
    AssembleProgram();
    // QFile::copy does not overwrite and its result is not looked at; a missing file shows up only
    // as OpenLocalDatabase failing below.
    QFile::copy(AssetsFolder() + QStringLiteral("/Orvela.udl"), file(QStringLiteral("Orvela.udl")));
    QFile::copy(AssetsFolder() + QStringLiteral("/Orvela.md_"), file(QStringLiteral("Orvela.md_")));
    if (!m_dm->OpenLocalDatabase())
        ADD_FAILURE() << m_dm->LocalConnectError.toStdString();
}

TestDatabase::~TestDatabase()
{
    // The module is destroyed while DM still points at it, and DM is cleared only afterwards.
    m_dm.reset();
    DM = nullptr;
}

void TestDatabase::exec(const QString& sql, const QVariantList& values)
{
    QSqlQuery query(db());
    // The i-th value is bound to the i-th "?". On error the message carries the driver's text and
    // the statement.
    ASSERT_TRUE(query.prepare(sql)) << query.lastError().text().toStdString() << "\n" << sql.toStdString();
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString() << "\n" << sql.toStdString();
}

QVariant TestDatabase::scalar(const QString& sql, const QVariantList& values)
{
    QSqlQuery query(db());
    query.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    // An empty result counts as a failure and gives an invalid QVariant. An aggregate over an
    // empty table, such as max(), still returns one row holding NULL.
    if (!query.exec() || !query.next()) {
        ADD_FAILURE() << query.lastError().text().toStdString() << "\n" << sql.toStdString();
        return {};
    }
    return query.value(0);
}

QStringList TestDatabase::column(const QString& sql)
{
    QStringList values;
    QSqlQuery query(db());
    // EXPECT rather than ASSERT, so the rows read so far (none after an error) are still returned.
    EXPECT_TRUE(query.exec(sql)) << query.lastError().text().toStdString() << "\n" << sql.toStdString();
    while (query.next())
        values << query.value(0).toString();
    return values;
}

QString TestDatabase::addWorkplace(const QString& client)
{
    // The GUID is fixed, so every test's workplace has the same key; the row is an insurer's (SMO
    // 1, SMO_ID 5).
    const QString guid = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
    exec(QStringLiteral("insert into sets (GUID_, CLIENT, VER, SMO, SMONAME, TERRNAME, SMO_ID) "
                        "values (?, ?, '0.98', 1, 'Страховая компания', 'Центральный', 5)"),
         {guid, client});
    return guid;
}

MessageScript::MessageScript()
{
    // Each box is recorded before it is answered. With the queue empty, a Yes/No box gets Yes and
    // an Ok-only box gets Ok.
    SetMessageHandler([this](const MessageRecord& record) {
        m_shown << record;
        if (m_answers.empty())
            return record.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        const QMessageBox::StandardButton answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    });
    // With no queued answer the prompt is refused and its text is left as it was.
    SetPromptHandler([this](const QString&, const QString&, QString& text) {
        if (m_prompts.empty())
            return false;
        const auto [answer, ok] = m_prompts.front();
        m_prompts.pop_front();
        text = answer;
        return ok;
    });
}

MessageScript::~MessageScript()
{
    // Both handlers capture this object, so they must be gone before it is.
    SetMessageHandler({});
    SetPromptHandler({});
}

QStringList MessageScript::texts() const
{
    QStringList result;
    for (const MessageRecord& record : m_shown)
        result << record.text;
    return result;
}

DatabaseWriteLock::DatabaseWriteLock(const QString& databaseFile)
    : m_name(QStringLiteral("write_lock_") + QString::number(quintptr(this)))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(databaseFile);
    EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    QSqlQuery query(db);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, so writes from other connections are held
    // off until the rollback.
    EXPECT_TRUE(query.exec(QStringLiteral("BEGIN IMMEDIATE"))) << query.lastError().text().toStdString();
}

DatabaseWriteLock::~DatabaseWriteLock()
{
    release();
    QSqlDatabase::removeDatabase(m_name);
}

void DatabaseWriteLock::release()
{
    // Passing false does not reopen the connection, so calling release twice, or after a failed
    // open, returns here.
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!db.isOpen())
        return;
    // Rolling back leaves the file exactly as it was before the lock was taken.
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    db.close();
}
