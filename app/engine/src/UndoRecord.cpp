#include "engine/UndoRecord.h"

#include "platform/cp932.h"

namespace {

// Splits a path at its last separator (a whole character: a trail byte 0x5C is
// part of the name).
std::pair<std::string_view, std::string_view> FolderAndName(std::string_view path)
{
    const std::size_t separator = cp932::reverseFind(path, '\\');
    if (separator == cp932::npos)
        return {std::string_view(), path};
    return {path.substr(0, separator), path.substr(separator + 1)};
}

} // namespace

void UndoRecord::Clear()
{
    m_lastFolder = 0;
    m_entries = {};
    m_names = {};
    m_folders = {};
    m_folderIds = {};
}

std::uint32_t UndoRecord::FolderId(std::string_view folder)
{
    // The moves of one folder come one after another, so most look-ups are the last.
    if (!m_folders.empty() && m_folders[m_lastFolder] == folder)
        return m_lastFolder;
    const auto [at, added] = m_folderIds.try_emplace(CString(folder), std::uint32_t(m_folders.size()));
    if (added)
        m_folders.emplace_back(folder);
    m_lastFolder = at->second;
    return at->second;
}

void UndoRecord::Add(std::string_view from, std::string_view to)
{
    const auto [fromFolder, fromName] = FolderAndName(from);
    const auto [toFolder, toName] = FolderAndName(to);
    m_entries.push_back({FolderId(fromFolder), FolderId(toFolder), std::uint32_t(m_names.size()),
                         std::uint16_t(fromName.size()), std::uint16_t(toName.size())});
    m_names.append(fromName).append(toName);
}

void UndoRecord::Seal()
{
    m_entries.shrink_to_fit();
    m_names.shrink_to_fit();
    m_folderIds = {};
}

CString UndoRecord::Path(std::uint32_t folder, std::size_t at, std::size_t length) const
{
    const CString& folderText = m_folders[folder];
    CString path;
    path.reserve(folderText.size() + 1 + length);
    path.append(folderText).append(1, '\\').append(m_names, at, length);
    return path;
}

std::vector<PlannedMove> UndoRecord::MovesBack() const
{
    std::vector<PlannedMove> moves;
    moves.reserve(m_entries.size());
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) {
        PlannedMove move;
        move.row = std::uint32_t(moves.size());
        move.source = Path(entry->toFolder, entry->names + entry->fromLength, entry->toLength);
        move.destination = Path(entry->fromFolder, entry->names, entry->fromLength);
        moves.push_back(std::move(move));
    }
    return moves;
}

std::size_t UndoRecord::MemoryBytes() const
{
    std::size_t bytes = m_entries.capacity() * sizeof(Entry) + m_names.capacity();
    for (const CString& folder : m_folders)
        bytes += sizeof(CString) + folder.capacity();
    return bytes;
}
