#pragma once

// What the user reads when a file cannot be written: a short Japanese reason for
// the errno values a user can act on (a folder without write permission, a
// read-only or full disk, a folder that is gone), and the error's symbolic name for
// the others.

#include "platform/types.h"

// The reason for error (an errno value) as CP932; 0 stands for a path that has no
// native form.
CString WriteErrorReason(int error);
