#pragma once

// name.csv read back: the list that ﾃｷｽﾄ出力 wrote, edited elsewhere (a spreadsheet,
// an editor), turned into new converted names for the rows it stands for.

#include "engine/ConvertSettings.h"
#include "engine/ElementOrder.h"
#include "engine/ListRow.h"
#include "engine/NameAnalyzer.h"

#include "platform/types.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

struct ImportedName {
    std::size_t row;
    CString name; // the converted name the line composes
};

enum class ImportProblem {
    Malformed,     // not twelve fields, an open quote, no number, a text that is no CP932 or too long
    NoMatchingRow, // no row of that line number, or one with another number or output path
    NotAFileName,  // the composed name is empty, too long, or no single file name
};

struct ImportLineProblem {
    std::size_t line; // from 1
    ImportProblem problem;
    friend bool operator==(const ImportLineProblem&, const ImportLineProblem&) = default;
};

struct NameListImport {
    std::vector<ImportedName> names; // in row order
    std::vector<ImportLineProblem> problems;
};

// Reads text as ﾃｷｽﾄ出力 writes it (CP932, CR LF) or as spreadsheets save it (UTF-8
// after a byte order mark, fields in double quotes with "" for a quote, LF alone).
// Line n stands for row n-1, whose conversion under the rules gives its sequence
// number and output path: the line must carry both unchanged. Its prefix, eight
// elements and extension then take the place of the row's own in the row's output
// record, and the record is composed into the new name as the element order
// composes any name, with the row's delimiters. Empty lines at the end are no lines.
NameListImport ImportNameList(std::string_view text, const CNameAnalyzer& analyzer, const ElementOrder& order,
                              const ConvertSettings& settings, std::span<const ListRow> rows);
