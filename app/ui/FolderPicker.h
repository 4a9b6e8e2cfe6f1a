#pragma once

// The folder picker behind the two "..." buttons: a tree of the file system's folders
// (FolderPickerDialog), opened on the folder that the edit box names when that folder
// exists.

#include "platform/types.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>

class QWidget;

inline constexpr int kFolderChosen = 1;
inline constexpr int kFolderCancelled = 2;

// Opens the picker over owner, starting at initial (an internal CP932 path). On
// kFolderChosen result holds the chosen folder's path; on kFolderCancelled it is left
// as it was. A folder whose path the system's text cannot hold is refused in a message
// box and then counts as cancelled.
int BrowseForFolder(QWidget* owner, const CString& initial, CString& result);

// The internal path of a folder chosen by its native path, whichever way it was
// chosen (the picker, a drop, the command line); a path the system's text cannot hold
// is refused in a message box and answers nothing.
std::optional<CString> AcceptFolderPath(QWidget* owner, const std::string& nativePath);

// What the picker shows: its title and the native folder it starts at (empty when
// the edit box names no existing folder, so the dialog keeps its own start).
struct FolderRequest {
    QString title;
    QString startFolder;
};

// Answers a request with the chosen native folder path, or nothing for a cancel.
using FolderPickerHandler = std::function<std::optional<QString>(QWidget* owner, const FolderRequest&)>;

// Installs a handler in place of the real dialog, for tests; an empty handler
// restores the dialog.
void SetFolderPickerHandler(FolderPickerHandler handler);
