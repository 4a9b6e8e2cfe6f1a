#include "engine/NameListImport.h"

#include "engine/ComposeName.h"
#include "engine/Conversion.h"

#include "platform/codec.h"
#include "platform/cp932.h"
#include "platform/filemove.h"

#include <charconv>
#include <optional>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kFieldCount = 12;

// The fields of one line, the quotes of a quoted field taken off; nothing when the
// line is not made of fields (a quote left open, text after a closing quote).
std::optional<CStringArray> SplitFields(std::string_view line)
{
    CStringArray fields;
    std::size_t at = 0;
    for (;;) {
        CString field;
        if (at < line.size() && line[at] == '"') {
            for (std::size_t from = at + 1;;) {
                const std::size_t quote = cp932::find(line, '"', from);
                if (quote == cp932::npos)
                    return std::nullopt;
                field.append(line.substr(from, quote - from));
                if (quote + 1 < line.size() && line[quote + 1] == '"') {
                    field.push_back('"');
                    from = quote + 2;
                    continue;
                }
                at = quote + 1;
                break;
            }
            if (at < line.size() && line[at] != ',')
                return std::nullopt;
        } else {
            const std::size_t comma = cp932::find(line, ',', at);
            field.assign(line.substr(at, comma == cp932::npos ? cp932::npos : comma - at));
            at = comma == cp932::npos ? line.size() : comma;
        }
        fields.push_back(std::move(field));
        if (at >= line.size())
            return fields;
        ++at; // the comma
    }
}

std::optional<int> Number(std::string_view text)
{
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return number;
}

// The row's output record with the line's pieces in place of its own; false when a
// piece does not fit its field.
bool TakePieces(NameRecord& out, const CStringArray& fields)
{
    bool fits = CopyField(out.prefix, fields[2]);
    for (int element = 0; element < kElementCount; ++element)
        fits = CopyField(out.elements[element], fields[std::size_t(3 + element)]) && fits;
    return CopyField(out.ext, fields[11]) && fits;
}

} // namespace

NameListImport ImportNameList(std::string_view text, const CNameAnalyzer& analyzer, const ElementOrder& order,
                              const ConvertSettings& settings, std::span<const ListRow> rows)
{
    NameListImport result;
    // A spreadsheet saves UTF-8 behind a byte order mark; each line is then read as
    // the system's CP932 like the file that was written, and a line without a CP932
    // form is malformed on its own.
    const bool utf8 = text.starts_with(kByteOrderMark);
    if (utf8)
        text.remove_prefix(kByteOrderMark.size());
    std::vector<std::optional<CString>> lines;
    for (std::size_t at = 0; at < text.size();) {
        // UTF-8 never has a line break inside a character, so its lines are found byte
        // by byte; CP932 text is stepped by character.
        const std::size_t end = utf8 ? text.find('\n', at) : cp932::find(text, '\n', at);
        std::string_view line = text.substr(at, end == cp932::npos ? cp932::npos : end - at);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(utf8 ? codec::fromUtf8(line) : std::optional<CString>(line));
        at = end == cp932::npos ? text.size() : end + 1;
    }
    while (!lines.empty() && lines.back() && lines.back()->empty())
        lines.pop_back();

    // The rows are numbered and converted as the converted list does it, so that each
    // line meets the number and the record its row has there.
    SequenceNumbering numbering(settings.outMode == OutMode::Same);
    ConvertedRow row;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const std::size_t lineNumber = index + 1;
        const auto problem = [&](ImportProblem kind) { result.problems.push_back({lineNumber, kind}); };
        const int seqNumber = index < rows.size() ? numbering.next(rows[index][kCurrentPath]) : 0;
        const std::optional<CStringArray> fields =
            lines[index] ? SplitFields(*lines[index]) : std::optional<CStringArray>();
        const std::optional<int> number = fields && fields->size() == kFieldCount ? Number((*fields)[0]) : std::nullopt;
        if (!number) {
            problem(ImportProblem::Malformed);
            continue;
        }
        if (index >= rows.size()
            || ConvertRow(analyzer, order, settings, rows[index][kCurrentPath], rows[index][kCurrentName], seqNumber,
                          row) == 0
            || !row.fits() || *number != seqNumber || (*fields)[1] != row.outputPath) {
            problem(ImportProblem::NoMatchingRow);
            continue;
        }
        if (!TakePieces(row.out, *fields)) {
            problem(ImportProblem::Malformed);
            continue;
        }
        if (ComposeName(row.out, order.entries()) != 1 || !platform::isSafeFileName(FieldText(row.out.name))) {
            problem(ImportProblem::NotAFileName);
            continue;
        }
        result.names.push_back({index, CString(FieldText(row.out.name))});
    }
    return result;
}
