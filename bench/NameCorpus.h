#pragma once

// Rows of a file list as the program holds them (folder relative to the target
// folder, file name), in CP932, generated deterministically from realistic patterns:
// camera and scanner names, dates, Japanese words whose trail bytes look like
// delimiters or backslashes. The rows of one folder are adjacent, as in the list.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class NameCorpus {
public:
    // Files per folder; folder 0 is the target folder itself.
    static constexpr std::size_t kRowsPerFolder = 500;
    // The extensions the patterns use, as a walker's extension list.
    static constexpr const char* kExtensions = "jpg jpeg JPG mp4 pdf";

    explicit NameCorpus(std::size_t rows);

    std::size_t size() const { return m_rows.size(); }
    std::string_view path(std::size_t row) const { return text(m_rows[row].path); }
    std::string_view name(std::size_t row) const { return text(m_rows[row].name); }

private:
    struct Span {
        std::uint32_t offset;
        std::uint32_t length;
    };
    struct Row {
        Span path;
        Span name;
    };

    Span append(std::string_view text);
    std::string_view text(Span span) const { return std::string_view(m_text).substr(span.offset, span.length); }

    // Every text back to back, so that a million rows cost two allocations.
    std::string m_text;
    std::vector<Row> m_rows;
};
