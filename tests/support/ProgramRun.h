#pragma once

#include "support/TestEnv.h"

#include <QSqlDatabase>
#include <functional>
#include <memory>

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

    // The main window shown at a size that fits the registers and cards and made active, then the
    // command run; the active child window afterwards.
    QWidget* showAndRun(const QString& actionName);

    // A value read from the program's database through a connection of its own.
    QVariant scalar(const QString& sql, const QVariantList& values = {});

private:
    MessageScript m_messages;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TFormMain> m_window;
};

// A workplace row of an insurer ("Приемная", company 2 with the given name) in a prepared database.
void InsertInsurerWorkplace(QSqlDatabase db, const QString& guid, const QString& companyName);
