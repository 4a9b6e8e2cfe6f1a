#pragma once

// What the program keeps between runs, and nothing else: the window's size and
// place, and the target and output folders used last, newest first. It lives in the
// user's config folder ($XDG_CONFIG_HOME/Fylora/Fylora.ini, else ~/.config). A
// missing file is a first start; a damaged one is ignored as a whole, so neither
// changes how the window opens.

#include "platform/types.h"

#include <QByteArray>
#include <QString>

#include <cstddef>

struct RememberedState {
    // How many folders each recent list keeps.
    static constexpr std::size_t kRecentFolders = 8;

    QByteArray geometry; // as QWidget::saveGeometry writes it; empty when unknown
    CStringArray recentTargets; // internal paths
    CStringArray recentOutputs;

    // The file the state is kept in, found anew each time from the environment.
    static QString File();
    static RememberedState Load();
    // False when the file could not be written; the program goes on without it.
    bool Save() const;
};

// Puts folder at the front of recent, once, and keeps at most kRecentFolders.
void RememberFolder(CStringArray& recent, const CString& folder);
