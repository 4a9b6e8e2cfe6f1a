// The marks and the rename plan on the disks photos arrive on (exFAT, FAT32, NTFS,
// each a real disk through its FUSE driver) and on this platform's own: names
// compare as the disk compares them, and what a disk cannot hold is marked and then
// refused with that reason. Each case runs the marks and then the pass, which must
// meet exactly what the marks foretold; every file's content is checked after.

#include "engine/RenamePlan.h"
#include "engine/UndoRecord.h"

#include "Cp932Text.h"
#include "FuseDisk.h"
#include "MarkRows.h"
#include "TestDir.h"
#include "TreeContents.h"

#include "platform/fileidentity.h"
#include "platform/filesystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::MoveResult;

enum class Disk { Ext4, ExFat, Fat32, Ntfs };

const char* DiskName(Disk disk)
{
    switch (disk) {
    case Disk::Ext4:
        return "ext4";
    case Disk::ExFat:
        return "exFAT";
    case Disk::Fat32:
        return "FAT32";
    case Disk::Ntfs:
        return "NTFS";
    }
    return "?";
}

// A folder on the disk of the test's kind: a FUSE disk for Windows' kinds, the
// temporary folder (ext4 here) for this platform's own.
class DiskFolder {
public:
    explicit DiskFolder(Disk disk)
    {
        if (disk != Disk::Ext4)
            m_fuse = std::make_unique<FuseDisk>(disk == Disk::ExFat ? DiskFormat::ExFat
                                                : disk == Disk::Fat32 ? DiskFormat::Fat32
                                                                      : DiskFormat::Ntfs);
    }
    bool usable() const { return !m_fuse || m_fuse->mounted(); }
    std::string whyNot() const { return m_fuse ? m_fuse->whyNot() : std::string(); }
    std::string path() const { return m_fuse ? m_fuse->path() : m_dir.path(); }

private:
    TestDir m_dir;
    std::unique_ptr<FuseDisk> m_fuse;
};

// Hears each row's outcome.
class Outcomes final : public RenameObserver {
public:
    explicit Outcomes(std::span<const PlannedMove> plan) : m_plan(plan) {}
    void moveFinished(std::size_t index, MoveResult result) override { byRow[m_plan[index].row] = result; }

    std::map<std::uint32_t, MoveResult> byRow;

private:
    std::span<const PlannedMove> m_plan;
};

// What 変換 meets where a row has its mark, where the two do not tell apart.
MoveResult OutcomeOf(RowMark mark)
{
    switch (mark) {
    case RowMark::Renames:
        return MoveResult::Moved;
    case RowMark::CaseClashWithRow:
        return MoveResult::CaseClashWithEarlierMove;
    case RowMark::CaseClash:
        return MoveResult::CaseClash;
    case RowMark::RefusedCharacter:
        return MoveResult::RefusedCharacter;
    case RowMark::TrailingDotOrSpace:
        return MoveResult::TrailingDotOrSpace;
    case RowMark::NameTooLongForDisk:
        return MoveResult::NameTooLongForDisk;
    default:
        return MoveResult::DestinationExists;
    }
}

// One row on the disk of the test, by its names in UTF-8 (the file's content is its
// name), with its mark, and the outcome where it is not the one its mark stands for.
struct DiskRow {
    std::string name;
    std::string converted;
    RowMark mark;
    std::optional<MoveResult> outcome = std::nullopt;
};

bool IsAscii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

