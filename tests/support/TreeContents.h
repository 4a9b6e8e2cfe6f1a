#pragma once

// Every file below a folder with its content, so that a test sees at one glance
// whether a pass lost or replaced a file, or put one where it should not be.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

using TreeFiles = std::map<std::string, std::string>;

// Relative native path of every regular file below root, with its content.
inline TreeFiles Files(const std::string& root)
{
    TreeFiles files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[std::filesystem::relative(entry.path(), root).string()] =
                std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return files;
}
