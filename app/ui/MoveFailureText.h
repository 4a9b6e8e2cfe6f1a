#pragma once

// Why a move of the batch rename or of its undo failed, as the status log tells it.

#include "platform/filemove.h"
#include "platform/types.h"

// The reason in CP932; empty for a move that succeeded. destination: where the move
// was to go, looked at only when something was in the way, to tell a folder from a
// file. nameTakenByEarlierRow: the destination was there because an earlier row of
// the pass moved into that name.
CString MoveFailureReason(platform::MoveResult result, const CString& destination,
                          bool nameTakenByEarlierRow = false);
