#include "venloc/SerchFiles.h"

#include "ExtensionList.h"
#include "ListEncoding.h"

#include "platform/cp932.h"
#include "platform/filesystem.h"

#include <algorithm>
#include <vector>

namespace {

// The deepest level the list may hold, whatever the caller asks for; it also bounds
// the recursion of the walk.
constexpr unsigned kMaxDepth = 32;

} // namespace

CSerchFiles::CSerchFiles(const char* dir, unsigned depth)
    : CSerchFiles(dir, "", depth)
{
}

CSerchFiles::CSerchFiles(const char* dir, const char* exts, unsigned depth)
    : m_nNumOfDir(0)
    , m_nNumOfFile(0)
    , m_nDepth(0)
    , m_strRootPath(dir ? dir : "")
    , m_nNumOfLeftOut(0)
{
    mFc_MakeFileList(m_strRootPath, exts ? exts : "", nullptr, std::min(depth, kMaxDepth));
}

CSerchFiles::~CSerchFiles() = default;

CStringArray* CSerchFiles::gFc_GetListFiles()
{
    return &m_aListFiles;
}

unsigned CSerchFiles::gFc_GetNumOfDir()
{
    return m_nNumOfDir;
}

unsigned CSerchFiles::gFc_GetNumOfFile()
{
    return m_nNumOfFile;
}

unsigned CSerchFiles::gFc_GetNumOfLeftOut()
{
    return m_nNumOfLeftOut;
}

void CSerchFiles::mFc_MakeFileList(CString folder, CString exts, const char* subfolder, unsigned depthLimit)
{
    if (folder.empty())
        return;
    if (subfolder) {
        folder += '\\';
        folder += subfolder;
    }

    // The platform hands the entries back ordered by their names, and of names that
    // read alike only the one a path built from that name reaches.
    std::vector<platform::DirEntry> entries;
    std::vector<platform::LeftOutEntry> leftOut;
    if (!platform::listDirectory(folder, entries, &leftOut))
        return;

    const ExtensionList extensions(exts);
    // A file left out counts when it would have been listed; one whose extension
    // cannot be read either, only when every file is.
    for (const platform::LeftOutEntry& entry : leftOut) {
        m_nNumOfLeftOut += entry.isDirectory
            || (entry.extension ? extensions.admitsExtension(*entry.extension) : extensions.admitsEverything());
    }
    for (const platform::DirEntry& entry : entries) {
        // A leading "*" is what marks a folder line, so such a name cannot be listed
        // without being misread; like every other name the list cannot hold, it is
        // left out and counted.
        if (entry.name.front() == kFolderMark) {
            m_nNumOfLeftOut += entry.isDirectory || extensions.admits(entry.name);
            continue;
        }
        if (entry.isDirectory) {
            ++m_nNumOfDir;
            m_aListFiles.push_back(listLine(m_nDepth, entry.name, true));
            ++m_nDepth;
            // A link to a folder is listed but never entered: followed, it could lead
            // back up the tree and list the same files again, or forever.
            if (m_nDepth <= depthLimit && !entry.isSymlink)
                mFc_MakeFileList(folder, exts, entry.name.c_str(), depthLimit);
            --m_nDepth;
        } else if (cp932::find(entry.name, kFolderMark) != cp932::npos) {
            // Inside a parsed file name "*" stands for the specified delimiter string,
            // so a file whose own name holds one would be renamed to a name it never
            // had. Such a name cannot be held faithfully and is left out too.
            m_nNumOfLeftOut += extensions.admits(entry.name);
            continue;
        } else if (extensions.admits(entry.name)) {
            m_aListFiles.push_back(listLine(m_nDepth, entry.name, false));
            ++m_nNumOfFile;
        }
    }
}
