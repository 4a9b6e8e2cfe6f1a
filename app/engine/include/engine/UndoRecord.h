#pragma once

// What the last pass moved, so that it can be undone: for every file that ended under
// another path, the path it had and the one it has. The record lives in memory only.
// Each folder is held once and each entry as two name lengths into one buffer of
// names, so a moved file costs its two names and 16 bytes.

#include "engine/RenamePlan.h"

#include "platform/types.h"

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

class UndoRecord {
public:
    void Clear();
    bool Empty() const { return m_entries.empty(); }
    std::size_t Size() const { return m_entries.size(); }

    // Notes that the file at from (an internal path) is now at to, in the order the
    // moves finished.
    void Add(std::string_view from, std::string_view to);
    // No more entries follow: gives back the spare room.
    void Seal();

    // The moves that take every file back, the last moved first: from the path it has
    // to the one it had. Run as a plan, they wait for each other as the pass did.
    std::vector<PlannedMove> MovesBack() const;

    // What the record holds in memory, in bytes.
    std::size_t MemoryBytes() const;

private:
    struct Entry {
        std::uint32_t fromFolder;
        std::uint32_t toFolder;
        std::uint32_t names; // where the old name begins in m_names; the new name follows
        std::uint16_t fromLength;
        std::uint16_t toLength;
    };
    std::uint32_t FolderId(std::string_view folder);
    CString Path(std::uint32_t folder, std::size_t at, std::size_t length) const;

    std::vector<Entry> m_entries;
    CString m_names;
    std::vector<CString> m_folders;
    std::unordered_map<CString, std::uint32_t> m_folderIds;
    std::uint32_t m_lastFolder = 0;
};
