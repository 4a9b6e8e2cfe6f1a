#include "engine/NameAnalyzer.h"

#include "platform/cp932.h"

#include <cstring>

namespace {

// The split takes at most six delimiters; whatever follows the sixth, delimiters
// included, is the seventh element.
constexpr int kLastDelimiterIndex = 5;

// Copies text into out with every occurrence of mark replaced by "*", searching on
// character boundaries from the start and going on behind each occurrence. The
// result is never longer than text, so out needs text.size() bytes.
std::string_view ReplaceMark(std::string_view text, std::string_view mark, char* out)
{
    std::size_t length = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == mark[0] && text.compare(i, mark.size(), mark) == 0) {
            out[length++] = '*';
            i += mark.size();
        } else {
            const std::size_t n = cp932::charLength(text, i);
            std::memcpy(out + length, text.data() + i, n);
            length += n;
            i += n;
        }
    }
    return std::string_view(out, length);
}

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

std::size_t CNameAnalyzer::FindDelimiter(std::string_view text, std::size_t& length) const
{
    for (std::size_t i = 0; i < text.size(); i += length) {
        length = cp932::charLength(text, i);
        const bool member = length == 1 ? m_isSingleByteDelimiter[static_cast<unsigned char>(text[i])]
                                        : IsDoubleByteDelimiter(text.substr(i, 2));
        if (member)
            return i;
    }
    return cp932::npos;
}

int CNameAnalyzer::Parse(NameRecord& rec) const
{
    std::string_view rest = FieldText(rec.name);
    if (rest.empty())
        return 0;
    bool fits = true;

    const std::size_t dot = cp932::reverseFind(rest, '.');
    if (dot != cp932::npos) {
        fits &= CopyField(rec.ext, rest.substr(dot + 1));
        rest = rest.substr(0, dot);
    }

    // The specified delimiter string is replaced before the split, so that it wins
    // over the standard delimiter characters it may contain.
    char marked[sizeof rec.name];
    const std::string_view mark = FieldText(rec.markText);
    if (!mark.empty())
        rest = ReplaceMark(rest, mark, marked);

    for (int i = 0;; ++i) {
        std::size_t length = 0;
        const std::size_t at = FindDelimiter(rest, length);
        if (at == cp932::npos) {
            fits &= CopyField(rec.elements[i], rest);
            break;
        }
        fits &= CopyField(rec.elements[i], rest.substr(0, at));
        // The delimiter goes into its slot as a whole character: one byte for the
        // standard delimiters, two for a double-byte member, either fits the slot.
        CopyField(rec.delims[i], rest.substr(at, length));
        rest.remove_prefix(at + length);
        if (i == kLastDelimiterIndex) {
            fits &= CopyField(rec.elements[i + 1], rest);
            break;
        }
    }
    return fits ? 1 : kTextCut;
}
