#include "platform/fileidentity.h"

#include <sys/stat.h>

#include <initializer_list>

namespace platform {

namespace {

// Mixes one value into the digest (the 64-bit finaliser of SplitMix64): every bit of
// every field reaches every bit of the answer.
std::uint64_t mixed(std::uint64_t digest, std::uint64_t value)
{
    std::uint64_t z = digest ^ (value + 0x9E3779B97F4A7C15ull + (digest << 6) + (digest >> 2));
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

std::optional<std::uint64_t> fileFingerprint(const CString& path, PathResolver& paths)
{
    const auto resolved = paths.resolve(path);
    struct stat st {};
    if (!resolved || lstat(resolved->native.c_str(), &st) != 0)
        return std::nullopt;
    std::uint64_t digest = 0;
    for (const std::uint64_t field :
         {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::uint64_t(st.st_size),
          std::uint64_t(st.st_mtim.tv_sec), std::uint64_t(st.st_mtim.tv_nsec), std::uint64_t(st.st_ctim.tv_sec),
          std::uint64_t(st.st_ctim.tv_nsec), std::uint64_t(st.st_mode)})
        digest = mixed(digest, field);
    return digest;
}

std::optional<FileIdentity> fileIdentity(const CString& path, PathResolver& paths)
{
    const auto resolved = paths.resolve(path);
    struct stat st {};
    if (!resolved || lstat(resolved->native.c_str(), &st) != 0)
        return std::nullopt;
    return FileIdentity{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
}

} // namespace platform