class ForeignDiskMarks : public ::testing::TestWithParam<Disk> {
public:
    // Makes the files, marks the rows, runs the pass and checks that each row met
    // its mark and that every file is where its outcome says, whole.
    void MarkAndRun(const std::vector<DiskRow>& cases, const std::vector<std::string>& others,
                    const std::vector<std::string>& folders = {})
    {
        DiskFolder disk(GetParam());
        if (!disk.usable())
            GTEST_SKIP() << disk.whyNot();
        // The FAT32 driver writes no name beyond ASCII.
        const auto onThisDisk = [&](const std::string& name) { return GetParam() != Disk::Fat32 || IsAscii(name); };
        TreeFiles before;
        for (const std::string& name : others) {
            if (onThisDisk(name))
                before[name] = name;
        }
        std::vector<ListRow> rows;
        std::vector<RowMark> expected;
        std::map<std::uint32_t, MoveResult> outcomes;
        for (const DiskRow& c : cases) {
            if (!onThisDisk(c.name) || !onThisDisk(c.converted))
                continue;
            before[c.name] = c.name;
            outcomes[std::uint32_t(rows.size())] = c.outcome.value_or(OutcomeOf(c.mark));
            rows.push_back({"", Sjis(c.name), "", Sjis(c.converted)});
            expected.push_back(c.mark);
        }
        for (const auto& [name, content] : before)
            ASSERT_TRUE(std::ofstream(disk.path() + "/" + name, std::ios::binary) << content) << name;
        for (const std::string& folder : folders)
            std::filesystem::create_directory(disk.path() + "/" + folder);
        const RenamePlaces places{*platform::internalPath(disk.path()), ""};

        FolderSnapshot snapshot;
        std::vector<RowMark> marks;
        MarkRows(rows, places, snapshot, marks);
        EXPECT_EQ(marks, expected);
        {
            const ClashingKeys clashing;
            FolderSnapshot clashingSnapshot;
            std::vector<RowMark> clashingMarks;
            MarkRows(rows, places, clashingSnapshot, clashingMarks);
            EXPECT_EQ(clashingMarks, expected) << "with every key clashing";
        }

        const std::vector<PlannedMove> plan = BuildRenamePlan(rows, places);
        Outcomes heard(plan);
        RunRenamePlan(plan, heard);
        EXPECT_EQ(heard.byRow, outcomes);

        TreeFiles after = before;
        for (const auto& [row, result] : heard.byRow) {
            if (result == MoveResult::Moved)
                after.erase(*codec::toUtf8(rows[row][kCurrentName]));
        }
        for (const auto& [row, result] : heard.byRow) {
            if (result == MoveResult::Moved)
                after[*codec::toUtf8(rows[row][kConvertedName])] = *codec::toUtf8(rows[row][kCurrentName]);
        }
        EXPECT_EQ(Files(disk.path()), after);
    }
};

// Where the disk ignores case, two new names that differ only in case are one name:
// the first row in the list takes it. A name that differs only in case from a file
// or folder already there is taken, unless that file moves away in the same pass,
// which a chain and a ring wait for as they do for the very name. A row that changes
// only the case of its own name renames.
TEST_P(ForeignDiskMarks, NamesCompareAsTheDiskComparesThem)
{
    using M = RowMark;
    // Each row's mark where the disk ignores case (exFAT, FAT32) and where it keeps
    // case apart (ext4, NTFS), and the outcome where that differs from the mark's.
    struct CaseRow {
        std::string name;
        std::string converted;
        RowMark folding;
        RowMark keepingCase;
        std::optional<MoveResult> foldingOutcome = std::nullopt;
    };
    const std::vector<CaseRow> table = {
        {"a.jpg", "X.jpg", M::Renames, M::Renames},
        {"b.jpg", "x.jpg", M::CaseClashWithRow, M::Renames},
        {"c.jpg", "KEEP.jpg", M::CaseClash, M::Renames},
        {"h.jpg", "SUB", M::CaseClash, M::Renames},
        {"IMG_0001.JPG", "img_0001.jpg", M::Renames, M::Renames},
        {"d.jpg", "E.jpg", M::Renames, M::Renames}, // e.jpg moves on first
        {"e.jpg", "f.jpg", M::Renames, M::Renames},
        {"m.jpg", "n.jpg", M::Renames, M::Renames}, // a swap
        {"n.jpg", "m.jpg", M::Renames, M::Renames},
        {"p.jpg", "Q.jpg", M::Renames, M::Renames}, // a swap through each other's case
        {"q.jpg", "P.jpg", M::Renames, M::Renames},
        {"r.jpg", "s.jpg", M::Renames, M::Renames}, // a chain
        {"s.jpg", "t.jpg", M::Renames, M::Renames},
        {"u.jpg", "V.jpg", M::WaitsForFailedRow, M::Renames, MoveResult::CaseClash}, // v.jpg stays
        {"v.jpg", "stay.jpg", M::DestinationExists, M::DestinationExists},
        // Beyond ASCII exFAT folds by Unicode's table (ａ U+FF41, Ｂ U+FF22); FAT32's
        // driver writes none of these names.
        {"ａ.jpg", "Ｂ.jpg", M::CaseClash, M::Renames},
        {"α.jpg", "Ω.jpg", M::Renames, M::Renames},
        {"ω.jpg", "γ.jpg", M::Renames, M::Renames},
    };
    const bool folds = GetParam() == Disk::ExFat || GetParam() == Disk::Fat32;
    std::vector<DiskRow> rows;
    for (const CaseRow& c : table)
        rows.push_back({c.name, c.converted, folds ? c.folding : c.keepingCase, folds ? c.foldingOutcome : std::nullopt});
    MarkAndRun(rows, {"keep.jpg", "stay.jpg", "ｂ.jpg"}, {"sub"});
}

