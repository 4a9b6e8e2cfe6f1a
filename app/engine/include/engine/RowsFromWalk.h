#pragma once

// The file list's rows made from a folder walk's list, on every core: at a million
// rows a serial loop over memory that no cache holds would take longer than the walk.

#include "engine/ListRow.h"

#include "platform/types.h"

#include <span>
#include <unordered_set>
#include <vector>

struct WalkRows {
    std::vector<ListRow> rows;
    CStringArray folders; // each current path of the rows once, in the rows' order
};

// Turns a walk's list (one tab per level below the root, "*" before a folder's name,
// depth first) into rows: each file's current path ("\Sub\Deep", empty at the root)
// and name, the other two columns empty. The rows come ordered by current path as
// CP932 bytes, each folder's files in the order the list gives them: the order that
// inserting them one by one by their path, behind the rows of an equal one, gives. A
// line deeper than one level below the folder line before it counts as one level
// below. The file lines are taken over, not copied, and left empty.
//
// room is an earlier list's rows, emptied by FreeTexts; they are reused when they
// are about as many as the new rows, so that a refill of a long list neither frees
// nor faults in the rows' memory again. forms, when given, holds the form of each
// line's name on disk, line for line; each row takes its file's. Without them every
// row is taken as written in UTF-8.
WalkRows RowsFromWalk(CStringArray& list, std::vector<ListRow> room = {},
                      std::span<const platform::NameForm> forms = {});

// Frees every text of the rows, leaving the rows themselves in place, empty.
void FreeTexts(std::span<ListRow> rows);

// Keeps only the rows whose file is one of files, each written as its current path,
// "\" and its name ("\a.jpg", "\Sub\b.jpg"), in the order they had, and the folders
// of the rows kept.
void KeepListedFiles(WalkRows& walked, const std::unordered_set<CString>& files);
