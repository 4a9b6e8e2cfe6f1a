/*
 * Answers the kernel's file system requests for one mount point by making the matching calls on a
 * backing folder. The constructor opens the device, mounts and starts the thread; Serve then reads
 * one request at a time, Handle picks the call by opcode, and Reply sends the result back in one
 * message. The kernel names files by node id, so m_paths turns an id into a name below the backing
 * folder, and lookups, links, renames and removals keep it current. Once the thread runs, it alone
 * touches that map, so there is no lock. The destructor must unmount before it joins, because the
 * unmount is what ends the thread's read.
 */
#pragma once

// A FUSE file system for the tests, served by a thread of the test process straight
// over the kernel's protocol: every call goes through to a backing folder, and what a
// simple disk lacks is answered as not implemented. It has no unnamed files, no
// extended attributes and no locks, which makes it the real counterpart of a FAT
// stick for a move to another disk, on a kernel without FAT.

#include <dirent.h>
#include <fcntl.h>
#include <linux/fuse.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

class PassThroughFuse {
public:
    PassThroughFuse(const std::string& mountPoint, const std::string& backing)
        : m_mountPoint(mountPoint)
        , m_backing(backing)
    {
        // Close-on-exec keeps the device out of programs the tests start; a copy held there would
        // keep the connection open.
        m_device = open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (m_device < 0) {
            m_why = std::string("/dev/fuse cannot be opened: ") + std::strerror(errno);
            return;
        }
        // The root's name is empty, so Backing gives the backing folder itself for it. This is set
        // before the thread starts, which reads the map without a lock.
        m_paths[FUSE_ROOT_ID] = {""};
        // The kernel reads rootmode as octal: 40000 is the directory type. Without
        // default_permissions among the options it leaves permission checks to this server.
        const std::string options =
            "fd=" + std::to_string(m_device) + ",rootmode=40000,user_id=0,group_id=0,allow_other";
        if (mount("passthrough", mountPoint.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            m_why = std::string("FUSE cannot be mounted: ") + std::strerror(errno);
            return;
        }
        m_mounted = true;
        // The mount call does not wait for an answer to FUSE_INIT, so the thread may start after
        // it; calls into the mount wait until Handle has answered.
        m_server = std::thread([this] { Serve(); });
    }
    ~PassThroughFuse()
    {
        // MNT_DETACH succeeds even on a busy mount, but the connection ends only when its last
        // user is gone. Files opened in the mount must therefore be closed first, or the join
        // waits for them.
        if (m_mounted)
            umount2(m_mountPoint.c_str(), MNT_DETACH); // ends the connection, and the thread
        if (m_server.joinable())
            m_server.join();
        // Closed after the join, since the thread reads from this descriptor until it ends.
        if (m_device >= 0)
            close(m_device);
    }
    // The thread holds this object's address, so the object must stay where it was built.
    PassThroughFuse(const PassThroughFuse&) = delete;
    PassThroughFuse& operator=(const PassThroughFuse&) = delete;

    // Empty once mounted; else why not.
    const std::string& why() const { return m_why; }

private:
    // Both pointers lead into Serve's buffer and hold only until its next read.
    struct Request {
        const fuse_in_header* header;
        const char* body;
    };

    void Serve()
    {
        // The kernel refuses a read whose buffer could not hold the largest write with its
        // headers; the extra 64 KiB leaves room for them.
        std::vector<char> buffer(kMaxWrite + 64 * 1024);
        for (;;) {
            const ssize_t got = read(m_device, buffer.data(), buffer.size());
            // ENOENT means that the request was withdrawn before it could be read, so the next one
            // is awaited.
            if (got < 0 && (errno == EINTR || errno == ENOENT || errno == EAGAIN))
                continue;
            // The cast to a signed type matters: against an unsigned size, a result of -1 would
            // count as huge and pass.
            if (got < ssize_t(sizeof(fuse_in_header)))
                return; // ENODEV: unmounted
            const auto* header = reinterpret_cast<const fuse_in_header*>(buffer.data());
            Handle({header, buffer.data() + sizeof(fuse_in_header)});
        }
    }

    // Takes a positive errno, or 0 for success, and sends it negated as the protocol wants. A
    // failure carries the header alone: ENOENT goes out as -2 with no data, whatever was passed.
    void Reply(const Request& r, int error, const void* data = nullptr, std::size_t size = 0)
    {
        fuse_out_header out{};
        out.len = static_cast<uint32_t>(sizeof(out) + (error == 0 ? size : 0));
        out.error = -error;
        // The kernel finds the waiting call by this number.
        out.unique = r.header->unique;
        // Header and data are joined first because each write to the device must be one whole
        // reply.
        std::vector<char> message(out.len);
        std::memcpy(message.data(), &out, sizeof(out));
        if (error == 0 && size != 0)
            std::memcpy(message.data() + sizeof(out), data, size);
        (void)!write(m_device, message.data(), message.size());
    }
    template <typename T>
    void ReplyWith(const Request& r, const T& value)
    {
        Reply(r, 0, &value, sizeof(value));
    }

    // The first name recorded for the node is the one used. With the backing folder /b, a node
    // named "d" and the name "f" give /b/d/f, and the root with "f" gives /b/f.
    std::string Backing(uint64_t node, const char* name = nullptr) const
    {
        const auto found = m_paths.find(node);
        std::string path = m_backing;
        if (found != m_paths.end() && !found->second.empty() && !found->second.front().empty())
            path += "/" + found->second.front();
        if (name)
            path += std::string("/") + name;
        return path;
    }
    // Gives the form m_paths stores, without the backing folder or a leading slash: "f" in the
    // root, "d/f" in the folder "d". Forget and the rename compare these strings exactly.
    std::string Relative(uint64_t parent, const char* name) const
    {
        const auto found = m_paths.find(parent);
        const std::string folder = found == m_paths.end() || found->second.empty() ? "" : found->second.front();
        return folder.empty() ? name : folder + "/" + name;
    }

    static fuse_attr Attr(const struct stat& st)
    {
        fuse_attr attr{};
        attr.ino = st.st_ino;
        attr.size = static_cast<uint64_t>(st.st_size);
        attr.blocks = static_cast<uint64_t>(st.st_blocks);
        attr.atime = static_cast<uint64_t>(st.st_atim.tv_sec);
        attr.mtime = static_cast<uint64_t>(st.st_mtim.tv_sec);
        attr.ctime = static_cast<uint64_t>(st.st_ctim.tv_sec);
        attr.atimensec = static_cast<uint32_t>(st.st_atim.tv_nsec);
        attr.mtimensec = static_cast<uint32_t>(st.st_mtim.tv_nsec);
        attr.ctimensec = static_cast<uint32_t>(st.st_ctim.tv_nsec);
        attr.mode = st.st_mode;
        attr.nlink = static_cast<uint32_t>(st.st_nlink);
        attr.uid = st.st_uid;
        attr.gid = st.st_gid;
        attr.blksize = static_cast<uint32_t>(st.st_blksize);
        return attr;
    }

    // Answers the entry at the backing path, under the node id of its inode.
    void ReplyEntry(const Request& r, const std::string& relative, fuse_open_out* opened = nullptr)
    {
        struct stat st {};
        if (lstat((m_backing + "/" + relative).c_str(), &st) != 0)
            return Reply(r, errno);
        // Inode numbers are unique within one file system only, so the backing folder must not
        // span several. Hard links share an inode and so a node: inode 5 is node 7 under each of
        // its names.
        const uint64_t node = st.st_ino + 2; // 1 is the root's
        auto& paths = m_paths[node];
        // A new name goes to the front, where Backing looks; a name already known keeps its place.
        if (std::find(paths.begin(), paths.end(), relative) == paths.end())
            paths.insert(paths.begin(), relative);
        // The validity times stay zero, so the kernel caches neither the name nor the attributes
        // and asks again.
        fuse_entry_out entry{};
        entry.nodeid = node;
        entry.attr = Attr(st);
        if (!opened)
            return ReplyWith(r, entry);
        // A create is answered by the entry and the open handle in one message, in this order.
        char both[sizeof(entry) + sizeof(*opened)];
        std::memcpy(both, &entry, sizeof(entry));
        std::memcpy(both + sizeof(entry), opened, sizeof(*opened));
        Reply(r, 0, both, sizeof(both));
    }

    // Takes the name from whichever node holds it, but keeps the node and its other hard links.
    // Without this, a new file that gets a freed inode number would inherit the dead name.
    void Forget(const std::string& relative)
    {
        for (auto& [node, paths] : m_paths)
            paths.erase(std::remove(paths.begin(), paths.end(), relative), paths.end());
    }

    // Each request gets one reply, apart from those marked below. The body is the opcode's own
    // structure, followed by any names, each ended by a null byte.
    void Handle(const Request& r)
    {
        const uint64_t node = r.header->nodeid;
        switch (r.header->opcode) {
        case FUSE_INIT: {
            fuse_init_out out{};
            out.major = FUSE_KERNEL_VERSION;
            const auto* in = reinterpret_cast<const fuse_init_in*>(r.body);
            // Both sides must speak the lower of the two minor versions.
            out.minor = std::min<uint32_t>(in->minor, FUSE_KERNEL_MINOR_VERSION);
            out.max_readahead = 128 * 1024;
            out.flags = FUSE_BIG_WRITES | FUSE_MAX_PAGES;
            out.max_background = 16;
            out.congestion_threshold = 12;
            out.max_write = kMaxWrite;
            out.time_gran = 1;
            // 128 KiB in pages of 4096 bytes is 32; the kernel heeds this field only because
            // FUSE_MAX_PAGES is set above.
            out.max_pages = kMaxWrite / 4096;
            return ReplyWith(r, out);
        }
        // The names stay in m_paths even when the kernel forgets a node; a later lookup reaches
        // the same id through the inode.
        case FUSE_FORGET:
        case FUSE_BATCH_FORGET:
        case FUSE_INTERRUPT:
            return; // answered by no reply
        case FUSE_LOOKUP:
            return ReplyEntry(r, Relative(node, r.body));
        case FUSE_GETATTR: {
            // With a handle the open file itself is asked, which works even after its name has
            // changed or gone.
            const auto* in = reinterpret_cast<const fuse_getattr_in*>(r.body);
            struct stat st {};
            const int result =
                in->getattr_flags & FUSE_GETATTR_FH ? fstat(int(in->fh), &st) : lstat(Backing(node).c_str(), &st);
            if (result != 0)
                return Reply(r, errno);
            fuse_attr_out out{};
            out.attr = Attr(st);
            return ReplyWith(r, out);
        }
        case FUSE_SETATTR:
            return SetAttr(r, *reinterpret_cast<const fuse_setattr_in*>(r.body));
        case FUSE_OPEN:
        case FUSE_OPENDIR: {
            const auto* in = reinterpret_cast<const fuse_open_in*>(r.body);
            const bool folder = r.header->opcode == FUSE_OPENDIR;
            // The file exists by now, as creation comes through FUSE_CREATE, and O_CREAT would
            // need a mode that this open does not pass.
            const int flags = folder ? O_RDONLY | O_DIRECTORY : int(in->flags) & ~(O_CREAT | O_EXCL | O_NOCTTY);
            const int fd = open(Backing(node).c_str(), flags | O_CLOEXEC);
            if (fd < 0)
                return Reply(r, errno);
            fuse_open_out out{};
            // The backing descriptor itself is the handle: the kernel returns it with reads,
            // writes and syncs, and FUSE_RELEASE closes it.
            out.fh = static_cast<uint64_t>(fd);
            return ReplyWith(r, out);
        }
        case FUSE_CREATE: {
            const auto* in = reinterpret_cast<const fuse_create_in*>(r.body);
            const char* name = r.body + sizeof(*in);
            const int fd =
                open(Backing(node, name).c_str(), int(in->flags) | O_CREAT | O_CLOEXEC, in->mode & ~in->umask);
            if (fd < 0)
                return Reply(r, errno);
            fuse_open_out opened{};
            opened.fh = static_cast<uint64_t>(fd);
            return ReplyEntry(r, Relative(node, name), &opened);
        }
        case FUSE_READ: {
            // A short count, or none, tells the kernel that the file ends there.
            const auto* in = reinterpret_cast<const fuse_read_in*>(r.body);
            std::vector<char> data(in->size);
            const ssize_t got = pread(int(in->fh), data.data(), data.size(), off_t(in->offset));
            return got < 0 ? Reply(r, errno) : Reply(r, 0, data.data(), std::size_t(got));
        }
        case FUSE_WRITE: {
            const auto* in = reinterpret_cast<const fuse_write_in*>(r.body);
            const ssize_t put = pwrite(int(in->fh), r.body + sizeof(*in), in->size, off_t(in->offset));
            if (put < 0)
                return Reply(r, errno);
            fuse_write_out out{};
            out.size = static_cast<uint32_t>(put);
            return ReplyWith(r, out);
        }
        case FUSE_RELEASE:
        case FUSE_RELEASEDIR:
            close(int(reinterpret_cast<const fuse_release_in*>(r.body)->fh));
            return Reply(r, 0);
        case FUSE_FSYNC:
        case FUSE_FSYNCDIR:
            return Reply(r, fsync(int(reinterpret_cast<const fuse_fsync_in*>(r.body)->fh)) == 0 ? 0 : errno);
        // Writes went straight to the backing file, so a flush has nothing left to push out.
        case FUSE_FLUSH:
        case FUSE_ACCESS:
            return Reply(r, 0);
        case FUSE_READDIR:
            return ReadDirectory(r, *reinterpret_cast<const fuse_read_in*>(r.body));
        case FUSE_MKDIR: {
            const auto* in = reinterpret_cast<const fuse_mkdir_in*>(r.body);
            const char* name = r.body + sizeof(*in);
            if (mkdir(Backing(node, name).c_str(), in->mode & ~in->umask) != 0)
                return Reply(r, errno);
            return ReplyEntry(r, Relative(node, name));
        }
        case FUSE_UNLINK:
        case FUSE_RMDIR: {
            const int flags = r.header->opcode == FUSE_RMDIR ? AT_REMOVEDIR : 0;
            if (unlinkat(AT_FDCWD, Backing(node, r.body).c_str(), flags) != 0)
                return Reply(r, errno);
            Forget(Relative(node, r.body));
            return Reply(r, 0);
        }
        case FUSE_RENAME:
        case FUSE_RENAME2: {
            const bool two = r.header->opcode == FUSE_RENAME2;
            const uint64_t newFolder = two ? reinterpret_cast<const fuse_rename2_in*>(r.body)->newdir
                                           : reinterpret_cast<const fuse_rename_in*>(r.body)->newdir;
            // Only the newer request carries flags. They go on to renameat2, so the backing file
            // system decides whether a no-replace rename holds.
            const unsigned flags = two ? reinterpret_cast<const fuse_rename2_in*>(r.body)->flags : 0;
            const char* from = r.body + (two ? sizeof(fuse_rename2_in) : sizeof(fuse_rename_in));
            // The two names lie back to back: with "a" as the first, the second starts two bytes
            // on.
            const char* to = from + std::strlen(from) + 1;
            if (renameat2(AT_FDCWD, Backing(node, from).c_str(), AT_FDCWD, Backing(newFolder, to).c_str(), flags) != 0)
                return Reply(r, errno);
            const std::string oldPath = Relative(node, from);
            const std::string newPath = Relative(newFolder, to);
            // The replaced file must lose the name before the moved one takes it; in the other
            // order Forget would strip the moved file's new name as well.
            Forget(newPath);
            for (auto& [id, paths] : m_paths)
                std::replace(paths.begin(), paths.end(), oldPath, newPath);
            return Reply(r, 0);
        }
        case FUSE_LINK: {
            const auto* in = reinterpret_cast<const fuse_link_in*>(r.body);
            const char* name = r.body + sizeof(*in);
            // Here oldnodeid is the existing file and the request's own node is the folder for the
            // new name.
            if (link(Backing(in->oldnodeid).c_str(), Backing(node, name).c_str()) != 0)
                return Reply(r, errno);
            return ReplyEntry(r, Relative(node, name));
        }
        case FUSE_STATFS: {
            struct statvfs vfs {};
            if (statvfs(m_backing.c_str(), &vfs) != 0)
                return Reply(r, errno);
            fuse_statfs_out out{};
            out.st.blocks = vfs.f_blocks;
            out.st.bfree = vfs.f_bfree;
            out.st.bavail = vfs.f_bavail;
            out.st.files = vfs.f_files;
            out.st.ffree = vfs.f_ffree;
            out.st.bsize = static_cast<uint32_t>(vfs.f_bsize);
            out.st.frsize = static_cast<uint32_t>(vfs.f_frsize);
            out.st.namelen = static_cast<uint32_t>(vfs.f_namemax);
            return ReplyWith(r, out);
        }
        // An open for an unnamed file thus fails with EOPNOTSUPP for its caller, which the FUSE
        // kill test asserts before its passes.
        default:
            // Unnamed files, extended attributes, locks and the rest: the kernel
            // remembers the answer and refuses such calls itself from then on.
            return Reply(r, ENOSYS);
        }
    }

    // Applies only the changes flagged in valid, through one descriptor so that all hit the same
    // file. The first failure stops the rest, but changes already made stay.
    void SetAttr(const Request& r, const fuse_setattr_in& in)
    {
        const std::string path = Backing(r.header->nodeid);
        const bool byHandle = in.valid & FATTR_FH;
        // O_NOFOLLOW keeps a link's target from being changed in its place, and O_NONBLOCK keeps
        // the open of a pipe from waiting for a writer.
        const int fd = byHandle ? int(in.fh) : open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        int error = fd < 0 ? errno : 0;
        if (!error && (in.valid & FATTR_MODE) && fchmod(fd, in.mode & 07777) != 0)
            error = errno;
        // An id of -1 leaves that owner as it is, so user and group can change separately.
        if (!error && (in.valid & (FATTR_UID | FATTR_GID))
            && fchown(fd, in.valid & FATTR_UID ? in.uid : uid_t(-1), in.valid & FATTR_GID ? in.gid : gid_t(-1)) != 0)
            error = errno;
        if (!error && (in.valid & FATTR_SIZE) && ftruncate(fd, off_t(in.size)) != 0)
            error = errno;
        if (!error && (in.valid & (FATTR_ATIME | FATTR_MTIME))) {
            const timespec now{0, UTIME_NOW};
            // A time not asked for is left alone by UTIME_OMIT.
            timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
            if (in.valid & FATTR_ATIME)
                times[0] = in.valid & FATTR_ATIME_NOW ? now : timespec{time_t(in.atime), long(in.atimensec)};
            if (in.valid & FATTR_MTIME)
                times[1] = in.valid & FATTR_MTIME_NOW ? now : timespec{time_t(in.mtime), long(in.mtimensec)};
            if (futimens(fd, times) != 0)
                error = errno;
        }
        struct stat st {};
        if (!error && fstat(fd, &st) != 0)
            error = errno;
        // Only the descriptor opened here is closed; the caller's handle lives until its release.
        if (!byHandle && fd >= 0)
            close(fd);
        if (error)
            return Reply(r, error);
        fuse_attr_out out{};
        out.attr = Attr(st);
        ReplyWith(r, out);
    }

    // Reads the folder from its start on each call and skips what was already sent. If the first
    // reply holds three entries, numbered 1 to 3, the kernel comes back with offset 3 and gets the
    // fourth. An empty reply ends the listing.
    void ReadDirectory(const Request& r, const fuse_read_in& in)
    {
        std::vector<char> out;
        // closedir closes the descriptor it was given, so it gets a duplicate and the handle stays
        // open.
        DIR* folder = fdopendir(dup(int(in.fh)));
        if (!folder)
            return Reply(r, errno);
        // The duplicate shares its position with the handle, which an earlier call left further
        // on.
        rewinddir(folder);
        uint64_t index = 0;
        while (const dirent* entry = readdir(folder)) {
            if (++index <= in.offset)
                continue;
            const std::size_t length = std::strlen(entry->d_name);
            // Records are padded to 8 bytes: "a.jpg" takes 24 + 5 = 29, so 32.
            const std::size_t size = FUSE_DIRENT_ALIGN(FUSE_NAME_OFFSET + length);
            // Only whole records are sent; one that does not fit waits for the next call.
            if (out.size() + size > in.size)
                break;
            std::vector<char> record(size, '\0');
            auto* dirent = reinterpret_cast<fuse_dirent*>(record.data());
            dirent->ino = entry->d_ino;
            dirent->off = index;
            dirent->namelen = static_cast<uint32_t>(length);
            dirent->type = entry->d_type;
            std::memcpy(record.data() + FUSE_NAME_OFFSET, entry->d_name, length);
            out.insert(out.end(), record.begin(), record.end());
        }
        closedir(folder);
        Reply(r, 0, out.data(), out.size());
    }

    // Sizes the read buffer, the announced write limit and the page count, which must agree.
    static constexpr uint32_t kMaxWrite = 128 * 1024;

    std::string m_mountPoint;
    std::string m_backing;
    std::string m_why;
    int m_device = -1;
    bool m_mounted = false;
    // Empty lists may remain for removed files.
    std::map<uint64_t, std::vector<std::string>> m_paths; // node id: its names below the backing folder
    std::thread m_server;
};
