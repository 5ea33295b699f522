/*
 * Keeps the stop flag and the two shared progress displays as file-level globals; while a pointer
 * is unset, its accessor gives a progress that shows nothing.
 */
#include "framework/Progress.h"

namespace {

bool stopFlag = false;
NullProgress nullProgress;
Progress* registerProgress = nullptr;
Progress* operationProgress = nullptr;

} // namespace

bool StopRequested()
{
    return stopFlag;
}

void SetStopFlag(bool stop)
{
    stopFlag = stop;
}

Progress& RegisterProgress()
{
    return registerProgress ? *registerProgress : nullProgress;
}

Progress& OperationProgress()
{
    return operationProgress ? *operationProgress : nullProgress;
}

void SetSharedProgress(Progress* registers, Progress* operations)
{
    registerProgress = registers;
    operationProgress = operations;
}
