// Every window the user can press F1 in has its chapter in the guide. The program is walked as a
// user walks it: every command of the main window, in every register the card of "Добавить (F2)",
// "Поиск в найденном" and every search kind; each window met (a card or register inside the main
// window, a dialog, a list to choose from) is noted, and each must have a topic that opens.

#include "framework/ProgramFolder.h"
#include "framework/ui/ChildRoles.h"
#include "framework/ui/TFormDirEh.h"
#include "framework/ui/TFormEditDbDe.h"
#include "help/Guide.h"
#include "help/ui/TFormHelp.h"
#include "program/ui/ProgramCommands.h"
#include "shell/ui/TFormMain.h"
#include "support/ProgramRun.h"
#include "support/WindowDriving.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QSet>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QString Guid = QStringLiteral("{11111111-2222-3333-4444-555555555555}");

QString classOf(const QWidget* window)
{
    return QString::fromLatin1(window->metaObject()->className()).section(QStringLiteral("::"), -1);
}

// Notes every modal window that opens and closes it. A period is answered with "Далее (F9)" and a
// list to choose from with "ОК (Enter)", each once, so that the windows behind them (the reasons, the
// period, the file to write) open too.
class WindowsMet : public QObject
{
public:
    WindowsMet()
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] { visit(); });
        m_timer.start();
    }

    void note(const QWidget* window)
    {
        if (window)
            classes.insert(classOf(window));
    }

    QSet<QString> classes;

private:
    void visit()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal->inherits("TFormProcess"))
            return;
        note(modal);
        // A window is answered once; one closed and made again at the same address is a new one.
        if (!modal->property("walkAnswered").toBool()) {
            modal->setProperty("walkAnswered", true);
            if (auto* period = qobject_cast<TFormEditDbDe*>(modal)) {
                period->EditDb->setText(QStringLiteral("01.01.2025"));
                period->EditDe->setText(QStringLiteral("01.02.2025"));
                period->SaveCard();
                return;
            }
            auto* list = qobject_cast<TFormDirEh*>(modal);
            if (list && list->ActionOk->isEnabled() && list->ActionOk->isVisible()) {
                list->ActionOk->trigger();
                return;
            }
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }

    QTimer m_timer;
};

class Walk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        run.prepareInsurer(Guid);
        ASSERT_TRUE(run.start([](TFormMain& w) { InstallProgramCommands(w); }));
        run.showMain();
        met.note(&main());
    }
    TFormMain& main() { return *run.window(); }

    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    void trigger(QAction* action)
    {
        QApplication::setActiveWindow(&main());
        action->trigger();
        settle();
    }

    // The card of a new record, its search dialog and every search kind of a register.
    void walkRegister(QWidget* window)
    {
        auto* reg = qobject_cast<TFormDirEh*>(window);
        if (!reg)
            return;
        if (reg->CanInsert()) {
            trigger(main().Action(QStringLiteral("ActionComplIns")));
            QWidget* card = main().ActiveChild();
            met.note(card);
            if (auto* child = dynamic_cast<CardChild*>(card))
                child->CancelCard();
            settle();
        }
        reg->ActionFindDialog->trigger();
        settle();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->inherits("DirFindDialog")) {
                met.note(top);
                top->close();
            }
        for (int kind = 0; kind < reg->ComboBoxFind->count(); ++kind) {
            reg->ComboBoxFind->setCurrentIndex(kind);
            reg->ActionFind->trigger();
            settle();
        }
    }

    ProgramRun run;
    WindowsMet met;
    OpenedFiles files;
    OpenedAddresses addresses;
};

// Commands that end the program or leave it.
const QSet<QString> NotWalked{QStringLiteral("aFileExit"), QStringLiteral("ActionHomePage")};

} // namespace

TEST_F(Walk, EveryWindowWhereF1CanBePressedHasATopic)
{
    for (const QString& name : main().CommandNames()) {
        QAction* command = main().Action(name);
        if (NotWalked.contains(name) || !command->isEnabled() || !command->isVisible())
            continue;
        SCOPED_TRACE(name.toStdString());
        trigger(command);
        QWidget* child = main().ActiveChild();
        met.note(child);
        walkRegister(child);
        if (TFormHelp* help = HelpWindow(); help && help->isVisible()) {
            met.note(help);
            help->close();
        }
        main().CloseChildren();
        settle();
    }

    // The walk reached the windows of every part of the program.
    for (const char* window : {"TFormMain", "TFormHelp", "TFormSets", "TFormDirSets", "TFormDirCompl",
                               "TFormEditCompl", "TFormEditComplReas", "TFormDirMee", "TFormEditMee",
                               "TFormDirForm", "TFormEditForm2016", "TFormDirQuest", "TFormDirFiles",
                               "TFormEditDbDe", "DirFindDialog", "ProgramFileDialog", "TFormAbout"})
        EXPECT_TRUE(met.classes.contains(QString::fromLatin1(window))) << window << " was not met";

    const Guide guide(GuideFolder());
    ASSERT_TRUE(guide.IsPresent());
    ASSERT_EQ(CheckGuide(GuideFolder()), QStringList()) << "every topic leads to its chapter";
    QStringList withoutTopic;
    for (const QString& window : met.classes)
        if (guide.TopicOf(window).isEmpty())
            withoutTopic << window;
    withoutTopic.sort();
    EXPECT_EQ(withoutTopic.join(QStringLiteral(", ")).toStdString(), "")
        << "windows without a chapter in the guide";
}
