#pragma once

#include "platform/types.h"
#include "venloc/export.h"

#include <cstdint>

// What the library knows of one listed entry: its full path, its title (the name
// without the text from its last dot on), its size and its last-write time.
class VENLOC_API CFileInfo {
public:
    CFileInfo();
    CFileInfo(const CFileInfo& other);
    CFileInfo& operator=(const CFileInfo& other);
    ~CFileInfo();

    CString m_strFilePath;
    CString m_strFileTitle;
    std::uint32_t m_dwFileSize;
    SYSTEMTIME m_stLastWrite;
};
