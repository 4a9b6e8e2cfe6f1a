#include "platform/filesystem.h"

#include "folderreader.h"

#include "platform/codec.h"
#include "platform/cp932.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>

namespace platform {
namespace {

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool exists(const std::string& native)
{
    struct stat st {};
    return lstat(native.c_str(), &st) == 0;
}

// A raw name may spell a character with one of its duplicate codes (an NEC or IBM
// extension that Windows reads as the same character), so one text has several raw
// spellings. At most this many are looked for; a raw name among more is left out, as
// a path might not reach it.
constexpr std::size_t kMaxRawSpellings = 8;

std::uint16_t codeAt(std::string_view text, std::size_t pos)
{
    return std::uint16_t(static_cast<unsigned char>(text[pos]) << 8 | static_cast<unsigned char>(text[pos + 1]));
}

// The characters of a CP932 text that have duplicate codes, each with its written
// code and its duplicates, and how many raw spellings they make (0: too many). With
// at least two choices each, three such characters reach the limit.
struct RawSpellings {
    std::array<std::size_t, 3> at{};
    std::array<std::array<std::uint16_t, 3>, 3> codes{};
    std::array<std::size_t, 3> choices{};
    std::size_t spots = 0;
    std::size_t count = 1;

    explicit RawSpellings(std::string_view text)
    {
        for (std::size_t pos = 0; pos < text.size(); pos += cp932::charLength(text, pos)) {
            if (cp932::charLength(text, pos) != 2)
                continue;
            const std::uint16_t code = codeAt(text, pos);
            const auto duplicates = codec::duplicateCodes(code);
            if (duplicates[0] == 0)
                continue;
            const std::size_t options = duplicates[1] == 0 ? 2 : 3;
            if (spots == at.size() || count * options > kMaxRawSpellings) {
                count = 0;
                return;
            }
            at[spots] = pos;
            codes[spots] = {code, duplicates[0], duplicates[1]};
            choices[spots++] = options;
            count *= options;
        }
    }

    // Raw spelling number index of text (0 is the text's own bytes); the first
    // character's choice counts slowest.
    std::string spelling(std::string_view text, std::size_t index) const
    {
        std::string spelled(text);
        for (std::size_t spot = spots; spot-- > 0;) {
            const std::uint16_t code = codes[spot][index % choices[spot]];
            index /= choices[spot];
            spelled[at[spot]] = char(code >> 8);
            spelled[at[spot] + 1] = char(code & 0xFF);
        }
        return spelled;
    }

    // Which spelling a raw name of the text is, in the order above.
    std::size_t indexOf(std::string_view native) const
    {
        std::size_t index = 0;
        for (std::size_t spot = 0; spot < spots; ++spot) {
            std::size_t choice = 0;
            while (choice + 1 < choices[spot] && codes[spot][choice] != codeAt(native, at[spot]))
                ++choice;
            index = index * choices[spot] + choice;
        }
        return index;
    }
};

// The native forms one CP932 component can have, in the order the listing prefers
// them; forms that write the text alike appear once. Empty when the text is no CP932.
struct Spellings {
    std::array<std::string, 4 + kMaxRawSpellings> native;
    std::array<NameForm, 4 + kMaxRawSpellings> form{};
    std::size_t count = 0;

    void add(std::string text, NameForm as)
    {
        for (std::size_t i = 0; i < count; ++i) {
            if (native[i] == text)
                return;
        }
        native[count] = std::move(text);
        form[count++] = as;
    }

