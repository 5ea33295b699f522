// The central tables read through the register server by a data set, as the remote selection
// windows and the code look-ups of the selection frames read them.

#include "RegisterTestServers.h"

#include "framework/DataSet.h"
#include "framework/Error.h"
#include "framework/sAdo.h"
#include "registerclient/RegisterProtocol.h"
#include "registerclient/RemoteRows.h"

#include <QSignalSpy>
#include <QSqlQuery>

namespace {

// Reads the first column of every row of a statement run straight on the central database, past
// the register server, so each test can compare what the server served with the database's own
// answer. A statement that fails records a test failure and gives an empty list.
QStringList centralColumn(const QString& sql)
{
    QSqlQuery query(RegisterServers()->central());
    EXPECT_TRUE(query.exec(sql));
    QStringList values;
    while (query.next())
        values << query.value(0).toString();
    return values;
}

// Every row of the data set from the first, read on with next().
QStringList walk(DataSet& dataSet, const QString& field)
{
    QStringList values;
    // first() tries to stand on the first row; a recNo below zero after it means the data set has
    // no rows, and the empty list is returned.
    dataSet.first();
    if (dataSet.recNo() < 0)
        return values;
    // A do-while, because first() already stands on a row; the walk ends when next() returns false
    // after the last row has been read.
    do
        values << dataSet.fieldValue(field).toString();
    while (dataSet.next());
    return values;
}

// Each test gets its own client and a data set whose rows come from a RemoteRows source over that
// client. SetUp returns early, the test skipped or failed, when the shared servers and their rows
// cannot be had.
class RemoteRowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!RegisterServersReadyWithRows())
            return;
        client.setSettings(RegisterServers()->clientSettings());
        client.ConnectAppServer();
        // Installed after the client connects; from here on the data set's open and moves are
        // answered through the client.
        dataSet.setRowSource(std::make_shared<RemoteRows>(&client));
    }

    RegisterClient client;
    DataSet dataSet{QStringLiteral("no connection")};
};

TEST_F(RemoteRowsTest, ATableIsReadPacketByPacketAsItIsReached)
{
    // Counts each request the client sends, so the number of packets read can be checked.
    QSignalSpy requests(&client, &RegisterClient::requestSent);
    dataSet.setSql(
        QStringLiteral("select NMKB \"Наименование\",KMKB \"Код\",null BLANK_, t.* from klv_ps_mkb t "
                       "order by NMKB"));
    dataSet.open();
    EXPECT_EQ(requests.count(), 1) << "opening reads one packet";
    // Neither the aliases of the select nor its null BLANK_ column come back: the fields are the
    // table's own columns, in lower case.
    EXPECT_EQ(dataSet.fieldNames(), (QStringList{QStringLiteral("kmkb"), QStringLiteral("nmkb")}));
    // Spells out what "order by NMKB" means for the served rows: NULL names first, and ties kept
    // in the order of their codes.
    const QStringList expected =
        centralColumn(QStringLiteral("select kmkb from klv_ps_mkb order by nmkb asc nulls first, kmkb"));
    EXPECT_EQ(dataSet.recordCount(), expected.size());
    EXPECT_EQ(dataSet.fieldText(QStringLiteral("KMKB")), expected.front());

    // A jump into the middle reads that packet alone.
    requests.clear();
    // Moving to row 80 costs exactly one request; the walk after it then checks that every row
    // arrives once and in the central query's order.
    ASSERT_TRUE(dataSet.setRecNo(80));
    EXPECT_EQ(dataSet.fieldText(QStringLiteral("kmkb")), expected[80]);
    EXPECT_EQ(requests.count(), 1);
    EXPECT_EQ(walk(dataSet, QStringLiteral("kmkb")), expected);
}

