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

// The main window's stop flag: set by the progress window's break command, tested by long loops.
bool StopRequested();
void SetStopFlag(bool stop);

// The two progress displays the main window owns for the whole run: one for registers opening data
// and deleting marked rows, one for every other long operation and report. Until the main window
// sets them they show nothing.
Progress& RegisterProgress();
Progress& OperationProgress();
void SetSharedProgress(Progress* registers, Progress* operations);

// Finishes a progress when the scope ends, however it ends.
class ProgressFinisher
{
public:
    explicit ProgressFinisher(Progress& progress) : m_progress(progress) {}
    ~ProgressFinisher() { m_progress.Finish(); }
    ProgressFinisher(const ProgressFinisher&) = delete;
    ProgressFinisher& operator=(const ProgressFinisher&) = delete;

private:
    Progress& m_progress;
};

// Runs a long operation (a report, say) under the operation progress: the stop flag cleared first,
// and the progress finished however the operation ends. Gives what the operation gives.
template <class Operation> auto RunUnderOperationProgress(Operation&& operation)
{
    SetStopFlag(false);
    Progress& progress = OperationProgress();
    const ProgressFinisher finisher(progress);
    return operation(progress);
}
