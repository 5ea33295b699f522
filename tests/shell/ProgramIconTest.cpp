// Every window of the program shows the program's own icon: the main window, its registers and
// cards (MDI children, whose title bar would otherwise show the toolkit's logo) and its dialogs.

#include "shell/ui/ProgramIcon.h"
#include "appeals/ui/AppealCommands.h"
#include "framework/ui/TFormDirEh.h"
#include "mee/ui/MeeCommands.h"
#include "shell/ui/TFormMain.h"
#include "support/ProgramRun.h"
#include "support/WindowDriving.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <gtest/gtest.h>

namespace {

// Checks that the program's own icon is drawn and appears on the main window, on each MDI
// sub-window and on the dialogs. Icons are rendered to images so that icons from different sources
// can be compared pixel by pixel. The second test starts a run with commands installed, opens
// three sub-windows, then drives two modal dialogs through queued steps.
const QString Guid = QStringLiteral("{11111111-2222-3333-4444-555555555555}");

QImage image(const QIcon& icon)
{
    // Rendering at one size and converting to one pixel format lets QImage equality compare the
    // drawn pixels.
    return icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(ProgramIcon, IsDrawnFromTheProgramsOwnPicture)
{
    const QImage own = image(ProgramIcon());
    ASSERT_FALSE(own.isNull()) << "the SVG icon engine (libqt6svg6) draws it";
    EXPECT_NE(own, image(QApplication::style()->standardIcon(QStyle::SP_TitleBarMenuButton)))
        << "not the toolkit's logo";
}

TEST(ProgramIcon, EveryWindowShowsIt)
{
    ProgramRun run;
    run.prepareInsurer(Guid);
    ASSERT_TRUE(run.start([](TFormMain& window) {
        InstallAppealCommands(window);
        InstallMeeCommands(window);
    }));
    run.showMain();
    const QImage own = image(ProgramIcon());
    EXPECT_EQ(image(run.window()->windowIcon()), own);

    // The registers and a card: the sub-windows' title bars.
    for (const char* command : {"ActionDirCompl", "ActionDirMee", "ActionComplIns"}) {
        run.window()->Action(QString::fromLatin1(command))->trigger();
        // Processing events after each command lets its sub-window appear before the next command
        // runs and before the list is read.
        QCoreApplication::processEvents();
    }
    const QList<QMdiSubWindow*> children = run.window()->MdiArea()->subWindowList();
    ASSERT_EQ(children.size(), 3);
    for (QMdiSubWindow* child : children)
        EXPECT_EQ(image(child->windowIcon()), own) << child->windowTitle().toStdString();

    // The dialogs.
    ModalSteps steps;
    QStringList dialogs;
    // One step is queued for each of the two dialogs before either opens. Each step closes its
    // dialog, so the next command can run.
    for (int i = 0; i < 2; ++i) {
        steps.then([&](QWidget* dialog) {
            dialogs << dialog->windowTitle();
            EXPECT_EQ(image(dialog->windowIcon()), own) << dialog->windowTitle().toStdString();
            dialog->close();
        });
    }
    run.window()->Action(QStringLiteral("ActionAbout"))->trigger();
    run.window()->Action(QStringLiteral("ActionNews"))->trigger();
    // The titles confirm that both dialogs were reached, in the order they were opened.
    EXPECT_EQ(dialogs, QStringList({QStringLiteral("О программе"), QStringLiteral("Что нового?")}));
}

} // namespace
