#pragma once

// A temporary folder for a fuzz target's files, on /dev/shm where there is one (a
// fuzzer makes and removes thousands of trees a second), removed with everything in
// it when the object goes.

#include "FuzzCheck.h"

#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>
#include <unistd.h>

class FuzzTree {
public:
    FuzzTree()
    {
        const std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::filesystem::temp_directory_path().string();
        std::string pattern = base + "/fylora-fuzz-XXXXXX";
        FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
        m_root = pattern;
    }
    ~FuzzTree()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    FuzzTree(const FuzzTree&) = delete;
    FuzzTree& operator=(const FuzzTree&) = delete;

    const std::string& root() const { return m_root; }

private:
    std::string m_root;
};
