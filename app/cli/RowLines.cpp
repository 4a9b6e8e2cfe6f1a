#include "RowLines.h"

#include "JsonText.h"

DiskNames::DiskNames(const RenamePlaces& places)
    : m_places(places)
{
    if (const auto target = platform::resolvePath(places.targetDir))
        m_targetPrefix = target->native + "/";
}

RowNames DiskNames::Of(const ListRow& row, bool changes)
{
    const CString source = PathBelowTarget(m_places.targetDir, row[kCurrentPath], row[kCurrentName]);
    const auto resolved = m_paths.resolve(source);
    const std::string oldNative = resolved ? resolved->native : std::string();
    RowNames names{Shown(oldNative), {}};
    names.repaired = !changes && platform::isRepairedForm(row.form);
    if (!changes && !names.repaired) {
        names.newName = names.oldName;
        return names;
    }
    const auto entry = m_paths.newEntry(changes ? DestinationPath(m_places, row) : source, row.form, oldNative);
    names.newName = Shown(entry ? entry->native : std::string());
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
    switch (m_format) {
    case CliFormat::Text:
        // A row that stays as it is needs no second name.
        if (names.newName == names.oldName && !fails)
            std::fprintf(m_out, "%s  [%.*s]\n", names.oldName.c_str(), int(status.size()), status.data());
        else if (fails || status != "renames")
            std::fprintf(m_out, "%s -> %s  [%.*s]\n", names.oldName.c_str(), names.newName.c_str(), int(status.size()),
                         status.data());
        else
            std::fprintf(m_out, "%s -> %s\n", names.oldName.c_str(), names.newName.c_str());
        break;
    case CliFormat::Tsv:
        // Names never hold a tab or a line break: the list leaves such names out.
        std::fprintf(m_out, "%s\t%s\t%.*s\n", names.oldName.c_str(), names.newName.c_str(), int(status.size()),
                     status.data());
        break;
    case CliFormat::Json:
        std::fputs(m_first ? "\n{\"old\":" : ",\n{\"old\":", m_out);
        PutJsonString(m_out, names.oldName);
        std::fputs(",\"new\":", m_out);
        PutJsonString(m_out, names.newName);
        std::fputs(",\"status\":", m_out);
        PutJsonString(m_out, status);
        std::fprintf(m_out, ",\"fails\":%s}", fails ? "true" : "false");
        break;
    }
    m_first = false;
}

void RowLines::Finish()
{
    if (m_format == CliFormat::Json)
        std::fputs(m_first ? "]\n" : "\n]\n", m_out);
}
