#pragma once

// The converted-list pass over a whole list at once. The rows are numbered first, in
// one cheap pass over the folders' runs; every row is then converted on its own, in
// parallel, since a row's conversion depends on nothing but the row and its number.

#include "engine/Conversion.h"

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

// What the pass reads of the list and where it leaves the results. Path and Name are
// read from several threads at once. Converted is called once for each converted
// row, from any thread and for several rows at the same time, so it must touch
// nothing but that row.
class ConvertListRows {
public:
    virtual ~ConvertListRows() = default;
    virtual std::size_t Count() const = 0;
    virtual std::string_view Path(std::size_t row) const = 0;
    virtual std::string_view Name(std::size_t row) const = 0;
    virtual void Converted(std::size_t row, std::string_view outputPath, std::string_view name) = 0;
    // The row's date taken, read only when the date-taken prefix or the numbering by
    // day is chosen.
    virtual platform::PhotoDate Date(std::size_t) const { return {}; }
};

struct CutRow {
    std::size_t row;
    CutText cut; // the first text that did not fit
    friend bool operator==(const CutRow&, const CutRow&) = default;
};

struct ConvertListOutcome {
    std::size_t converted = 0;     // the rows converted, from the first on
    bool endedAtEmptyName = false; // a row without a name ended the pass there
    std::vector<CutRow> cutRows;   // rows a text did not fit, ascending
};

// Converts rows 0 up to the first row without a name (or all of them). A row whose
// converted name would be made from a cut text keeps its current path and name, so
// that no file is renamed to a name the user never asked for; it is listed in
// cutRows. exportText, when given, receives the name.csv lines of the converted rows
// in row order, in pieces, on the calling thread.
ConvertListOutcome ConvertList(const CNameAnalyzer& analyzer, const ElementOrder& order,
                               const ConvertSettings& settings, ConvertListRows& rows,
                               const std::function<void(std::string_view)>& exportText = {});
