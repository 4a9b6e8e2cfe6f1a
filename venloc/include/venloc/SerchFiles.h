#pragma once

#include "platform/nameform.h"
#include "platform/types.h"
#include "venloc/FileInfo.h"
#include "venloc/export.h"

#include <cstdint>
#include <vector>

// Walks a folder tree inside its constructor and keeps what it found as an indented
// list: one entry per folder ("*" before its name) and per matching file, one tab per
// level below the root, depth first. The object is only read afterwards. Entries
// whose names the list cannot hold are left out and counted.
class VENLOC_API CSerchFiles {
public:
    CSerchFiles(const char* dir, unsigned depth);
    CSerchFiles(const char* dir, const char* exts, unsigned depth);
    // The same walk, which also fills nameForms line for line with the list: how
    // each entry's name is written on disk, so that a caller showing or renaming the
    // names need not look them up again. The forms live with the caller, which keeps
    // this class as it was for the programs built against it.
    CSerchFiles(const char* dir, const char* exts, unsigned depth, std::vector<platform::NameForm>& nameForms);
    virtual ~CSerchFiles();

    CStringArray* gFc_GetListFiles();
    unsigned gFc_GetNumOfDir();
    unsigned gFc_GetNumOfFile();
    // How many entries the walk left out because their names cannot be held: folders,
    // and files that the extension list would have admitted. What lies below a folder
    // left out is not seen, so not counted.
    unsigned gFc_GetNumOfLeftOut();
    // How many folders the walk could not read (no permission, or gone meanwhile):
    // their lines are in the list, what lies in them is not. When the folder walked
    // cannot be read itself, the list is empty and this answers 1.
    unsigned gFc_GetNumOfUnreadable();
    CString gFc_GetTargetPath(int index);
    CFileInfo gFc_GetFileInfo(int index);

private:
    CSerchFiles(const char* dir, const char* exts, unsigned depth, std::vector<platform::NameForm>* nameForms);
    void mFc_MakeFileList(CString folder, CString exts, const char* subfolder, unsigned depthLimit,
                          std::vector<platform::NameForm>* nameForms);

    std::uint32_t m_nNumOfDir;
    std::uint32_t m_nNumOfFile;
    std::uint32_t m_nDepth;
    CString m_strRootPath;
    CStringArray m_aListFiles;
    std::uint32_t m_nNumOfLeftOut;
    std::uint32_t m_nNumOfUnreadable;
};
