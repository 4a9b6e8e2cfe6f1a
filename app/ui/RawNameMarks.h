#pragma once

// Which rows of the file list name a file whose name is still raw Shift-JIS on disk,
// or decomposed as macOS writes names, so the list can show the user what 変換 will
// repair. The answer for a row is looked
// up when the row is first painted and kept until the list is read again.

#include "platform/filesystem.h"
#include "platform/types.h"

#include <QColor>
#include <QVariant>

#include <optional>
#include <string_view>
#include <unordered_map>

// The colour of a name that is still raw Shift-JIS on disk, wherever one is shown.
QColor RawNameColour();

class RawNameMarks {
public:
    // The target folder of a new list; forgets every answer of the old one.
    void SetRoot(CString targetDir);

    // The mark of a row's current-name cell for a view role: a colour of its own and
    // a tooltip saying how the name is written when 変換 repairs it; nothing otherwise.
    QVariant Mark(std::string_view folder, std::string_view name, int role) const;

private:
    std::optional<platform::NameForm> FormToRepair(std::string_view folder, std::string_view name) const;

    CString m_root;
    mutable std::unordered_map<CString, std::optional<platform::NameForm>> m_known;
};
