#pragma once

// The wait cursor for the length of a scope: the stages that walk the folder tree or
// convert every row block the user-interface thread, and every way out of them,
// early returns included, must give the normal cursor back.

#include <QApplication>
#include <QCursor>

class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};
