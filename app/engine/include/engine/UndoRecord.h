#pragma once

// What the last pass moved, so that it can be undone: for every file that ended under
// another path (or under its own name written anew in UTF-8), the path it had, the
// one it has, whether its old name was raw Shift-JIS on disk, and the fingerprint of
// the file as the pass left it. The record lives in memory only. Each folder is held
// once and each entry as two name lengths into one buffer of names, so a moved file
// costs its two names and 24 bytes.

#include "engine/RenamePlan.h"

#include "platform/types.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

// Which moves' sources have a raw Shift-JIS name on disk now, looked up before the
// pass so that the record can bring those names back byte for byte.
std::vector<bool> SourcesWithRawNames(std::span<const PlannedMove> moves);

class UndoRecord {
public:
    void Clear();
    bool Empty() const { return m_entries.empty(); }
    std::size_t Size() const { return m_entries.size(); }

    // Notes that the file at from (an internal path) is now at to, in the order the
    // moves finished, with the fingerprint it has there (platform::fileFingerprint).
    // A raw old name is brought back in its bytes.
    void Add(std::string_view from, std::string_view to, std::uint64_t fingerprint, bool oldNameRaw = false);
    // No more entries follow: gives back the spare room.
    void Seal();

    // What takes the files of the record back, the last moved first.
    struct Back {
        // From the path each file has to the one it had, for every file still the
        // one the pass left there (or gone); each move's row is its entry. Run as a
        // plan, they wait for each other as the pass did.
        std::vector<PlannedMove> moves;
        // The old paths whose names go back to their raw bytes once their move (if
        // the pass moved them at all) is done, with their entries.
        std::vector<std::pair<std::uint32_t, CString>> rawNames;
        // The paths under which another file, or the file changed, is found now:
        // another program's, which the undo leaves alone.
        std::vector<CString> notThePassFiles;
    };
    Back MovesBack() const;

    // Keeps only these entries, for the part of a stopped undo that was not reached.
    void KeepOnly(const std::vector<std::uint32_t>& entries);

private:
    struct Entry {
        std::uint32_t fromFolder;
        std::uint32_t toFolder;
        std::uint32_t names; // where the old name begins in m_names; the new name follows
        // A name is at most 255 bytes, so the length leaves a bit for the old name's form.
        std::uint16_t fromLength : 15;
        std::uint16_t oldNameRaw : 1;
        std::uint16_t toLength;
        std::uint64_t fingerprint;
    };
    std::uint32_t FolderId(std::string_view folder);
    CString Path(std::uint32_t folder, std::size_t at, std::size_t length) const;

    std::vector<Entry> m_entries;
    CString m_names;
    std::vector<CString> m_folders;
    std::unordered_map<CString, std::uint32_t> m_folderIds;
    std::uint32_t m_lastFolder = 0;
};
