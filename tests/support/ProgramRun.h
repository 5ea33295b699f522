#pragma once

#include "support/TestEnv.h"

#include <QProcess>
#include <QSqlDatabase>
#include <functional>
#include <memory>

class TFormDirEh;
class TFormMain;

// One run of the program for a window test: a temporary program folder, a data module (DM) and
// message boxes answered by a script. start() makes the main window and runs its start-up.
class ProgramRun : public TestProgramFolder
{
public:
    ProgramRun();
    ~ProgramRun();

    TDM& dm() { return *m_dm; }
    MessageScript& messages() { return m_messages; }
    TFormMain* window() const { return m_window.get(); }

    // A new main window and its start-up; the result of Start. `prepare` is given the window before
    // its start-up, as the program's entry point installs the commands of other subsystems.
    bool start(const std::function<void(TFormMain&)>& prepare = {});
    // Destroys the main window (without its closing sequence) and gives a fresh data module.
    void restart();

    // Before the start: the program folder provisioned, the database made from its template and
    // given to `fill`, then closed again.
    void prepareDatabase(const std::function<void(QSqlDatabase)>& fill);

    // Before the start: today 15 March 2025 and an insurer's workplace with the key (company "СК",
    // see InsertInsurerWorkplace); `fill`, when given, adds more to the database.
    void prepareInsurer(const QString& guid, const std::function<void(QSqlDatabase)>& fill = {});

    // The main window shown at a size that fits the registers and cards and made active.
    void showMain();
    // The main window shown (showMain), then the command run; the active child window afterwards.
    QWidget* showAndRun(const QString& actionName);

    // The main window shown (showMain), the register of the command opened and F2 pressed in its
    // grid: the card of a new record, or none when no card opened.
    QWidget* newRecordCard(const QString& registerCommand);
    // The main window made active and the key pressed in the register's grid: the active child
    // window afterwards.
    QWidget* pressInRegister(TFormDirEh* reg, Qt::Key key = Qt::Key_F2);

    // After the start: runs a statement with positional values on the program's database; fails the
    // test on error.
    void exec(const QString& sql, const QVariantList& values = {});
    // After the start: the facility directory made one facility, "ГБ №1" (number 501), of the first
    // territory of the directories; that territory, empty when there is none.
    QString keepOneFacility();

    // A value read from the program's database through a connection of its own.
    QVariant scalar(const QString& sql, const QVariantList& values = {});

private:
    MessageScript m_messages;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TFormMain> m_window;
};

// A workplace row of an insurer ("Приемная", company 2 with the given name) in a prepared database.
void InsertInsurerWorkplace(QSqlDatabase db, const QString& guid, const QString& companyName);

// What a run of the batch program gave: its exit code and what it printed.
struct BatchRun
{
    int exitCode = -1;
    QString output;
    QString errors;
};

// Runs the batch program over the program folder, given by --home and not by ORVELA_HOME, and waits
// for it to end.
BatchRun RunBatch(const QString& program, const QString& home, const QStringList& args);

// Starts the batch program as RunBatch does without waiting, so that several run at once; `child`,
// when given, runs in the new process before the program (a umask, a limit).
std::unique_ptr<QProcess> StartBatch(const QString& program, const QString& home, const QStringList& args,
                                     const std::function<void()>& child = {});
// Waits for a started batch program to end; what it gave.
BatchRun FinishBatch(QProcess& process);
