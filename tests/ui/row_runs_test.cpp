#include "RowRuns.h"

#include <gtest/gtest.h>

#include <numeric>
#include <ostream>
#include <vector>

void PrintTo(const RowRun& run, std::ostream* out)
{
    *out << run.first << "-" << run.last;
}

namespace {

using Runs = std::vector<RowRun>;

struct MergeCase {
    const char* what;
    Runs runs;
    Runs merged;
};

void PrintTo(const MergeCase& c, std::ostream* out)
{
    *out << c.what;
}

class MergeRunsTest : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeRunsTest, LeavesSortedRunsWithARowBetweenEveryTwo)
{
    const Runs merged = MergeRuns(GetParam().runs);
    EXPECT_EQ(merged, GetParam().merged);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeRunsTest,
    testing::Values(MergeCase{"none", {}, {}},
                    MergeCase{"one row", {{4, 4}}, {{4, 4}}},
                    MergeCase{"apart, out of order", {{6, 7}, {0, 1}, {3, 3}}, {{0, 1}, {3, 3}, {6, 7}}},
                    MergeCase{"touching", {{0, 1}, {2, 2}, {3, 5}}, {{0, 5}}},
                    MergeCase{"overlapping", {{2, 5}, {4, 8}}, {{2, 8}}},
                    MergeCase{"contained", {{1, 9}, {3, 4}}, {{1, 9}}},
                    // Rows selected one by one, last first, as a selection may hand them over.
                    MergeCase{"single rows", {{5, 5}, {3, 3}, {4, 4}, {0, 0}}, {{0, 0}, {3, 5}}},
                    MergeCase{"the same row twice", {{2, 2}, {2, 2}}, {{2, 2}}}));

struct ShiftCase {
    const char* what;
    Runs runs; // from MergeRuns
    int step;
    bool can;
    std::vector<int> rows; // the rows 0 to 7 afterwards, when the move can be made
};

void PrintTo(const ShiftCase& c, std::ostream* out)
{
    *out << c.what;
}

class ShiftRunsTest : public testing::TestWithParam<ShiftCase> {};

// A move is all or nothing, and each run moves as a block past the row beside it.
TEST_P(ShiftRunsTest, MovesEveryRunOrNone)
{
    const ShiftCase& c = GetParam();
    constexpr int kRows = 8;
    EXPECT_EQ(CanShiftRuns(c.runs, kRows, c.step), c.can);
    if (!c.can)
        return;
    std::vector<int> rows(kRows);
    std::iota(rows.begin(), rows.end(), 0);
    ShiftRuns(rows, c.runs, c.step);
    EXPECT_EQ(rows, c.rows);
    // The moved rows stand where ShiftedRuns says.
    const Runs shifted = ShiftedRuns(c.runs, c.step);
    ASSERT_EQ(RowsIn(shifted), RowsIn(c.runs));
    for (std::size_t i = 0; i < c.runs.size(); ++i) {
        for (int row = 0; row < c.runs[i].size(); ++row)
            EXPECT_EQ(rows[std::size_t(shifted[i].first + row)], c.runs[i].first + row);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShiftRunsTest,
    testing::Values(ShiftCase{"no runs", {}, -1, false, {}},
                    ShiftCase{"up from the first row", {{0, 1}, {4, 4}}, -1, false, {}},
                    ShiftCase{"down from the last row", {{2, 2}, {6, 7}}, +1, false, {}},
                    ShiftCase{"up", {{1, 2}, {5, 5}}, -1, true, {1, 2, 0, 3, 5, 4, 6, 7}},
                    ShiftCase{"down", {{0, 1}, {4, 4}}, +1, true, {2, 0, 1, 3, 5, 4, 6, 7}},
                    ShiftCase{"up to the first row", {{1, 7}}, -1, true, {1, 2, 3, 4, 5, 6, 7, 0}},
                    // One row between two runs: both pass it, each taking its turn.
                    ShiftCase{"down past one row between", {{0, 0}, {2, 3}}, +1, true, {1, 0, 4, 2, 3, 5, 6, 7}}));

} // namespace
