// A write transaction opened inside another one: a savepoint of the outer transaction.

#include "framework/WriteTransaction.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh SQLite file in its own temporary folder, reached through one named
// connection, with a one-column table t.
class WriteTransactionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The fixed connection name lets db() fetch the same connection again and lets TearDown
        // drop it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
        db.setDatabaseName(m_dir.filePath(QStringLiteral("nested.db")));
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("create table t (name text)")));
    }

    void TearDown() override { QSqlDatabase::removeDatabase(ConnectionName); }

    QSqlDatabase db() const { return QSqlDatabase::database(ConnectionName); }

    void insert(const QString& name)
    {
        QSqlQuery query(db());
        query.prepare(QStringLiteral("insert into t (name) values (?)"));
        query.addBindValue(name);
        ASSERT_TRUE(query.exec());
    }

    QStringList names()
    {
        QSqlQuery query(db());
        // Rows come back in insertion order by rowid, so they compare item by item with the kept
        // lists.
        EXPECT_TRUE(query.exec(QStringLiteral("select name from t order by rowid")));
        QStringList result;
        while (query.next())
            result << query.value(0).toString();
        return result;
    }

    static inline const QString ConnectionName = QStringLiteral("write_transaction_test");
    QTemporaryDir m_dir;
};

TEST_F(WriteTransactionTest, AnInnerTransactionIsPartOfTheOuterOne)
{
    struct Case
    {
        const char* what;
        bool innerCommits;
        bool outerCommits;
        QStringList kept;
    };
    // kept is the table after the outer scope ends. An uncommitted inner transaction drops only
    // its own row; an uncommitted outer one drops every row, including the inner row that was
    // committed.
    const Case cases[] = {
        {"both commit",
         true,
         true,
         {QStringLiteral("outer"), QStringLiteral("inner"), QStringLiteral("after")}},
        {"the inner one fails", false, true, {QStringLiteral("outer"), QStringLiteral("after")}},
        {"the outer one fails after the inner one committed", true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This delete runs outside any transaction, so rows of the previous case never leak into
        // this one.
        ASSERT_TRUE(QSqlQuery(db()).exec(QStringLiteral("delete from t")));
        {
            WriteTransaction outer(db());
            insert(QStringLiteral("outer"));
            {
                // Opened on the same connection while outer is active. Leaving the braces without
                // commit undoes only what was written after it opened.
                WriteTransaction inner(db());
                insert(QStringLiteral("inner"));
                if (c.innerCommits)
                    inner.commit();
            }
            insert(QStringLiteral("after"));
            if (c.outerCommits)
                outer.commit();
        }
        EXPECT_EQ(names(), c.kept);
        // A new transaction starts only when the connection has none open, so this shows that both
        // guards closed theirs. The rollback ends the probe.
        EXPECT_TRUE(db().transaction()) << "no transaction is left open";
        db().rollback();
    }
}

} // namespace
