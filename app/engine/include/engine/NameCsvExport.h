#pragma once

// The text output of a list to name.csv.

#include "platform/types.h"

#include <cstdio>
#include <functional>
#include <string_view>

// name.csv written by one converted-list pass: the file is created or emptied, and
// the first write that fails keeps its reason, since the stream forgets why.
class NameCsvExport {
public:
    explicit NameCsvExport(const CString& path);
    ~NameCsvExport();
    NameCsvExport(const NameCsvExport&) = delete;
    NameCsvExport& operator=(const NameCsvExport&) = delete;

    // Whether the file is open; when not, Finish answers why.
    bool Opened() const { return m_file != nullptr; }
    // What the converted-list pass hands the lines to.
    std::function<void(std::string_view)> Writer();
    // Closes the file; 0 when every line reached it, else the errno value.
    int Finish();

private:
    std::FILE* m_file = nullptr;
    int m_error = 0;
};
