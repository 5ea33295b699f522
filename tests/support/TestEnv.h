#pragma once

#include "framework/ui/sMsg.h"
#include "shell/TDM.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <deque>
#include <memory>

// A temporary program folder (ORVELA_HOME) and settings store for one test; the clock and the
// message handlers are reset when it ends.
class TestProgramFolder
{
public:
    TestProgramFolder();
    ~TestProgramFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    void writeFile(const QString& name, const QByteArray& content) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
};

// A program folder with a data module whose local database is a fresh copy of the empty template,
// opened. DM points at it for the test's lifetime.
class TestDatabase : public TestProgramFolder
{
public:
    TestDatabase();
    ~TestDatabase();
    TDM& dm() { return *m_dm; }
    QSqlDatabase db() const { return m_dm->Local(); }
    // Runs a statement with positional values; fails the test on error.
    void exec(const QString& sql, const QVariantList& values = {});
    QVariant scalar(const QString& sql, const QVariantList& values = {});
    // The first column of every row of a query, as text; fails the test on error.
    QStringList column(const QString& sql);
    // Adds the local workplace row and returns its GUID.
    QString addWorkplace(const QString& client = QStringLiteral("Тестовое рабочее место"));

private:
    std::unique_ptr<TDM> m_dm;
};

// Answers every message box from a queue (Ok/Yes when the queue is empty) and records what was
// shown; prompts are answered from their own queue.
class MessageScript
{
public:
    MessageScript();
    ~MessageScript();
    void answer(QMessageBox::StandardButton button) { m_answers.push_back(button); }
    void answerPrompt(const QString& text, bool ok = true) { m_prompts.push_back({text, ok}); }
    const QList<MessageRecord>& shown() const { return m_shown; }
    QStringList texts() const;
    bool contains(const QString& text) const { return texts().contains(text); }
    void clear() { m_shown.clear(); }

private:
    std::deque<QMessageBox::StandardButton> m_answers;
    std::deque<std::pair<QString, bool>> m_prompts;
    QList<MessageRecord> m_shown;
};

// Another connection that holds the write lock of a database file, as an import in another copy of
// the program does, until it is released or goes.
class DatabaseWriteLock
{
public:
    explicit DatabaseWriteLock(const QString& databaseFile);
    ~DatabaseWriteLock();
    DatabaseWriteLock(const DatabaseWriteLock&) = delete;
    DatabaseWriteLock& operator=(const DatabaseWriteLock&) = delete;
    void release();

private:
    QString m_name;
};