    // The decomposition of a UTF-8 spelling, where it differs and composes back to
    // it. A character whose decomposition is another character (U+F929 to U+6717, a
    // duplicate kanji) does not compose back; its decomposition is the composed name
    // of another text, not a form of this one.
    void addDecomposed(const std::string& utf8, NameForm as)
    {
        auto decomposition = codec::decomposed(utf8);
        if (decomposition && *decomposition != utf8 && codec::composed(*decomposition) == utf8)
            add(std::move(*decomposition), as);
    }
};

// The spellings of a component; the forms a rename repairs (raw and decomposed) only
// with repairable, for a folder that may hold them.
Spellings spellingsOf(std::string_view component, bool repairable = true)
{
    Spellings spellings;
    auto windows = codec::toUtf8(component);
    if (!windows)
        return spellings;
    spellings.add(std::move(*windows), NameForm::Windows);
    if (isAscii(component))
        return spellings;
    auto jis = *codec::toUtf8(component, codec::Mapping::Jis);
    spellings.add(jis, NameForm::Jis);
    if (!repairable)
        return spellings;
    // Raw bytes that happen to be UTF-8 would be read back as another text, so they
    // are no form of this one.
    const RawSpellings raw(component);
    for (std::size_t index = 0; index < std::max<std::size_t>(raw.count, 1); ++index) {
        std::string spelled = raw.spelling(component, index);
        if (!codec::isUtf8(spelled))
            spellings.add(std::move(spelled), NameForm::Raw);
    }
    spellings.addDecomposed(spellings.native[0], NameForm::Decomposed);
    spellings.addDecomposed(jis, NameForm::DecomposedJis);
    return spellings;
}



// Calls visit(component, separated) for each component of an internal path, where
// separated tells whether a separator ("\" or "/", whole characters) follows it.
template <typename Visit>
void forEachComponent(std::string_view path, Visit visit)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < path.size(); i += cp932::charLength(path, i)) {
        if (isSeparator(path[i])) {
            visit(path.substr(start, i - start), true);
            start = i + 1;
        }
    }
    visit(path.substr(start), false);
}

std::optional<CString> extensionOf(std::string_view nativeName)
{
    // A dot is never part of a UTF-8 sequence nor the trail byte of a CP932 character.
    const std::size_t dot = nativeName.rfind('.');
    CString extension;
    if (!holdableName(dot == std::string_view::npos ? nativeName : nativeName.substr(dot + 1), extension))
        return std::nullopt;
    return extension;
}

// Passed to the sort as a type, so that the comparison is inlined into it.
struct FormBefore {
    bool operator()(const DirEntry& a, const DirEntry& b) const
    {
        const int order = a.name.compare(b.name);
        return order < 0
            || (order == 0 && (a.form < b.form || (a.form == b.form && a.rawSpelling < b.rawSpelling)));
    }
};

// The text of a raw name: its bytes as Windows reads them, where that text converts
// and its raw spellings are few enough to be looked for.
bool rawText(std::string_view nativeName, CString& text)
{
    auto reading = codec::windowsReading(nativeName);
    if (!reading || !codec::toUtf8(*reading) || (*reading != nativeName && RawSpellings(*reading).count == 0))
        return false;
    text = std::move(*reading);
    return true;
}

// The path with every component in UTF-8 by the Windows mapping.
std::optional<std::string> windowsForm(std::string_view internal)
{
    std::string slashed(internal);
    for (std::size_t i = 0; i < slashed.size(); i += cp932::charLength(slashed, i)) {
        if (slashed[i] == '\\')
            slashed[i] = '/';
    }
    return codec::toUtf8(slashed);
}

// Where the last component of an internal path starts (after its last separator).
std::size_t lastComponentStart(std::string_view internal)
{
    std::size_t last = 0;
    for (std::size_t i = 0; i < internal.size(); i += cp932::charLength(internal, i)) {
        if (isSeparator(internal[i]))
            last = i + 1;
    }
    return last;
}

// The first of the spellings that exists in folder (a native folder with its
// trailing "/"), or the first of all when none does.
ResolvedPath firstExisting(const std::string& folder, const Spellings& spellings)
{
    std::size_t chosen = 0;
    if (spellings.count > 1) {
        while (chosen < spellings.count && !exists(folder + spellings.native[chosen]))
            ++chosen;
        if (chosen == spellings.count)
            chosen = 0;
    }
    return {folder + spellings.native[chosen], spellings.form[chosen]};
}

NewEntryPath newEntryIn(const std::string& folder, const Spellings& spellings, NameForm sourceForm,
                        std::string_view nativeSource)
{
    const NameForm written = writtenForm(sourceForm);
    NewEntryPath path;
    for (std::size_t i = 0; i < spellings.count; ++i) {
        if (spellings.form[i] == written)
            path.native = folder + spellings.native[i];
    }
    // A form the text does not have of its own (no character it spells otherwise)
    // writes it as the first form does.
    if (path.native.empty())
        path.native = folder + spellings.native[0];
    for (std::size_t i = 0; i < spellings.count && !path.taken; ++i) {
        const std::string other = folder + spellings.native[i];
        path.taken = other != path.native && other != nativeSource && exists(other);
    }
    return path;
}

