// The rename engine over one file name and random settings: the parser, the element
// order's operations, the conversion rules and the composer, as the converted list
// runs them for a row, plus the preview's drawing of the result.
//
// Input, one text per line, the last line taking the rest: name, current path,
// standard delimiters, specified delimiter string, replacement text, prefix text,
// output folder, then control bytes (switches, digits, modes, sequence number, a
// digit count for the composer alone, and element-order operations two bytes each).
//
// Checked for every input: every field stays zero-terminated inside its width; the
// parse, the element order's pieces and the composed name are what the rules make
// of the input, cut only at a character boundary and only where the result says a
// text was cut; a parse loses nothing of the name; the preview draws the very name
// the composer writes; a row object reused from a full row reads as a fresh one; and
// a second run from scratch gives the same bytes.

#include "FuzzCheck.h"

#include "engine/ComposeName.h"
#include "engine/Conversion.h"
#include "engine/ElementOrder.h"
#include "engine/NameAnalyzer.h"
#include "platform/cp932.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kParsedDelimiters = 6;

// Reads the control bytes; zero once they run out, so every input means something.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : m_bytes(bytes) {}
    bool empty() const { return m_at >= m_bytes.size(); }
    std::uint8_t next() { return empty() ? 0 : static_cast<std::uint8_t>(m_bytes[m_at++]); }
    std::int32_t next32()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | next();
        return std::int32_t(value);
    }
    std::string text(std::size_t length)
    {
        std::string out;
        while (out.size() < length && !empty())
            out += char(next());
        return out;
    }

private:
    std::string_view m_bytes;
    std::size_t m_at = 0;
};

// Texts from widgets and from the file system hold no zero byte.
std::string WithoutZeros(std::string_view text)
{
    std::string out(text);
    std::replace(out.begin(), out.end(), '\0', '_');
    return out;
}

struct Scenario {
    std::string name;
    std::string path;
    ConvertSettings settings;
    std::int32_t seqNumber = 0;
    std::int32_t rawSeqFormat = 0;
    std::string orderOps;
};

Scenario ReadScenario(std::string_view input)
{
    const auto lines = SplitLines(input, 8);
    const auto line = [&](std::size_t i) { return i < lines.size() ? WithoutZeros(lines[i]) : std::string(); };
    Scenario s;
    s.name = line(0);
    s.path = line(1);
    s.settings.stdDelims = line(2);
    s.settings.markDelim = line(3);
    s.settings.replaceText = line(4);
    s.settings.prefixText = line(5);
    s.settings.outDir = line(6);
    ByteReader control(lines.size() > 7 ? lines[7] : std::string_view());
    const std::uint8_t switches = control.next();
    s.settings.useSeq = switches & 1;
    s.settings.usePrefix = switches & 2;
    s.settings.replaceMark = switches & 4;
    s.settings.digits = static_cast<std::int8_t>(control.next());
    const std::uint8_t modes = control.next();
    s.settings.prefixMode = static_cast<PrefixMode>(modes % 4 - 1);
    s.settings.outMode = static_cast<OutMode>(modes / 4 % 3 - 1);
    s.seqNumber = control.next32();
    s.rawSeqFormat = control.next32();
    s.orderOps = control.text(std::string::npos);
    return s;
}

// The element order as the editor leaves it after a run of operations. Operation 1
// hands SetEntries any list of values, as no editor would; the others stay within
// what the editor does.
void RunOrderOperations(ElementOrder& order, std::string_view ops, const NameRecord& loaded)
{
    ByteReader reader(ops);
    while (!reader.empty()) {
        const std::uint8_t op = reader.next();
        const std::uint8_t arg = reader.next();
        const CUIntArray& defaults = ElementOrder::DefaultOrder();
        switch (op % 8) {
        case 0: {
            CUIntArray entries = order.entries();
            if (!entries.empty())
                std::swap(entries[arg % entries.size()], entries[arg / 16 % entries.size()]);
            order.SetEntries(entries);
            break;
        }
        case 1: {
            CUIntArray entries;
            for (int i = 0; i < arg % 20; ++i)
                entries.push_back(std::uint32_t(reader.next()) << 8 | reader.next());
            order.SetEntries(entries);
            break;
        }
        case 2:
            order.MarkDeleted(defaults[arg % defaults.size()]);
            break;
        case 3:
            order.SetDelimiterText(arg % 9 - 1, reader.text(reader.next() % 4).c_str());
            break;
        case 4:
            order.SetSeqPosition(arg & 1 ? SeqPosition::Behind : SeqPosition::Front);
            break;
        case 5:
            order.Load(loaded);
            break;
        case 6:
            order.Reset();
            break;
        default:
            order.RestoreDefaultOrder();
            break;
        }
    }
}

