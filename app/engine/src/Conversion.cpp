#include "engine/Conversion.h"

#include "engine/ComposeName.h"
#include "engine/PhotoDates.h"
#include "platform/cp932.h"

#include <charconv>
#include <cstring>
#include <iterator>

namespace {

// name.csv is read by other programs, which expect CR LF on every platform.
constexpr char kLineEnd[] = "\r\n";

// Every "\" of the path (a whole character, never a trail byte) becomes "_". The
// prefix has the path's width and the text keeps its length, so it always fits.
void PrefixFromAllFolders(NameRecord& out)
{
    const std::string_view path = FieldText(out.path);
    CopyField(out.prefix, path);
    for (std::size_t at = cp932::find(path, '\\'); at != cp932::npos; at = cp932::find(path, '\\', at + 1))
        out.prefix[at] = '_';
}

// The name of the folder that holds the file: the text after the last "\".
void PrefixFromSubfolder(NameRecord& out)
{
    const std::string_view path = FieldText(out.path);
    const std::size_t separator = cp932::reverseFind(path, '\\');
    if (separator != cp932::npos)
        CopyField(out.prefix, path.substr(separator + 1));
}

// Whether the extension of name (the text after its last ".") fits the record's
// field; when a parse reports a cut and this holds, an element was cut.
bool ExtensionFits(std::string_view name)
{
    const std::size_t dot = cp932::reverseFind(name, '.');
    return dot == cp932::npos || name.size() - dot - 1 < sizeof NameRecord::ext;
}

// A file's own time stands in for its date taken only where the user allows it.
bool DateUsable(platform::PhotoDate date, const ConvertSettings& settings)
{
    return date.Known() && (settings.dateFallback || date.Source() != platform::DateSource::FileTime);
}

bool WritePrefix(NameRecord& out, const ConvertSettings& settings, platform::PhotoDate date)
{
    switch (settings.prefixMode) {
    case PrefixMode::AllDirs:
        PrefixFromAllFolders(out);
        return true;
    case PrefixMode::SubDir:
        PrefixFromSubfolder(out);
        return true;
    case PrefixMode::Custom:
        return CopyField(out.prefix, settings.prefixText);
    case PrefixMode::PhotoDate: // a row without a date is kept back by ConvertRow
        return !DateUsable(date, settings) || CopyField(out.prefix, FormatPhotoDate(settings.dateFormat, date));
    default: // no mode chosen: the prefix stays empty
        return true;
    }
}

} // namespace

int ConvertRecord(NameRecord& out, const NameRecord& parsed, const ElementOrder& order,
                  const ConvertSettings& settings, platform::PhotoDate date)
{
    order.Apply(out, parsed);
    // Apply leaves the raw position (0, +1 or -1); only its sign survives, as bit 31.
    std::uint32_t format = std::uint32_t(out.seqFormat) & kSeqBehindBit;
    // The digit count is taken as the digits box holds it: the box corrects its own
    // text into range, but starts empty, and an empty box (0) means no number. A
    // negative count, which no box can hold, would reach into the position bit, so
    // it too means no number.
    if (settings.useSeq && settings.digits > 0)
        format |= std::uint32_t(settings.digits);
    out.seqFormat = std::int32_t(format);

    bool fits = true;
    if (settings.usePrefix)
        fits &= WritePrefix(out, settings, date);
    if (settings.replaceMark)
        fits &= CopyField(out.markText, settings.replaceText);
    return fits ? 1 : kTextCut;
}

int SequenceNumbering::next(std::string_view currentPath)
{
    const bool firstRow = m_rows++ == 0;
    if (!m_sameFolder)
        return m_rows;
    const bool sameFolder = !firstRow && currentPath == m_previousPath;
    m_counter = sameFolder ? m_counter + 1 : 1;
    if (!sameFolder)
        m_previousPath.assign(currentPath);
    return m_counter;
}

int ConvertRow(const CNameAnalyzer& analyzer, const ElementOrder& order, const ConvertSettings& settings,
               std::string_view currentPath, std::string_view currentName, int seqNumber, ConvertedRow& row,
               platform::PhotoDate date)
{
    CutText cut = CutText::None;
    const auto note = [&cut](bool fits, CutText text) {
        if (!fits && cut == CutText::None)
            cut = text;
    };
    NameRecord& in = row.parsed;
    ClearTexts(in);
    const bool nameFits = CopyField(in.name, currentName);
    const bool pathFits = CopyField(in.path, currentPath);
    note(nameFits && pathFits, CutText::Name);
    // The specified delimiter string is by definition the first bytes of its text
    // that the field holds, so keeping only those is no lost text.
    CopyField(in.markText, settings.markDelim);

    const int parsed = analyzer.Parse(in);
    if (parsed == 0)
        return 0;
    note(parsed == 1, ExtensionFits(currentName) ? CutText::Element : CutText::Extension);

    ClearTexts(row.out);
    note(!settings.DatePrefix() || DateUsable(date, settings), CutText::NoDate);
    note(ConvertRecord(row.out, in, order, settings, date) == 1, CutText::Name);
    row.out.seqNumber = seqNumber;
    note(ComposeName(row.out, order.entries()) == 1, CutText::Name);

    const bool givenFolder = settings.outMode == OutMode::Other && !settings.outDir.empty();
    if (givenFolder)
        note(CopyField(row.out.path, settings.outDir), CutText::Name);
    // The rows of one folder are adjacent, so a reused row mostly holds this text
    // already; copying it only when it changes keeps the pass free of string work.
    const std::string_view outputPath = givenFolder ? std::string_view(settings.outDir) : currentPath;
    if (row.outputPath != outputPath)
        row.outputPath.assign(outputPath);
    row.cut = cut;
    return cut == CutText::None ? 1 : kTextCut;
}

void AppendExportLine(const ConvertedRow& row, CString& text)
{
    char number[16];
    const auto numberEnd = std::to_chars(number, number + sizeof number, row.out.seqNumber).ptr;
    const std::size_t numberLength = std::size_t(numberEnd - number);
    const std::string_view fields[] = {
        row.outputPath,
        FieldText(row.out.prefix),
        FieldText(row.out.elements[0]), FieldText(row.out.elements[1]), FieldText(row.out.elements[2]),
        FieldText(row.out.elements[3]), FieldText(row.out.elements[4]), FieldText(row.out.elements[5]),
        FieldText(row.out.elements[6]), FieldText(row.out.elements[7]),
        FieldText(row.out.ext),
    };
    // The line is sized once and filled in place: the converted list writes one line
    // per row, and growing the text field by field costs more than the copies.
    std::size_t length = numberLength + std::size(kLineEnd) - 1;
    for (const std::string_view field : fields)
        length += 1 + field.size();
    std::size_t at = text.size();
    text.resize(at + length);
    char* out = text.data();
    std::memcpy(out + at, number, numberLength);
    at += numberLength;
    for (const std::string_view field : fields) {
        out[at++] = ',';
        if (!field.empty())
            std::memcpy(out + at, field.data(), field.size());
        at += field.size();
    }
    std::memcpy(out + at, kLineEnd, std::size(kLineEnd) - 1);
}
