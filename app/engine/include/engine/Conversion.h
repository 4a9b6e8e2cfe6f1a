#pragma once

// The rules of the conversion pass, free of any window: how one row's parse becomes
// its output record, how rows are numbered, and the name.csv line.

#include "engine/ConvertSettings.h"
#include "engine/ElementOrder.h"
#include "engine/NameAnalyzer.h"
#include "engine/NameRecord.h"

#include "platform/photodate.h"

#include <string_view>

// Builds the output record of one row from its parse, without name and number:
// the element order's pieces, the sequence format, the prefix and the replacement
// text. 1, or kTextCut when the prefix or the replacement text did not fit its field.
// The digit count is taken as given; 0 (the empty digits box) composes no number.
// date is the row's date taken, which only the date-taken prefix reads.
int ConvertRecord(NameRecord& out, const NameRecord& parsed, const ElementOrder& order,
                  const ConvertSettings& settings, platform::PhotoDate date = {});

// Numbers a run of rows in list order: in same-folder mode the number restarts at 1
// wherever the current path (column 0) differs from the row before; otherwise one
// numbering over all rows.
class SequenceNumbering {
public:
    explicit SequenceNumbering(bool sameFolder) : m_sameFolder(sameFolder) {}
    int next(std::string_view currentPath);

private:
    bool m_sameFolder;
    int m_counter = 0;
    int m_rows = 0;
    CString m_previousPath;
};

// The first text of a row that did not fit its field, which keeps the row from
// being converted. Name stands for every text whose limit is that of a name or a
// path: the current name and path, the output folder, the prefix and the composed
// name. Element and Extension are pieces of the parse, whose fields are far shorter.
// NoDate is no text but the missing date of a row the date-taken prefix names.
enum class CutText { None, Name, Element, Extension, NoDate };

// One row of the converted list.
struct ConvertedRow {
    NameRecord out{};
    NameRecord parsed{};          // the parse of the current name, kept so that a pass reuses its room
    CString outputPath;           // column 2
    CutText cut = CutText::None; // not None: the row must keep its current name

    bool fits() const { return cut == CutText::None; }
};

// Parses, converts, numbers, composes and places one row. 0 when the name is empty
// (nothing else done), 1 when converted, kTextCut when a text did not fit.
int ConvertRow(const CNameAnalyzer& analyzer, const ElementOrder& order, const ConvertSettings& settings,
               std::string_view currentPath, std::string_view currentName, int seqNumber, ConvertedRow& row,
               platform::PhotoDate date = {});

// Appends the name.csv line of a converted row to text: twelve comma-separated
// fields, CP932 bytes, ending with CR LF. A pass over many rows reuses one buffer.
void AppendExportLine(const ConvertedRow& row, CString& text);
