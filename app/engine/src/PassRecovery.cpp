#include "engine/PassRecovery.h"

#include "platform/cp932.h"
#include "platform/diskrules.h"
#include "platform/fileidentity.h"
#include "platform/filesystem.h"
#include "platform/temporarynames.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

namespace {

using Where = UnfinishedPass::Where;

std::pair<CString, CString> FolderAndName(const CString& path)
{
    const std::size_t separator = cp932::reverseFind(path, '\\');
    if (separator == cp932::npos)
        return {CString(), path};
    return {path.substr(0, separator), path.substr(separator + 1)};
}

// Whether the file at copy holds the bytes of the file at original (only their
// beginning, for an unfinished copy).
bool SameBytes(const CString& copy, const CString& original, bool beginningOnly)
{
    const auto copyPath = platform::nativePath(copy);
    const auto originalPath = platform::nativePath(original);
    if (!copyPath || !originalPath)
        return false;
    std::ifstream a(*copyPath, std::ios::binary);
    std::ifstream b(*originalPath, std::ios::binary);
    if (!a || !b)
        return false;
    char left[65536];
    char right[65536];
    for (;;) {
        a.read(left, sizeof left);
        b.read(right, sizeof right);
        const std::streamsize got = a.gcount();
        if (got > b.gcount() || !std::equal(left, left + got, right))
            return false;
        if (got < std::streamsize(sizeof left))
            return beginningOnly || b.gcount() == got;
    }
}

bool Remove(const CString& path)
{
    const auto native = platform::nativePath(path);
    return native && ::unlink(native->c_str()) == 0;
}

// Whether name is "<of>.fylora-<what>-<digits>", the temporary name a pass gives.
bool IsTemporaryOf(const CString& name, const CString& of, std::string_view what)
{
    CString prefix = platform::temporaryName(of, what, 0);
    prefix.pop_back();
    return name.size() > prefix.size() && name.starts_with(prefix)
        && name.find_first_not_of("0123456789", prefix.size()) == CString::npos;
}

// Whether the folder is on a disk without no-replace renames, where a move first
// claims each new name with an empty file and then renames the file over it.
bool ClaimsNames(const CString& folder)
{
    const auto rules = platform::diskRulesOf(folder);
    return rules && !rules->noReplaceRenames;
}

// Whether the entry is an empty file written no earlier than the pass began (UTC
// seconds), as a claim of that pass is: an empty file that was there before the pass
// is not taken for one. FAT keeps times in steps of two seconds, rounded down.
bool IsEmptyFileSince(const platform::DirEntry& entry, const CString& path, std::int64_t passBegan)
{
    if (entry.isDirectory || entry.isSymlink)
        return false;
    const auto status = platform::statPath(path);
    return status && status->size == 0 && status->lastWriteSeconds + 2 >= passBegan;
}

} // namespace

std::optional<UnfinishedPass> UnfinishedPass::Find(const std::string& folder)
{
    const std::vector<std::string> files = JournalFiles(folder);
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        auto contents = ReadJournal(*file);
        if (!contents || contents->complete)
            continue;
        UnfinishedPass pass;
        pass.m_journal = *file;
        pass.m_contents = std::move(*contents);
        pass.Assess();
        pass.FindLeftovers();
        return pass;
    }
    return std::nullopt;
}