// Whether a folder holds a name that a rename repairs: one that is not UTF-8, as a
// raw name is not, or not composed, as a decomposed one is not. A folder that cannot
// be read may hold anything.
bool holdsNameToRepair(const std::string& folder)
{
    detail::FolderReader reader;
    if (!reader.open(folder.empty() ? "." : folder.c_str()))
        return true;
    while (const dirent64* entry = reader.next()) {
        const std::string_view name = entry->d_name;
        if (!isAscii(name) && (!codec::isUtf8(name) || codec::composed(name) != name))
            return true;
    }
    return false;
}

// The text of a name macOS wrote: the composition of a decomposed name that is
// exactly the decomposition of a text CP932 holds, in one of the two mappings.
std::optional<NameForm> decomposedName(std::string_view nativeName, CString& text)
{
    const auto whole = codec::composed(nativeName);
    if (!whole || *whole == nativeName || codec::decomposed(*whole) != nativeName)
        return std::nullopt;
    if (codec::fromUtf8(*whole, text))
        return NameForm::Decomposed;
    if (codec::fromUtf8(*whole, text, codec::Mapping::Jis))
        return NameForm::DecomposedJis;
    return std::nullopt;
}

} // namespace

std::optional<ResolvedPath> resolvePath(std::string_view internal)
{
    // The whole path in UTF-8 by the Windows mapping is what nearly every path on disk
    // is. An ASCII path has no other form, and when that one exists every component
    // of it exists in its first form, which is what resolving one component after
    // another would choose; either way no other form is worked out.
    auto windows = windowsForm(internal);
    if (!windows)
        return std::nullopt;
    ResolvedPath resolved;
    if (isAscii(internal) || exists(*windows)) {
        resolved.native = std::move(*windows);
        return resolved;
    }

    // Otherwise each component takes the first of its forms that exists below the
    // components before it; once one exists in none, nothing below it does either.
    bool found = true;
    forEachComponent(internal, [&](std::string_view component, bool separated) {
        const Spellings spellings = spellingsOf(component);
        std::size_t chosen = 0;
        if (found && spellings.count > 1) {
            while (chosen < spellings.count && !exists(resolved.native + spellings.native[chosen]))
                ++chosen;
            found = chosen < spellings.count;
            if (!found)
                chosen = 0;
        }
        resolved.native += spellings.native[chosen];
        resolved.lastForm = spellings.form[chosen];
        if (separated)
            resolved.native += '/';
    });
    return resolved;
}

std::optional<std::string> nativePath(std::string_view internal)
{
    auto resolved = resolvePath(internal);
    return resolved ? std::optional<std::string>(std::move(resolved->native)) : std::nullopt;
}

std::optional<NameForm> formToRepair(std::string_view internal)
{
    const auto resolved = resolvePath(internal);
    if (!resolved || !isRepairedForm(resolved->lastForm))
        return std::nullopt;
    return resolved->lastForm;
}

namespace {

// Calls answer(folder, spellings) with the resolved folder of a path (with its
// trailing "/", empty for none) and the spellings its last component may have;
// empty for a path that is no CP932.
template <typename Answer>
auto inResolvedFolder(std::string_view internal, Answer answer) -> std::optional<decltype(answer("", Spellings()))>
{
    const std::size_t last = lastComponentStart(internal);
    std::string folder;
    if (last > 0) {
        const auto resolved = nativePath(internal.substr(0, last - 1));
        if (!resolved)
            return std::nullopt;
        folder = *resolved + '/';
    }
    const Spellings spellings = spellingsOf(internal.substr(last));
    if (spellings.count == 0)
        return std::nullopt;
    return answer(folder, spellings);
}

} // namespace

std::optional<NewEntryPath> newEntryPath(std::string_view internalTo, NameForm sourceForm,
                                         std::string_view nativeSource)
{
    return inResolvedFolder(internalTo, [&](const std::string& folder, const Spellings& spellings) {
        return newEntryIn(folder, spellings, sourceForm, nativeSource);
    });
}

std::optional<std::string> formerEntryPath(std::string_view internalTo, NameForm form)
{
    return inResolvedFolder(internalTo, [form](const std::string& folder, const Spellings& spellings) {
        // A form the text does not have of its own is written as the first form does.
        std::size_t chosen = 0;
        for (std::size_t i = 0; i < spellings.count; ++i) {
            if (spellings.form[i] == form)
                chosen = i;
        }
        return folder + spellings.native[chosen];
    });
}

