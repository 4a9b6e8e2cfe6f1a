#pragma once

// A real temporary folder tree for tests. Paths given to it are native (UTF-8, "/"),
// relative to the folder; it is removed with everything in it when the fixture dies.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TestDir {
public:
    explicit TestDir(const std::string& base = std::filesystem::temp_directory_path().string())
    {
        std::string pattern = base + "/fylora-test-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder in " + base);
        m_root = pattern;
    }
    ~TestDir()
    {
        std::error_code ignored;
        std::filesystem::permissions(m_root, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_root, ignored);
    }
    TestDir(const TestDir&) = delete;
    TestDir& operator=(const TestDir&) = delete;

    const std::string& path() const { return m_root; }
    std::string path(const std::string& relative) const { return m_root + "/" + relative; }

    // Creates a file (and its folders) holding content.
    std::string file(const std::string& relative, const std::string& content = "")
    {
        const auto full = std::filesystem::path(path(relative));
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << content;
        return full.string();
    }
    std::string folder(const std::string& relative)
    {
        std::filesystem::create_directories(path(relative));
        return path(relative);
    }
    void link(const std::string& target, const std::string& relative)
    {
        std::filesystem::create_symlink(target, path(relative));
    }
    // Sets the last-write time of an existing entry (UTC seconds since 1970).
    void setLastWrite(const std::string& relative, std::int64_t seconds, long nanoseconds = 0)
    {
        const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
        if (utimensat(AT_FDCWD, path(relative).c_str(), times, 0) != 0)
            throw std::runtime_error("cannot set the time of " + relative);
    }
    // Gives an existing file a size without writing its bytes (a sparse file), so that
    // sizes beyond 4 GiB cost no disk space.
    void resize(const std::string& relative, std::uintmax_t size)
    {
        std::filesystem::resize_file(path(relative), size);
    }

    bool exists(const std::string& relative) const
    {
        std::error_code ec;
        return std::filesystem::exists(std::filesystem::symlink_status(path(relative), ec));
    }
    std::string read(const std::string& relative) const
    {
        std::ifstream in(path(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string m_root;
};
