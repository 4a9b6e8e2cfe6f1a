#include "engine/RenamePlan.h"

#include "platform/filesystem.h"

#include <unordered_map>

namespace {

// The rules of the folders a plan's files leave and enter, each folder asked about
// once.
class FolderRules {
public:
    const platform::DiskRules& Of(const CString& folder)
    {
        const auto [at, added] = m_folders.try_emplace(folder);
        if (added)
            at->second = m_disks.rulesOfFolderOrParent(folder);
        return at->second;
    }

private:
    platform::DiskRulesCache m_disks;
    std::unordered_map<CString, platform::DiskRules> m_folders;
};

std::optional<platform::MoveResult> RefusalFor(platform::NameFault fault)
{
    switch (fault) {
    case platform::NameFault::RefusedCharacter:
        return platform::MoveResult::RefusedCharacter;
    case platform::NameFault::TrailingDotOrSpace:
        return platform::MoveResult::TrailingDotOrSpace;
    case platform::NameFault::TooLong:
        return platform::MoveResult::NameTooLongForDisk;
    case platform::NameFault::None:
        break;
    }
    return std::nullopt;
}

} // namespace

RenamePlaces PlacesFor(const ConvertSettings& settings)
{
    const bool givenFolder = settings.outMode == OutMode::Other && !settings.outDir.empty();
    return {settings.targetDir, givenFolder ? settings.outDir : CString()};
}

CString PathBelowTarget(std::string_view targetDir, std::string_view folder, std::string_view name)
{
    CString path;
    path.reserve(targetDir.size() + folder.size() + name.size() + 2);
    path.append(targetDir).append(1, '\\');
    if (!folder.empty())
        path.append(folder).append(1, '\\');
    path.append(name);
    return path;
}

CString DestinationPath(const RenamePlaces& places, const ListRow& row)
{
    if (!places.outputBase.empty())
        return places.outputBase + '\\' + row[kConvertedName];
    return PathBelowTarget(places.targetDir, row[kOutputPath], row[kConvertedName]);
}

bool RowUnchanged(const ListRow& row)
{
    return RowUnchanged(row[kCurrentPath], row[kCurrentName], row[kOutputPath], row[kConvertedName]);
}

bool RowUnchanged(std::string_view currentPath, std::string_view currentName, std::string_view outputPath,
                  std::string_view convertedName)
{
    return outputPath == currentPath && convertedName == currentName;
}

std::vector<PlannedMove> BuildRenamePlan(std::span<const ListRow> rows, const RenamePlaces& places)
{
    std::vector<PlannedMove> moves;
    FolderRules folders;
    // The rows of one folder are adjacent: a folder is looked up where a run begins.
    const platform::DiskRules* sourceRules = nullptr;
    const platform::DiskRules* destinationRules = nullptr;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ListRow& row = rows[i];
        if (i == 0 || row[kCurrentPath] != rows[i - 1][kCurrentPath])
            sourceRules = &folders.Of(places.targetDir + row[kCurrentPath]);
        if (!destinationRules || (places.outputBase.empty() && row[kOutputPath] != rows[i - 1][kOutputPath]))
            destinationRules = &folders.Of(places.outputBase.empty() ? places.targetDir + row[kOutputPath]
                                                                     : places.outputBase);
        PlannedMove move{std::uint32_t(i), PathBelowTarget(places.targetDir, row[kCurrentPath], row[kCurrentName]),
                         DestinationPath(places, row)};
        if (RowUnchanged(row) || move.source == move.destination) {
            // The name reads the same, but a raw Shift-JIS name or a decomposed one
            // (written by macOS) on disk is not the same: it is written anew in
            // composed UTF-8, where it is.
            if (!platform::formToRepair(move.source))
                continue;
            move.destination = move.source;
        }
        // The prefix and the replacement text may bring a separator into the name, which
        // would send the file into another folder than the one the user chose.
        if (!platform::isSafeFileName(row[kConvertedName]))
            move.refusal = platform::MoveResult::InvalidName;
        else
            move.refusal = RefusalFor(platform::nameFault(row[kConvertedName], *destinationRules));
        move.sourceFolding = sourceRules->folding;
        move.destinationFolding = destinationRules->folding;
        moves.push_back(std::move(move));
    }
    return moves;
}