bool hasTwin(std::string_view internal)
{
    const auto twinned = inResolvedFolder(internal, [](const std::string& folder, const Spellings& spellings) {
        std::size_t found = 0;
        for (std::size_t i = 0; i < spellings.count; ++i)
            found += exists(folder + spellings.native[i]);
        return found > 1;
    });
    return twinned.value_or(false);
}

template <typename Result, typename Answer>
std::optional<Result> PathResolver::inFolder(std::string_view internal, Answer answer)
{
    const std::size_t last = lastComponentStart(internal);
    Folder* const folder = folderOf(internal, last);
    if (!folder)
        return std::nullopt;
    // The pass never writes a raw or a decomposed name (it repairs them), so a folder
    // that held none when it was read holds none later either.
    const std::string_view name = internal.substr(last);
    const Spellings spellings = spellingsOf(name, !isAscii(name) && mayHoldNameToRepair(*folder));
    if (spellings.count == 0)
        return std::nullopt;
    return answer(folder->native, spellings);
}

PathResolver::Folder* PathResolver::folderOf(std::string_view internal, std::size_t last)
{
    // Paths come in runs of one folder, so the folder of the last one is tried first.
    if (m_lastFolder && internal.substr(0, last) == m_lastFolder->first)
        return &m_lastFolder->second;
    const std::string key(internal.substr(0, last));
    auto known = m_folders.find(key);
    if (known == m_folders.end()) {
        Folder folder;
        if (last > 0) {
            auto resolved = resolvePath(internal.substr(0, last - 1));
            if (!resolved)
                return nullptr;
            folder.native = std::move(resolved->native) + '/';
        }
        known = m_folders.emplace(key, std::move(folder)).first;
    }
    m_lastFolder = &*known;
    return &known->second;
}

std::optional<std::string> PathResolver::spelled(std::string_view internal, NameForm form)
{
    // A raw name has several spellings (the duplicate codes); only the disk tells
    // which one it has.
    if (form == NameForm::Raw) {
        auto resolved = resolve(internal);
        return resolved ? std::optional(std::move(resolved->native)) : std::nullopt;
    }
    const std::size_t last = lastComponentStart(internal);
    Folder* const folder = folderOf(internal, last);
    if (!folder)
        return std::nullopt;
    const Spellings spellings = spellingsOf(internal.substr(last), isRepairedForm(form));
    if (spellings.count == 0)
        return std::nullopt;
    // A form the text does not have of its own (no character it spells otherwise)
    // is written as the first form.
    std::size_t chosen = 0;
    while (chosen < spellings.count && spellings.form[chosen] != form)
        ++chosen;
    return folder->native + spellings.native[chosen == spellings.count ? 0 : chosen];
}

bool PathResolver::mayHoldNameToRepair(Folder& folder)
{
    // A pass of one move in a folder pays for one look-up, not for reading the folder.
    if (!folder.holdsToRepair && ++folder.namesAsked >= 2)
        folder.holdsToRepair = holdsNameToRepair(folder.native);
    return folder.holdsToRepair.value_or(true);
}

std::optional<ResolvedPath> PathResolver::resolve(std::string_view internal)
{
    return inFolder<ResolvedPath>(internal, firstExisting);
}

std::optional<NewEntryPath> PathResolver::newEntry(std::string_view internalTo, NameForm sourceForm,
                                                   std::string_view nativeSource)
{
    return inFolder<NewEntryPath>(internalTo, [&](const std::string& folder, const Spellings& spellings) {
        return newEntryIn(folder, spellings, sourceForm, nativeSource);
    });
}

std::optional<CString> internalPath(std::string_view nativeText)
{
    // Each component is read in the form it has, as a listing reads it; "/" stays.
    CString internal;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = nativeText.find('/', start);
        const std::string_view component = nativeText.substr(start, slash - start);
        CString text;
        if (!component.empty()) {
            if (!holdableName(component, text))
                return std::nullopt;
            internal += text;
        }
        if (slash == std::string_view::npos)
            return internal;
        internal += '/';
        start = slash + 1;
    }
}

