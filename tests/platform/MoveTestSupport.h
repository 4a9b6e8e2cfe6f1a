#pragma once

// What the tests of the moves share: the fault hook for one scope, snapshots of whole
// trees, two folders on two real file systems, private mounts, and a child process
// that runs as another user.

#include "platform/filesystem.h"
#include "platform/movefaults.h"
#include "platform/movepass.h"

#include "TestDir.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace movetest {

namespace fs = std::filesystem;

// One file moved by a pass of one, its outcome heard: the same copy, the same
// flushes and the same removal as in a pass of many.
inline platform::MoveResult moveFileNoReplace(const CString& from, const CString& to)
{
    struct Outcome : platform::MovePass::Observer {
        platform::MoveResult result = platform::MoveResult::Other;
        void moveFinished(std::size_t, platform::MoveResult finished) override { result = finished; }
    } outcome;
    {
        platform::MovePass pass(outcome);
        pass.move(0, from, to);
    }
    return outcome.result;
}

// Sets a fault hook for as long as the object lives.
class ScopedFaultHook {
public:
    explicit ScopedFaultHook(platform::testing::MoveFaultHook hook)
    {
        platform::testing::setMoveFaultHook(std::move(hook));
    }
    ~ScopedFaultHook() { platform::testing::setMoveFaultHook({}); }
    ScopedFaultHook(const ScopedFaultHook&) = delete;
    ScopedFaultHook& operator=(const ScopedFaultHook&) = delete;
};

// The internal path of a CP932 path below the test folder ("\" between the parts).
inline CString at(const TestDir& dir, const std::string& cp932Relative)
{
    return *platform::internalPath(dir.path()) + "\\" + cp932Relative;
}

inline struct stat statOf(const std::string& nativePath)
{
    struct stat st {};
    EXPECT_EQ(lstat(nativePath.c_str(), &st), 0) << nativePath;
    return st;
}

// The whole file in one read; reading megabytes character by character is slow in a
// sanitizer build.
inline std::string contentOf(const fs::path& path)
{
    std::string content(fs::file_size(path), '\0');
    std::ifstream(path, std::ios::binary).read(content.data(), static_cast<std::streamsize>(content.size()));
    return content;
}

// Everything below the folder: each entry with its mode, time and content (a digest
// of a long one, to keep failure messages short) or link target, so that "left as it
// was" can be checked in one comparison.
inline std::map<std::string, std::string> snapshot(const std::string& root)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const auto relative = fs::relative(entry.path(), root).string();
        const struct stat st = statOf(entry.path().string());
        std::string description = std::to_string(st.st_mode) + " " + std::to_string(st.st_mtim.tv_sec) + "."
            + std::to_string(st.st_mtim.tv_nsec) + " ";
        if (entry.is_symlink())
            description += "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file()) {
            const std::string content = contentOf(entry.path());
            description += content.size() <= 64 ? content
                                                : std::to_string(content.size()) + " bytes, digest "
                                                      + std::to_string(std::hash<std::string>{}(content));
        }
        entries[relative] = description;
    }
    return entries;
}

inline std::map<std::string, std::string> snapshot(const TestDir& dir)
{
    return snapshot(dir.path());
}

// Saves a new version the way editors and camera tools do: written beside the file,
// then renamed over it.
inline void saveByRenamingOver(const TestDir& dir, const std::string& name, const std::string& content)
{
    std::ofstream(dir.path(".save.tmp"), std::ios::binary) << content;
    fs::rename(dir.path(".save.tmp"), dir.path(name));
}

inline std::string patterned(std::size_t size, unsigned seed = 0)
{
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 31 + i / 4096 + seed) % 251);
    return data;
}

inline bool sameFileSystem(const std::string& a, const std::string& b)
{
    return statOf(a).st_dev == statOf(b).st_dev;
}

// A folder on /dev/shm (memory) and one in the temporary folder (the disk): two real
// file systems, or neither where this machine has them as one.
struct TwoFileSystems {
    TwoFileSystems()
    {
        if (access("/dev/shm", W_OK) != 0)
            return;
        memory.emplace("/dev/shm");
        disk.emplace();
        if (sameFileSystem(memory->path(), disk->path())) {
            memory.reset();
            disk.reset();
        }
    }
    bool available() const { return memory.has_value(); }

    std::optional<TestDir> memory;
    std::optional<TestDir> disk;
};

// Makes the mounts of this process its own: mount points made afterwards vanish with
// it and are seen by no other process. Answers why not, empty when it worked.
inline std::string makeMountsPrivate()
{
    if (unshare(CLONE_NEWNS) != 0)
        return std::string("no mount namespace of its own: ") + std::strerror(errno);
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("the mounts cannot be made private: ") + std::strerror(errno);
    return {};
}

// A file system of its own mounted on a fresh folder for as long as the object lives
// (tmpfs with size=1m for a full disk, ramfs for one that holds no extended
// attributes). Mounting needs root; mounted() says whether it worked.
class ScopedMount {
public:
    ScopedMount(const char* type, const char* options)
    {
        m_mounted = mount(type, m_dir.path().c_str(), type, 0, options) == 0;
    }
    ~ScopedMount()
    {
        if (m_mounted)
            umount2(m_dir.path().c_str(), MNT_DETACH);
    }
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;

    bool mounted() const { return m_mounted; }
    const TestDir& dir() const { return m_dir; }

private:
    TestDir m_dir;
    bool m_mounted = false;
};

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// Runs body in a child process, another program as far as the file systems can
// tell, and answers its exit code: what body returns, or 254 when it did not end by
// itself. The body must not use gtest's checks, which do not cross the process.
inline int runInChild(const std::function<int()>& body)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 254;
}

// Runs body in a child process as the user nobody (group nogroup), as runInChild
// does; 255 when the child could not become nobody.
inline int runAsNobody(const std::function<int()>& body)
{
    return runInChild([&] {
        if (setgroups(0, nullptr) != 0 || setgid(kNogroup) != 0 || setuid(kNobody) != 0)
            return 255;
        return body();
    });
}

} // namespace movetest
