/*
 * Keeps what undoing a pass needs: a record of the files to put back and, parallel to it, the
 * number of the journal outcome behind each entry. Both are filled straight from a run or from a
 * journal read again, and shrink together as files are taken back, which is also noted in the
 * journal.
 */
#include "engine/JournaledUndo.h"

#include <algorithm>
#include <numeric>

void JournaledUndo::Clear()
{
    m_record.Clear();
    m_journal.clear();
    m_targetDir.clear();
    m_outcomes.clear();
}

void JournaledUndo::Adopt(UndoRecord record, const std::string& journal, const CString& targetDir)
{
    m_record = std::move(record);
    m_journal = journal;
    m_targetDir = targetDir;
    m_outcomes.resize(m_record.Size());
    // Entry n is taken to be outcome n of the journal, so the record must list its files in the
    // journal's order.
    std::iota(m_outcomes.begin(), m_outcomes.end(), 0u);
}

// unreached holds entry numbers of the present record, not outcome numbers. With m_outcomes {0, 2,
// 5} and unreached {1}, outcomes 0 and 5 are noted as taken back and 2 stays. The record shrinks
// even when the note fails; the error is only returned.
int JournaledUndo::TakenBack(const std::vector<std::uint32_t>& unreached)
{
    std::vector<bool> keep(m_outcomes.size(), false);
    for (const std::uint32_t entry : unreached)
        keep[entry] = true;
    std::vector<std::uint32_t> back;
    std::vector<std::uint32_t> kept;
    for (std::size_t entry = 0; entry < m_outcomes.size(); ++entry)
        (keep[entry] ? kept : back).push_back(m_outcomes[entry]);
    const int error = m_journal.empty() ? 0 : NoteTakenBack(m_journal, back, unreached.empty());
    if (unreached.empty()) {
        Clear();
        return error;
    }
    m_record.KeepOnly(unreached);
    m_outcomes = std::move(kept);
    return error;
}

std::optional<JournaledUndo> JournaledUndo::Last(const std::string& folder)
{
    const std::vector<std::string> files = JournalFiles(folder);
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        const auto contents = ReadJournal(*file);
        if (!contents || contents->kind != PassKind::Rename)
            continue;
        // The first readable rename journal from the end of the list decides alone: when it is
        // unfinished or undone, no earlier one is offered instead.
        if (!contents->complete || contents->undone)
            return std::nullopt;
        std::vector<CString> leftAlone;
        return FromJournal(*file, *contents, {}, leftAlone);
    }
    return std::nullopt;
}

std::optional<JournaledUndo> JournaledUndo::FromJournal(const std::string& journal, const JournalContents& contents,
                                                        const LaterPasses& later, std::vector<CString>& leftAlone)
{
    if (contents.undone)
        return std::nullopt;
    JournaledUndo undo;
    undo.m_journal = journal;
    undo.m_targetDir = contents.targetDir;
    for (std::uint32_t n = 0; n < contents.outcomes.size(); ++n) {
        if (contents.takenBack[n])
            continue;
        const JournalContents::Outcome& outcome = contents.outcomes[n];
        const PlannedMove& move = contents.moves[outcome.move];
        // A file left under a temporary name is put back from there, not from its planned
        // destination.
        const CString& now = outcome.temporary.empty() ? move.destination : outcome.temporary;
        if (later.movedOn.contains(now)) {
            leftAlone.push_back(now);
            continue;
        }
        // A fingerprint that later holds for this path takes precedence over the one in this
        // journal.
        const auto putBack = later.putBack.find(now);
        const std::uint64_t fingerprint = putBack == later.putBack.end() ? outcome.fingerprint : putBack->second;
        undo.m_record.Add(move.source, now, fingerprint, contents.rawSources[outcome.move]);
        undo.m_outcomes.push_back(n);
    }
    undo.m_record.Seal();
    // leftAlone may have gained paths even when nothing remains to undo.
    if (undo.m_record.Empty())
        return std::nullopt;
    return undo;
}

std::vector<std::pair<std::string, std::string>> SetAsideDamagedJournals(const std::string& folder)
{
    std::vector<std::pair<std::string, std::string>> setAside;
    for (const std::string& file : JournalFiles(folder)) {
        if (!ReadJournal(file))
            setAside.emplace_back(file, SetJournalAside(file));
    }
    return setAside;
}