std::optional<NameForm> holdableName(std::string_view nativeName, CString& text)
{
    // A look for the bytes that may need a closer one: a control byte is always
    // refused, a 0x5C byte only where it is a whole character.
    const bool suspect = std::any_of(nativeName.begin(), nativeName.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte == '\\' || (byte >= 0x01 && byte <= 0x1F);
    });
    NameForm form = NameForm::Windows;
    if (!codec::fromUtf8(nativeName, text)) {
        if (codec::fromUtf8(nativeName, text, codec::Mapping::Jis)) {
            form = NameForm::Jis;
        } else if (!codec::isUtf8(nativeName) && rawText(nativeName, text)) {
            form = NameForm::Raw;
        } else if (const auto decomposed = decomposedName(nativeName, text)) {
            form = *decomposed;
        } else {
            return std::nullopt;
        }
    }
    // "\" is our separator; in a raw name only a whole character counts, since 0x5C
    // is the trail byte of many (ソ, 表). In UTF-8 every 0x5C byte is one.
    if (suspect) {
        const bool control = std::any_of(nativeName.begin(), nativeName.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x01 && static_cast<unsigned char>(c) <= 0x1F;
        });
        if (control || cp932::find(text, '\\') != cp932::npos)
            return std::nullopt;
    }
    return form;
}

bool listDirectory(const CString& folder, std::vector<DirEntry>& entries, std::vector<LeftOutEntry>* leftOut)
{
    // Opening the folder under its UTF-8 form is the test that resolving the path
    // would make first, so only a folder not found so is resolved.
    const auto windows = windowsForm(folder);
    if (!windows)
        return false;
    detail::FolderReader reader;
    bool opened = reader.open(windows->c_str());
    if (!opened && !isAscii(folder)) {
        const auto resolved = resolvePath(folder);
        opened = resolved && resolved->native != *windows && reader.open(resolved->native.c_str());
    }
    if (!opened)
        return false;
    const int dirFd = reader.fd();
    const std::size_t first = entries.size();
    // Names that read alike differ in form, so without a name of another form than
    // the first there are none.
    bool otherForms = false;
    while (const dirent64* entry = reader.next()) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        DirEntry out;
        const auto form = holdableName(name, out.name);
        if (!form && !leftOut)
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
        }
        if (type == DT_LNK) {
            out.isSymlink = true;
            struct stat target {};
            out.isDirectory = fstatat(dirFd, entry->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
        } else {
            out.isDirectory = type == DT_DIR;
        }
        if (!form) {
            leftOut->push_back({out.isDirectory, extensionOf(name)});
            continue;
        }
        out.form = *form;
        if (out.form == NameForm::Raw && out.name != name)
            out.rawSpelling = static_cast<std::uint8_t>(RawSpellings(out.name).indexOf(name));
        otherForms = otherForms || out.form != NameForm::Windows;
        entries.push_back(std::move(out));
    }

    // This platform enumerates in no useful order; byte order of the system's own text
    // makes the list the same on every run and every machine, and brings the names
    // that read alike together, the form a path resolves to first. Of those only that
    // one stays.
    const auto begin = entries.begin() + std::ptrdiff_t(first);
    std::sort(begin, entries.end(), FormBefore());
    if (!otherForms)
        return true;
    auto kept = begin;
    for (auto it = begin; it != entries.end(); ++it) {
        if (kept != begin && (kept - 1)->name == it->name) {
            (kept - 1)->hasTwin = true;
            if (leftOut) {
                const std::size_t dot = cp932::reverseFind(it->name, '.');
                leftOut->push_back({it->isDirectory, dot == cp932::npos ? it->name : it->name.substr(dot + 1)});
            }
            continue;
        }
        if (kept != it)
            *kept = std::move(*it);
        ++kept;
    }
    entries.erase(kept, entries.end());
    return true;
}

std::optional<FileStatus> statPath(const CString& path)
{
    const auto native = nativePath(path);
    struct stat st {};
    if (!native || stat(native->c_str(), &st) != 0)
        return std::nullopt;
    FileStatus status;
    status.size = static_cast<std::uint64_t>(st.st_size);
    status.lastWriteSeconds = st.st_mtim.tv_sec;
    status.lastWriteNanoseconds = static_cast<std::uint32_t>(st.st_mtim.tv_nsec);
    status.isDirectory = S_ISDIR(st.st_mode);
    return status;
}

bool pathExists(const CString& path)
{
    const auto native = nativePath(path);
    return native && exists(*native);
}

} // namespace platform
