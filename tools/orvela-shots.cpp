// Takes the pictures of the user guide from the program itself, so that they follow the windows
// when these change:
//
//   orvela-shots OUTDIR
//
// It runs the whole program on the offscreen platform over a program folder of its own: a database
// filled by orvela-gen with a fixed seed, the clock at 16.12.2024, an insurer's workplace. Then it
// opens the windows the guide shows, as a user would from the menus, and saves each as OUTDIR/NAME.png.
// scripts/help-screenshots.sh runs it into docs/help/images/.

#include "exchange/ui/ExchangeCommands.h"
#include "framework/ProgramFolder.h"
#include "framework/sDate.h"
#include "framework/sSettings.h"
#include "framework/ui/TFormDirEh.h"
#include "framework/ui/TFormEdit.h"
#include "framework/ui/sMsg.h"
#include "help/GuideBuild.h"
#include "help/ui/TFormHelp.h"
#include "program/ProgramAssembly.h"
#include "program/ui/ProgramCommands.h"
#include "shell/RussianLocale.h"
#include "shell/TDM.h"
#include "shell/ui/TFormMain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Lets the windows lay themselves out and paint.
void settle(int milliseconds = 150)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

class Shots
{
public:
    Shots(const QString& folder, TFormMain& mainWindow) : m_folder(folder), m_main(mainWindow) {}

    bool failed() const { return m_failed; }

    void save(QWidget* widget, const QString& name)
    {
        if (!widget) {
            fail(name + QStringLiteral(": the window did not open"));
            return;
        }
        settle();
        const QString path = QDir(m_folder).filePath(name + QStringLiteral(".png"));
        if (!widget->grab().save(path))
            fail(path + QStringLiteral(": cannot write"));
        else
            std::printf("%s\n", qPrintable(path));
    }

    // The frame of an MDI child with its caption, else the window itself.
    static QWidget* framed(QWidget* child)
    {
        auto* frame = child ? qobject_cast<QMdiSubWindow*>(child->parentWidget()) : nullptr;
        return frame ? static_cast<QWidget*>(frame) : child;
    }

    // A child window as large as the main window's area, placed at its corner.
    void fillArea(QWidget* child)
    {
        if (QWidget* frame = framed(child)) {
            frame->move(0, 0);
            frame->resize(m_main.MdiArea()->viewport()->size());
        }
    }

    void run(const QString& command)
    {
        QApplication::setActiveWindow(&m_main);
        m_main.Action(command)->trigger();
        settle();
    }

    // Runs a command that opens a modal window of the class, saves that window and closes it.
    void modal(const QString& command, const char* className, const QString& name,
               const std::function<void(QWidget*)>& before = {})
    {
        bool shown = false;
        QPointer<QTimer> waiting = onNextModal(className, [this, name, before, &shown](QWidget* window) {
            shown = true;
            if (before)
                before(window);
            save(window, name);
            window->close();
        });
        run(command);
        delete waiting.data();
        if (!shown)
            fail(name + QStringLiteral(": the window did not open"));
    }

    // Acts on the next modal window of the class once it shows.
    QTimer* onNextModal(const char* className, std::function<void(QWidget*)> act)
    {
        auto* timer = new QTimer;
        timer->setInterval(50);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, className, act] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal->inherits("TFormProcess"))
                return;
            if (modal->inherits("TFormDirSets") && !modal->inherits(className)) {
                // The workplaces a report or an export asks for: this one, as offered.
                static_cast<TFormDirEh*>(modal)->ActionOk->trigger();
                return;
            }
            if (!modal->inherits(className)) {
                // Another window in the way is named and closed, so that the run goes on.
                std::fprintf(stderr, "orvela-shots: %s closed while waiting for %s\n",
                             modal->metaObject()->className(), className);
                modal->close();
                return;
            }
            timer->stop();
            timer->deleteLater();
            act(modal);
        });
        timer->start();
        return timer;
    }

    // The register opened by the command, showing every record of its year.
    TFormDirEh* openRegister(const QString& command)
    {
        run(command);
        auto* reg = qobject_cast<TFormDirEh*>(m_main.ActiveChild());
        if (!reg)
            return nullptr;
        reg->ComboBoxFind->setCurrentIndex(reg->ComboBoxFind->findText(QStringLiteral("...все")));
        reg->ActionFind->trigger();
        settle();
        return reg;
    }

    // The card of the register's current record, saved as a picture and closed.
    void card(TFormDirEh* reg, const QString& name)
    {
        if (!reg) {
            fail(name + QStringLiteral(": no register"));
            return;
        }
        run(QStringLiteral("ActionComplEdit"));
        auto* card = qobject_cast<TFormEdit*>(m_main.ActiveChild());
        fillArea(card);
        save(framed(card), name);
        if (card)
            card->CancelCard();
        settle();
    }

private:
    void fail(const QString& problem)
    {
        std::fprintf(stderr, "orvela-shots: %s\n", qPrintable(problem));
        m_failed = true;
    }

    QString m_folder;
    TFormMain& m_main;
    bool m_failed = false;
};

