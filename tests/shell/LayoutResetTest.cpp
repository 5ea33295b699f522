/*
 * Checks ResetColumnLayouts and ResetWindowLayouts against the settings store. storeLayouts writes
 * column lists, window geometry, toolbar state and unrelated values, such as the operator and the
 * database connection, under several groups. The column reset must remove only the three
 * column-list values from each group. The window reset must drop whole window groups and leave the
 * rest untouched. With a main window given, both resets first try to close the child windows. A
 * register that refuses to close stops the reset with a message and leaves the settings as they
 * were.
 */
#include "shell/ui/LayoutReset.h"
#include "framework/sSettings.h"
#include "shell/ui/TFormMain.h"
#include "support/ProgramRun.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QSqlQuery>
#include <QToolBar>
#include <gtest/gtest.h>

namespace layout_fakes {

// An appeals register with unsaved work: it refuses to close while told so.
class TFormDirCompl : public QWidget
{
    Q_OBJECT

public:
    // While true, closeEvent ignores the event, so closing this widget reports failure.
    bool refuseClose = true;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (refuseClose)
            event->ignore();
        else
            event->accept();
    }
};

} // namespace layout_fakes

namespace {

// The column values hold backtick-separated lists. Groups named by form class and groups named by
// a register's Russian title are both written, so each reset is checked against both kinds of
// group.
void storeLayouts()
{
    RegWriteString(QStringLiteral("TFormDirCompl"), QStringLiteral("AllField"),
                   QStringLiteral("d_name`in_dat"));
    RegWriteString(QStringLiteral("TFormDirCompl"), QStringLiteral("AllCaption"), QStringLiteral("ФИО`Дата"));
    RegWriteString(QStringLiteral("TFormDirCompl"), QStringLiteral("AllWidth"), QStringLiteral("120`80"));
    RegWriteString(QStringLiteral("TFormDirCompl"), QStringLiteral("Year"), QStringLiteral("2023"));
    RegWriteString(QStringLiteral("Реестр анкет проведения опроса 2-го уровня в стационаре"),
                   QStringLiteral("AllField"), QStringLiteral("a`b"));
    RegWriteString(QStringLiteral("Реестр анкет пациентов стационара"), QStringLiteral("Geometry"),
                   QStringLiteral("g"));
    RegWriteString(QStringLiteral("TFormMain"), QStringLiteral("Geometry"), QStringLiteral("g"));
    RegWriteString(QStringLiteral("VisualSettings"), QStringLiteral("ToolbarState"), QStringLiteral("s"));
    // An empty group writes a top-level value; the window reset must keep it.
    RegWriteString({}, QStringLiteral("OperFIO"), QStringLiteral("Петрова А.И."));
    // The database connection setting must survive both resets.
    RegWriteString(QStringLiteral("DB"), QStringLiteral("ConnectionString"),
                   QStringLiteral("FILE NAME=Orvela.udl"));
}

TEST(LayoutReset, ColumnResetForgetsOnlyTheColumnLists)
{
    TestProgramFolder folder;
    storeLayouts();
    // With nullptr there are no child windows to close, so the reset goes straight to the
    // settings.
    ResetColumnLayouts(nullptr);
    for (const char* value : {"AllField", "AllCaption", "AllWidth"})
        EXPECT_FALSE(RegValueExists(QStringLiteral("TFormDirCompl"), QString::fromUtf8(value))) << value;
    EXPECT_FALSE(RegValueExists(QStringLiteral("Реестр анкет проведения опроса 2-го уровня в стационаре"),
                                QStringLiteral("AllField")));
    // Other values in a group that loses its column lists stay.
    EXPECT_EQ(RegReadString(QStringLiteral("TFormDirCompl"), QStringLiteral("Year")), QStringLiteral("2023"));
    EXPECT_TRUE(
        RegValueExists(QStringLiteral("Реестр анкет пациентов стационара"), QStringLiteral("Geometry")));
    EXPECT_TRUE(RegValueExists(QStringLiteral("TFormMain"), QStringLiteral("Geometry")));
    // No value was ever written under this group, and the column reset must not bring it into
    // being.
    EXPECT_FALSE(RegKeyExists(QStringLiteral("TFormDirMee"))) << "a missing group is not created";
}

TEST(LayoutReset, WindowResetForgetsTheWindowGroupsOnly)
{
    TestProgramFolder folder;
    storeLayouts();
    // Each of the five groups checked below is removed as a whole, geometry and toolbar state
    // included.
    ResetWindowLayouts(nullptr);
    for (const char* group :
         {"TFormDirCompl", "Реестр анкет пациентов стационара",
          "Реестр анкет проведения опроса 2-го уровня в стационаре", "TFormMain", "VisualSettings"})
        EXPECT_FALSE(RegKeyExists(QString::fromUtf8(group))) << group;
    EXPECT_EQ(RegReadString({}, QStringLiteral("OperFIO")), QStringLiteral("Петрова А.И."));
    EXPECT_EQ(RegReadString(QStringLiteral("DB"), QStringLiteral("ConnectionString")),
              QStringLiteral("FILE NAME=Orvela.udl"));
}

TEST(LayoutReset, AnAppealsRegisterThatStaysOpenStopsBothResets)
{
    ProgramRun run;
    // A sets row is written before start, so start finds a workplace and does not prompt for one.
    run.prepareDatabase([](QSqlDatabase db) {
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(
            QStringLiteral("insert into sets (GUID_, CLIENT, VER, SMO) "
                           "values ('{0A1B2C3D-0000-4000-8000-00000000ABCD}', 'Филиал', '0.98', 1)")));
    });
    ASSERT_TRUE(run.start());
    TFormMain& w = *run.window();
    auto* appeals = new layout_fakes::TFormDirCompl;
    // A refusing register and a plain widget: the plain one can close, the register cannot.
    w.AddChild(appeals);
    w.AddChild(new QWidget);
    storeLayouts();

    ResetWindowLayouts(&w);
    ResetColumnLayouts(&w);
    EXPECT_EQ(run.messages().texts(), QStringList({QStringLiteral("Сначала закройте все окна"),
                                                   QStringLiteral("Сначала закройте все окна")}));
    EXPECT_TRUE(RegValueExists(QStringLiteral("TFormDirCompl"), QStringLiteral("AllField")));
    EXPECT_TRUE(RegValueExists(QStringLiteral("TFormMain"), QStringLiteral("Geometry")));
    // The closable child was closed before the refusal was noticed; only the refusing register
    // remains.
    EXPECT_EQ(w.ChildWindows(), QList<QWidget*>({appeals})) << "the other windows were closed";

    run.messages().clear();
    // The register now accepts close, so the next reset can close every child and go on.
    appeals->refuseClose = false;
    auto* surveys = w.findChild<QToolBar*>(QStringLiteral("ToolbarForms"));
    // Hiding a toolbar and shrinking the window make the restoration visible in the checks below.
    surveys->hide();
    w.resize(500, 300);
    ResetWindowLayouts(&w);
    EXPECT_TRUE(run.messages().shown().isEmpty());
    EXPECT_TRUE(w.ChildWindows().isEmpty());
    EXPECT_FALSE(RegKeyExists(QStringLiteral("TFormMain")));
    EXPECT_FALSE(surveys->isHidden()) << "the toolbars are back in their designed places";
    // The window reset brings the main window back to its designed size of 1024 by 720.
    EXPECT_EQ(w.size(), QSize(1024, 720));
}

} // namespace

#include "LayoutResetTest.moc"
