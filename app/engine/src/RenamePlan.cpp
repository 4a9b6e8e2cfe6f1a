#include "engine/RenamePlan.h"

#include "platform/cp932.h"
#include "platform/filesystem.h"

#include <unordered_map>

namespace {

// The rules of the folders a plan's files leave and enter, each folder asked about
// once. The paths of one folder come one after another, so a Lookup answers the
// folder of the path before at once; a plan asks about its sources and its
// destinations through a Lookup each.
class FolderRules {
public:
    class Lookup {
    public:
        explicit Lookup(FolderRules& folders) : m_folders(folders) {}

        const platform::DiskRules& OfFolderOf(std::string_view path)
        {
            const std::size_t separator = cp932::reverseFind(path, '\\');
            const std::string_view folder = path.substr(0, separator == cp932::npos ? 0 : separator);
            if (!m_last || folder != m_folder) {
                const auto at = m_folders.m_folders.try_emplace(CString(folder)).first;
                if (!at->second)
                    at->second = m_folders.m_disks.rulesOfFolderOrParent(at->first);
                m_folder = at->first;
                m_last = &*at->second;
            }
            return *m_last;
        }

    private:
        FolderRules& m_folders;
        std::string_view m_folder; // a key of m_folders, which stays where it is
        const platform::DiskRules* m_last = nullptr;
    };

private:
    platform::DiskRulesCache m_disks;
    std::unordered_map<CString, std::optional<platform::DiskRules>> m_folders;
};

void NoteCaseFolding(std::span<PlannedMove> moves, FolderRules& folders)
{
    FolderRules::Lookup sources(folders);
    FolderRules::Lookup destinations(folders);
    for (PlannedMove& move : moves) {
        move.sourceFolding = sources.OfFolderOf(move.source).folding;
        move.destinationFolding = destinations.OfFolderOf(move.destination).folding;
    }
}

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
    FolderRules::Lookup destinations(folders);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ListRow& row = rows[i];
        PlannedMove move{std::uint32_t(i), PathBelowTarget(places.targetDir, row[kCurrentPath], row[kCurrentName]),
                         DestinationPath(places, row)};
        if (RowUnchanged(row) || move.source == move.destination) {
            // The name reads the same, but a raw Shift-JIS name or a decomposed one
            // (written by macOS) on disk is not the same: it is written anew in
            // composed UTF-8, where it is. The walk told the row which it is.
            if (!platform::isRepairedForm(row.form))
                continue;
            move.destination = move.source;
        }
        // The prefix and the replacement text may bring a separator into the name, which
        // would send the file into another folder than the one the user chose.
        move.refusal = platform::fileNameRefusal(row[kConvertedName]);
        if (!move.refusal)
            move.refusal =
                RefusalFor(platform::nameFault(row[kConvertedName], destinations.OfFolderOf(move.destination)));
        moves.push_back(std::move(move));
    }
    NoteCaseFolding(moves, folders);
    return moves;
}

void NoteCaseFolding(std::span<PlannedMove> moves)
{
    FolderRules folders;
    NoteCaseFolding(moves, folders);
}
