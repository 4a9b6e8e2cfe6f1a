#include "platform/movepass.h"

#include "crosscopy.h"

#include "platform/cp932.h"

#include <sys/resource.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <unordered_set>
#include <vector>

namespace platform {

using detail::CrossCopy;

// The moves to another file system that are not finished: copies whose data may not
// be on the disk yet, and copies that have their final name, which may not be on the
// disk yet either. Each flush of the file systems moves both on by one step. The
// names they use are kept, so that a move touching one of them flushes first.
struct MovePass::Batch {
    struct Pending {
        std::size_t tag;
        CString from; // the source's internal path, for naming a new version kept beside it
        std::unique_ptr<CrossCopy> copy;
    };
    std::vector<Pending> copied;
    std::vector<Pending> named;
    std::uint64_t bytes = 0;
    std::unordered_set<std::string> names;
};

namespace {

// Each unfinished copy holds its source (for the lease) and its copy open, and two
// batches are unfinished at a time; leave room for the rest of the program.
std::size_t filesTheDescriptorsAllow()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 1u << 20;
    return limit.rlim_cur > 512 ? (limit.rlim_cur - 256) / 4 : 1;
}

// Flushes each file system that the copies are on once; answers the failure per
// file system.
template <typename Group>
std::map<dev_t, int> syncFileSystems(std::initializer_list<const Group*> groups)
{
    std::map<dev_t, int> failed;
    std::unordered_set<dev_t> done;
    for (const auto* group : groups) {
        for (const auto& p : *group) {
            if (!done.insert(p.copy->destinationDevice()).second)
                continue;
            if (const int error = detail::syncFileSystemOf(p.copy->copyDescriptor()))
                failed[p.copy->destinationDevice()] = error;
        }
    }
    return failed;
}

// The internal path of a file kept under the native path kept, in the folder of the
// internal path from.
CString besideSource(const CString& from, const std::string& kept)
{
    CString name;
    if (!holdableName(detail::lastComponent(kept), name))
        name = detail::lastComponent(kept);
    const std::size_t separator = cp932::reverseFind(from, '\\');
    return separator == cp932::npos ? name : from.substr(0, separator + 1) + name;
}

void tellKept(MovePass::Observer& observer, std::size_t tag, const CString& from, const std::string& kept)
{
    if (!kept.empty())
        observer.newVersionKeptAs(tag, besideSource(from, kept));
}

} // namespace

MovePass::MovePass(Observer& observer)
    : MovePass(observer, Limits{})
{
}

MovePass::MovePass(Observer& observer, Limits limits)
    : m_observer(observer)
    , m_limits(limits)
    , m_batch(std::make_unique<Batch>())
{
    m_limits.files = std::max<std::size_t>(1, std::min(m_limits.files, filesTheDescriptorsAllow()));
}

MovePass::~MovePass()
{
    flush();
}

void MovePass::move(std::size_t tag, const CString& from, const CString& to)
{
    // The folders of a pass are looked up once. A cached folder is out of date only
    // once a move of this pass has renamed or removed it, and then it names nothing
    // rather than another folder: no move makes a name that its folder holds in
    // another form, so the form cached stays the only one there until it goes. A
    // move that finds nothing under its paths is resolved anew and tried once more.
    auto resolved = detail::resolveMove(from, to, m_paths);
    int error = ENOENT;
    std::string kept;
    for (bool anew = false;; anew = true) {
        if (const auto* refused = std::get_if<MoveResult>(&resolved)) {
            m_observer.moveFinished(tag, *refused);
            return;
        }
        const auto& paths = std::get<detail::NativeMove>(resolved);
        error = rename(paths, &kept);
        if (anew || (error != ENOENT && error != ENOTDIR))
            break;
        m_paths.forget();
        auto again = detail::resolveMove(from, to);
        if (const auto* fresh = std::get_if<detail::NativeMove>(&again);
            fresh && fresh->from == paths.from && fresh->to == paths.to)
            break;
        resolved = std::move(again);
    }
    finish(tag, from, std::get<detail::NativeMove>(resolved), error, kept);
}

