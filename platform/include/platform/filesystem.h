#pragma once

// The file-system boundary: the only code that talks to the operating system about
// files. Paths arrive as the system's CP932 text with "\" as separator; every "\"
// (a whole character, never the trail byte of a double-byte one) becomes "/" on the
// way out. Names coming back are converted to CP932, and a name the system could not
// hold unchanged is never handed back at all.
//
// One CP932 text can be written on disk in up to five forms (NameForm). A name read
// from disk keeps the form it had: each component of an internal path resolves to
// the form that exists, preferring them in the order the listing does, so a path
// built from a listed name reaches exactly the entry that was listed.

#include "platform/nameform.h"
#include "platform/types.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

struct ResolvedPath {
    std::string native;                     // UTF-8 where nothing on disk says otherwise, "/"-separated
    NameForm lastForm = NameForm::Windows;  // the form the last component has on disk
};

// The native ("/"-separated) form of an internal path: every component that exists
// in one of its forms is written in that form (the first of them, in the order of
// NameForm), and the rest in UTF-8. Empty when the path holds bytes that are not
// CP932.
std::optional<ResolvedPath> resolvePath(std::string_view internalPath);
std::optional<std::string> nativePath(std::string_view internalPath);

// The form of the entry a path names when it is one that a rename repairs (raw,
// or decomposed); empty for any other form, and when nothing is there.
std::optional<NameForm> formToRepair(std::string_view internalPath);

// Where an entry that now has the form sourceForm is to be created under the internal
// path to: the folder resolved as above, the last component written in sourceForm,
// except that a raw name is written in UTF-8 and a decomposed one composed (the rename
// repairs them). taken is true
// when that folder already holds the name in another form, other than at
// nativeSource, the entry about to move away; the new name would then be a second
// entry the list cannot tell from the first, and must be refused as existing.
struct NewEntryPath {
    std::string native;
    bool taken = false;
};
std::optional<NewEntryPath> newEntryPath(std::string_view internalTo, NameForm sourceForm,
                                         std::string_view nativeSource);

// Where an entry goes back to the internal path to, the name it had before it
// moved away, written in form, the form that name had on disk then (a raw name too):
// byte for byte the name it had. Empty when to does not convert.
std::optional<std::string> formerEntryPath(std::string_view internalTo, NameForm form);

// Whether the folder holds the last component of the path in more than one form:
// the entry the listing shows and a twin it leaves out. Such a name never becomes
// free for another entry when the listed one moves away, since the twin stays.
bool hasTwin(std::string_view internalPath);

// Resolves paths as resolvePath and newEntryPath do, for a pass that names many
// files in few folders: each folder is resolved once, and a folder found to hold no
// raw name costs no look-up for the raw form of a name in it. Its answers hold while
// the folders it has seen change only by the moves of the pass that owns it; a move
// that fails with ENOENT or ENOTDIR is to forget() them and resolve again.
class PathResolver {
public:
    std::optional<ResolvedPath> resolve(std::string_view internalPath);
    std::optional<NewEntryPath> newEntry(std::string_view internalTo, NameForm sourceForm,
                                         std::string_view nativeSource);
    // The native path of an entry whose name the caller knows to be written in form
    // (a listing said so): each folder resolved once, the name spelled in that form
    // without a look-up (but for a raw name, whose spelling only the disk knows).
    std::optional<std::string> spelled(std::string_view internalPath, NameForm form);
    void forget()
    {
        m_folders.clear();
        m_lastFolder = nullptr;
    }

private:
    struct Folder {
        std::string native; // resolved, with its trailing "/" (empty for no folder)
        unsigned namesAsked = 0;
        std::optional<bool> holdsToRepair;
    };
    // Calls answer(folder, spellings) with the resolved folder of a path and the
    // spellings its last component may have there; empty for a path that is no CP932.
    template <typename Result, typename Answer>
    std::optional<Result> inFolder(std::string_view internalPath, Answer answer);
    bool mayHoldNameToRepair(Folder& folder);
    // The folder of a path whose last component starts at last, resolved once;
    // nothing when it does not convert.
    Folder* folderOf(std::string_view internalPath, std::size_t last);

    std::unordered_map<std::string, Folder> m_folders;
    std::pair<const std::string, Folder>* m_lastFolder = nullptr; // the folder asked for last
};

// The internal (CP932) form of a native path; "/" stays as it is, since the
// boundary accepts both separators. Empty when the text cannot be held.
std::optional<CString> internalPath(std::string_view nativePathText);

struct DirEntry {
    CString name;             // CP932
    bool isDirectory = false; // a folder, or a link that points at one
    bool isSymlink = false;
    NameForm form = NameForm::Windows;
    bool hasTwin = false; // the folder holds the name in another form as well, left out
    // Which of the raw spellings of its text a raw name is (0: the text's own bytes;
    // others hold duplicate codes), in the order a path looks for them.
    std::uint8_t rawSpelling = 0;
};

// Whether a name read from the platform can stand inside the system, and as what: it
// converts exactly under one of the forms (UTF-8 first by the Windows mapping, then
// by the JIS one; bytes that are not UTF-8 as raw CP932; a decomposed name as the
// text it composes to), and holds neither "\" (our
// separator) nor a control character 0x01-0x1F. The CP932 text goes to text; empty
// (and text left unspecified) when the name cannot be held.
std::optional<NameForm> holdableName(std::string_view nativeName, CString& text);

// An entry listDirectory leaves out. Its extension (the text after its last dot, or
// the whole name without one) is there when that much can be read, so a caller can
// tell whether the entry would have been listed.
struct LeftOutEntry {
    bool isDirectory = false;
    std::optional<CString> extension;
};

// Lists the entries of a folder, without "." and "..", ordered by their CP932
// names. Names that cannot be held are left out, and so are all but the first of
// several names that read as the same text (the first in the order of NameForm, the
// one a path resolves to), so no listed name stands for two entries. What is left
// out goes to leftOut when it is given. False when the folder cannot be read.
bool listDirectory(const CString& folder, std::vector<DirEntry>& entries,
                   std::vector<LeftOutEntry>* leftOut = nullptr);

struct FileStatus {
    std::uint64_t size = 0;
    std::int64_t lastWriteSeconds = 0; // UTC seconds since 1970-01-01
    std::uint32_t lastWriteNanoseconds = 0;
    bool isDirectory = false;
};

// Looks a path up, following links. Empty when nothing is there.
std::optional<FileStatus> statPath(const CString& path);

// Whether anything of that name exists (a dangling link counts), in any form.
bool pathExists(const CString& path);

} // namespace platform