std::string Times(int count, const std::string& text)
{
    std::string all;
    for (int i = 0; i < count; ++i)
        all += text;
    return all;
}

// Windows' disks refuse " : < > ? | (a "*" is no file name anywhere here) and a name
// ending in a dot or a space (NTFS's driver takes them, but Windows must open these
// files next); a character whose
// trail byte is "|" (－ 0x817C) is none of them. Names are as long as 255 UTF-16
// units there and 255 bytes of UTF-8 here: 200 kana fit exFAT and NTFS, not ext4.
// Each is refused before the driver sees it, with the file where it was.
TEST_P(ForeignDiskMarks, NamesTheDiskCannotHoldAreRefused)
{
    using M = RowMark;
    // Each row's mark on Windows' disks and on ext4.
    struct NameRow {
        std::string name;
        std::string converted;
        RowMark windows;
        RowMark ext4;
    };
    const std::vector<NameRow> table = {
        {"a.jpg", "a:b.jpg", M::RefusedCharacter, M::Renames},
        {"b.jpg", "what?.jpg", M::RefusedCharacter, M::Renames},
        {"c.jpg", "say \"hi\".jpg", M::RefusedCharacter, M::Renames},
        {"d.jpg", "<d>.jpg", M::RefusedCharacter, M::Renames},
        {"e.jpg", "e|f.jpg", M::RefusedCharacter, M::Renames},
        {"g.jpg", "g.", M::TrailingDotOrSpace, M::Renames},
        {"h.jpg", "h ", M::TrailingDotOrSpace, M::Renames},
        {"i.jpg", "－.jpg", M::Renames, M::Renames},
        {"j.jpg", Times(251, "j") + ".jpg", M::Renames, M::Renames},
        {"k.jpg", Times(252, "k") + ".jpg", M::NameTooLongForDisk, M::NameTooLongForDisk},
        {"l.jpg", Times(200, "あ"), M::Renames, M::NameTooLongForDisk},
        {"m.jpg", Times(81, "あ") + ".jpg", M::Renames, M::Renames}, // 247 bytes
        {"n.jpg", Times(86, "ｱ"), M::Renames, M::NameTooLongForDisk},   // 258 bytes
        {"o.jpg", Times(256, "あ"), M::NameTooLongForDisk, M::NameTooLongForDisk},
    };
    std::vector<DiskRow> rows;
    for (const NameRow& c : table)
        rows.push_back({c.name, c.converted, GetParam() == Disk::Ext4 ? c.ext4 : c.windows});
    MarkAndRun(rows, {});
}