void MovePass::moveBack(std::size_t tag, const CString& from, const CString& to, NameForm form)
{
    // Resolved anew: the name may be one the pass's resolver takes to be gone (a raw
    // name), and once it is back the resolver looks again.
    const auto resolved = detail::resolveMoveBack(from, to, form);
    if (const auto* refused = std::get_if<MoveResult>(&resolved)) {
        m_observer.moveFinished(tag, *refused);
        return;
    }
    const auto& paths = std::get<detail::NativeMove>(resolved);
    std::string kept;
    const int error = rename(paths, &kept);
    m_paths.forget();
    finish(tag, from, paths, error, kept);
}

int MovePass::rename(const detail::NativeMove& paths, std::string* kept)
{
    if (m_batch->names.count(paths.from) || m_batch->names.count(paths.to))
        flush();
    return detail::renameOnOneFileSystem(paths, kept);
}

// Reports a rename within one file system, or copies the file to the other one.
void MovePass::finish(std::size_t tag, const CString& from, const detail::NativeMove& paths, int error,
                      const std::string& kept)
{
    if (error != EXDEV) {
        tellKept(m_observer, tag, from, kept);
        m_observer.moveFinished(tag, detail::classify(error, paths.from));
        return;
    }
    auto made = CrossCopy::make(paths, [this](std::uint64_t bytes) {
        m_bytesCopied += bytes;
        m_observer.bytesCopied(m_bytesCopied);
    });
    if (const auto* failed = std::get_if<MoveResult>(&made)) {
        m_observer.moveFinished(tag, *failed);
        return;
    }
    auto& copy = std::get<std::unique_ptr<CrossCopy>>(made);
    m_batch->names.insert(copy->from());
    m_batch->names.insert(copy->to());
    m_batch->bytes += copy->size();
    m_batch->copied.push_back({tag, from, std::move(copy)});
    if (m_batch->copied.size() >= m_limits.files || m_batch->bytes >= m_limits.bytes)
        advance();
}

// The order keeps the promise at every moment: the copies' data reach the disk
// before any of them gets its name, the names reach it before any source goes. A
// crash before the names are durable leaves every source in place (and at most
// unnamed copies, which the file system drops, or hidden temporary ones); after it,
// every file is complete at its destination, and perhaps still at its source too.
// One flush serves two batches: it makes the names of the batch named before durable
// and the data of the batch copied since.
void MovePass::advance()
{
    std::vector<Batch::Pending> copied = std::move(m_batch->copied);
    std::vector<Batch::Pending> named = std::move(m_batch->named);
    *m_batch = Batch{};

    auto finish = [this](Batch::Pending& p, MoveResult result) {
        if (result != MoveResult::Moved)
            p.copy->dropFinalName();
        p.copy.reset();
        m_observer.moveFinished(p.tag, result);
    };
    // A file system that cannot be flushed fails every move onto it.
    const auto failed = syncFileSystems({&named, &copied});
    auto flushFailed = [&](Batch::Pending& p) {
        const auto it = failed.find(p.copy->destinationDevice());
        if (it == failed.end())
            return false;
        finish(p, detail::classify(it->second, p.copy->from()));
        return true;
    };

    for (auto& p : named) {
        if (flushFailed(p))
            continue;
        std::string kept;
        const int error = p.copy->removeSource(&kept);
        tellKept(m_observer, p.tag, p.from, kept);
        // A source that another program has taken away meanwhile leaves the copy as
        // the file's only one: the move counts as done.
        finish(p, error == 0 || error == ENOENT ? MoveResult::Moved : detail::classify(error, p.copy->from()));
    }
    for (auto& p : copied) {
        if (flushFailed(p))
            continue;
        if (const int error = p.copy->giveFinalName()) {
            finish(p, detail::classify(error, p.copy->from()));
            continue;
        }
        m_batch->names.insert(p.copy->from());
        m_batch->names.insert(p.copy->to());
        m_batch->named.push_back(std::move(p));
    }
    m_observer.flushed();
}

void MovePass::flush()
{
    while (hasPending())
        advance();
}

bool MovePass::hasPending() const
{
    return !m_batch->copied.empty() || !m_batch->named.empty();
}

} // namespace platform
