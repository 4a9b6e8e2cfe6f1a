/*
 * Arithmetic on inclusive row ranges. MergeRuns brings them into the sorted, separate form that
 * CanShiftRuns relies on when it looks only at the two ends.
 */
#include "RowRuns.h"

std::vector<RowRun> MergeRuns(std::vector<RowRun> runs)
{
    std::sort(runs.begin(), runs.end(), [](const RowRun& a, const RowRun& b) { return a.first < b.first; });
    std::vector<RowRun> merged;
    for (const RowRun& run : runs) {
        // The + 1 joins neighbours: 2-4 and 5-6 become 2-6, while 2-4 and 6-7 stay apart. The
        // maximum keeps 2-9 whole when 3-5 follows.
        if (!merged.empty() && run.first <= merged.back().last + 1)
            merged.back().last = std::max(merged.back().last, run.last);
        else
            merged.push_back(run);
    }
    return merged;
}

int RowsIn(const std::vector<RowRun>& runs)
{
    int rows = 0;
    for (const RowRun& run : runs)
        rows += run.size();
    return rows;
}

bool CanShiftRuns(const std::vector<RowRun>& runs, int rowCount, int step)
{
    if (runs.empty())
        return false;
    return step < 0 ? runs.front().first > 0 : runs.back().last < rowCount - 1;
}

std::vector<RowRun> ShiftedRuns(std::vector<RowRun> runs, int step)
{
    for (RowRun& run : runs) {
        run.first += step;
        run.last += step;
    }
    return runs;
}
