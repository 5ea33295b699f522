#include "help/ui/HelpCommands.h"

#include "framework/ProgramFolder.h"
#include "help/Guide.h"
#include "help/ui/TFormHelp.h"
#include "shell/ui/TFormMain.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// The class name without its namespace.
QString windowClass(const QWidget* widget)
{
    const QString name = QString::fromLatin1(widget->metaObject()->className());
    return name.section(QStringLiteral("::"), -1);
}

// Where the user works in the main window: the focused control of the active card or register,
// else that window, else the main window itself.
QWidget* workedIn(TFormMain& mainWindow)
{
    QWidget* child = mainWindow.ActiveChild();
    QWidget* focus = QApplication::focusWidget();
    if (child && focus && child->isAncestorOf(focus))
        return focus;
    return child ? child : &mainWindow;
}

void openHelp(TFormMain& mainWindow, const QWidget* at)
{
    if (!ShowHelp(HelpTopicAt(at), &mainWindow))
        mainWindow.OpenAddress(QStringLiteral("HelpPage"), QStringLiteral("https://orvela.example/help/"));
}

// F1 in a window that the main window's command does not reach (a dialog, a list opened for a
// choice, the settings window): the main window's shortcut takes F1 in the main window and its
// cards before any control sees the key.
class HelpKey : public QObject
{
public:
    explicit HelpKey(TFormMain& mainWindow) : QObject(&mainWindow), m_main(mainWindow) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || !widget)
            return false;
        openHelp(m_main, widget);
        return true;
    }

private:
    TFormMain& m_main;
};

} // namespace

QString HelpTopicAt(const QWidget* widget)
{
    const Guide guide(GuideFolder());
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        const QString topic = guide.TopicOf(windowClass(at));
        if (!topic.isEmpty())
            return topic;
    }
    return {};
}

void InstallHelpCommands(TFormMain& mainWindow)
{
    mainWindow.SetCommandHandler(QStringLiteral("ActionHelp"),
                                 [&mainWindow] { openHelp(mainWindow, workedIn(mainWindow)); });
    qApp->installEventFilter(new HelpKey(mainWindow));
}
