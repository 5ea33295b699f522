// The size the registers open at on first use, in the main window at its default size: large
// enough for their columns, never beyond the main window or the screen, and a size the user gave
// a register before comes back.

#include "appeals/ui/AppealCommands.h"
#include "framework/ui/TFormDirEh.h"
#include "mee/ui/MeeCommands.h"
#include "questionnaires/ui/FormCommands.h"
#include "shell/ui/TFormMain.h"
#include "support/ProgramRun.h"
#include "support/WindowDriving.h"
#include "workplaces/ui/WorkplaceCommands.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString Guid = QStringLiteral("{11111111-2222-3333-4444-555555555555}");

class RegisterSizeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        run.prepareInsurer(Guid);
        ASSERT_TRUE(run.start([](TFormMain& w) {
            InstallAppealCommands(w);
            InstallMeeCommands(w);
            InstallFormCommands(w);
            InstallWorkplaceCommands(w);
        }));
        main().show(); // at the size it gives itself on first start
        QApplication::setActiveWindow(&main());
        QCoreApplication::processEvents();
    }

    TFormMain& main() { return *run.window(); }
    QRect mdiArea() { return main().MdiArea()->viewport()->rect(); }

    // The register the main window's command opens in its area, and the sub-window holding it.
    QMdiSubWindow* open(const QString& command)
    {
        main().Action(command)->trigger();
        QCoreApplication::processEvents();
        QWidget* child = main().ActiveChild();
        return child ? qobject_cast<QMdiSubWindow*>(child->parentWidget()) : nullptr;
    }

    // Closed as the user closes it (Esc), which stores its placement.
    static void closeRegister(QMdiSubWindow* sub)
    {
        auto* reg = qobject_cast<TFormDirEh*>(sub->widget());
        ASSERT_NE(reg, nullptr);
        reg->ActionCancelEdit->trigger();
        QCoreApplication::processEvents();
    }

    ProgramRun run;
};

const char* const MdiRegisters[] = {"ActionDirCompl", "ActionDirMee", "ActionDirForm3", "ActionDirForm10"};

TEST_F(RegisterSizeTest, EveryRegisterFirstOpensLargeWithinTheMainWindow)
{
    ASSERT_EQ(main().size(), QSize(1024, 720));
    for (const char* command : MdiRegisters) {
        QMdiSubWindow* sub = open(QString::fromLatin1(command));
        ASSERT_NE(sub, nullptr) << command;
        EXPECT_TRUE(mdiArea().contains(sub->geometry()))
            << command << ": " << sub->geometry().width() << "x" << sub->geometry().height() << " at "
            << sub->x() << "," << sub->y();
        EXPECT_GE(sub->width(), 800) << command;
        EXPECT_GE(sub->height(), 500) << command;
        // Nothing of the register is cut off: it has at least the room its controls need.
        QWidget* reg = sub->widget();
        EXPECT_GE(reg->width(), reg->minimumSizeHint().width()) << command;
        sub->close();
        QCoreApplication::processEvents();
    }
}

TEST_F(RegisterSizeTest, TheAppealFlagsWrapToShowEveryOneInTheRegister)
{
    QMdiSubWindow* sub = open(QStringLiteral("ActionDirCompl"));
    ASSERT_NE(sub, nullptr);
    QWidget* reg = sub->widget();
    const QList<QCheckBox*> flags = reg->findChildren<QCheckBox*>();
    ASSERT_GE(flags.size(), 10);
    for (const QCheckBox* flag : flags) {
        if (!flag->isVisible())
            continue;
        const QRect inRegister(flag->mapTo(reg, QPoint(0, 0)), flag->size());
        const QRect inArea(flag->mapTo(main().MdiArea()->viewport(), QPoint(0, 0)), flag->size());
        EXPECT_TRUE(reg->rect().contains(inRegister) && mdiArea().contains(inArea))
            << flag->text().toStdString();
    }
}

TEST_F(RegisterSizeTest, ASizeTheUserGaveComesBack)
{
    for (const char* command : {"ActionDirCompl", "ActionDirForm10"}) {
        QMdiSubWindow* sub = open(QString::fromLatin1(command));
        ASSERT_NE(sub, nullptr) << command;
        sub->setGeometry(40, 30, 700, 420);
        closeRegister(sub);
        sub = open(QString::fromLatin1(command));
        ASSERT_NE(sub, nullptr) << command;
        EXPECT_EQ(sub->geometry(), QRect(40, 30, 700, 420)) << command;
        sub->close();
        QCoreApplication::processEvents();
    }
}

// The lists that open as windows of their own: within the screen and over most of the main window.
TEST_F(RegisterSizeTest, ListWindowsFirstOpenLargeWithinTheScreen)
{
    const QRect screen = main().screen()->availableGeometry();
    const QRect area = screen.intersected(main().geometry());
    for (const char* command : {"ActionDirQuest", "ActionDirSets"}) {
        QRect opened;
        ModalSteps user;
        user.then<TFormDirEh>([&](TFormDirEh* list) {
            opened = list->frameGeometry();
            QTest::keyClick(list->DBGrid1, Qt::Key_Escape);
        });
        main().Action(QString::fromLatin1(command))->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(user.done()) << command;
        EXPECT_TRUE(screen.contains(opened)) << command;
        EXPECT_GE(opened.width(), std::min(800, area.width() * 3 / 4)) << command;
        EXPECT_GE(opened.height(), std::min(500, area.height() * 3 / 4)) << command;
    }
}

} // namespace
