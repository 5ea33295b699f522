// The parts behind DataSet on their own: what the query part answers about the database engine (what
// the query part of another engine must answer alike), and how values are shown and compared.

#include "framework/DataSetDisplay.h"
#include "framework/DataSetQuery.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class DataSetQueryTest : public ::testing::Test
{
protected:
    // A private SQLite connection on a file in a temporary folder. Rows get ids 1 to 4 in insert
    // order, so in id order the names are в, а, б, г and the amounts are 1.5, 0.5, 2.5, 3.5.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
        db.setDatabaseName(m_dir.filePath(QStringLiteral("parts.db")));
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        for (const char* statement :
             {"create table t (id integer primary key, name text, born date, amount real)",
              "create index t_name on t (name)",
              "insert into t (name, born, amount) values ('в', '2001-02-03', 1.5), ('а', '2002-03-04', 0.5), "
              "('б', '2003-04-05', 2.5), ('г', '2004-05-06', 3.5)"})
            ASSERT_TRUE(query.exec(QString::fromUtf8(statement)));
    }

    // The named connection is dropped so the next test can add it again.
    void TearDown() override { QSqlDatabase::removeDatabase(ConnectionName); }

    // One connection name, shared by the fixture's database and the query part.
    static inline const QString ConnectionName = QStringLiteral("data_set_parts_test");
    QTemporaryDir m_dir;
    // Built after m_dir, with only the connection name; the connection itself is added in SetUp.
    DataSetQuery query{ConnectionName};
};

