#include "RawNameMarks.h"

#include "engine/RenamePlan.h"

#include "platform/filesystem.h"

#include <algorithm>

QColor RawNameColour()
{
    return QColor(0x00, 0x80, 0x80);
}

void RawNameMarks::SetRoot(CString targetDir)
{
    m_root = std::move(targetDir);
    m_known.clear();
}

QVariant RawNameMarks::Mark(std::string_view folder, std::string_view name, int role) const
{
    if (role != Qt::ForegroundRole && role != Qt::ToolTipRole)
        return {};
    const auto form = FormToRepair(folder, name);
    if (!form)
        return {};
    if (role == Qt::ForegroundRole)
        return RawNameColour();
    if (*form == platform::NameForm::Raw)
        return QStringLiteral("この名前はShift-JISのままです。変換するとUTF-8の名前に直ります。");
    return QStringLiteral("この名前はmacOSで書かれた形(濁点などが分かれた形)のままです。変換すると通常の形の名前に直ります。");
}

std::optional<platform::NameForm> RawNameMarks::FormToRepair(std::string_view folder, std::string_view name) const
{
    // An ASCII name is the same in every form, and most names are, so they cost no
    // look-up on disk.
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::nullopt;
    const CString path = PathBelowTarget(m_root, folder, name);
    if (const auto known = m_known.find(path); known != m_known.end())
        return known->second;
    const auto form = platform::formToRepair(path);
    m_known.emplace(path, form);
    return form;
}
