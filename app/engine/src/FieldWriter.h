#pragma once

#include "platform/cp932.h"

#include <cstddef>
#include <cstring>
#include <string_view>

// Appends texts into one fixed field of a record. The first text that does not fit
// is cut at a character boundary and nothing after it is added, so the field holds
// the longest whole-character prefix of everything appended, and the writer knows
// whether anything was lost.
class FieldWriter {
public:
    FieldWriter(char* field, std::size_t width)
        : m_field(field)
        , m_room(width - 1)
    {
    }

    template <std::size_t N>
    explicit FieldWriter(char (&field)[N])
        : FieldWriter(field, N)
    {
    }

    void append(std::string_view text)
    {
        // An empty view may carry no buffer at all, which memcpy must not be given.
        if (!m_fits || text.empty())
            return;
        std::size_t length = text.size();
        if (length > m_room - m_length) {
            length = cp932::fitLength(text, m_room - m_length);
            m_fits = false;
        }
        std::memcpy(m_field + m_length, text.data(), length);
        m_length += length;
    }

    // Terminates the field. False when a text had to be cut.
    bool finish()
    {
        m_field[m_length] = '\0';
        return m_fits;
    }

private:
    char* m_field;
    std::size_t m_room;
    std::size_t m_length = 0;
    bool m_fits = true;
};
