// The help window as the user meets it: F1 and "Помощь" open it at the topic of the window being
// worked in, a dialog included; its contents, search and back/forward lead through the guide.

#include "appeals/ui/TFormDirCompl.h"
#include "appeals/ui/TFormEditCompl.h"
#include "framework/ProgramFolder.h"
#include "framework/sSettings.h"
#include "help/Guide.h"
#include "help/ui/TFormHelp.h"
#include "program/ui/ProgramCommands.h"
#include "shell/ui/TFormMain.h"
#include "support/ProgramRun.h"
#include "support/WindowDriving.h"
#include "workplaces/ui/TFormSets.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

const QString Guid = QStringLiteral("{11111111-2222-3333-4444-555555555555}");

// The page and chapter the help window shows: "appeals.html#card".
QString shownTopic(const TFormHelp* help)
{
    const QUrl source = help->Browser->source();
    return source.fileName() + (source.hasFragment() ? QLatin1Char('#') + source.fragment() : QString());
}

// F1 as the keyboard gives it to the control with the focus.
void pressF1(QWidget* control)
{
    QApplication::setActiveWindow(control->window());
    control->setFocus();
    QTest::keyClick(control, Qt::Key_F1);
    QCoreApplication::processEvents();
}

// The whole program on an insurer's workplace, today 15 March 2025.
class HelpProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        run.prepareInsurer(Guid);
        ASSERT_TRUE(run.start([](TFormMain& w) { InstallProgramCommands(w); }));
        run.showMain();
    }

    TFormMain& main() { return *run.window(); }

    TFormDirCompl* openAppeals()
    {
        return qobject_cast<TFormDirCompl*>(run.showAndRun(QStringLiteral("ActionDirCompl")));
    }

    // "Добавить (F2)" in the appeals register.
    TFormEditCompl* addAppeal(TFormDirCompl* reg)
    {
        return qobject_cast<TFormEditCompl*>(run.pressInRegister(reg));
    }

    ProgramRun run;
};

} // namespace

TEST_F(HelpProgram, F1InAnAppealCardOpensTheCardsChapter)
{
    TFormDirCompl* reg = openAppeals();
    ASSERT_TRUE(reg);
    TFormEditCompl* card = addAppeal(reg);
    ASSERT_TRUE(card);
    QWidget* field = QApplication::focusWidget();
    ASSERT_TRUE(field && card->isAncestorOf(field)) << "a field of the new card has the focus";

    QTest::keyClick(field, Qt::Key_F1);
    QCoreApplication::processEvents();

    TFormHelp* help = HelpWindow();
    ASSERT_TRUE(help && help->isVisible());
    EXPECT_EQ(shownTopic(help), QStringLiteral("appeals.html#card"));
    EXPECT_TRUE(help->Browser->toPlainText().contains(QStringLiteral("Проверки при сохранении")));
    ASSERT_TRUE(help->ContentsTree->currentItem()) << "the contents show where the page is";
    EXPECT_EQ(help->ContentsTree->currentItem()->text(0), QStringLiteral("Учетная карточка обращения"));
    EXPECT_EQ(main().ActiveChild(), card) << "the card stays as it was";
}

TEST_F(HelpProgram, F1OpensTheTopicOfTheWindowWorkedIn)
{
    pressF1(&main());
    ASSERT_TRUE(HelpWindow());
    EXPECT_EQ(shownTopic(HelpWindow()), QStringLiteral("main.html"));

    TFormDirCompl* reg = openAppeals();
    ASSERT_TRUE(reg);
    pressF1(reg->DBGrid1);
    EXPECT_EQ(shownTopic(HelpWindow()), QStringLiteral("appeals.html#register"));

    QWidget* mee = run.showAndRun(QStringLiteral("ActionDirMee"));
    ASSERT_TRUE(mee);
    pressF1(mee);
    EXPECT_EQ(shownTopic(HelpWindow()), QStringLiteral("mee.html#register"));
}

// "Помощь" chosen from the menu with the mouse leaves the focus where it was: it opens the topic of
// the active card all the same.
TEST_F(HelpProgram, TheHelpCommandOpensTheActiveCardsTopic)
{
    TFormDirCompl* reg = openAppeals();
    ASSERT_TRUE(reg);
    ASSERT_TRUE(addAppeal(reg));
    main().Action(QStringLiteral("ActionHelp"))->trigger();
    ASSERT_TRUE(HelpWindow());
    EXPECT_EQ(shownTopic(HelpWindow()), QStringLiteral("appeals.html#card"));
}

