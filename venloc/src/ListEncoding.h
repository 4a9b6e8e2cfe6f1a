#pragma once

// The list's encoding of one entry: one tab per level below the root, then "*" for a
// folder, then the entry's own name. The walker writes it; the queries read it back.

#include "platform/types.h"

#include <cstddef>
#include <string_view>

inline constexpr char kLevelMark = '\t';
inline constexpr char kFolderMark = '*';

inline CString listLine(unsigned level, std::string_view name, bool isFolder)
{
    CString line;
    line.reserve(level + (isFolder ? 1 : 0) + name.size());
    line.append(level, kLevelMark);
    if (isFolder)
        line += kFolderMark;
    line += name;
    return line;
}

inline std::size_t levelOf(std::string_view line)
{
    const std::size_t level = line.find_first_not_of(kLevelMark);
    return level == std::string_view::npos ? line.size() : level;
}

// The entry's own name: without its tabs and, for a folder line, without its "*".
inline std::string_view nameOf(std::string_view line)
{
    line.remove_prefix(levelOf(line));
    if (!line.empty() && line.front() == kFolderMark)
        line.remove_prefix(1);
    return line;
}
