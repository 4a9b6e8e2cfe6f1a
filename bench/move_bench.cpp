// The move benchmark's driver. It makes a flat folder of generated files, moves every
// file of a folder into another with one MovePass (as the batch rename moves a list
// into an output folder), or checks that a folder holds exactly the generated files:
//   move_bench --make=DIR --files=N --size=BYTES
//   move_bench --move=FROM --to=DIR          prints the wall time in milliseconds
//   move_bench --check=DIR --files=N --size=BYTES

#include "platform/filesystem.h"
#include "platform/movepass.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Finds the first argument that starts with "--name=" and answers what follows the equals sign, so
// "--files=10" gives "10". An absent option and one with nothing after the sign both come back
// empty, which main takes as not given.
std::string option(int argc, char** argv, std::string_view name)
{
    const std::string prefix = "--" + std::string(name) + "=";
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).substr(0, prefix.size()) == prefix)
            return argv[i] + prefix.size();
    return {};
}

// Number 42 becomes IMG_000042.jpg. Numbers of more than six digits widen the name, and even
// twenty digits still fit the buffer. make and check must both take their names from here to
// agree.
std::string fileName(std::size_t i)
{
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%06zu.jpg", i);
    return name;
}

// Each file's bytes depend on its number, so a file that arrives under another
// name, or with another's content, is caught.
std::string contentOf(std::size_t i, std::size_t size)
{
    std::string data(size, '\0');
    // The remainder keeps each value within 0 to 250. The b / 4096 term shifts the pattern by one
    // at every 4096 bytes, so blocks differ from their neighbours: for i = 1, byte 0 is 7 and byte
    // 4096 is 229.
    for (std::size_t b = 0; b < size; ++b)
        data[b] = static_cast<char>((b * 31 + i * 7 + b / 4096) % 251);
    return data;
}

int make(const std::string& dir, std::size_t files, std::size_t size)
{
    for (std::size_t i = 0; i < files; ++i) {
        const std::string path = dir + "/" + fileName(i);
        const std::string data = contentOf(i, size);
        // O_EXCL makes an existing file an error, so a run never mixes new files with those of an
        // earlier one. The folder itself must already exist.
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 || write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size()) || close(fd) != 0) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}

// Names starting with a dot are left out, "." and ".." among them. A folder that cannot be opened
// gives an empty list, the same as an empty folder.
std::vector<std::string> namesIn(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

int check(const std::string& dir, std::size_t files, std::size_t size)
{
    // With the count equal and every generated name found below, no other visible entry can be
    // present.
    if (namesIn(dir).size() != files) {
        std::fprintf(stderr, "%s holds %zu entries, not %zu\n", dir.c_str(), namesIn(dir).size(), files);
        return 1;
    }
    std::string data(size, '\0');
    for (std::size_t i = 0; i < files; ++i) {
        const std::string path = dir + "/" + fileName(i);
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        const ssize_t got = fd < 0 ? -1 : pread(fd, data.data(), size + 1, 0);
        if (fd >= 0)
            close(fd);
        if (got != static_cast<ssize_t>(size) || data != contentOf(i, size)) {
            std::fprintf(stderr, "%s is missing or wrong\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

// Anything but Moved counts as failed.
struct Count : platform::MovePass::Observer {
    std::size_t moved = 0;
    std::size_t failed = 0;
    void moveFinished(std::size_t, platform::MoveResult result) override
    {
        (result == platform::MoveResult::Moved ? moved : failed) += 1;
    }
};

int move(const std::string& from, const std::string& to)
{
    const auto start = std::chrono::steady_clock::now();
    const CString source = *platform::internalPath(from);
    const CString destination = *platform::internalPath(to);
    // The list is complete before the first move, so the folder is not read while its entries
    // leave it. Listing is part of the measured time.
    const std::vector<std::string> names = namesIn(from);
    Count count;
    {
        // The inner scope destroys the pass before the clock is read and the counts are used.
        // count is declared outside it because the pass reports to it.
        platform::MovePass pass(count);
        for (std::size_t i = 0; i < names.size(); ++i)
            pass.move(i, source + "\\" + names[i], destination + "\\" + names[i]);
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.1f\n", ms);
    if (count.failed != 0)
        std::fprintf(stderr, "%zu moves failed\n", count.failed);
    return count.failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Without the option the text is empty and the number becomes 0; moving uses neither number.
    const std::size_t files = std::strtoull(option(argc, argv, "files").c_str(), nullptr, 10);
    const std::size_t size = std::strtoull(option(argc, argv, "size").c_str(), nullptr, 10);
    if (const auto dir = option(argc, argv, "make"); !dir.empty())
        return make(dir, files, size);
    if (const auto dir = option(argc, argv, "check"); !dir.empty())
        return check(dir, files, size);
    if (const auto from = option(argc, argv, "move"); !from.empty())
        return move(from, option(argc, argv, "to"));
    std::fprintf(stderr, "usage: see the comment at the top of bench/move_bench.cpp\n");
    return 2;
}
