#pragma once

// Runs the walker the way the host does and keeps what a test needs of the result.
// Every walk also checks the counts against the list itself, so each test that walks
// a tree holds the walker to its invariant: one count per folder line, one per file.

#include "venloc/SerchFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct WalkResult {
    std::vector<std::string> lines;
    unsigned folders = 0;
    unsigned files = 0;
    unsigned leftOut = 0;
    unsigned unreadable = 0;
};

inline WalkResult collect(CSerchFiles& walker)
{
    WalkResult result{*walker.gFc_GetListFiles(), walker.gFc_GetNumOfDir(), walker.gFc_GetNumOfFile(),
                      walker.gFc_GetNumOfLeftOut(), walker.gFc_GetNumOfUnreadable()};
    unsigned folderLines = 0;
    for (const auto& line : result.lines) {
        const auto name = line.find_first_not_of('\t');
        folderLines += name != std::string::npos && line[name] == '*';
    }
    EXPECT_EQ(result.folders, folderLines);
    EXPECT_EQ(result.files, result.lines.size() - folderLines);
    return result;
}

inline WalkResult walk(const char* root, const char* extensions, unsigned depth)
{
    const auto walker = std::make_unique<CSerchFiles>(root, extensions, depth);
    return collect(*walker);
}

inline WalkResult walk(const std::string& root, const char* extensions, unsigned depth)
{
    return walk(root.c_str(), extensions, depth);
}
