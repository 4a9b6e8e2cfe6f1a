/*
 * Writes the journal of a pass as tab-separated records, one a line, and reads it back for
 * recovery, undo and history. Begin puts the whole plan on the disk; Done, Left and Park then add
 * progress through a buffer, and Complete ends the journal once the renames themselves are
 * durable. The first error stays in m_error and stops all later writes. JournalReader accepts the
 * records only in the order they are written in: head, folders and moves, then progress. The
 * functions that settle or take back a pass append to the same file.
 */
#include "engine/PassJournal.h"

#include "ParallelChunks.h"

#include "platform/cp932.h"
#include "platform/fileidentity.h"
#include "platform/filesystem.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace {

// The reader compares this line byte for byte and rejects a file that starts otherwise.
constexpr std::string_view kHeader = "fylora-journal\t1\n";
constexpr std::string_view kSuffix = ".journal";
// Progress records wait for the move pass's next flush, but no longer than this.
constexpr std::size_t kRecordsPerFlush = 4096;
// Move records written by one task; a folder that two tasks share is read by both.
constexpr std::size_t kMovesPerTask = 4096;

// Searches by character, since the second byte of a CP932 character can equal a backslash. A path
// without a separator gets an empty folder, for which JournalReader::Path gives back the bare
// name.
std::pair<std::string_view, std::string_view> FolderAndName(std::string_view path)
{
    const std::size_t separator = cp932::reverseFind(path, '\\');
    if (separator == cp932::npos)
        return {std::string_view(), path};
    return {path.substr(0, separator), path.substr(separator + 1)};
}

std::string Number(std::uint64_t value, int base = 10)
{
    // The longest text in the bases used here, 10 and 16, is the 20 digits of the largest 64-bit
    // value, so to_chars cannot run out of room.
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, value, base).ptr;
    return std::string(text, end);
}

// Indexed by the value of PassKind and turned back into it by position, so the order must stay
// that of the enum.
constexpr std::string_view kKindNames[] = {"rename", "undo", "recovery"};

std::string_view KindName(PassKind kind)
{
    return kKindNames[std::size_t(kind)];
}

bool ReadKind(std::string_view text, PassKind& kind)
{
    const auto* found = std::find(std::begin(kKindNames), std::end(kKindNames), text);
    if (found == std::end(kKindNames))
        return false;
    kind = PassKind(found - std::begin(kKindNames));
    return true;
}

// Goes on until nothing is left, because write may take only part of the text; a call interrupted
// by a signal is repeated. Returns 0 or the errno of the failure.
int WriteAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        text.remove_prefix(std::size_t(written));
    }
    return 0;
}

// Syncing a file does not make its name durable; the folder that holds the name has to be synced
// as well.
int SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // errno is taken before close, which may overwrite it.
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

int MakeFolders(const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return error.value();
    // The journals name the user's files: they are the user's alone.
    ::chmod(folder.c_str(), 0700);
    return 0;
}

// Makes durable every file system that holds a folder of the plan, each once, so
// that the renames of the pass are on the disk before the journal says it ended.
int SyncFileSystemsOf(const std::vector<CString>& folders)
{
    std::set<dev_t> done;
    for (const CString& folder : folders) {
        const auto native = platform::nativePath(folder.empty() ? CString("/") : folder);
        if (!native)
            continue;
        const int fd = ::open(native->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            continue; // a folder the pass never reached, or one gone since
        struct stat status {};
        // insert reports true only for a device not met before, so ten folders on one disk cost a
        // single syncfs.
        if (::fstat(fd, &status) == 0 && done.insert(status.st_dev).second && ::syncfs(fd) != 0) {
            const int error = errno;
            ::close(fd);
            return error;
        }
        ::close(fd);
    }
    return 0;
}

} // namespace

