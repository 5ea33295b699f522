/*
 * Checks how a typed policy number becomes a query condition, then uses that condition against a
 * live central register. The first test calls ChoosePolicyCondition alone, with no database. It
 * compares the condition text, its bound values, the number as shown back and the matchesNothing
 * flag. The fixture starts a register under one named connection before each server test and
 * removes that connection afterwards. Against it, LookUpPerson must tell found, not found and
 * failed apart.
 */
#include "registerclient/PersonLookup.h"
#include "support/CentralRegister.h"
#include "support/PgServer.h"

#include <QSqlDatabase>
#include <gtest/gtest.h>

namespace {

// Name of the Qt SQL connection that StartCentralRegister sets up, central() finds and TearDown
// removes.
const QString Connection = QStringLiteral("person_lookup_test");

TEST(PersonLookup, TheTypedNumberChoosesItsCondition)
{
    struct Case
    {
        const char* typed;
        const char* shown;
        const char* condition;
        QVariantList values;
        bool matchesNothing;
    };
    // The typed text reaches only the values, never the condition. In the SQL case the condition
    // stays fixed and the first two words become number and series. A series is shown after its
    // number, with outer spaces dropped and a missing space between letters and digits accepted.
    // For sixteen digits the expected values are the whole number, the eight characters after the
    // first two, and the next five as an integer (34567). Text of no known form, such as 12ab45,
    // keeps a ten-digit condition with 0 but is flagged to match nothing.
    const Case cases[] = {
        {"1234567890", "1234567890", " and NPOLICE=?", {1234567890LL}, false},
        {"7750000012345678",
         "7750000012345678",
         " and UIP=? and UIPFACET=? and UIPNPP=? and VPOLIC=3",
         {QStringLiteral("7750000012345678"), QStringLiteral("50000012"), 34567},
         false},
        {" АБ 123456 ",
         "123456 АБ",
         " and NPOLIC=? and SPOLIC=? ",
         {QStringLiteral("123456"), QStringLiteral("АБ")},
         false},
        {"АБВ123456",
         "123456 АБВ",
         " and NPOLIC=? and SPOLIC=? ",
         {QStringLiteral("123456"), QStringLiteral("АБВ")},
         false},
        {"12345'; drop table x",
         "12345'; drop table x",
         " and NPOLIC=? and SPOLIC=? ",
         {QStringLiteral("12345';"), QStringLiteral("drop")},
         false},
        {"12ab45", "12ab45", " and NPOLICE=?", {0LL}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const PolicyCondition chosen = ChoosePolicyCondition(QString::fromUtf8(c.typed));
        EXPECT_EQ(chosen.number, QString::fromUtf8(c.shown));
        EXPECT_EQ(chosen.condition, QString::fromUtf8(c.condition));
        EXPECT_EQ(chosen.values, c.values);
        EXPECT_EQ(chosen.matchesNothing, c.matchesNothing);
    }
}

class PersonLookupServer : public ::testing::Test
{
protected:
    // StartCentralRegister may skip the test or record a fatal failure; gtest still runs TearDown
    // after SetUp, so the connection is removed either way.
    void SetUp() override
    {
        StartCentralRegister(server, Connection);
        if (IsSkipped() || HasFatalFailure())
            return;
    }
    void TearDown() override { RemoveCentralConnection(Connection); }
    // Passing false hands back the connection as it stands without opening it, so after a test
    // closes it later lookups see it closed rather than reopened.
    QSqlDatabase central() const { return QSqlDatabase::database(Connection, false); }

    PgServer server;
};

TEST_F(PersonLookupServer, FindsThePersonByEachFormOfTheNumber)
{
    struct Case
    {
        const char* typed;
        const char* fio;
        const char* shown;
    };
    const Case cases[] = {
        {"1234567890", "СМИРНОВА АННА ПЕТРОВНА", "1234567890"},
        {"7750000012345678", "КОВАЛЕВ ИГОРЬ", "7750000012345678"},
        {"123456 АБВ", "ЛЕБЕДЕВ ОЛЕГ ИВАНОВИЧ", "123456 АБВ"},
        {"АБВ 123456", "ЛЕБЕДЕВ ОЛЕГ ИВАНОВИЧ", "123456 АБВ"},
        {"АБВ123456", "ЛЕБЕДЕВ ОЛЕГ ИВАНОВИЧ", "123456 АБВ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Every spelling of the third policy must find the same person and show the number as
        // number then series, whatever order or spacing was typed.
        const PersonLookupResult found = LookUpPerson(central(), QString::fromUtf8(c.typed));
        ASSERT_EQ(found.status, PersonLookupStatus::Found) << found.error.toStdString();
        EXPECT_EQ(found.person.fio, QString::fromUtf8(c.fio));
        EXPECT_EQ(found.number, QString::fromUtf8(c.shown));
    }
}

// The first policy's row must fill every field the card shows, including the insurer and office
// names read along with the person.
TEST_F(PersonLookupServer, ReadsWhatTheCardFillsIn)
{
    const PersonLookupResult found = LookUpPerson(central(), QStringLiteral("1234567890"));
    ASSERT_EQ(found.status, PersonLookupStatus::Found) << found.error.toStdString();
    EXPECT_EQ(found.person.birthDate, QDate(1980, 5, 17));
    EXPECT_EQ(found.person.sex, 0);
    EXPECT_EQ(found.person.status, 1);
    EXPECT_EQ(found.person.company, QStringLiteral("СК Велмарск-Мед"));
    EXPECT_EQ(found.person.address, QStringLiteral("г. Велмарск, ул. Садовая, д. 12, кв. 4"));
    EXPECT_EQ(found.person.officeShortName, QStringLiteral("Офис на Ленина"));
}

TEST_F(PersonLookupServer, NotFoundAndFailureAreToldApart)
{
    // Each input must find no row: a short number, unknown numbers of both forms, text of no form,
    // and text carrying quotes and SQL; the lookup after the loop shows the policy table was left
    // intact.
    for (const char* typed :
         {"999", "7750000099999999", "654321 ЯЯ", "12ab45", "'; drop table klv_ps_policy; --"}) {
        SCOPED_TRACE(typed);
        EXPECT_EQ(LookUpPerson(central(), QString::fromUtf8(typed)).status, PersonLookupStatus::NotFound);
    }
    EXPECT_EQ(LookUpPerson(central(), QStringLiteral("1234567890")).status, PersonLookupStatus::Found)
        << "the register is still there";

    // Once the named connection is closed, the next lookup must fail rather than report not found,
    // and the failure must carry an error text.
    central().close();
    const PersonLookupResult closed = LookUpPerson(central(), QStringLiteral("1234567890"));
    EXPECT_EQ(closed.status, PersonLookupStatus::Failed);
    EXPECT_FALSE(closed.error.isEmpty());
}

} // namespace
