#pragma once

// The marks of one list. AddRows takes the converted list's rows at once and notes,
// on several threads, each row's destination and source; Finish then reads the
// destination folders the snapshot does not know yet and settles per destination
// folder the first row for every destination and which names are the sources of rows
// that move away, kept per folder so that rows of one folder meet in a small part of
// memory. MarkRange then decides each row on its own. A marker keeps its memory from
// one list to the next; Release gives it back.

#include "engine/FolderSnapshot.h"
#include "engine/ListRow.h"
#include "engine/RenamePlan.h"
#include "engine/RowMarks.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class RowMarker {
public:
    void Begin(const RenamePlaces& places);
    // Every row as the converted list now shows it, and the rows (ascending) the pass
    // could not convert. The marker reads the rows until the next Begin or Release.
    void AddRows(std::span<const ListRow> rows, std::span<const std::size_t> unconverted);
    void Finish(FolderSnapshot& snapshot);
    // The marks of rows begin to end, into out. Each row is decided on its own from
    // what Finish noted, so ranges can be marked at the same time.
    void MarkRange(std::size_t begin, std::size_t end, RowMark* out) const;
    // The marks of every row, into out.
    void MarkAll(RowMark* out) const;
    void Release();

private:
    // The rows that go into one folder, and the part of the claims that is theirs:
    // for each destination name the first row that takes it, and whether the file of
    // that name is the source of a row that moves (and so is moved away).
    struct Group {
        std::uint64_t folderKey = 0;
        const FolderSnapshot::Folder* folder = nullptr;
        std::string_view text; // the relative folder
        std::size_t rows = 0;
        std::size_t begin = 0;
        std::size_t slotCount = 0;
    };
    // What one row's destination is, in eight bytes: its mark where the row decided
    // one before the claims (Renames where it did not), else 56 bits of its key as
    // its disk compares names.
    struct Destination {
        static constexpr std::uint64_t kKeyBits = 56;
        static std::uint64_t Stored(std::uint64_t key) { return key & ((std::uint64_t(1) << kKeyBits) - 1); }

        std::uint64_t key : kKeyBits = 0;
        RowMark mark : 8 = RowMark::Renames;
    };
    static_assert(sizeof(Destination) == sizeof(std::uint64_t));
    // A run of rows with one output path, or one current path.
    struct Run {
        std::size_t begin;
        std::uint64_t key; // the group's index (of a current path, kNoGroup where none)
    };
    struct ChunkRuns;
    // A row and the row whose file it waits for to move away.
    using Wait = std::pair<std::uint32_t, std::uint32_t>;
    static constexpr std::uint64_t kNoGroup = ~std::uint64_t(0);
    static constexpr std::uint32_t kMovedAway = 0x80000000u;
    // What is known of a row whose destination another row's file frees, beside that
    // row's index: being worked out, or whether that file moves away after all.
    static constexpr std::uint32_t kWaitOnPath = 0xfffffffdu;
    static constexpr std::uint32_t kWaitFails = 0xfffffffeu;
    static constexpr std::uint32_t kWaitMoves = 0xffffffffu;
    static constexpr std::uint32_t kHomeBits = 0x7fffffffu; // the bits of a key its probe begins from

    static bool Claims(const Destination& destination) { return destination.mark == RowMark::Renames; }
    std::size_t Start(const Group& group, std::uint64_t key) const;
    std::size_t Next(const Group& group, std::size_t at) const;
    bool SameName(const Group& group, std::string_view a, std::string_view b) const;
    std::size_t SlotOf(const Group& group, std::size_t row) const;
    RowMark OwnMark(const Group& group, std::size_t row) const;
    RowMark OwnMark(std::size_t row) const;
    RowMark MarkIn(const Group& group, std::size_t row) const;
    void NoteChunk(std::size_t begin, std::size_t end, std::span<const std::size_t> unconverted,
                   ChunkRuns& runs);
    void ApplyDiskRules(std::size_t begin, std::size_t end);
    void ApplyDiskRules(const Group& group, std::size_t row);
    void Claim(std::size_t begin, std::size_t end);
    void MarkMovedAway(std::size_t begin, std::size_t end, std::vector<Wait>& waits);
    void SettleWaits();
    Wait* WaitOf(std::uint32_t row);
    const Wait* WaitOf(std::uint32_t row) const;

    RenamePlaces m_places;
    std::vector<Destination> m_destinations; // per row
    // The rows whose new names are long enough for any disk to look at their length.
    std::vector<std::size_t> m_longNames;
    std::vector<Group> m_groups;
    std::unordered_map<std::string_view, std::uint32_t> m_groupByFolder;
    std::vector<Run> m_groupRuns;
    std::vector<Run> m_sourceRuns;
    std::vector<std::uint32_t> m_claims; // 1 + the first row, with kMovedAway; 0: empty
    // For each row whose destination is the source of a row that moves away, ordered
    // by row: that row, and once settled whether it does move away (kWaitMoves,
    // kWaitFails). Few rows wait, so they are kept apart from the rows.
    std::vector<Wait> m_waits;
    std::span<const ListRow> m_rows;
};