// A relative XDG_STATE_HOME is ignored, as the XDG specification asks, and HOME is tried next.
// With neither, the result is empty, which Begin answers with ENOENT.
std::string JournalFolder()
{
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/')
        return std::string(state) + "/fylora";
    if (const char* home = std::getenv("HOME"); home && home[0])
        return std::string(home) + "/.local/state/fylora";
    return {};
}

// Does not flush: records still buffered are dropped unless Flush or Complete ran before.
PassJournal::~PassJournal()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Records are written without escaping, so a tab or line feed inside a text would be read back as
// the end of a field or record.
bool PassJournal::BreaksRecord(std::string_view text)
{
    return cp932::findAnyOf(text, "\t\n") != cp932::npos;
}

// Numbers the folders on the calling thread, since an id is the folder's place in order of first
// appearance, then makes the move records in parallel. Moving A\x to B\x as the first move gives
// folder 0 for A, folder 1 for B and a move 0 from 0 to 1. Returns false when a name or folder
// would break a record.
bool PassJournal::MoveRecords(std::span<const PlannedMove> moves, const std::vector<bool>& rawSources,
                              std::vector<std::string>& records)
{
    // Each folder once, all before the first move; a plan names its folders one after
    // another, so most look-ups are of the folder just named.
    struct Places {
        std::uint32_t from = 0, to = 0;
        std::string_view fromName, toName;
    };
    std::vector<Places> places(moves.size());
    // The keys are views into the texts of the moves, not into m_folders, whose strings may be
    // relocated as it grows.
    std::unordered_map<std::string_view, std::uint32_t> ids;
    std::string_view lastFolder;
    std::uint32_t lastId = 0;
    // The resize further down may relocate this string, so the folder records must all be appended
    // before it.
    std::string& folders = records.emplace_back();
    bool broken = false;
    auto folderId = [&](std::string_view folderText) {
        // lastFolder starts out empty and would match an empty first folder; the test on m_folders
        // makes sure that folder still gets its record.
        if (!m_folders.empty() && folderText == lastFolder)
            return lastId;
        const auto [at, added] = ids.try_emplace(folderText, std::uint32_t(m_folders.size()));
        if (added) {
            broken = broken || BreaksRecord(folderText);
            folders.append("folder\t").append(Number(m_folders.size())).append("\t").append(folderText).append("\n");
            m_folders.emplace_back(folderText);
        }
        lastFolder = folderText;
        return lastId = at->second;
    };
    for (std::size_t i = 0; i < moves.size(); ++i) {
        Places& place = places[i];
        std::string_view fromFolder, toFolder;
        std::tie(fromFolder, place.fromName) = FolderAndName(moves[i].source);
        std::tie(toFolder, place.toName) = FolderAndName(moves[i].destination);
        place.from = folderId(fromFolder);
        place.to = folderId(toFolder);
    }

    // The move records, with the identity of each source, on several threads at once:
    // the first move waits for them, and the sources of a large plan fill many folders.
    const std::size_t first = records.size();
    // Rounds up to whole chunks: 10000 moves give (10000 + 4095) / 4096 = 3 texts, for 4096, 4096
    // and 1808 moves. The strings exist before the tasks start, so each task fills its own.
    records.resize(first + (moves.size() + kMovesPerTask - 1) / kMovesPerTask);
    // One char a chunk rather than vector<bool>, which packs its flags into shared words that
    // parallel tasks would race on.
    std::vector<char> brokenChunks(records.size() - first, false);
    ForChunks(moves.size(), kMovesPerTask, [&](std::size_t begin, std::size_t end) {
        platform::IdentityReader identities;
        std::string& text = records[first + begin / kMovesPerTask];
        for (std::size_t i = begin; i < end; ++i) {
            const Places& place = places[i];
            if (BreaksRecord(place.fromName) || BreaksRecord(place.toName)) {
                // The chunk's text stays incomplete, which does no harm: the false result makes
                // Begin give up before it creates a file.
                brokenChunks[begin / kMovesPerTask] = true;
                return;
            }
            // A source whose identity cannot be read does not stop the plan; its record carries a
            // default identity.
            const auto file = identities.identity(moves[i].source).value_or(platform::FileIdentity{});
            text.append("move\t").append(Number(i)).append("\t").append(Number(place.from));
            text.append("\t").append(Number(place.to)).append("\t").append(Number(file.device, 16));
            text.append(".").append(Number(file.inode, 16));
            // Moves beyond the end of rawSources count as not raw.
            text.append(i < rawSources.size() && rawSources[i] ? "\t1\t" : "\t0\t");
            text.append(place.fromName).append("\t").append(place.toName).append("\n");
        }
    });
    return !broken && std::find(brokenChunks.begin(), brokenChunks.end(), true) == brokenChunks.end();
}

