#pragma once

#include "engine/DrawSurface.h"
#include "engine/NameRecord.h"
#include "platform/types.h"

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

    // Both do nothing when dc is null.
    void DrawParsed(DrawSurface* dc, const NameRecord& rec) const;
    void DrawComposed(DrawSurface* dc, const NameRecord& rec, const CUIntArray& list) const;

private:
    CString m_delimSet;
};