TEST_F(DataSetQueryTest, TellsWhetherTheEngineSortsTheRowsItself)
{
    struct Case
    {
        const char* sql;
        bool sorts;
    };
    // An integer primary key is the SQLite row id, so ordering by id follows the table's own
    // order, and name has its index. Only amount has neither, so only that sort is left to the
    // engine.
    const Case cases[] = {
        {"select * from t order by name", false}, // the index gives the order
        {"select * from t order by id", false},   // the table's own order
        {"select * from t order by amount", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(query.sortsRows(QString::fromLatin1(c.sql), {}), c.sorts);
    }
}

TEST_F(DataSetQueryTest, TellsTheTablesColumnsIndexesAndKey)
{
    // Column names match without regard to case.
    EXPECT_TRUE(query.indexLeadsWith(QStringLiteral("t"), QStringLiteral("NAME")));
    EXPECT_FALSE(query.indexLeadsWith(QStringLiteral("t"), QStringLiteral("amount")));
    // Column names come back upper-cased, with their declared types as written.
    const QHash<QString, QString> expected{{QStringLiteral("ID"), QStringLiteral("integer")},
                                           {QStringLiteral("NAME"), QStringLiteral("text")},
                                           {QStringLiteral("BORN"), QStringLiteral("date")},
                                           {QStringLiteral("AMOUNT"), QStringLiteral("real")}};
    EXPECT_EQ(query.tableColumnTypes(QStringLiteral("t")), expected);
    EXPECT_EQ(query.primaryKey(QStringLiteral("t")), QStringList{QStringLiteral("id")});
    // There is no update table before any SQL is set; a parameterised select names its table.
    EXPECT_EQ(query.updateTable(), QString());
    query.setSql(QStringLiteral("select * from t where amount > :low"));
    EXPECT_EQ(query.updateTable(), QStringLiteral("t"));
}

TEST_F(DataSetQueryTest, SteppingAndRunningBindTheSameValues)
{
    // Parameter names match without regard to case: low binds :LOW, and Skip binds :skip.
    query.setSql(QStringLiteral("select name from t where amount > :LOW"));
    query.setParam(QStringLiteral("low"), 1.0);
    query.setFilter(QStringLiteral("name <> :skip"), {{QStringLiteral("Skip"), QStringLiteral("б")}});
    // The filter is added to the SQL, followed by the order and a positional limit bound to 10.
    // Amounts above 1.0 give в, б and г; the filter drops б, leaving в and г in name order.
    const QString sql = query.filtered(query.sql()) + QStringLiteral(" order by name limit ?");
    const QStringList expected{QStringLiteral("в"), QStringLiteral("г")};

    QStringList run;
    QSqlQuery rows = query.run(sql, {10});
    while (rows.next())
        run << rows.value(0).toString();
    EXPECT_EQ(run, expected);

    QStringList stepped;
    // One slot per selected column; stepRows fills it for each row before calling the callback.
    QVector<QVariant> values(1);
    EXPECT_TRUE(query.stepRows(sql, {10}, values, [&] {
        stepped << values[0].toString();
        return true;
    }));
    EXPECT_EQ(stepped, expected);
    // Returns false as soon as the callback returns false.
    EXPECT_FALSE(query.stepRows(sql, {10}, values, [] { return false; })) << "stopped at the first row";
}

TEST(DataSetDisplay, ValuesAreComparedAsTheUserSeesThem)
{
    struct Case
    {
        QVariant a;
        QVariant b;
        bool match;
    };
    // A number and its text match, 7.0 with blanks matches 7, and true matches 1. Null matches
    // only null, and the case of text counts.
    const Case cases[] = {
        {7, QStringLiteral("7"), true},
        {QStringLiteral(" 7.0"), qlonglong(7), true},
        {true, 1, true},
        {QVariant(), QVariant(), true},
        {QVariant(), QStringLiteral(""), false},
        {QStringLiteral("Тверь"), QStringLiteral("Тверь"), true},
        {QStringLiteral("Тверь"), QStringLiteral("ТВЕРЬ"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.toString().toStdString() + " / " + c.b.toString().toStdString());
        EXPECT_EQ(DataSetDisplay::valuesMatch(c.a, c.b), c.match);
        // Checked both ways, because the match must not depend on argument order.
        EXPECT_EQ(DataSetDisplay::valuesMatch(c.b, c.a), c.match);
    }
}

TEST(DataSetDisplay, TheDeclaredTypeDecidesWhetherATextIsShownAsADate)
{
    DataSetDisplay display;
    // Field names match without regard to case, and the type comes back lower-cased.
    display.declareFieldType(QStringLiteral("DateMax"), QStringLiteral("DATE"));
    EXPECT_EQ(display.declaredType(QStringLiteral("datemax"), {}), QStringLiteral("date"));
    EXPECT_EQ(display.declaredType(QStringLiteral("name"), QStringLiteral("text")), QStringLiteral("text"));
    // Declaring an empty type drops the override, so the engine's type, given as the second
    // argument, is used.
    display.declareFieldType(QStringLiteral("DateMax"), {});
    EXPECT_EQ(display.declaredType(QStringLiteral("DateMax"), QStringLiteral("integer")),
              QStringLiteral("integer"));

    EXPECT_TRUE(DataSetDisplay::isDateType(QStringLiteral("datetime")));
    EXPECT_FALSE(DataSetDisplay::isDateType(QStringLiteral("text")));
    // Only when the column is a date type is ISO text shown as dd.MM.yyyy, with any time kept. A
    // null gives empty text.
    EXPECT_EQ(DataSetDisplay::columnText(true, QStringLiteral("2024-03-05")), QStringLiteral("05.03.2024"));
    EXPECT_EQ(DataSetDisplay::columnText(true, QStringLiteral("2024-03-05 10:20:30")),
              QStringLiteral("05.03.2024 10:20:30"));
    EXPECT_EQ(DataSetDisplay::columnText(false, QStringLiteral("2024-03-05")), QStringLiteral("2024-03-05"));
    EXPECT_EQ(DataSetDisplay::columnText(false, 2.5), QStringLiteral("2.5"));
    EXPECT_EQ(DataSetDisplay::columnText(true, QVariant()), QString());
}

} // namespace