// Returns 0 only once the plan is durable under its final name, and the files may move only after
// that. The text is written and synced under a .tmp name, then renamed, then the folder is synced,
// so a crash on the way leaves a whole journal or a .tmp file that JournalFiles does not list.
int PassJournal::Begin(const std::string& folder, PassKind kind, const CString& targetDir,
                       std::span<const PlannedMove> moves, const std::vector<bool>& rawSources)
{
    if (folder.empty())
        return m_error = ENOENT;
    // The plan goes to the file in parts, each as it was made: the head, the folders,
    // then the moves in chunks.
    std::vector<std::string> records(1);
    // This reference is good only until MoveRecords adds to records, so the head is finished
    // before that call.
    std::string& head = records[0];
    head.append(kHeader).append("pass\t").append(KindName(kind));
    head.append("\t").append(Number(std::uint64_t(getpid())));
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    head.append("\t").append(Number(std::uint64_t(std::chrono::duration_cast<std::chrono::seconds>(now).count())));
    head.append("\t").append(Number(moves.size())).append("\n");
    head.append("target\t").append(targetDir).append("\n");
    if (BreaksRecord(targetDir) || !MoveRecords(moves, rawSources, records))
        return m_error = EINVAL;
    if ((m_error = MakeFolders(folder)))
        return m_error;

    // Twenty digits with leading zeros make the order of the file names the order of time, which
    // JournalFiles relies on. The process id comes last, where RemoveAbandonedPlans looks for it.
    const auto stamp = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    char name[64];
    std::snprintf(name, sizeof name, "pass-%020lld-%ld", static_cast<long long>(stamp), static_cast<long>(getpid()));
    m_path = folder + "/" + name + std::string(kSuffix);
    const std::string temporary = m_path + ".tmp";
    // O_EXCL fails on an existing file of that name instead of writing into another plan.
    m_fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return m_error = errno;
    for (std::size_t i = 0; i < records.size() && !m_error; ++i)
        m_error = WriteAll(m_fd, records[i]);
    if (!m_error && ::fsync(m_fd) != 0)
        m_error = errno;
    if (!m_error && ::rename(temporary.c_str(), m_path.c_str()) != 0)
        m_error = errno;
    if (!m_error)
        m_error = SyncFolder(folder);
    // The failure may have come before or after the rename, so both names are removed; the one
    // that is not there is simply not found.
    if (m_error) {
        // No file has moved under this plan, so nothing needs it.
        ::unlink(temporary.c_str());
        ::unlink(m_path.c_str());
        ::close(m_fd);
        m_fd = -1;
    }
    return m_error;
}

// Only buffers the record. Until the next Flush, a crash loses it although the file has moved.
// index is the move's place in the plan given to Begin.
void PassJournal::Done(std::size_t index, std::uint64_t fingerprint)
{
    m_buffer.append("done\t").append(Number(index)).append("\t").append(Number(fingerprint, 16)).append("\n");
    ++m_buffered;
}

// For a file that stayed at path instead of its destination; the reader keeps path as the
// outcome's temporary, which tells this apart from a done move.
void PassJournal::Left(std::size_t index, std::uint64_t fingerprint, const CString& path)
{
    m_buffer.append("left\t").append(Number(index)).append("\t").append(Number(fingerprint, 16));
    m_buffer.append("\t").append(path).append("\n");
    ++m_buffered;
}

