#pragma once

// One row of the file list as plain texts, apart from any widget: the current path
// (relative to the target folder: empty, or a backslash before each folder name),
// the current file name, the output path and the converted file name, all CP932;
// and how the current name is written on disk, as the walk found it, so that neither
// the list nor the plan has to ask the disk again.

#include "platform/nameform.h"
#include "platform/types.h"

#include <array>
#include <string_view>

enum ListColumn { kCurrentPath, kCurrentName, kOutputPath, kConvertedName, kListColumnCount };

struct ListRow : std::array<CString, kListColumnCount> {
    platform::NameForm form = platform::NameForm::Windows;

    bool operator==(const ListRow&) const = default;
};

// Writes text into a cell. A text that fits the cell's room reuses it, so a pass that
// runs again over the same rows reuses their storage. One that does not gets room
// made to measure: the string's own growth would round up to twice the old room,
// which for the short texts of a list costs up to half as much memory again per cell.
inline void AssignText(CString& cell, std::string_view text)
{
    if (text.size() <= cell.capacity())
        cell.assign(text);
    else
        cell = CString(text);
}
