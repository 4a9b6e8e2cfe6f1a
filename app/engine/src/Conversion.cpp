#include "engine/Conversion.h"

#include "engine/ComposeName.h"
#include "platform/cp932.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr int kMinDigits = 1;
constexpr int kMaxDigits = 10;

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

bool WritePrefix(NameRecord& out, const ConvertSettings& settings)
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
    default: // no mode chosen: the prefix stays empty
        return true;
    }
}

} // namespace

int ConvertRecord(NameRecord& out, const NameRecord& parsed, const ElementOrder& order,
                  const ConvertSettings& settings)
{
    order.Apply(out, parsed);
    // Apply leaves the raw position (0, +1 or -1); only its sign survives, as bit 31.
    std::uint32_t format = std::uint32_t(out.seqFormat) & kSeqBehindBit;
    if (settings.useSeq)
        format |= std::uint32_t(std::clamp(settings.digits, kMinDigits, kMaxDigits));
    out.seqFormat = std::int32_t(format);

    bool fits = true;
    if (settings.usePrefix)
        fits &= WritePrefix(out, settings);
    if (settings.replaceMark)
        fits &= CopyField(out.markText, settings.replaceText);
    return fits ? 1 : kTextCut;
}

int SequenceNumbering::next(std::string_view currentPath)
{
    const bool firstRow = m_rows++ == 0;
    if (!m_sameFolder)
        return m_rows;
    m_counter = !firstRow && currentPath == m_previousPath ? m_counter + 1 : 1;
    m_previousPath.assign(currentPath);
    return m_counter;
}

int ConvertRow(const CNameAnalyzer& analyzer, const ElementOrder& order, const ConvertSettings& settings,
               std::string_view currentPath, std::string_view currentName, int seqNumber, ConvertedRow& row)
{
    NameRecord in{};
    bool fits = CopyField(in.name, currentName);
    fits &= CopyField(in.path, currentPath);
    // The specified delimiter string is by definition the first bytes of its text
    // that the field holds, so keeping only those is no lost text.
    CopyField(in.markText, settings.markDelim);

    const int parsed = analyzer.Parse(in);
    if (parsed == 0)
        return 0;
    fits &= parsed == 1;

    row.out = NameRecord{};
    fits &= ConvertRecord(row.out, in, order, settings) == 1;
    row.out.seqNumber = seqNumber;
    fits &= ComposeName(row.out, order.entries()) == 1;

    if (settings.outMode == OutMode::Other && !settings.outDir.empty()) {
        fits &= CopyField(row.out.path, settings.outDir);
        row.outputPath = settings.outDir;
    } else {
        row.outputPath = currentPath;
    }
    row.fits = fits;
    return fits ? 1 : kTextCut;
}

void AppendExportLine(const ConvertedRow& row, CString& text)
{
    char number[16];
    const auto written = std::to_chars(number, number + sizeof number, row.out.seqNumber);
    text.append(number, written.ptr);
    const auto field = [&text](std::string_view value) {
        text.push_back(',');
        text.append(value);
    };
    field(row.outputPath);
    field(FieldText(row.out.prefix));
    for (const auto& element : row.out.elements)
        field(FieldText(element));
    field(FieldText(row.out.ext));
    text.append("\r\n");
}

CString ExportLine(const ConvertedRow& row)
{
    CString line;
    AppendExportLine(row, line);
    return line;
}
