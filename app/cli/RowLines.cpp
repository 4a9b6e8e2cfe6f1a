#include "RowLines.h"

#include "JsonText.h"

#include "platform/handoff.h"

#include <tbb/parallel_for.h>

DiskNames::DiskNames(const RenamePlaces& places)
    : m_places(places)
{
    if (const auto target = platform::resolvePath(places.targetDir))
        m_targetPrefix = target->native + "/";
}

RowNames DiskNames::Of(const ListRow& row, bool changes)
{
    const CString source = PathBelowTarget(m_places.targetDir, row[kCurrentPath], row[kCurrentName]);
    // The walk told the row how its name is written, so neither name needs the disk.
    RowNames names{Shown(m_paths.spelled(source, row.form).value_or(std::string())), {}};
    names.repaired = !changes && platform::isRepairedForm(row.form);
    if (!changes && !names.repaired) {
        names.newName = names.oldName;
        return names;
    }
    const auto newNative =
        m_paths.spelled(changes ? DestinationPath(m_places, row) : source, platform::writtenForm(row.form));
    names.newName = Shown(newNative.value_or(std::string()));
    return names;
}

std::vector<RowNames> NamesOnDisk(const RenameSession& session, const RenamePlaces& places)
{
    constexpr std::size_t kChunkRows = 16384;
    const std::vector<ListRow>& rows = session.Rows();
    std::vector<RowNames> names(rows.size());
    const auto chunk = [&](std::size_t chunk) {
        DiskNames disk(places);
        for (std::size_t row = chunk * kChunkRows; row < std::min(rows.size(), (chunk + 1) * kChunkRows); ++row)
            names[row] = disk.Of(rows[row], session.Mark(row) != RowMark::Unchanged);
    };
    tbb::parallel_for(std::size_t(0), (rows.size() + kChunkRows - 1) / kChunkRows, handoff::Handed(chunk, &names));
    handoff::Acquire(&names);
    return names;
}

std::string DiskNames::Shown(const std::string& native) const
{
    if (m_targetPrefix.empty() || !native.starts_with(m_targetPrefix))
        return native;
    // A row's relative folder begins with a separator of its own.
    const std::size_t start = native.find_first_not_of('/', m_targetPrefix.size());
    return start == std::string::npos ? std::string() : native.substr(start);
}

RowLines::RowLines(CliFormat format, std::FILE* out)
    : m_format(format)
    , m_out(out)
{
    if (m_format == CliFormat::Json)
        std::fputs("[", m_out);
}

void RowLines::Row(const RowNames& names, std::string_view status, bool fails)
{
    // The lines are put together in one text and written a large piece at a time:
    // a formatted write per line cost as much as working out the names.
    switch (m_format) {
    case CliFormat::Text:
        m_pending += names.oldName;
        // A row that stays as it is needs no second name.
        if (names.newName == names.oldName && !fails)
            m_pending.append("  [").append(status).append("]");
        else if (fails || status != "renames")
            m_pending.append(" -> ").append(names.newName).append("  [").append(status).append("]");
        else
            m_pending.append(" -> ").append(names.newName);
        m_pending += '\n';
        break;
    case CliFormat::Tsv:
        // Names never hold a tab or a line break: the list leaves such names out.
        m_pending.append(names.oldName).append(1, '\t').append(names.newName).append(1, '\t').append(status);
        m_pending += '\n';
        break;
    case CliFormat::Json:
        std::fputs(m_first ? "\n{\"old\":" : ",\n{\"old\":", m_out);
        PutJsonString(m_out, names.oldName);
        std::fputs(",\"new\":", m_out);
        PutJsonString(m_out, names.newName);
        std::fputs(",\"status\":", m_out);
        PutJsonString(m_out, status);
        std::fputs(fails ? ",\"fails\":true}" : ",\"fails\":false}", m_out);
        break;
    }
    if (m_pending.size() >= kPendingBytes)
        WritePending();
    m_first = false;
}

void RowLines::WritePending()
{
    std::fwrite(m_pending.data(), 1, m_pending.size(), m_out);
    m_pending.clear();
}

void RowLines::Finish()
{
    WritePending();
    if (m_format == CliFormat::Json)
        std::fputs(m_first ? "]\n" : "\n]\n", m_out);
}
