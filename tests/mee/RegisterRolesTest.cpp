/*
 * Checks the appeals and MEE registers through the main window's generic actions: a print action
 * follows whether there is a current record, F2 opens a card child, and while that card is active
 * the register and its opening action are disabled. Each case opens a register by its action name,
 * searches every record, then opens and closes a card.
 */
#include "MeeWindowsFixture.h"

#include "framework/ui/ChildRoles.h"
#include "framework/ui/DirGrid.h"

#include <QMdiSubWindow>

namespace {

// The appeals and MEE registers as the main window sees them: through their roles, whatever their
// classes are called.
TEST_F(MeeWindowsTest, TheRegistersPlayTheirRolesInTheMainWindow)
{
    // One appeal and one act are seeded, so each register has one record to find.
    run.exec(QStringLiteral("insert into compl (guid_, in_dat, in_numb, d_name, d_type) values "
                            "(?, '2025-02-14', 5, 'ПЕТРОВ ПЕТР', 0)"),
             {Guid});
    insertAct({{"d_name", "ИВАНОВ ИВАН"}, {"in_dat", "2025-02-01"}, {"in_numb", "1"}});

    struct Case
    {
        const char* registerCommand;
        const char* recordCommand; // prints the current record
        QString currentWorkplace;  // where the questionnaire reports start
    };
    const Case cases[] = {
        {"ActionDirCompl", "ActionRepCard", Guid},
        {"ActionDirMee", "ActionRepCardMee", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.registerCommand);
        auto* window = qobject_cast<TFormDirEh*>(run.showAndRun(QString::fromLatin1(c.registerCommand)));
        ASSERT_TRUE(window);
        QAction* print = main().Action(QString::fromLatin1(c.recordCommand));
        // UpdateActions refreshes the enabled state before it is read.
        main().UpdateActions();
        EXPECT_FALSE(print->isEnabled()) << "the register opens empty";

        // Index 0 of the search kind lists every record.
        window->ComboBoxFind->setCurrentIndex(0); // every record
        QTest::keyClick(window->EditFind->lineEdit(), Qt::Key_Return);
        main().UpdateActions();
        EXPECT_TRUE(print->isEnabled()) << "its current record can be printed";
        EXPECT_EQ(window->CurrentRecordWorkplace(), c.currentWorkplace);

        // The main window is made active so that F2 from the grid reaches it and opens the card.
        QApplication::setActiveWindow(&main());
        window->DBGrid1->setFocus();
        QTest::keyClick(window->DBGrid1, Qt::Key_F2);
        QCoreApplication::processEvents();
        auto* card = dynamic_cast<CardChild*>(main().ActiveChild());
        ASSERT_TRUE(card) << "F2 opens a card";
        main().UpdateActions();
        EXPECT_FALSE(window->isEnabled()) << "the register takes no input while its card is active";
        EXPECT_FALSE(main().Action(QString::fromLatin1(c.registerCommand))->isEnabled());

        // Closing the card's subwindow re-enables the register.
        main().ActiveChild()->parentWidget()->close();
        QCoreApplication::processEvents();
        main().UpdateActions();
        EXPECT_TRUE(window->isEnabled()) << "and takes it again once no card is open";
        window->parentWidget()->close();
        QCoreApplication::processEvents();
    }
}

} // namespace
