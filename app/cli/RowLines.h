#pragma once

// The tool's report of the rows, one line per row: the old name, the new name and
// what happens to the row (a word of RowWords.h), as text for people, tab-separated
// or JSON for scripts. Names are printed as they are on disk, relative to the target
// folder where they lie below it.

#include "CommandLine.h"

#include "engine/ListRow.h"
#include "engine/RenamePlan.h"
#include "engine/RenameSession.h"

#include "platform/filesystem.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

struct RowNames {
    std::string oldName;
    std::string newName;
    // The row keeps its name, but the pass writes it anew: it is raw Shift-JIS or
    // decomposed on disk.
    bool repaired = false;
};

// Works out the names of rows on disk, resolving each folder once.
class DiskNames {
public:
    explicit DiskNames(const RenamePlaces& places);
    // The row's file as it is now and the name the pass gives it (the old one for a
    // row that stays as it is).
    RowNames Of(const ListRow& row, bool changes);

private:
    std::string Shown(const std::string& native) const;

    RenamePlaces m_places;
    std::string m_targetPrefix; // the target folder on disk with its trailing "/"
    platform::PathResolver m_paths;
};

// The names of every row of the session on disk, whether it changes as marked. The
// rows are shared out in chunks over the cores, each chunk with names of its own
// resolving its folders once: on one thread, a million rows took several times as
// long as the walk and the conversion before them together.
std::vector<RowNames> NamesOnDisk(const RenameSession& session, const RenamePlaces& places);

class RowLines {
public:
    RowLines(CliFormat format, std::FILE* out);
    void Row(const RowNames& names, std::string_view status, bool fails);
    // Ends the report (the closing bracket of JSON).
    void Finish();

private:
    static constexpr std::size_t kPendingBytes = 1 << 20;

    void WritePending();

    CliFormat m_format;
    std::FILE* m_out;
    bool m_first = true;
    std::string m_pending; // lines not yet written
};
