/*
 * Starts the program on a prepared database and checks the connection to the central server:
 * whether it opens, which three central commands are visible, the main window title, and that no
 * message is shown. Every run gets a workplace row from addWorkplace. The server-backed test is
 * skipped when its test server cannot start, and each table case runs in its own ProgramRun.
 */
#include "framework/sSettings.h"
#include "shell/ui/TFormMain.h"
#include "support/PgServer.h"
#include "support/ProgramRun.h"

#include <QAction>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Inserts the one workplace row whose client name and version appear in the expected window
// titles.
void addWorkplace(QSqlDatabase db)
{
    QSqlQuery query(db);
    ASSERT_TRUE(
        query.exec(QStringLiteral("insert into sets (GUID_, CLIENT, VER, SMO) "
                                  "values ('{0A1B2C3D-0000-4000-8000-00000000ABCD}', 'Филиал', '0.98', 1)")));
}

struct CentralCommands
{
    bool saveDirs;
    bool fillIn;
    bool upload;
};

// Reads the visibility of the three central-server actions, in the field order of CentralCommands.
CentralCommands visibleCentralCommands(const TFormMain& window)
{
    return {window.Action(QStringLiteral("ActionSaveDirs"))->isVisible(),
            window.Action(QStringLiteral("ActionImportDRAndPolFromOracle"))->isVisible(),
            window.Action(QStringLiteral("ActionExportToOracle"))->isVisible()};
}

TEST(CentralConnection, WithoutItsConnectionFileNothingIsShownAndNobodyIsTold)
{
    // No connection file is written here. So even with both settings on, the central connection
    // stays closed, no command is shown and nothing is reported to the user.
    ProgramRun run;
    RegWriteString({}, QStringLiteral("ConnectToOracle"), QStringLiteral("1"));
    RegWriteString({}, QStringLiteral("ExportToOracle"), QStringLiteral("1"));
    run.prepareDatabase(addWorkplace);
    ASSERT_TRUE(run.start());
    EXPECT_FALSE(run.dm().CentralConnected());
    const CentralCommands shown = visibleCentralCommands(*run.window());
    EXPECT_FALSE(shown.saveDirs || shown.fillIn || shown.upload);
    EXPECT_TRUE(run.messages().shown().isEmpty());
    EXPECT_EQ(run.window()->windowTitle(), QStringLiteral("Орвела [версия 0.98] Филиал"));
}

TEST(CentralConnection, AServerNamedByTheConnectionFileShowsTheCentralCommands)
{
    PgServer server;
    if (!server.started())
        GTEST_SKIP() << server.error().toStdString();

    struct Case
    {
        const char* what;
        QString connectToOracle;
        QString exportToOracle;
        bool connected;
        CentralCommands shown;
    };
    // With the connection setting on, an empty export setting hides only the upload command. With
    // it set to "0", nothing connects or shows even though the file exists.
    const Case cases[] = {
        {"connected, upload allowed", QStringLiteral("1"), QStringLiteral("1"), true, {true, true, true}},
        {"connected, upload not allowed", QStringLiteral("1"), QString(), true, {true, true, false}},
        {"not configured", QStringLiteral("0"), QStringLiteral("1"), false, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun run;
        // The connection file is filled with the test server's details before start, so only the
        // two settings differ between cases.
        run.writeFile(QStringLiteral("OrvelaOra.udl"), server.connectionFileText());
        RegWriteString({}, QStringLiteral("ConnectToOracle"), c.connectToOracle);
        RegWriteString({}, QStringLiteral("ExportToOracle"), c.exportToOracle);
        run.prepareDatabase(addWorkplace);
        ASSERT_TRUE(run.start());
        EXPECT_EQ(run.dm().CentralConnected(), c.connected);
        const CentralCommands shown = visibleCentralCommands(*run.window());
        EXPECT_EQ(shown.saveDirs, c.shown.saveDirs);
        EXPECT_EQ(shown.fillIn, c.shown.fillIn);
        EXPECT_EQ(shown.upload, c.shown.upload);
        EXPECT_EQ(run.window()->windowTitle(),
                  c.connected ? QStringLiteral("Орвела [версия 0.98] [подкл. к базе TARVIS] Филиал")
                              : QStringLiteral("Орвела [версия 0.98] Филиал"));
        if (c.connected) {
            // Asking the server for current_user confirms the connection logged in as the user
            // named in the connection file.
            QSqlQuery query(run.dm().Central());
            ASSERT_TRUE(query.exec(QStringLiteral("select current_user")));
            ASSERT_TRUE(query.next());
            EXPECT_EQ(query.value(0).toString(), server.user());
        }
        EXPECT_TRUE(run.messages().shown().isEmpty());
    }
}

} // namespace