void UnfinishedPass::Assess()
{
    const auto& moves = m_contents.moves;
    const auto& files = m_contents.sourceFiles;
    // A file is told by its identity, not by its name: after a kill in the middle of a
    // ring or a chain, one name may hold another move's file.
    for (const auto& file : files)
        m_planned.emplace(file.device, file.inode);
    platform::PathResolver paths;
    auto identity = [&](const CString& path) { return platform::fileIdentity(path, paths); };

    m_temporary.assign(moves.size(), CString());
    for (const auto& [move, temporary] : m_contents.parked) {
        if (identity(temporary) == files[move])
            m_temporary[move] = temporary;
    }
    m_where.assign(moves.size(), Where::Nowhere);
    for (std::size_t i = 0; i < moves.size(); ++i) {
        // A source that was not there when the pass began has no file to find.
        if (files[i] == platform::FileIdentity{})
            continue;
        const bool parked = !m_temporary[i].empty();
        const bool source = parked || identity(moves[i].source) == files[i];
        const bool destination = AtDestination(i, paths);
        const Where before = parked ? Where::Temporary : Where::Source;
        if (source && destination)
            m_where[i] = SameBytes(moves[i].destination, From(i), false) ? Where::Both : before;
        else if (source)
            m_where[i] = before;
        else if (destination)
            m_where[i] = Where::Destination;
    }
}

// The pass's own names for second copies: a source set aside under a hidden name
// (".fylora-<pid>-<n>" in its folder) once its copy was whole at the destination, an
// unfinished copy beside a destination, and on a disk without no-replace renames the
// empty file, made since the pass began, that claimed a name the file had not reached
// yet. Each counts as an unfinished copy, removed only while its bytes begin the
// file's: the claim while it is empty.
void UnfinishedPass::FindLeftovers()
{
    const auto& moves = m_contents.moves;
    std::map<CString, std::vector<std::uint32_t>> byFolder;
    for (std::uint32_t i = 0; i < moves.size(); ++i) {
        byFolder[FolderAndName(moves[i].source).first].push_back(i);
        byFolder[FolderAndName(moves[i].destination).first].push_back(i);
    }
    // A claim bears the name the file was going to: found by name, not by a look at
    // every move for every entry.
    std::map<CString, std::uint32_t> byDestination;
    for (std::uint32_t i = 0; i < moves.size(); ++i)
        byDestination.emplace(moves[i].destination, i);
    const CString setAside = ".fylora-" + std::to_string(m_contents.pid) + "-";
    for (const auto& [folder, inFolder] : byFolder) {
        std::vector<platform::DirEntry> entries;
        if (!platform::listDirectory(folder, entries))
            continue;
        const bool claims = ClaimsNames(folder);
        for (const auto& entry : entries) {
            const CString path = folder + "\\" + entry.name;
            if (entry.name.starts_with(setAside)) {
                // Its file is whole at the destination: which one it is shows in its bytes.
                const auto copied = std::find_if(inFolder.begin(), inFolder.end(), [&](std::uint32_t i) {
                    return m_where[i] == Where::Destination && SameBytes(path, moves[i].destination, false);
                });
                m_leftovers.push_back({path, copied == inFolder.end() ? std::uint32_t(moves.size()) : *copied, false});
                continue;
            }
            // Other than a claim, only a name of the pass's own can be an unfinished
            // copy; the others are told apart here, so that a folder of many files
            // costs no look at every move for every entry.
            if (entry.name.find(".fylora-") == CString::npos) {
                const auto claimed = claims ? byDestination.find(path) : byDestination.end();
                if (claimed != byDestination.end() && IsClaimOf(claimed->second, path)
                    && IsEmptyFileSince(entry, path, m_contents.time))
                    m_leftovers.push_back({path, claimed->second, true});
                continue;
            }
            for (const std::uint32_t i : inFolder) {
                if ((FolderAndName(moves[i].destination).first == folder
                     && IsTemporaryOf(entry.name, FolderAndName(moves[i].destination).second, platform::kPartTemporary))
                    || (claims && IsClaimOf(i, path) && IsEmptyFileSince(entry, path, m_contents.time))) {
                    m_leftovers.push_back({path, i, true});
                    break;
                }
            }
        }
    }
}

bool UnfinishedPass::IsClaimOf(std::size_t move, const CString& path) const
{
    if (m_where[move] != Where::Source && m_where[move] != Where::Temporary)
        return false;
    const auto [sourceFolder, sourceName] = FolderAndName(m_contents.moves[move].source);
    const auto [folder, name] = FolderAndName(path);
    return path == m_contents.moves[move].destination
        || (folder == sourceFolder && path != m_temporary[move]
            && IsTemporaryOf(name, sourceName, platform::kSwapTemporary));
}