// Writes and syncs at once, along with the records buffered before it, so that after a return of 0
// a crash cannot lose track of the temporary name.
int PassJournal::Park(std::size_t index, const CString& temporary)
{
    m_buffer.append("park\t").append(Number(index)).append("\t").append(temporary).append("\n");
    return Flush(true);
}

bool PassJournal::FlushDue() const
{
    return m_buffered >= kRecordsPerFlush;
}

// With nothing buffered it neither writes nor syncs, and just repeats the error kept so far.
int PassJournal::Flush(bool durable)
{
    if (m_buffer.empty())
        return m_error;
    const int error = Write(m_buffer, durable);
    // Emptied after a failure too, since the kept error stops every later write anyway.
    m_buffer.clear();
    m_buffered = 0;
    return error;
}

// The order matters: the progress first, then the renames themselves, and only then the record
// that says the pass ended. A crash in between leaves the journal without that record, so
// PruneJournals keeps it.
int PassJournal::Complete()
{
    if (Flush(true))
        return m_error;
    if ((m_error = SyncFileSystemsOf(m_folders)))
        return m_error;
    return Write("complete\n", true);
}

// Once a write has failed nothing more is appended, so no record can follow a gap or a
// half-written line. EBADF is the answer when no journal was begun.
int PassJournal::Write(const std::string& text, bool durable)
{
    if (m_error)
        return m_error;
    if (m_fd < 0)
        return m_error = EBADF;
    m_error = WriteAll(m_fd, text);
    // fdatasync also makes the file's new length durable, which appended records need to be
    // readable; it may skip only metadata such as times.
    if (!m_error && durable && ::fdatasync(m_fd) != 0)
        m_error = errno;
    return m_error;
}

namespace {

// Gives at least one field, even for an empty line, so f[0] can be read unchecked. Two tabs in a
// row give an empty field between them.
std::vector<std::string_view> Fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = cp932::find(line, '\t');
        fields.push_back(line.substr(0, tab));
        if (tab == cp932::npos)
            return fields;
        line.remove_prefix(tab + 1);
    }
}

// The whole text must be the number: an empty text, "12x" and a value too large for the type all
// fail.
template <typename Number>
bool ReadNumber(std::string_view text, Number& value, int base = 10)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Reads the records of one journal's text; false at the first that does not fit.
class JournalReader {
public:
    // The head names the number of moves, and a plan with fewer or more is refused. On false,
    // contents may be partly filled and must not be used.
    bool Read(std::string_view text, JournalContents& contents)
    {
        if (!text.starts_with(kHeader))
            return false;
        text.remove_prefix(kHeader.size());
        std::size_t planned = 0;
        bool headed = false;
        while (!text.empty()) {
            const std::size_t end = cp932::find(text, '\n');
            // A last line without its end was cut short by a crash while written.
            if (end == cp932::npos)
                return headed && contents.moves.size() == planned;
            const auto f = Fields(text.substr(0, end));
            text.remove_prefix(end + 1);
            const std::string_view record = f[0];
            if (!headed) {
                if (record != "pass" || f.size() != 5 || !ReadKind(f[1], contents.kind)
                    || !ReadNumber(f[2], contents.pid) || !ReadNumber(f[3], contents.time)
                    || !ReadNumber(f[4], planned))
                    return false;
                headed = true;
            } else if (record == "target" && f.size() == 2) {
                contents.targetDir = CString(f[1]);
            } else if (record == "folder" && f.size() == 3) {
                std::size_t id = 0;
                // Ids must run 0, 1, 2 and so on, because they serve as indexes into m_folders.
                if (!ReadNumber(f[1], id) || id != m_folders.size())
                    return false;
                m_folders.emplace_back(f[2]);
            } else if (record == "move" && f.size() == 8) {
                if (!ReadMove(f, contents))
                    return false;
            } else if (contents.moves.size() != planned) {
                return false; // progress before the whole plan
            } else if (!ReadProgress(f, contents)) {
                return false;
            }
        }
        return headed && contents.moves.size() == planned;
    }

private:
    // Needs a folder number already checked against m_folders, as ReadMove does.
    CString Path(std::size_t folder, std::string_view name) const
    {
        const CString& folderText = m_folders[folder];
        return folderText.empty() ? CString(name) : folderText + "\\" + CString(name);
    }

