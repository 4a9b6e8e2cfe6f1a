#pragma once

#include "engine/DrawSurface.h"
#include "engine/NameRecord.h"
#include "platform/types.h"

#include <array>
#include <string_view>

// The parser: holds the delimiter characters and cuts a record's name into its
// extension, elements and delimiters. It also draws records for the previews.
class CNameAnalyzer {
public:
    CNameAnalyzer() = default;
    virtual ~CNameAnalyzer() = default;

    void SetDelimiters(const char* chars);
    const CString& delimiters() const { return m_delimSet; }

    // 1 when the name was parsed, kTextCut when it was parsed but a piece did not fit
    // its field, 0 (and nothing written) when the name is empty.
    int Parse(NameRecord& rec) const;

    // Both do nothing when dc is null. Pieces with an empty text take no room, so
    // they are not handed to the surface at all.
    void DrawParsed(DrawSurface* dc, const NameRecord& rec) const;
    void DrawComposed(DrawSurface* dc, const NameRecord& rec, const CUIntArray& list) const;

private:
    // Cuts the name without its extension into elements and delimiters; false when an
    // element did not fit.
    bool Split(std::string_view stem, std::string_view mark, NameRecord& rec) const;
    // Whether one whole character (one or two bytes) is a member of the set. The
    // single-byte test stays inline: it runs for every character of every row.
    bool IsDelimiter(std::string_view character) const
    {
        return character.size() == 1 ? m_isSingleByteDelimiter[static_cast<unsigned char>(character[0])]
                                     : !m_doubleByteDelimiters.empty() && IsDoubleByteDelimiter(character);
    }
    bool IsDoubleByteDelimiter(std::string_view character) const;

    CString m_delimSet;
    // The set, prepared by SetDelimiters so that the parse of every row costs one
    // table look-up per single-byte character.
    std::array<bool, 256> m_isSingleByteDelimiter{};
    CString m_doubleByteDelimiters; // two bytes per member, usually empty
};
