#include "engine/NameCsvExport.h"

#include "platform/fileaccess.h"

#include <cerrno>
#include <utility>

NameCsvExport::NameCsvExport(const CString& path)
{
    // Binary mode keeps the lines' CR LF exactly.
    errno = 0;
    m_file = platform::openFile(path, "w+b");
    if (!m_file)
        m_error = errno;
}

NameCsvExport::~NameCsvExport()
{
    if (m_file)
        std::fclose(m_file);
}

std::function<void(std::string_view)> NameCsvExport::Writer()
{
    return [this](std::string_view text) {
        if (std::fwrite(text.data(), 1, text.size(), m_file) != text.size() && m_error == 0)
            m_error = errno;
    };
}

int NameCsvExport::Finish()
{
    // The lines are buffered, so a full disk may show only when the file is closed.
    if (m_file && std::fclose(std::exchange(m_file, nullptr)) != 0 && m_error == 0)
        m_error = errno;
    return m_error;
}
