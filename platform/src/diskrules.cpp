#include "platform/diskrules.h"

#include "platform/filesystem.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <fstream>
#include <sstream>

namespace platform {
namespace {

struct Mount {
    std::string type;
    std::string source;
};

// The mount table's entry for the file system with the device number device (the
// last one, which is the one in sight where several are stacked).
std::optional<Mount> mountOf(dev_t device)
{
    // A line reads: id parent major:minor root mount-point options [tags...] - type source options
    std::ifstream table("/proc/self/mountinfo");
    const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    std::optional<Mount> found;
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string id, parent, numbers, field;
        fields >> id >> parent >> numbers;
        if (numbers != wanted)
            continue;
        while (fields >> field && field != "-") {
        }
        Mount mount;
        fields >> mount.type >> mount.source;
        found = mount;
    }
    return found;
}

// The format a FUSE block driver serves, read from the signature in the boot sector
// of its device, which the mount table does not name ("fuseblk" for exFAT and NTFS
// alike). Unreadable devices (another user's) give nothing.
std::optional<DiskKind> formatOnDevice(const std::string& device)
{
    const int fd = open(device.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    std::array<char, 512> sector{};
    const bool read = pread(fd, sector.data(), sector.size(), 0) == static_cast<ssize_t>(sector.size());
    close(fd);
    if (!read)
        return std::nullopt;
    const auto at = [&](std::size_t offset, const char* signature) {
        return std::memcmp(sector.data() + offset, signature, std::strlen(signature)) == 0;
    };
    if (at(3, "EXFAT   "))
        return DiskKind::ExFat;
    if (at(3, "NTFS    "))
        return DiskKind::Ntfs;
    if (at(82, "FAT32   ") || at(54, "FAT12   ") || at(54, "FAT16   "))
        return DiskKind::Fat;
    return std::nullopt;
}

// The rules of a disk of Windows' kind: names compared without case (exFAT and FAT,
// FAT's drivers by ASCII alone; an NTFS driver keeps the names of this platform
// apart), Windows' characters and
// trailing dots and spaces refused, 255 UTF-16 units, and neither owners nor modes
// nor extended attributes but on NTFS, which also has hard links.
DiskRules windowsDisk(DiskKind kind, std::string type)
{
    DiskRules rules;
    rules.kind = kind;
    rules.type = std::move(type);
    rules.folding = kind == DiskKind::Ntfs ? CaseFolding::None
                  : kind == DiskKind::Fat  ? CaseFolding::Ascii
                                           : CaseFolding::Unicode;
    rules.windowsNames = true;
    rules.unit = LengthUnit::Utf16Units;
    rules.hardLinks = kind == DiskKind::Ntfs;
    rules.unnamedFiles = false;
    rules.ownersAndModes = kind == DiskKind::Ntfs;
    rules.extendedAttributes = kind == DiskKind::Ntfs;
    return rules;
}

bool isUnnamedFileType(const std::string& type)
{
    for (const char* known : {"ext4", "xfs", "btrfs", "tmpfs", "f2fs", "bcachefs"}) {
        if (type == known)
            return true;
    }
    return false;
}

// The rules every folder of the file system shares.
DiskRules rulesFor(const Mount& mount)
{
    const std::string& type = mount.type;
    const bool fuse = type == "fuseblk" || type.rfind("fuse.", 0) == 0;
    std::optional<DiskKind> kind;
    if (type == "exfat" || type == "fuse.exfat")
        kind = DiskKind::ExFat;
    else if (type == "vfat" || type == "msdos" || type == "fuse.fusefat")
        kind = DiskKind::Fat;
    else if (type == "ntfs" || type == "ntfs3" || type == "fuse.ntfs-3g")
        kind = DiskKind::Ntfs;
    else if (type == "fuseblk")
        kind = formatOnDevice(mount.source);

    DiskRules rules;
    if (kind) {
        rules = windowsDisk(*kind, type);
    } else if (type == "fuseblk") {
        // Some driver of a Windows disk, whose device is not for us to read: every
        // rule of the strictest of them holds, none of their calls is counted on.
        rules = windowsDisk(DiskKind::FuseBlock, type);
    } else if (type == "cifs" || type == "smb3" || type.rfind("nfs", 0) == 0) {
        rules.kind = DiskKind::Network;
        rules.type = type;
        rules.windowsNames = type == "cifs" || type == "smb3";
        rules.folding = rules.windowsNames ? CaseFolding::Unicode : CaseFolding::None;
        rules.unnamedFiles = false;
    } else {
        rules.type = type;
        rules.unnamedFiles = isUnnamedFileType(type);
    }
    // No FUSE driver here passes the no-replace flag on; the kernel's own drivers of
    // these formats take it.
    rules.noReplaceRenames = !fuse && rules.kind != DiskKind::Network;
    return rules;
}

// The rules of the open folder, from those of its file system: an ext4 folder can
// compare its names without case (chattr +F), its own flag. The kernel folds and
// normalizes such names by Unicode's tables.
DiskRules rulesForFolder(DiskRules rules, int folder)
{
    unsigned flags = 0;
    if (rules.kind == DiskKind::Unix && ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL) != 0)
        rules.folding = CaseFolding::Unicode;
    return rules;
}

} // namespace

std::optional<DiskRules> DiskRulesCache::rulesOf(const CString& folder)
{
    const auto native = nativePath(folder);
    return native ? rulesOfNative(*native) : std::nullopt;
}

std::optional<DiskRules> DiskRulesCache::rulesOfNative(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<DiskRules> disk;
    struct stat st {};
    if (fstat(fd, &st) == 0) {
        {
            const std::lock_guard lock(m_mutex);
            if (const auto known = m_byDevice.find(st.st_dev); known != m_byDevice.end())
                disk = known->second;
        }
        // Two threads may both read the mount table for a new disk; they find the same.
        struct statfs fs {};
        if (!disk && fstatfs(fd, &fs) == 0) {
            disk = rulesFor(mountOf(st.st_dev).value_or(Mount{}));
            if (disk->unit == LengthUnit::Bytes && fs.f_namelen > 0)
                disk->nameLimit = static_cast<std::size_t>(fs.f_namelen);
            const std::lock_guard lock(m_mutex);
            m_byDevice.emplace(st.st_dev, *disk);
        }
    }
    std::optional<DiskRules> rules;
    if (disk)
        rules = rulesForFolder(std::move(*disk), fd);
    close(fd);
    return rules;
}

DiskRules DiskRulesCache::rulesOfFolderOrParent(const CString& folder)
{
    auto native = nativePath(folder);
    if (!native || native->empty())
        return DiskRules{};
    if (auto rules = rulesOfNative(*native))
        return *rules;
    while (native->size() > 1 && native->back() == '/')
        native->pop_back();
    const std::size_t slash = native->rfind('/');
    const auto parent = rulesOfNative(slash == std::string::npos ? "." : slash == 0 ? "/" : native->substr(0, slash));
    return parent.value_or(DiskRules{});
}

void DiskRulesCache::clear()
{
    const std::lock_guard lock(m_mutex);
    m_byDevice.clear();
}

std::optional<DiskRules> diskRulesOf(const CString& folder)
{
    return DiskRulesCache().rulesOf(folder);
}

} // namespace platform