TEST_F(RemoteRowsTest, TiesAndEmptyValuesKeepTheirPlaceInEitherDirection)
{
    // The same checks ascending and descending. The expected order mirrors the direction: NULLs
    // first ascending and last descending, ties kept by npp in the same direction.
    for (const char* direction : {"", " desc"}) {
        SCOPED_TRACE(direction);
        dataSet.setSql(QStringLiteral("select * from klv_ps_lpu_v order by terrname") +
                       QLatin1String(direction));
        dataSet.open();
        const QString order = QLatin1String(direction).isEmpty()
                                  ? QStringLiteral("terrname asc nulls first, npp")
                                  : QStringLiteral("terrname desc nulls last, npp desc");
        const QStringList expected =
            centralColumn(QStringLiteral("select npp from klv_ps_lpu_v order by ") + order);
        // More rows than two packets, so the walk crosses packet boundaries where the ties and
        // NULLs of terrname must neither move nor repeat.
        ASSERT_GT(expected.size(), 2 * RegisterProtocol::PacketRows);
        EXPECT_EQ(walk(dataSet, QStringLiteral("npp")), expected);

        // Opened at a row, the data set stands on it.
        for (const int at : {0, 33, int(expected.size()) - 1}) {
            // Closed first, so each openAt opens anew; the cases are the first row, row 33 and the
            // last row, and each must report its own position.
            dataSet.close();
            ASSERT_TRUE(dataSet.openAt({QStringLiteral("NPP")}, {expected[at]}));
            EXPECT_EQ(dataSet.recNo(), at);
            EXPECT_EQ(dataSet.fieldText(QStringLiteral("npp")), expected[at]);
        }
        // A key that no row holds makes openAt return false.
        EXPECT_FALSE(dataSet.openAt({QStringLiteral("NPP")}, {QStringLiteral("999999")}));
    }
}

TEST_F(RemoteRowsTest, ACodeIsLookedUpByItsValueTakenLiterally)
{
    // With a bare table name, the name is looked up as a literal value: the insurer whose name
    // holds quotes and SQL is found once, and the data set then stands on its row, SMO_ID 77.
    EXPECT_EQ(CountByKey(&dataSet, QStringLiteral("klv_ps_smo"), QStringLiteral("NAME"), OddInsurerName), 1);
    EXPECT_EQ(FieldInt(QStringLiteral("SMO_ID"), &dataSet), 77);
    // A value shaped like an injected condition matches nothing, being compared as text.
    EXPECT_EQ(CountByKey(&dataSet, QStringLiteral("klv_ps_smo"), QStringLiteral("NAME"),
                         QStringLiteral("x' or '1'='1")),
              0);
    // Given a whole select instead of a table name, the look-up also works and stands on the row
    // found.
    EXPECT_EQ(CountByKey(&dataSet, QStringLiteral("select * from klv_ps_mkb t order by nmkb"),
                         QStringLiteral("KMKB"), QStringLiteral("I10")),
              1);
    EXPECT_EQ(FieldText(QStringLiteral("NMKB"), &dataSet),
              QStringLiteral("Эссенциальная (первичная) гипертензия"));
    // Checked on the central database itself: the name holding "drop table" left all four insurers
    // in place.
    EXPECT_EQ(centralColumn(QStringLiteral("select count(*) from klv_ps_smo")).value(0).toInt(), 4)
        << "the insurers are all still there";
}

TEST_F(RemoteRowsTest, WhatTheServerDoesNotServeIsRefusedWithItsReason)
{
    // Gives the text of the Error that open() throws, or an empty string when the statement is
    // served.
    const auto refusal = [this](const QString& sql) {
        dataSet.setSql(sql);
        try {
            dataSet.open();
        } catch (const Error& e) {
            return e.text();
        }
        return QString();
    };
    // Each refusal names its cause: a table the server does not serve, a column it does not serve
    // for an order, and, under one common prefix, two statements, a join of two tables, or a
    // parameter.
    EXPECT_EQ(refusal(QStringLiteral("select * from klv_ps_policy")),
              QStringLiteral("Таблица \"klv_ps_policy\" не предоставляется сервером реестра"));
    EXPECT_EQ(refusal(QStringLiteral("select * from klv_ps_mkb order by fullname")),
              QStringLiteral("Столбец \"fullname\" таблицы klv_ps_mkb не предоставляется сервером реестра"));
    EXPECT_TRUE(refusal(QStringLiteral("select * from klv_ps_mkb order by kmkb; select 1"))
                    .startsWith(QStringLiteral("Запрос не может быть выполнен через сервер реестра")));
    EXPECT_TRUE(refusal(QStringLiteral("select * from klv_ps_mkb m, klv_ps_smo s"))
                    .startsWith(QStringLiteral("Запрос не может быть выполнен через сервер реестра")));
    EXPECT_TRUE(refusal(QStringLiteral("select * from klv_ps_mkb where kmkb like :k"))
                    .startsWith(QStringLiteral("Запрос не может быть выполнен через сервер реестра")));

    // A served table does open, but its rows are read-only: edit and insert both throw.
    dataSet.setSql(QStringLiteral("select * from klv_ps_mkb"));
    dataSet.open();
    EXPECT_THROW(dataSet.edit(), Error);
    EXPECT_THROW(dataSet.insert(), Error);
}

} // namespace