// A program folder with generated records of 2024, the workplace of the first generated insurer.
bool prepareFolder(const QString& home)
{
    ProvisionProgramFolder();
    const int generated = QProcess::execute(
        QStringLiteral(ORVELA_GEN_PROGRAM),
        {QStringLiteral("--db"), QDir(home).filePath(QStringLiteral("Orvela.db")),
         QStringLiteral("--appeals"), QStringLiteral("400"), QStringLiteral("--forms"), QStringLiteral("300"),
         QStringLiteral("--mee"), QStringLiteral("60"), QStringLiteral("--workplaces"), QStringLiteral("3"),
         QStringLiteral("--from"), QStringLiteral("2024"), QStringLiteral("--to"), QStringLiteral("2024"),
         QStringLiteral("--seed"), QStringLiteral("7")});
    RegWriteString({}, QStringLiteral("OperName"), QStringLiteral("Отдел защиты прав застрахованных"));
    RegWriteString({}, QStringLiteral("OperFIO"), QStringLiteral("Иванова А.И."));
    return generated == 0;
}

// An exchange file of this workplace's appeals of 2024, written by the batch program.
QString exportAppeals(const QString& home)
{
    const QString file = QDir(home).filePath(QStringLiteral("appeals-2024.xml"));
    QProcess::execute(QStringLiteral(ORVELA_BATCH_PROGRAM),
                      {QStringLiteral("--home"), home, QStringLiteral("export"), QStringLiteral("compl"),
                       QStringLiteral("--from"), QStringLiteral("01.01.2024"), QStringLiteral("--to"),
                       QStringLiteral("01.01.2025"), QStringLiteral("--out"), file});
    return file;
}

void takeShots(Shots& shots, TFormMain& mainWindow, const QString& home)
{
    shots.modal(QStringLiteral("ActionOptions"), "TFormSets", QStringLiteral("settings"));
    shots.modal(QStringLiteral("ActionDirSets"), "TFormDirSets", QStringLiteral("workplaces"));

    TFormDirEh* appeals = shots.openRegister(QStringLiteral("ActionDirCompl"));
    shots.save(&mainWindow, QStringLiteral("main"));
    shots.fillArea(appeals);
    shots.save(Shots::framed(appeals), QStringLiteral("appeals-register"));
    shots.card(appeals, QStringLiteral("appeal-card"));
    if (appeals)
        Shots::framed(appeals)->close();
    shots.modal(QStringLiteral("ActionComplExport"), "TFormEditDbDe", QStringLiteral("period"));

    TFormDirEh* acts = shots.openRegister(QStringLiteral("ActionDirMee"));
    shots.card(acts, QStringLiteral("mee-card"));
    if (acts)
        Shots::framed(acts)->close();

    TFormDirEh* forms = shots.openRegister(QStringLiteral("ActionDirForm10"));
    shots.card(forms, QStringLiteral("form-card"));
    if (forms)
        Shots::framed(forms)->close();

    const QString file = exportAppeals(home);
    Desktop().openFileNames = [file](QWidget*) { return QStringList{file}; };
    Desktop().showTextFile = [](const QString&) {};
    shots.modal(QStringLiteral("ActionComplImport"), "TFormMemo", QStringLiteral("import-protocol"));

    // The help window over the guide as the sources make it now: the pictures being taken are
    // missing from it, which is all the build's check finds.
    QTemporaryDir guide;
    BuildGuide(QStringLiteral(ORVELA_GUIDE_SOURCE), guide.path());
    TFormHelp help(guide.path(), &mainWindow);
    help.OpenTopic(QStringLiteral("appeals.html#card"));
    help.show();
    shots.save(&help, QStringLiteral("help"));
}

} // namespace

int main(int argc, char* argv[])
{
    // The pictures are taken on a screen of their own size, whatever the machine has: the program
    // keeps its windows within the screen.
    QTemporaryFile screen(QDir::tempPath() + QStringLiteral("/orvela-shots-XXXXXX.json"));
    if (screen.open()) {
        screen.write(R"({"screens": [{"name": "Orvela pictures", "x": 0, "y": 0, "width": 1280, "height": 900,
                         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        screen.flush();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screen.fileName().toLocal8Bit());
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tarvis"));
    QApplication::setApplicationName(QStringLiteral("Orvela"));
    InstallRussianLocale(app);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: orvela-shots OUTDIR\n");
        return 2;
    }
    QDir().mkpath(args[1]);

    QTemporaryDir home;
    qputenv("ORVELA_HOME", home.path().toUtf8());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       home.filePath(QStringLiteral("settings")));
    SetClockOverride(QDateTime(QDate(2024, 12, 16), QTime(10, 0)));
    if (!prepareFolder(home.path())) {
        std::fprintf(stderr, "orvela-shots: the records could not be generated\n");
        return 1;
    }

    // A message box would wait for a user: each is answered as its default and named.
    SetMessageHandler([](const MessageRecord& message) {
        std::fprintf(stderr, "orvela-shots: message \"%s\"\n", qPrintable(message.text));
        return QMessageBox::Ok;
    });

    TDM dataModule;
    DM = &dataModule;
    bool failed = true;
    {
        // The subsystems hand in their commands before the main window is made with them.
        AssembleProgram();
        TFormMain mainWindow;
        InstallProgramCommands(mainWindow);
        if (mainWindow.Start()) {
            mainWindow.resize(1280, 860);
            mainWindow.show();
            settle();
            // A window that never comes must not hold the run for ever.
            QTimer::singleShot(300000, qApp, [] {
                std::fprintf(stderr, "orvela-shots: stopped after 5 minutes\n");
                std::exit(1);
            });
            Shots shots(args[1], mainWindow);
            takeShots(shots, mainWindow, home.path());
            failed = shots.failed();
        }
    }
    DM = nullptr;
    return failed ? 1 : 0;
}
