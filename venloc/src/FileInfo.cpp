#include "venloc/FileInfo.h"

// Defined here rather than left to the compiler so that the four members are part of
// the library's exported interface, as the host expects to call them.

// Size and time of an entry that was never looked up are zero rather than left unset.
CFileInfo::CFileInfo()
    : m_dwFileSize(0)
{
}

CFileInfo::CFileInfo(const CFileInfo& other) = default;

CFileInfo& CFileInfo::operator=(const CFileInfo& other) = default;

CFileInfo::~CFileInfo() = default;
