#include "venloc/SerchFiles.h"

#include "FolderWalk.h"

#include <algorithm>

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
    : CSerchFiles(dir, exts, depth, nullptr)
{
}

CSerchFiles::CSerchFiles(const char* dir, const char* exts, unsigned depth, std::vector<platform::NameForm>& nameForms)
    : CSerchFiles(dir, exts, depth, &nameForms)
{
}

CSerchFiles::CSerchFiles(const char* dir, const char* exts, unsigned depth, std::vector<platform::NameForm>* nameForms)
    : m_nNumOfDir(0)
    , m_nNumOfFile(0)
    , m_nDepth(0)
    , m_strRootPath(dir ? dir : "")
    , m_nNumOfLeftOut(0)
    , m_nNumOfUnreadable(0)
{
    if (nameForms)
        nameForms->clear();
    mFc_MakeFileList(m_strRootPath, exts ? exts : "", nullptr, std::min(depth, kMaxDepth), nameForms);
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

unsigned CSerchFiles::gFc_GetNumOfUnreadable()
{
    return m_nNumOfUnreadable;
}

void CSerchFiles::mFc_MakeFileList(CString folder, CString exts, const char* subfolder, unsigned depthLimit,
                                   std::vector<platform::NameForm>* nameForms)
{
    if (folder.empty())
        return;
    if (subfolder) {
        folder += '\\';
        folder += subfolder;
    }
    // The folders are read in parallel; the list comes out in the one order of a
    // depth-first walk all the same.
    const venloc::WalkCounts counts =
        venloc::WalkTree(folder, exts.c_str(), m_nDepth, depthLimit, venloc::Threads::All, m_aListFiles, nameForms);
    m_nNumOfDir += counts.folders;
    m_nNumOfFile += counts.files;
    m_nNumOfLeftOut += counts.leftOut;
    m_nNumOfUnreadable += counts.unreadable;
}
