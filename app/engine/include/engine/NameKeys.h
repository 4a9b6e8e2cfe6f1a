#pragma once

// The 64-bit keys that stand for folders and names while rows are marked. A key only
// finds candidates quickly: wherever two keys are equal the names behind them are
// compared as well, so a clash of keys costs a comparison and never a wrong mark.

#include "platform/diskrules.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace namekeys {

// Keys below this are never made, so that 0 can mark an empty slot.
inline constexpr std::uint64_t kFirstKey = 16;

// Stands for the output folder among the keys of folders below the target folder.
inline constexpr std::uint64_t kOutputFolder = 0x6f75747075742121;

using TextHash = std::uint64_t (*)(std::string_view);

namespace detail {
inline TextHash textHash = nullptr;
}

// Replaces the hash of texts that every key is made from, so that a test can make
// keys clash at will; nullptr restores the standard hash. The product never calls it.
inline void SetTextHash(TextHash hash)
{
    detail::textHash = hash;
}

inline std::uint64_t HashText(std::string_view text)
{
    return detail::textHash ? detail::textHash(text) : std::hash<std::string_view>{}(text);
}

inline std::uint64_t Mix(std::uint64_t x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9;
    x ^= x >> 27;
    x *= 0x94d049bb133111eb;
    x ^= x >> 31;
    return x < kFirstKey ? x + kFirstKey : x;
}

inline std::uint64_t FolderKey(std::string_view relativeFolder)
{
    return Mix(HashText(relativeFolder));
}

inline std::uint64_t NameKey(std::uint64_t folderKey, std::string_view name)
{
    return Mix(folderKey * 0x9e3779b97f4a7c15 + HashText(name));
}

// The key of a name as a disk folding case that way compares it.
inline std::uint64_t ComparedKey(std::uint64_t folderKey, std::string_view name, platform::CaseFolding folding)
{
    return folding == platform::CaseFolding::None ? NameKey(folderKey, name)
                                                  : NameKey(folderKey, platform::comparedName(name, folding));
}

// Enough slots for count keys to fill at most three quarters of them: the keys are
// mixed, so probes stay short, and every slot less is memory of every row.
inline std::size_t SlotsFor(std::size_t count)
{
    return count + count / 3 + 1;
}

} // namespace namekeys