    // The index must equal the number of moves read so far, which keeps moves, sourceFiles and
    // rawSources in step. With folder 0 as C:\x and folder 1 as C:\y, the fields move, 0, 0, 1,
    // 802.1f, 0, a.txt, b.txt mean C:\x\a.txt to C:\y\b.txt, device 0x802, inode 0x1f, not raw.
    bool ReadMove(const std::vector<std::string_view>& f, JournalContents& contents)
    {
        std::size_t index = 0, from = 0, to = 0;
        const std::size_t dot = cp932::find(f[4], '.');
        platform::FileIdentity file;
        if (!ReadNumber(f[1], index) || index != contents.moves.size() || !ReadNumber(f[2], from)
            || !ReadNumber(f[3], to) || from >= m_folders.size() || to >= m_folders.size()
            || dot == std::string_view::npos || !ReadNumber(f[4].substr(0, dot), file.device, 16)
            || !ReadNumber(f[4].substr(dot + 1), file.inode, 16) || (f[5] != "0" && f[5] != "1") || f[6].empty()
            || f[7].empty())
            return false;
        contents.moves.push_back({std::uint32_t(index), Path(from, f[6]), Path(to, f[7])});
        contents.sourceFiles.push_back(file);
        contents.rawSources.push_back(f[5] == "1");
        return true;
    }

    bool ReadProgress(const std::vector<std::string_view>& f, JournalContents& contents)
    {
        const std::string_view record = f[0];
        if (record == "complete" && f.size() == 1) {
            contents.complete = true;
            return true;
        }
        if (record == "undone" && f.size() == 1) {
            contents.undone = true;
            return true;
        }
        std::uint32_t index = 0;
        if (f.size() < 2 || !ReadNumber(f[1], index))
            return false;
        if (record == "back" && f.size() == 2) {
            // Here the index counts outcomes in the order they were recorded, while the other
            // records name a move. If move 7 finished first, its done record is outcome 0, and
            // "back 0" is what marks it as taken back.
            if (index >= contents.outcomes.size())
                return false;
            contents.takenBack[index] = true;
            return true;
        }
        // Checked once here, so that users of the contents, such as PassesAfter, can index moves
        // by an outcome's move directly.
        if (index >= contents.moves.size())
            return false;
        // A parked file is on its way and has no outcome yet; a later done or left record for the
        // move adds one.
        if (record == "park" && f.size() == 3 && !f[2].empty()) {
            contents.parked.emplace_back(index, CString(f[2]));
            return true;
        }
        JournalContents::Outcome outcome{index, 0, {}};
        if (f.size() < 3 || !ReadNumber(f[2], outcome.fingerprint, 16))
            return false;
        // A done record leaves temporary empty, the sign that the file is at its destination.
        if (record == "done" && f.size() == 3) {
        } else if (record == "left" && f.size() == 4 && !f[3].empty()) {
            outcome.temporary = CString(f[3]);
        } else {
            return false;
        }
        contents.outcomes.push_back(std::move(outcome));
        // Grows together with outcomes, so that a back record finds its flag at the same index.
        contents.takenBack.push_back(false);
        return true;
    }

    std::vector<CString> m_folders;
};

} // namespace

// Gives nothing both for a file that cannot be opened and for one whose records do not fit;
// callers cannot tell the two apart.
std::optional<JournalContents> ReadJournal(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    JournalContents contents;
    JournalReader reader;
    if (!reader.Read(text, contents))
        return std::nullopt;
    return contents;
}