// An output folder that 変換 is to make on the disk has that disk's rules already.
TEST_P(ForeignDiskMarks, AFolderToBeMadeHasTheRulesOfItsDisk)
{
    DiskFolder disk(GetParam());
    if (!disk.usable())
        GTEST_SKIP() << disk.whyNot();
    TestDir source;
    source.file("a.jpg");
    source.file("b.jpg");
    const std::vector<ListRow> rows = {{"", "a.jpg", "", "a:b.jpg"}, {"", "b.jpg", "", "B.jpg"}};
    FolderSnapshot snapshot;
    std::vector<RowMark> marks;

    MarkRows(rows, {source.path(), *platform::internalPath(disk.path() + "/new")}, snapshot, marks);

    const RowMark refused = GetParam() == Disk::Ext4 ? RowMark::IntoNewFolder : RowMark::RefusedCharacter;
    EXPECT_EQ(marks, (std::vector<RowMark>{refused, RowMark::IntoNewFolder}));
}

// Records each finished move in the undo record, as the dialog does.
class Recorder final : public RenameObserver {
public:
    Recorder(std::span<const PlannedMove> moves, UndoRecord* undo) : m_moves(moves), m_undo(undo) {}
    void moveFinished(std::size_t index, MoveResult result) override
    {
        results[index] = result;
        if (result == MoveResult::Moved && m_undo)
            m_undo->Add(m_moves[index].source, m_moves[index].destination,
                        *platform::fileFingerprint(m_moves[index].destination, m_paths));
    }

    std::map<std::size_t, MoveResult> results;

private:
    std::span<const PlannedMove> m_moves;
    UndoRecord* m_undo;
    platform::PathResolver m_paths;
};

// The undo of a pass waits as the pass did, by names as the disk compares them: a
// swap through each other's case and a chain through another case go back whole.
TEST_P(ForeignDiskMarks, UndoTakesBackSwapsAndChainsThroughCase)
{
    DiskFolder disk(GetParam());
    if (!disk.usable())
        GTEST_SKIP() << disk.whyNot();
    const TreeFiles before = {{"p.jpg", "p"}, {"q.jpg", "q"}, {"d.jpg", "d"}, {"e.jpg", "e"}};
    for (const auto& [name, content] : before)
        ASSERT_TRUE(std::ofstream(disk.path() + "/" + name) << content);
    const std::vector<ListRow> rows = {{"", "p.jpg", "", "Q.jpg"}, {"", "q.jpg", "", "P.jpg"},
                                       {"", "d.jpg", "", "E.jpg"}, {"", "e.jpg", "", "f.jpg"}};
    const std::vector<PlannedMove> plan = BuildRenamePlan(rows, {*platform::internalPath(disk.path()), ""});
    UndoRecord undo;
    Recorder pass(plan, &undo);
    RunRenamePlan(plan, pass);
    undo.Seal();
    ASSERT_EQ(Files(disk.path()), (TreeFiles{{"Q.jpg", "p"}, {"P.jpg", "q"}, {"E.jpg", "d"}, {"f.jpg", "e"}}));

    const UndoRecord::Back back = undo.MovesBack();
    Recorder undoing(back.moves, nullptr);
    RunRenamePlan(back.moves, undoing);

    EXPECT_EQ(undoing.results, (std::map<std::size_t, MoveResult>{{0, MoveResult::Moved}, {1, MoveResult::Moved},
                                                                  {2, MoveResult::Moved}, {3, MoveResult::Moved}}));
    EXPECT_EQ(Files(disk.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Disks, ForeignDiskMarks, ::testing::Values(Disk::Ext4, Disk::ExFat, Disk::Fat32, Disk::Ntfs),
                         [](const auto& info) { return std::string(DiskName(info.param)); });

} // namespace
