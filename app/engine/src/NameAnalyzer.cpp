#include "engine/NameAnalyzer.h"

#include "FieldWriter.h"

#include "platform/cp932.h"

#include <cstring>

namespace {

// The split takes at most six delimiters; whatever follows the sixth, delimiters
// included, is the seventh element.
constexpr int kMaxDelimitersTaken = 6;

// What an occurrence of the specified delimiter string stands for in a parse.
constexpr std::string_view kMarkCharacter = "*";

} // namespace

void CNameAnalyzer::SetDelimiters(const char* chars)
{
    m_delimSet = chars ? chars : "";
    m_isSingleByteDelimiter.fill(false);
    m_doubleByteDelimiters.clear();
    const std::string_view set = m_delimSet;
    for (std::size_t i = 0; i < set.size(); i += cp932::charLength(set, i)) {
        if (cp932::charLength(set, i) == 1)
            m_isSingleByteDelimiter[static_cast<unsigned char>(set[i])] = true;
        else
            m_doubleByteDelimiters.append(set.substr(i, 2));
    }
}

bool CNameAnalyzer::IsDoubleByteDelimiter(std::string_view character) const
{
    for (std::size_t i = 0; i < m_doubleByteDelimiters.size(); i += 2) {
        if (character == std::string_view(m_doubleByteDelimiters).substr(i, 2))
            return true;
    }
    return false;
}

int CNameAnalyzer::Parse(NameRecord& rec) const
{
    std::string_view stem = FieldText(rec.name);
    if (stem.empty())
        return 0;
    bool fits = true;
    const std::size_t dot = cp932::reverseFind(stem, '.');
    if (dot != cp932::npos) {
        fits &= CopyField(rec.ext, stem.substr(dot + 1));
        stem = stem.substr(0, dot);
    }
    fits &= Split(stem, FieldText(rec.markText), rec);
    return fits ? 1 : kTextCut;
}

// One walk over the stem, character by character. An occurrence of the specified
// delimiter string counts as the single character "*", which is what replacing
// every occurrence before splitting would give: the string wins over the standard
// delimiters it contains and occurrences do not overlap. After the sixth delimiter
// an occurrence is no delimiter any more, and the seventh element keeps the name's
// own text there: a "*" in its place would rename the file to a name it never had.
// Bytes are copied into an element in runs, up to the next delimiter.
bool CNameAnalyzer::Split(std::string_view stem, std::string_view mark, NameRecord& rec) const
{
    // No text of a field holds a zero byte, so with no mark this first byte never matches.
    const char markFirst = mark.empty() ? '\0' : mark[0];
    bool fits = true;
    int taken = 0;
    FieldWriter element(rec.elements[0]);
    const char* const text = stem.data();
    std::size_t run = 0;
    for (std::size_t i = 0; i < stem.size();) {
        const bool marked = text[i] == markFirst && stem.size() - i >= mark.size()
            && std::memcmp(text + i, mark.data(), mark.size()) == 0;
        const std::size_t length = marked ? mark.size() : cp932::charLength(stem, i);
        const std::string_view character = marked ? kMarkCharacter : std::string_view(text + i, length);
        if (taken < kMaxDelimitersTaken && IsDelimiter(character)) {
            element.append(std::string_view(text + run, i - run));
            fits &= element.finish();
            // The delimiter goes into its slot as a whole character: one byte for the
            // standard delimiters, two for a double-byte member; either fits.
            CopyField(rec.delims[taken], character);
            element = FieldWriter(rec.elements[++taken]);
            run = i + length;
        }
        i += length;
    }
    element.append(stem.substr(run));
    return element.finish() && fits;
}
