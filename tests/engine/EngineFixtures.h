#pragma once

// Shared pieces of the engine tests: records parsed with the default delimiters, and
// the CP932 test texts of tests/support.

#include "Cp932Text.h"

#include "engine/NameAnalyzer.h"
#include "engine/NameRecord.h"
#include "engine/RenameSession.h"
#include "platform/codec.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>


// The parser under the standard delimiters a session starts with.
inline CNameAnalyzer DefaultAnalyzer()
{
    CNameAnalyzer analyzer;
    analyzer.SetDelimiters(DelimitersInEffect(kDefaultStdDelims).c_str());
    return analyzer;
}

// A zeroed record holding name, path and specified delimiter string, parsed with the
// default delimiters.
inline NameRecord Parsed(std::string_view name, std::string_view mark = {}, std::string_view path = {})
{
    NameRecord rec{};
    CopyField(rec.name, name);
    CopyField(rec.path, path);
    CopyField(rec.markText, mark);
    DefaultAnalyzer().Parse(rec);
    return rec;
}

inline std::vector<std::string> Elements(const NameRecord& rec)
{
    std::vector<std::string> texts;
    for (const auto& element : rec.elements)
        texts.emplace_back(FieldText(element));
    return texts;
}

inline std::vector<std::string> Delimiters(const NameRecord& rec)
{
    std::vector<std::string> texts;
    for (const auto& slot : rec.delims)
        texts.emplace_back(FieldText(slot));
    return texts;
}

// Pads a list of piece texts with empty ones up to count, so that a case names only
// the pieces it expects and still checks that every other slot stayed empty.
inline std::vector<std::string> Padded(std::vector<std::string> texts, std::size_t count)
{
    texts.resize(count);
    return texts;
}

// Every parameterised case carries a label: it names the generated test and is what
// a failure prints of the case, instead of the case's raw bytes.
struct LabelledCase {
    std::string label;
};

inline std::ostream& operator<<(std::ostream& os, const LabelledCase& c) { return os << c.label; }

struct CaseLabel {
    template <typename Info>
    std::string operator()(const Info& info) const { return info.param.label; }
};
