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
    if ((role != Qt::ForegroundRole && role != Qt::ToolTipRole) || !IsRaw(folder, name))
        return {};
    if (role == Qt::ForegroundRole)
        return RawNameColour();
    return QStringLiteral("この名前はShift-JISのままです。変換するとUTF-8の名前に直ります。");
}

bool RawNameMarks::IsRaw(std::string_view folder, std::string_view name) const
{
    // An ASCII name is the same in every form, and most names are, so they cost no
    // look-up on disk.
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return false;
    const CString path = PathBelowTarget(m_root, folder, name);
    if (const auto known = m_known.find(path); known != m_known.end())
        return known->second;
    const bool raw = platform::hasRawName(path);
    m_known.emplace(path, raw);
    return raw;
}