// The suffix test leaves out plans still named .tmp and journals set aside as .damaged. A folder
// that cannot be opened gives an empty list, not an error.
std::vector<std::string> JournalFiles(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("pass-") && name.ends_with(kSuffix) && entry.is_regular_file(error))
            files.push_back(entry.path().string());
    }
    // Directory order is arbitrary; sorted by name, the zero-padded times put the oldest pass
    // first.
    std::sort(files.begin(), files.end());
    return files;
}

namespace {

int AppendDurably(const std::string& journal, const std::string& text)
{
    // Without O_CREAT a journal that is gone gives ENOENT rather than a new file holding only
    // these records.
    const int fd = ::open(journal.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = WriteAll(fd, text);
    if (!error && ::fdatasync(fd) != 0)
        error = errno;
    ::close(fd);
    return error;
}

} // namespace

// The numbers are places in JournalContents::outcomes, not moves. all adds the record that marks
// the whole pass as undone.
int NoteTakenBack(const std::string& journal, const std::vector<std::uint32_t>& outcomes, bool all)
{
    std::string text;
    for (const std::uint32_t outcome : outcomes)
        text.append("back\t").append(Number(outcome)).append("\n");
    if (all)
        text.append("undone\n");
    return AppendDurably(journal, text);
}

// Settles a pass whose journal lacks its end. Here the numbers are moves, and their done records
// go before "complete". Afterwards PruneJournals may delete the journal.
int MarkComplete(const std::string& journal, const std::vector<std::pair<std::uint32_t, std::uint64_t>>& arrived,
                 bool undone)
{
    std::string text;
    for (const auto& [move, fingerprint] : arrived)
        text.append("done\t").append(Number(move)).append("\t").append(Number(fingerprint, 16)).append("\n");
    text.append(undone ? "complete\nundone\n" : "complete\n");
    return AppendDurably(journal, text);
}

// Tries .damaged, then .damaged-1 up to .damaged-99. The new name no longer ends in .journal, so
// JournalFiles passes it over. Returns the new path, or an empty one when all are taken or the
// rename fails for another reason.
std::string SetJournalAside(const std::string& path)
{
    for (int n = 0; n < 100; ++n) {
        const std::string aside = path + ".damaged" + (n ? "-" + Number(std::uint64_t(n)) : std::string());
        // A no-replace rename: an earlier damaged file of that name stays.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return aside;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

namespace {

// A plan whose writing was cut short (its process is gone) never began a pass: no
// file moved under it.
void RemoveAbandonedPlans(const std::string& folder)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        const std::string suffix = std::string(kSuffix) + ".tmp";
        if (!name.starts_with("pass-") || !name.ends_with(suffix))
            continue;
        // A name ending in -4711.journal.tmp leaves a stem ending in -4711, and the digits after
        // its last hyphen are the writer's process id.
        const std::string_view stem = std::string_view(name).substr(0, name.size() - suffix.size());
        long pid = 0;
        // Signal 0 only asks whether the process exists. ESRCH alone means it is gone; EPERM means
        // it runs under another user, so its plan stays.
        if (ReadNumber(stem.substr(stem.rfind('-') + 1), pid) && pid > 0 && ::kill(pid_t(pid), 0) != 0
            && errno == ESRCH)
            ::unlink(entry.path().c_str());
    }
}

} // namespace

// keep counts the newest files, whatever their state.
void PruneJournals(const std::string& folder, std::size_t keep)
{
    RemoveAbandonedPlans(folder);
    const std::vector<std::string> files = JournalFiles(folder);
    if (files.size() <= keep)
        return;
    // A pass that did not end is kept whatever its age, until it is settled.
    for (std::size_t i = 0; i + keep < files.size(); ++i) {
        // With 12 files and keep at 10, only indexes 0 and 1, the two oldest, come this far. One
        // that cannot be read is kept like one that did not end.
        const auto contents = ReadJournal(files[i]);
        if (contents && contents->complete)
            ::unlink(files[i].c_str());
    }
}
