/*
 * Works out a row's source and destination paths from its four texts and moves the file. RenameRow
 * builds both paths, passes over rows with nothing to do, refuses a name that would change the
 * folder, and only then touches the disk.
 */
#include "BatchRename.h"

#include "platform/filemove.h"

namespace {

using Row = FileListModel::Row;

bool LeftAsItWas(const Row& row)
{
    return row[FileListModel::OutputPath] == row[FileListModel::CurrentPath]
        && row[FileListModel::ConvertedName] == row[FileListModel::CurrentName];
}

} // namespace

// With folder "\sub" and name "a.jpg", target "T" gives "T\\sub\a.jpg"; an empty folder gives
// "T\a.jpg". The reserve's extra 2 covers both separators.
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

CString DestinationPath(const RenamePlaces& places, const Row& row)
{
    if (!places.outputBase.empty())
        return places.outputBase + '\\' + row[FileListModel::ConvertedName];
    return PathBelowTarget(places.targetDir, row[FileListModel::OutputPath], row[FileListModel::ConvertedName]);
}

RowRenamed RenameRow(const RenamePlaces& places, const Row& row)
{
    const CString source = PathBelowTarget(places.targetDir, row[FileListModel::CurrentPath],
                                           row[FileListModel::CurrentName]);
    const CString destination = DestinationPath(places, row);
    // Without an output folder, unchanged columns already give equal paths; LeftAsItWas matters
    // when an output folder makes them differ.
    if (source == destination || LeftAsItWas(row))
        return RowRenamed::Skipped;
    // The prefix and the replacement text may bring a separator into the name, which
    // would send the file into another folder than the one the user chose.
    if (!platform::isSafeFileName(row[FileListModel::ConvertedName]))
        return RowRenamed::Failed;
    return platform::moveFileNoReplace(source, destination) == platform::MoveResult::Moved ? RowRenamed::Renamed
                                                                                           : RowRenamed::Failed;
}
