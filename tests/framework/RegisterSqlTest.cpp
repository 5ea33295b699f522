/*
 * Tests RegisterSql, which builds one statement from its select, where, filter and order parts and
 * merges the parameters of each part. It also tests InListCondition, which turns a list of keys
 * into one numbered parameter per key. A TestRegister over 30 appeals then runs the same parts
 * against the test database.
 */
#include "RegisterTestSupport.h"

#include "framework/RegisterSql.h"

#include <gtest/gtest.h>

namespace {

TEST(RegisterSql, TheStatementIsSelectWhereFilterOrderInThisOrder)
{
    RegisterSql sql;
    sql.SqlSelect = QStringLiteral("select * from files where 1=1");
    sql.SqlWhereDefault = QStringLiteral(" and loaded > 0");
    // The parameter is given as "name" but is expected back as NAME, so parameter names come out
    // in upper case.
    sql.SetWhere(QStringLiteral(" and name like :NAME"), {{QStringLiteral("name"), QStringLiteral("%a%")}});
    sql.SetFilter(QStringLiteral(" and in_dat >= :YB"),
                  {{QStringLiteral("YB"), QStringLiteral("2024-01-01")}});
    sql.SqlOrder = QStringLiteral(" order by file_id desc");
    // SqlWhereDefault does not appear because SetWhere has replaced the where part. The parts are
    // joined as select, where, filter, order.
    EXPECT_EQ(sql.Statement(),
              QStringLiteral("select * from files where 1=1 and name like :NAME and in_dat >= "
                             ":YB order by file_id desc"));
    EXPECT_EQ(sql.Params(), (QVariantMap{{QStringLiteral("NAME"), QStringLiteral("%a%")},
                                         {QStringLiteral("YB"), QStringLiteral("2024-01-01")}}));

    // ClearWhere puts SqlWhereDefault back as the where part and drops only the parameters that
    // came with the search.
    sql.ClearWhere();
    EXPECT_EQ(sql.SqlWhere, QStringLiteral(" and loaded > 0"));
    EXPECT_FALSE(sql.Params().contains(QStringLiteral("NAME"))) << "the search's parameters go with it";
    EXPECT_TRUE(sql.Params().contains(QStringLiteral("YB"))) << "the filter stays";
}

TEST(RegisterSql, AListOfKeysBecomesOneParameterPerKey)
{
    QVariantMap params;
    EXPECT_EQ(InListCondition(QStringLiteral("c.file_id"), {7, 9}, QStringLiteral("FILE"), params),
              QStringLiteral(" and c.file_id in (:FILE1, :FILE2)"));
    EXPECT_EQ(params, (QVariantMap{{QStringLiteral("FILE1"), 7}, {QStringLiteral("FILE2"), 9}}));

    QVariantMap none;
    // An empty key list gives " and 1=0", which matches no row, instead of an empty "in ()". The
    // parameter map stays untouched.
    EXPECT_EQ(InListCondition(QStringLiteral("c.file_id"), {}, QStringLiteral("FILE"), none),
              QStringLiteral(" and 1=0"));
    EXPECT_TRUE(none.isEmpty());
}

class RegisterSqlWindowTest : public ::testing::Test
{
protected:
    // Appeals 1 to 30 on one new workplace.
    void SetUp() override { AddAppeals(database, database.addWorkplace(), 30); }

    TestDatabase database;
    MessageScript messages;
};

TEST_F(RegisterSqlWindowTest, TheRegisterRunsItsFilterAndBindsEveryPartsParameters)
{
    TestRegister window;
    // The parameter is named MaxNumb and the text uses :MAXNUMB, so binding ignores case. Numbers
    // up to 12 pass the filter.
    window.Sql.SetFilter(QStringLiteral(" and c.in_numb <= :MAXNUMB"), {{QStringLiteral("MaxNumb"), 12}});
    window.ComboBoxFind->setCurrentIndex(2); // "...все": the test register's own search adds nothing
    window.RunFind();
    EXPECT_EQ(window.GetDataSet()->recordCount(), 12);

    QVariantMap keys;
    // The keys 3, 5 and 20 become K1 to K3. Only 3 and 5 also pass the filter, which stays in
    // force with the where part.
    window.Sql.SetWhere(InListCondition(QStringLiteral("c.in_numb"), {3, 5, 20}, QStringLiteral("K"), keys),
                        keys);
    window.Requery();
    EXPECT_EQ(window.GetDataSet()->recordCount(), 2) << "20 lies outside the filter";

    // Clearing drops the key list but keeps the filter, so the count goes back to 12.
    window.ClearFindCondition();
    EXPECT_EQ(window.GetDataSet()->recordCount(), 12) << "clearing the search keeps the filter";
}

} // namespace