std::size_t UnfinishedPass::Count(Where where) const
{
    return std::size_t(std::count(m_where.begin(), m_where.end(), where));
}

std::vector<PlannedMove> UnfinishedPass::FinishingMoves() const
{
    std::vector<PlannedMove> moves;
    for (std::uint32_t i = 0; i < m_where.size(); ++i) {
        const PlannedMove& planned = m_contents.moves[i];
        if (m_where[i] == Where::Source)
            moves.push_back({i, planned.source, planned.destination});
        else if (m_where[i] == Where::Temporary)
            moves.push_back({i, m_temporary[i], planned.destination});
    }
    NoteCaseFolding(moves);
    return moves;
}

std::vector<PlannedMove> UnfinishedPass::TakingBackMoves() const
{
    std::vector<PlannedMove> moves;
    for (std::uint32_t i = 0; i < m_where.size(); ++i) {
        const PlannedMove& planned = m_contents.moves[i];
        if (m_where[i] == Where::Destination)
            moves.push_back({i, planned.destination, planned.source});
        else if (m_where[i] != Where::Source && !m_temporary[i].empty())
            moves.push_back({i, m_temporary[i], planned.source});
    }
    NoteCaseFolding(moves);
    return moves;
}

bool UnfinishedPass::AtDestination(std::size_t move, platform::PathResolver& paths) const
{
    const platform::FileIdentity& file = m_contents.sourceFiles[move];
    const auto there = platform::fileIdentity(m_contents.moves[move].destination, paths);
    return there && (*there == file || (there->device != file.device && !m_planned.count({there->device, there->inode})));
}

const CString& UnfinishedPass::From(std::size_t move) const
{
    return m_temporary[move].empty() ? m_contents.moves[move].source : m_temporary[move];
}

const CString& UnfinishedPass::PathNow(std::size_t move) const
{
    return m_where[move] == Where::Destination ? m_contents.moves[move].destination : From(move);
}

std::vector<CString> UnfinishedPass::DropSecondCopies(bool takingBack) const
{
    std::vector<CString> kept;
    const auto& moves = m_contents.moves;
    // A second copy goes only while the file it copies is there with the same bytes.
    auto removeCopy = [&](const CString& copy, const CString& original, bool partial) {
        if (!SameBytes(copy, original, partial) || !Remove(copy))
            kept.push_back(copy);
    };
    for (const Leftover& leftover : m_leftovers) {
        if (leftover.move < moves.size())
            removeCopy(leftover.path, PathNow(leftover.move), leftover.partial);
        else
            kept.push_back(leftover.path);
    }
    for (std::size_t i = 0; i < moves.size(); ++i) {
        if (m_where[i] != Where::Both)
            continue;
        if (takingBack)
            removeCopy(moves[i].destination, From(i), false);
        else
            removeCopy(From(i), moves[i].destination, false);
    }
    return kept;
}

int UnfinishedPass::Settled(bool takenBack) const
{
    std::vector<std::pair<std::uint32_t, std::uint64_t>> arrived;
    if (!takenBack) {
        std::vector<bool> noted(m_where.size(), false);
        for (const auto& outcome : m_contents.outcomes)
            noted[outcome.move] = noted[outcome.move] || outcome.temporary.empty();
        platform::PathResolver paths;
        for (std::uint32_t i = 0; i < m_where.size(); ++i) {
            if (noted[i] || m_contents.sourceFiles[i] == platform::FileIdentity{} || !AtDestination(i, paths))
                continue;
            if (const auto fingerprint = platform::fileFingerprint(m_contents.moves[i].destination, paths))
                arrived.emplace_back(i, *fingerprint);
        }
    }
    return MarkComplete(m_journal, arrived, takenBack);
}
