#pragma once

// One row of the batch rename, apart from the dialog: where the row's file is, where
// it goes, and the move itself. The move never replaces a file and never loses one;
// a row that cannot be moved leaves its file exactly where it was.

#include "FileListModel.h"

#include "platform/types.h"

#include <string_view>

// Where the files of a pass are and where they go.
struct RenamePlaces {
    CString targetDir;  // the target folder, as its edit box holds it
    CString outputBase; // the output folder when one is chosen and given; empty otherwise
};

// A file below the target folder: the target folder, a backslash, the relative folder
// (empty, or a backslash before each folder name) followed by a backslash when it is
// not empty, and the file name.
CString PathBelowTarget(std::string_view targetDir, std::string_view folder, std::string_view name);

// Where a row's file goes: straight into the output folder when one is given,
// whatever subfolder the file came from; otherwise into the row's output path
// (column 2) below the target folder.
CString DestinationPath(const RenamePlaces& places, const FileListModel::Row& row);

enum class RowRenamed { Skipped, Renamed, Failed };

// Moves the file of one row to its converted name.
// Skipped: the destination is the source itself, or the conversion left the row as it
// was (a row whose texts did not fit keeps its current path and name in columns 2 and
// 3, and must not be carried into the output folder either).
// Failed: the converted name is no single file name (it would put the file into
// another folder than the one chosen), or the move was refused; the file is untouched.
RowRenamed RenameRow(const RenamePlaces& places, const FileListModel::Row& row);
