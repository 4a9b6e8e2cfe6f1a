#pragma once

// Runs of adjacent rows, the unit in which the list's buttons remove and move the
// selected rows. Working on runs instead of single rows keeps a removal or a move of
// many rows to one pass over the list, however large it is.

#include <algorithm>
#include <cstddef>
#include <vector>

struct RowRun {
    int first = 0;
    int last = 0; // inclusive

    int size() const { return last - first + 1; }
    friend bool operator==(const RowRun&, const RowRun&) = default;
};

// Sorts the runs and joins those that overlap or touch, so that every row is in at
// most one run and two runs always have a row between them.
std::vector<RowRun> MergeRuns(std::vector<RowRun> runs);

// The number of rows the runs hold.
int RowsIn(const std::vector<RowRun>& runs);

// Whether every run can move by step (-1: up, +1: down) and stay inside a list of
// rowCount rows. A move is all or nothing: when the topmost run already stands at
// the first row (or the bottom-most at the last), no run moves at all.
bool CanShiftRuns(const std::vector<RowRun>& runs, int rowCount, int step);

// The places the runs take after ShiftRuns.
std::vector<RowRun> ShiftedRuns(std::vector<RowRun> runs, int step);

// Moves each run of rows by one place (step -1: up, +1: down) as a block; the row it
// passes over takes the place the block left. The runs must come from MergeRuns and
// pass CanShiftRuns, so that no two blocks reach for the same row.
template <class Row>
void ShiftRuns(std::vector<Row>& rows, const std::vector<RowRun>& runs, int step)
{
    const auto at = [&rows](int row) { return rows.begin() + std::ptrdiff_t(row); };
    for (const RowRun& run : runs) {
        if (step < 0)
            std::rotate(at(run.first - 1), at(run.first), at(run.last + 1));
        else
            std::rotate(at(run.first), at(run.last + 1), at(run.last + 2));
    }
}