template <std::size_t N>
void CheckTerminated(const char (&field)[N])
{
    FUZZ_CHECK(std::memchr(field, '\0', N) != nullptr);
}

void CheckTerminated(const NameRecord& rec)
{
    CheckTerminated(rec.name);
    CheckTerminated(rec.path);
    CheckTerminated(rec.markText);
    CheckTerminated(rec.ext);
    CheckTerminated(rec.prefix);
    for (const auto& element : rec.elements)
        CheckTerminated(element);
    for (const auto& delim : rec.delims)
        CheckTerminated(delim);
}

// No lead byte without the byte it carries.
bool WellFormed(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); i += cp932::charLength(text, i)) {
        if (cp932::charLength(text, i) == 1 && cp932::isLeadByte(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

std::string Fit(std::string_view text, std::size_t width)
{
    return std::string(text.substr(0, cp932::fitLength(text, width - 1)));
}

bool ContainsCharacter(std::string_view set, std::string_view character)
{
    for (std::size_t i = 0; i < set.size(); i += cp932::charLength(set, i)) {
        if (set.substr(i, cp932::charLength(set, i)) == character)
            return true;
    }
    return false;
}

// The parse written plainly over strings: the last whole "." parts off the extension;
// an occurrence of the specified string counts as the character "*"; up to six
// delimiters are taken, and the seventh element keeps the rest as the name has it.
struct ReferenceParse {
    bool hasDot = false;
    std::string ext;
    std::string elements[kElementCount];
    std::string delims[kDelimiterCount];
};

// The last whole character c of text, found walking forward.
std::size_t LastWhole(std::string_view text, char c)
{
    std::size_t found = std::string_view::npos;
    for (std::size_t i = 0; i < text.size(); i += cp932::charLength(text, i)) {
        if (text[i] == c && cp932::charLength(text, i) == 1)
            found = i;
    }
    return found;
}

ReferenceParse ParseAsWritten(std::string_view name, std::string_view mark, std::string_view set)
{
    ReferenceParse p;
    const std::size_t dot = LastWhole(name, '.');
    std::string_view stem = name;
    if (dot != std::string_view::npos) {
        p.hasDot = true;
        p.ext = name.substr(dot + 1);
        stem = name.substr(0, dot);
    }
    std::size_t taken = 0;
    for (std::size_t i = 0; i < stem.size();) {
        const bool marked = !mark.empty() && stem.substr(i, mark.size()) == mark;
        const std::size_t length = marked ? mark.size() : cp932::charLength(stem, i);
        const std::string_view character = marked ? std::string_view("*") : stem.substr(i, length);
        if (taken < kParsedDelimiters && ContainsCharacter(set, character))
            p.delims[taken++] = character;
        else
            p.elements[taken] += stem.substr(i, length);
        i += length;
    }
    return p;
}

void CheckParse(const NameRecord& rec, int result, std::string_view name, const CString& set)
{
    const ReferenceParse p = ParseAsWritten(name, FieldText(rec.markText), set);
    bool cut = p.ext.size() >= sizeof rec.ext;
    FUZZ_CHECK(FieldText(rec.ext) == Fit(p.ext, sizeof rec.ext));
    std::string rebuilt;
    for (int i = 0; i < kElementCount; ++i) {
        cut |= p.elements[i].size() >= sizeof rec.elements[i];
        FUZZ_CHECK(FieldText(rec.elements[i]) == Fit(p.elements[i], sizeof rec.elements[i]));
        rebuilt += p.elements[i];
        if (i < kDelimiterCount) {
            FUZZ_CHECK(FieldText(rec.delims[i]) == p.delims[i]);
            rebuilt += DelimiterText(rec, i);
        }
    }
    FUZZ_CHECK(result == (cut ? kTextCut : 1));
    // Only a name holding "*" itself, which the walker never lists, cannot be told
    // from the specified string it would stand for. A specified string that ends in
    // half a character (the dialog's text never does) may match the first byte of a
    // character and leave its second byte to be read alone.
    if (p.hasDot)
        rebuilt += "." + p.ext;
    if (cp932::find(name, '*') == cp932::npos && WellFormed(FieldText(rec.markText)))
        FUZZ_CHECK(rebuilt == name);
}

// What the composer joins, uncut: number in front, prefix, pieces in entry order,
// number behind, extension. The number is formatted with printf as the two-step
// format does; any width beyond the name field gives the same first bytes.
std::string ComposedAsWritten(const NameRecord& rec, const CUIntArray& entries)
{
    const int digits = std::min(SeqDigits(rec), 300);
    char number[320] = {};
    if (digits > 0)
        std::snprintf(number, sizeof number, "%0*d", digits, rec.seqNumber);
    std::string name;
    if (digits > 0 && !SeqBehind(rec))
        name += std::string(number) + " ";
    name += FieldText(rec.prefix);
    for (const std::uint32_t entry : entries) {
        const int n = EntryNumber(entry);
        if (IsElementEntry(entry) && n >= 1 && n <= kElementCount)
            name += FieldText(rec.elements[n - 1]);
        else if (!IsElementEntry(entry) && n >= 1 && n <= kDelimiterCount)
            name += DelimiterText(rec, n - 1);
    }
    if (digits > 0 && SeqBehind(rec))
        name += " " + std::string(number);
    if (rec.ext[0] != '\0')
        name += "." + std::string(FieldText(rec.ext));
    return name;
}

bool PiecesWellFormed(const NameRecord& rec)
{
    bool wellFormed = WellFormed(FieldText(rec.prefix)) && WellFormed(FieldText(rec.ext))
        && WellFormed(FieldText(rec.markText));
    for (const auto& element : rec.elements)
        wellFormed &= WellFormed(FieldText(element));
    for (const auto& delim : rec.delims)
        wellFormed &= WellFormed(FieldText(delim));
    return wellFormed;
}

// The name field holds the longest prefix of the whole composition that fits; when
// every piece is whole characters, that prefix ends on a character boundary.
void CheckComposed(const NameRecord& rec, int result, const CUIntArray& entries)
{
    const std::string whole = ComposedAsWritten(rec, entries);
    const std::string_view name = FieldText(rec.name);
    FUZZ_CHECK(result == (whole.size() < sizeof rec.name ? 1 : kTextCut));
    FUZZ_CHECK(whole.compare(0, name.size(), name) == 0);
    if (result == 1)
        FUZZ_CHECK(name == whole);
    if (PiecesWellFormed(rec))
        FUZZ_CHECK(name == Fit(whole, sizeof rec.name) && WellFormed(name));
}

class TextSurface : public DrawSurface {
public:
    void drawSegment(std::string_view text, Rgb, Rgb) override
    {
        FUZZ_CHECK(!text.empty());
        m_text += text;
    }
    std::string m_text;
};

// The pieces the element order leaves: its drops empty a slot, its set texts replace one.
void CheckApplied(const NameRecord& out, const NameRecord& parsed, const ElementOrder& order)
{
    const NameRecord& work = order.work();
    for (int i = 0; i < kElementCount; ++i)
        FUZZ_CHECK(FieldText(out.elements[i]) == (work.elements[i][0] == '/' ? "" : FieldText(parsed.elements[i])));
    for (int i = 0; i < kDelimiterCount; ++i) {
        const std::string_view expected = work.delims[i][0] == '/' ? std::string_view()
            : work.delims[i][0] == '>'                             ? std::string_view(work.delims[i] + 1, strnlen(work.delims[i] + 1, sizeof work.delims[i] - 1))
                                                                   : FieldText(parsed.delims[i]);
        FUZZ_CHECK(FieldText(out.delims[i]) == expected);
    }
    FUZZ_CHECK(FieldText(out.ext) == FieldText(parsed.ext));
}

void CheckRules(const ConvertedRow& row, int result, const NameRecord& parsed, const Scenario& s,
                const ElementOrder& order)
{
    const ConvertSettings& settings = s.settings;
    const NameRecord& out = row.out;
    FUZZ_CHECK(row.fits() == (result == 1));
    FUZZ_CHECK(SeqBehind(out) == (order.seqPosition() < 0));
    // The count is taken as given; an empty box (0), or a count no box holds, composes none.
    FUZZ_CHECK(SeqDigits(out) == (settings.useSeq && settings.digits > 0 ? settings.digits : 0));
    FUZZ_CHECK(out.seqNumber == s.seqNumber);
    CheckApplied(out, parsed, order);

    const std::string_view path = FieldText(parsed.path);
    std::string prefix;
    if (settings.usePrefix && settings.prefixMode == PrefixMode::AllDirs) {
        for (std::size_t i = 0; i < path.size(); i += cp932::charLength(path, i)) {
            const std::string_view character = path.substr(i, cp932::charLength(path, i));
            prefix += character == "\\" ? std::string_view("_") : character;
        }
    } else if (settings.usePrefix && settings.prefixMode == PrefixMode::SubDir) {
        const std::size_t last = LastWhole(path, '\\');
        prefix = last == std::string_view::npos ? "" : std::string(path.substr(last + 1));
    } else if (settings.usePrefix && settings.prefixMode == PrefixMode::Custom) {
        prefix = settings.prefixText;
    }
    const std::string mark = settings.replaceMark ? settings.replaceText : std::string(FieldText(parsed.markText));
    const bool givenFolder = settings.outMode == OutMode::Other && !settings.outDir.empty();
    const std::string outPath = givenFolder ? settings.outDir : s.path;
    FUZZ_CHECK(row.outputPath == outPath);
    if (row.fits()) {
        // Nothing was cut, so every text is in the record whole.
        FUZZ_CHECK(FieldText(out.prefix) == prefix && FieldText(out.markText) == mark);
        FUZZ_CHECK(FieldText(out.path) == outPath && s.name.size() < sizeof out.name);
    } else {
        FUZZ_CHECK(FieldText(out.prefix) == Fit(prefix, sizeof out.prefix) || !WellFormed(prefix));
    }

    CString line;
    AppendExportLine(row, line);
    const std::string number = std::to_string(out.seqNumber) + ",";
    FUZZ_CHECK(line.compare(0, number.size(), number) == 0);
    FUZZ_CHECK(line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0);
}

template <std::size_t N>
bool SameText(const char (&a)[N], const char (&b)[N])
{
    return FieldText(a) == FieldText(b);
}

// Whether two records read alike, whatever lies behind their terminators.
bool SameTexts(const NameRecord& a, const NameRecord& b)
{
    bool same = SameText(a.name, b.name) && SameText(a.path, b.path) && SameText(a.markText, b.markText)
        && SameText(a.ext, b.ext) && SameText(a.prefix, b.prefix) && a.seqFormat == b.seqFormat
        && a.seqNumber == b.seqNumber;
    for (int i = 0; i < kElementCount; ++i)
        same &= SameText(a.elements[i], b.elements[i]);
    for (int i = 0; i < kDelimiterCount; ++i)
        same &= SameText(a.delims[i], b.delims[i]);
    return same;
}

// The converted list converts every row into one reused row object. A row that
// filled every field before must leave nothing behind: the next row reads exactly as
// it does in a fresh object.
void CheckReusedRow(const CNameAnalyzer& analyzer, const ElementOrder& order, const Scenario& s,
                    const ConvertedRow& fresh, int freshResult)
{
    std::string fullName;
    for (int i = 0; i < 6; ++i)
        fullName += std::string(35, char('a' + i)) + (i % 2 ? "-" : "_");
    fullName += std::string(259 - fullName.size() - 8, 'z') + ".abcdefg";
    const std::string fullPath = "\\" + std::string(258, 'p');
    ConvertedRow reused;
    ConvertRow(analyzer, order, s.settings, fullPath, fullName, 1, reused);
    const int result = ConvertRow(analyzer, order, s.settings, s.path, s.name, s.seqNumber, reused);
    FUZZ_CHECK(result == freshResult);
    if (result != 0) {
        FUZZ_CHECK(reused.cut == fresh.cut && reused.outputPath == fresh.outputPath);
        FUZZ_CHECK(SameTexts(reused.out, fresh.out) && SameTexts(reused.parsed, fresh.parsed));
    }
}

struct Outcome {
    NameRecord parsed{};
    ConvertedRow row;
    int rowResult = 0;
    NameRecord composed{};
    int composedResult = 0;
    std::string drawn;
};

Outcome RunOnce(const Scenario& s)
{
    Outcome o;
    CNameAnalyzer analyzer;
    analyzer.SetDelimiters((s.settings.stdDelims + "*").c_str());

    CopyField(o.parsed.name, s.name);
    CopyField(o.parsed.path, s.path);
    CopyField(o.parsed.markText, s.settings.markDelim);
    const int parsed = analyzer.Parse(o.parsed);
    CheckTerminated(o.parsed);
    if (parsed == 0) {
        FUZZ_CHECK(o.parsed.name[0] == '\0');
    } else {
        CheckParse(o.parsed, parsed, FieldText(o.parsed.name), analyzer.delimiters());
    }

    ElementOrder order;
    RunOrderOperations(order, s.orderOps, o.parsed);
    CheckTerminated(order.work());

    o.rowResult = ConvertRow(analyzer, order, s.settings, s.path, s.name, s.seqNumber, o.row);
    FUZZ_CHECK(o.rowResult == 0 || o.rowResult == 1 || o.rowResult == kTextCut);
    CheckReusedRow(analyzer, order, s, o.row, o.rowResult);
    if (o.rowResult == 0) {
        FUZZ_CHECK(parsed == 0);
        return o;
    }
    CheckTerminated(o.row.out);
    CheckRules(o.row, o.rowResult, o.parsed, s, order);

    // The composer alone, over the same pieces with any digit count a record may hold.
    o.composed = o.row.out;
    CheckComposed(o.composed, ComposeName(o.composed, order.entries()), order.entries());
    o.composed.seqFormat = s.rawSeqFormat;
    o.composedResult = ComposeName(o.composed, order.entries());
    CheckTerminated(o.composed);
    CheckComposed(o.composed, o.composedResult, order.entries());

    // The preview draws the row's own pieces, whose digit count the rules keep small.
    TextSurface surface;
    analyzer.DrawComposed(&surface, o.row.out, order.entries());
    FUZZ_CHECK(surface.m_text == ComposedAsWritten(o.row.out, order.entries()));
    o.drawn = surface.m_text;
    TextSurface parsedSurface;
    analyzer.DrawParsed(&parsedSurface, o.parsed);

    order.Load(o.row.out);
    CheckTerminated(order.work());
    return o;
}

bool SameBytes(const NameRecord& a, const NameRecord& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Scenario scenario = ReadScenario(InputText(data, size));
    const Outcome first = RunOnce(scenario);
    const Outcome second = RunOnce(scenario);
    FUZZ_CHECK(SameBytes(first.parsed, second.parsed) && SameBytes(first.row.out, second.row.out));
    FUZZ_CHECK(SameBytes(first.composed, second.composed) && first.row.outputPath == second.row.outputPath);
    FUZZ_CHECK(first.rowResult == second.rowResult && first.composedResult == second.composedResult);
    FUZZ_CHECK(first.drawn == second.drawn);
    return 0;
}
