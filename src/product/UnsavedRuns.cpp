/*
 * Retries writing each held run through SaveRunLog and reports the paths written. A run that fails
 * again keeps its bytes and journal for the next try. JournalPaths names only journals that are
 * open and not behind their run.
 */
#include "product/UnsavedRuns.h"
#include "product/RunLogFile.h"

TUnsavedRuns::TOutcome TUnsavedRuns::SaveAgain()
{
    TOutcome outcome;
    // Runs that fail again are moved here in their old order; the saved ones stay behind in Runs
    // and are dropped when it is replaced.
    std::vector<TRun> left;
    for (TRun &run : Runs) {
        const TRunLogSave saved = SaveRunLog(run.Bytes, run.SerialNumber, run.Ended);
        if (!saved.Saved) {
            if (outcome.Error.isEmpty())
                outcome.Error = saved.Error;
            // While the file cannot be written, the journal at least is brought up to the whole run.
            if (run.Journal && run.Journal->Behind())
                run.Journal->Resume(run.Bytes);
            left.push_back(std::move(run));
            continue;
        }
        outcome.SavedPaths << saved.Path;
        // The journal goes only once its run's file is written, so a run is never without one copy
        // or the other.
        if (run.Journal)
            run.Journal->Remove();
    }
    Runs = std::move(left);
    return outcome;
}

QStringList TUnsavedRuns::JournalPaths() const
{
    QStringList paths;
    for (const TRun &run : Runs)
        if (run.Journal && run.Journal->IsOpen() && !run.Journal->Behind())
            paths << run.Journal->Path();
    return paths;
}