// A modal window blocks the others: the help opened by F1 in it must still take the mouse and the
// keys, and stay open once the dialog has closed.
TEST_F(HelpProgram, F1InTheSettingsWindowOpensAHelpWindowThatWorksBesideIt)
{
    ModalSteps user;
    QPointer<TFormHelp> helpSeen;
    bool helpUsableInDialog = false;
    user.then<TFormSets>([&](TFormSets& form) {
        pressF1(form.EditClient);
        helpSeen = HelpWindow();
        // Qt blocks every window but the modal one and the windows it owns.
        for (QWidget* owner = helpSeen ? helpSeen->parentWidget() : nullptr; owner;
             owner = owner->parentWidget())
            helpUsableInDialog = helpUsableInDialog || owner == &form;
        if (helpSeen) {
            EXPECT_EQ(shownTopic(helpSeen), QStringLiteral("start.html#settings"));
        }
        form.reject();
    });
    main().Action(QStringLiteral("ActionOptions"))->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(user.done());
    ASSERT_TRUE(helpSeen) << "F1 in the dialog opened the help";
    EXPECT_TRUE(helpUsableInDialog) << "the dialog does not block the help window opened from it";
    EXPECT_TRUE(helpSeen->isVisible()) << "the help stays open after the dialog";
    EXPECT_EQ(helpSeen->parentWidget(), &main());
}

TEST_F(HelpProgram, HomePageOpensTheConfiguredAddressAndHelpFallsBackWithoutAGuide)
{
    OpenedAddresses browser;
    RegWriteString({}, QStringLiteral("HomePage"), QStringLiteral("https://fund.example/orvela"));
    RegWriteString({}, QStringLiteral("HelpPage"), QStringLiteral("https://help.fund.example/orvela"));
    main().Action(QStringLiteral("ActionHomePage"))->trigger();

    // An installation without the guide.
    QTemporaryDir noGuide;
    const QByteArray assets = qgetenv("ORVELA_ASSETS");
    qputenv("ORVELA_ASSETS", noGuide.path().toUtf8());
    main().Action(QStringLiteral("ActionHelp"))->trigger();
    qputenv("ORVELA_ASSETS", assets);

    EXPECT_EQ(browser.urls, (QList<QUrl>{QUrl(QStringLiteral("https://fund.example/orvela")),
                                         QUrl(QStringLiteral("https://help.fund.example/orvela"))}));
    EXPECT_FALSE(HelpWindow() && HelpWindow()->isVisible());
}

TEST(HelpWindow, ContentsSearchAndBackForwardLeadThroughTheGuide)
{
    TFormHelp help(GuideFolder());
    help.show();
    help.OpenTopic({});
    EXPECT_EQ(shownTopic(&help), QStringLiteral("index.html"));
    EXPECT_FALSE(help.ButtonBack->isEnabled());

    // A chapter chosen in the contents.
    const QList<QTreeWidgetItem*> chapters =
        help.ContentsTree->findItems(QStringLiteral("Импорт"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(chapters.size(), 1);
    QTreeWidgetItem* chapter = chapters.first();
    help.ContentsTree->scrollToItem(chapter);
    QTest::mouseClick(help.ContentsTree->viewport(), Qt::LeftButton, {},
                      help.ContentsTree->visualItemRect(chapter).center());
    EXPECT_EQ(shownTopic(&help), QStringLiteral("exchange.html#import"));

    // Words typed on the page "Поиск", then the first chapter found.
    help.Pages->setCurrentIndex(1);
    TypeInto(help.SearchEdit, QStringLiteral("сжатие базы"));
    ASSERT_GT(help.SearchResults->count(), 0);
    EXPECT_EQ(help.SearchResults->item(0)->text(), QStringLiteral("Профилактика — Обслуживание базы данных"));
    QListWidgetItem* found = help.SearchResults->item(0);
    QTest::mouseClick(help.SearchResults->viewport(), Qt::LeftButton, {},
                      help.SearchResults->visualItemRect(found).center());
    EXPECT_EQ(shownTopic(&help), QStringLiteral("maintenance.html#reindex"));

    QTest::mouseClick(help.ButtonBack, Qt::LeftButton);
    EXPECT_EQ(shownTopic(&help), QStringLiteral("exchange.html#import"));
    QTest::mouseClick(help.ButtonBack, Qt::LeftButton);
    EXPECT_EQ(shownTopic(&help), QStringLiteral("index.html"));
    EXPECT_FALSE(help.ButtonBack->isEnabled());
    QTest::mouseClick(help.ButtonForward, Qt::LeftButton);
    EXPECT_EQ(shownTopic(&help), QStringLiteral("exchange.html#import"));

    TypeInto(help.SearchEdit, QStringLiteral("несуществующее"));
    ASSERT_EQ(help.SearchResults->count(), 1);
    EXPECT_EQ(help.SearchResults->item(0)->text(), QStringLiteral("Ничего не найдено"));
}
