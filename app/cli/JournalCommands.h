#pragma once

// The tool's commands on the journal the window keeps too: the undo of the last
// pass, the list of the kept passes, and settling a pass that did not end. Each
// answers the exit status.

#include "CommandLine.h"

int UndoLastPass();
int ListHistory(CliFormat format);
int RecoverPass(RecoverChoice choice);
