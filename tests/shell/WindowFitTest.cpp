// Every window of the program opens wholly within the screen, and a card wholly within the main
// window, at a size that shows its controls, whatever placement was kept for it from an earlier run
// (another screen, a window dragged off, a window made small).

#include "appeals/ui/AppealCommands.h"
#include "framework/sSettings.h"
#include "mee/ui/MeeCommands.h"
#include "questionnaires/ui/FormCommands.h"
#include "shell/ui/TFormMain.h"
#include "support/ProgramRun.h"
#include "support/WindowDriving.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString Guid = QStringLiteral("{11111111-2222-3333-4444-555555555555}");

void installCommands(TFormMain& w)
{
    InstallAppealCommands(w);
    InstallMeeCommands(w);
    InstallFormCommands(w);
}

QString text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The main window's geometry as the program keeps it between runs.
QString keptGeometry(const QRect& frame)
{
    QWidget window;
    window.setGeometry(frame);
    return QString::fromLatin1(window.saveGeometry().toBase64());
}

TEST(WindowFit, TheMainWindowComesBackWhollyOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct
    {
        const char* what;
        QRect kept;
    } cases[] = {
        {"as it was", QRect(40, 30, 900, 640)},
        {"taller than the screen", QRect(40, 20, 1000, screen.height() + 300)},
        {"below and right of the screen", QRect(screen.right() - 100, screen.bottom() - 60, 900, 640)},
        {"left of the screen", QRect(-2500, 100, 900, 640)},
        {"wider than the screen", QRect(0, 0, screen.width() + 500, 600)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun run;
        run.prepareInsurer(Guid);
        RegWriteString(QStringLiteral("TFormMain"), QStringLiteral("Geometry"), keptGeometry(c.kept));
        ASSERT_TRUE(run.start(installCommands));
        TFormMain& main = *run.window();
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        QCoreApplication::processEvents();
        EXPECT_TRUE(screen.contains(main.frameGeometry())) << text(main.frameGeometry()).toStdString();
        // The menu and the area of the child windows are there to be used.
        EXPECT_GE(main.width(), main.menuBar()->sizeHint().width() / 2);
        EXPECT_GE(main.MdiArea()->viewport()->height(), 100);
        if (c.kept == QRect(40, 30, 900, 640)) {
            EXPECT_EQ(main.geometry().size(), QSize(900, 640)) << "a placement on the screen is kept";
        }
    }
}

// A card opened with F2 from its register: wholly inside the main window's area, no field cut off at
// the right, and as tall as its fields or as the area.
class CardFitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        run.prepareInsurer(Guid);
        ASSERT_TRUE(run.start(installCommands));
    }

    TFormMain& main() { return *run.window(); }

    void expectShownWhole(QWidget* card)
    {
        auto* sub = qobject_cast<QMdiSubWindow*>(card->parentWidget());
        ASSERT_TRUE(sub);
        const QRect area = main().MdiArea()->viewport()->rect();
        EXPECT_TRUE(area.contains(sub->geometry()))
            << text(sub->geometry()).toStdString() << " in " << text(area).toStdString();
        // Every page of the card, each in its scroll area.
        const QList<QStackedWidget*> stacks = card->findChildren<QStackedWidget*>();
        QStackedWidget* pages = stacks.isEmpty() ? nullptr : stacks.first();
        for (int page = 0; page < (pages ? pages->count() : 1); ++page) {
            if (pages)
                pages->setCurrentIndex(page);
            QCoreApplication::processEvents();
            for (QScrollArea* scroll : card->findChildren<QScrollArea*>()) {
                if (!scroll->isVisible())
                    continue;
                EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << "page " << page;
                EXPECT_TRUE(scroll->verticalScrollBar()->maximum() == 0 || sub->height() == area.height())
                    << "page " << page << ": " << text(sub->geometry()).toStdString();
            }
        }
    }

    void closeAll()
    {
        main().MdiArea()->closeAllSubWindows();
        QCoreApplication::processEvents();
    }

    ProgramRun run;
};

TEST_F(CardFitTest, NewCardsOpenWhollyInsideTheMainWindowShowingTheirFields)
{
    const struct
    {
        const char* registerCommand;
        const char* cardClass;
    } cards[] = {
        {"ActionDirCompl", "TFormEditCompl"},
        {"ActionDirMee", "TFormEditMee"},
        {"ActionDirForm10", "TFormEditForm2016"},
    };
    const struct
    {
        const char* what;
        QRect kept; // empty: nothing kept
    } kept[] = {
        {"nothing kept", {}},
        {"off the main window", {2600, 1900, 700, 500}},
        {"partly above and left of it", {-400, -300, 700, 500}},
        {"too small", {20, 20, 90, 60}},
    };
    for (const auto& card : cards) {
        for (const auto& k : kept) {
            SCOPED_TRACE(std::string(card.cardClass) + ": " + k.what);
            const QString section = QString::fromLatin1(card.cardClass);
            StorePlacement(section, k.kept);
            QWidget* opened = run.newRecordCard(QString::fromLatin1(card.registerCommand));
            ASSERT_TRUE(opened);
            EXPECT_EQ(QString::fromLatin1(opened->metaObject()->className()), section);
            expectShownWhole(opened);
            closeAll();
        }
    }
}

} // namespace
