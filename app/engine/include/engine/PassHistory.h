#pragma once

// The history of the passes kept in the journal folder, and the undo of any one of
// them: an older pass goes back without the files that a later pass moved on, which
// stay where that later pass put them.

#include "engine/JournaledUndo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PassSummary {
    std::string journal; // native path
    std::int64_t time = 0; // unix seconds
    CString targetDir;
    std::size_t files = 0; // the files the pass moved
    bool takenBack = false; // taken back whole
};

// The rename passes that ended, newest first (journals that do not read are left out).
std::vector<PassSummary> PassHistory(const std::string& folder);

struct PassTakeBack {
    // None when nothing of the pass is left to take back.
    std::optional<JournaledUndo> undo;
    // Where the files of the pass are that a later pass moved on: left alone.
    std::vector<CString> movedLater;
};

// What takes back the pass that wrote journal in folder.
PassTakeBack TakeBackPass(const std::string& folder, const std::string& journal);
