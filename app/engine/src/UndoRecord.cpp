#include "engine/UndoRecord.h"

#include "ParallelChunks.h"

#include "platform/cp932.h"
#include "platform/fileidentity.h"
#include "platform/filesystem.h"

#include <algorithm>

namespace {

// Sources looked up by one task; a folder that two tasks share is read by both.
constexpr std::size_t kSourcesPerTask = 4096;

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

std::vector<bool> SourcesWithRawNames(std::span<const PlannedMove> moves)
{
    // Several folders are read at once: the pass waits for the answer before its first
    // move. Each task writes bytes of its own, which bits could not be.
    std::vector<char> raw(moves.size(), false);
    ForChunks(moves.size(), kSourcesPerTask, [&](std::size_t begin, std::size_t end) {
        platform::PathResolver paths;
        for (std::size_t i = begin; i < end; ++i) {
            // An ASCII name reads alike in every form, and most names are ASCII.
            const std::string_view name = FolderAndName(moves[i].source).second;
            if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
                continue;
            const auto resolved = paths.resolve(moves[i].source);
            raw[i] = resolved && resolved->lastForm == platform::NameForm::Raw;
        }
    });
    return std::vector<bool>(raw.begin(), raw.end());
}

void UndoRecord::Add(std::string_view from, std::string_view to, std::uint64_t fingerprint, bool oldNameRaw)
{
    const auto [fromFolder, fromName] = FolderAndName(from);
    const auto [toFolder, toName] = FolderAndName(to);
    Entry entry{FolderId(fromFolder), FolderId(toFolder), std::uint32_t(m_names.size()), 0, 0, 0, fingerprint};
    entry.fromLength = std::uint16_t(fromName.size());
    entry.oldNameRaw = oldNameRaw;
    entry.toLength = std::uint16_t(toName.size());
    m_entries.push_back(entry);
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

UndoRecord::Back UndoRecord::MovesBack() const
{
    Back back;
    back.moves.reserve(m_entries.size());
    platform::PathResolver paths;
    for (std::size_t i = m_entries.size(); i-- > 0;) {
        const Entry& entry = m_entries[i];
        CString now = Path(entry.toFolder, entry.names + entry.fromLength, entry.toLength);
        // A file that is not there any more is tried all the same, so that its line
        // says it could not go back; one that is there but another is left alone.
        const auto fingerprint = platform::fileFingerprint(now, paths);
        if (fingerprint && *fingerprint != entry.fingerprint) {
            back.notThePassFiles.push_back(std::move(now));
            continue;
        }
        CString old = Path(entry.fromFolder, entry.names, entry.fromLength);
        if (entry.oldNameRaw)
            back.rawNames.emplace_back(std::uint32_t(i), old);
        // A name the pass only wrote anew in UTF-8 has nothing to move.
        if (now != old)
            back.moves.push_back({std::uint32_t(i), std::move(now), std::move(old)});
    }
    NoteCaseFolding(back.moves);
    return back;
}

void UndoRecord::KeepOnly(const std::vector<std::uint32_t>& entries)
{
    std::vector<std::uint32_t> inOrder = entries;
    std::sort(inOrder.begin(), inOrder.end());
    std::vector<Entry> kept;
    kept.reserve(inOrder.size());
    for (const std::uint32_t entry : inOrder)
        kept.push_back(m_entries[entry]);
    m_entries = std::move(kept);
}

