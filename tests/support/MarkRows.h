#pragma once

// Marks every row of a list at once, the way the session does, for tests that hold a
// list of their own rather than a session. marks holds NotConverted for the rows the
// converted-list pass could not convert and receives every row's mark.

#include "engine/FolderSnapshot.h"
#include "engine/NameKeys.h"
#include "engine/RowMarker.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// While it lives, every text hashes to one value, so that every folder and every name
// of a list share one key: the marks must still come out as with the real hash.
class ClashingKeys {
public:
    ClashingKeys() { namekeys::SetTextHash([](std::string_view) { return std::uint64_t(42); }); }
    ~ClashingKeys() { namekeys::SetTextHash(nullptr); }
    ClashingKeys(const ClashingKeys&) = delete;
    ClashingKeys& operator=(const ClashingKeys&) = delete;
};

inline void MarkRows(std::span<const ListRow> rows, const RenamePlaces& places, FolderSnapshot& snapshot,
                     std::vector<RowMark>& marks)
{
    std::vector<std::size_t> unconverted;
    for (std::size_t i = 0; i < std::min(rows.size(), marks.size()); ++i) {
        if (marks[i] == RowMark::NotConverted)
            unconverted.push_back(i);
    }
    RowMarker marker;
    marker.Begin(places);
    marker.AddRows(rows, unconverted);
    marker.Finish(snapshot);
    marks.resize(rows.size());
    marker.MarkAll(marks.data());
}
