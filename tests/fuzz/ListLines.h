#pragma once

// Reading a Venloc list line as the fuzz targets' own checks do, apart from the
// library's code: one tab per level, then "*" for a folder, then the name.

#include <cstddef>
#include <string_view>

inline std::size_t LevelOf(std::string_view line)
{
    std::size_t level = 0;
    while (level < line.size() && line[level] == '\t')
        ++level;
    return level;
}

inline bool IsFolderLine(std::string_view line)
{
    const std::size_t level = LevelOf(line);
    return level < line.size() && line[level] == '*';
}

inline std::string_view NameOf(std::string_view line)
{
    return line.substr(LevelOf(line) + (IsFolderLine(line) ? 1 : 0));
}
