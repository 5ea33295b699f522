#pragma once

#include <QString>

// How a long operation shows its progress and learns that the user asked it to stop. The progress
// window implements it; core operations take it as an argument (or use the shared ones below), so
// they run and stop the same way without any window.
class Progress
{
public:
    virtual ~Progress() = default;
    // Shows the progress at position 0 of `count`, with the information line `text`.
    virtual void Start(int count, const QString& text) = 0;
    // One step on; with refresh the labels are redrawn at most once a second.
    virtual void Step(bool refresh = true) = 0;
    // Sets the position (-1 keeps it).
    virtual void SetPosition(int position) = 0;
    // Changes the information line (the current stage of the operation).
    virtual void SetText(const QString& text) = 0;
    // Hides the progress.
    virtual void Finish() = 0;
    // Lets the user interface process pending events (a no-op without windows).
    virtual void ProcessEvents() {}
};

// A progress that shows nothing.
class NullProgress : public Progress
{
public:
    void Start(int, const QString&) override {}
    void Step(bool) override {}
    void SetPosition(int) override {}
    void SetText(const QString&) override {}
    void Finish() override {}
};

// Hides a progress however the operation that showed it ends (returns, stops or raises), so that no
// progress window stays up over an error message. A guard made for a progress that is not shown
// (yet) leaves it alone until setShown(true); finish() hides it early, once.
class ProgressGuard
{
public:
    explicit ProgressGuard(Progress& progress, bool shown = true) : m_progress(progress), m_shown(shown) {}
    ~ProgressGuard() { finish(); }
    ProgressGuard(const ProgressGuard&) = delete;
    ProgressGuard& operator=(const ProgressGuard&) = delete;

    void setShown(bool shown) { m_shown = shown; }
    void finish()
    {
        if (m_shown)
            m_progress.Finish();
        m_shown = false;
    }

private:
    Progress& m_progress;
    bool m_shown;
};

// The main window's stop flag: set by the progress window's break command, tested by long loops.
bool StopRequested();
void SetStopFlag(bool stop);

// The two progress displays the main window owns for the whole run: one for registers opening data
// and deleting marked rows, one for every other long operation and report. Until the main window
// sets them they show nothing.
Progress& RegisterProgress();
Progress& OperationProgress();
void SetSharedProgress(Progress* registers, Progress* operations);

// Runs a long operation (a report, say) under the operation progress: the stop flag cleared first,
// and the progress finished however the operation ends. Gives what the operation gives.
template <class Operation> auto RunUnderOperationProgress(Operation&& operation)
{
    SetStopFlag(false);
    Progress& progress = OperationProgress();
    ProgressGuard finish(progress);
    return operation(progress);
}
