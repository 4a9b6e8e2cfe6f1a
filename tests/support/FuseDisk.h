#pragma once

// A small disk of a kind that photos arrive on (exFAT, FAT32, NTFS), made for one test:
// an image file attached to a loop device, formatted by the format's own mkfs and
// mounted through its FUSE driver. The object removes exactly what it made, in
// reverse order: the mount, the loop device and the image. A guardian process does
// the unmounting and the detaching, when the object goes or when the test process
// ends without it (a crash, an abort), so no mount outlives the test. Where this
// machine cannot make such a disk (no /dev/fuse, no loop devices, a tool missing,
// not root), mounted() is false and whyNot() says why, for the test's skip line.

#include "TestDir.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

enum class DiskFormat { ExFat, Fat32, Ntfs };

inline const char* DiskFormatName(DiskFormat format)
{
    switch (format) {
    case DiskFormat::ExFat:
        return "exFAT";
    case DiskFormat::Fat32:
        return "FAT32";
    case DiskFormat::Ntfs:
        return "NTFS";
    }
    return "?";
}

class FuseDisk {
public:
    explicit FuseDisk(DiskFormat format, std::uint64_t bytes = std::uint64_t{32} << 20)
    {
        const std::string reason = make(format, bytes);
        if (!reason.empty())
            m_whyNot = std::string(DiskFormatName(format)) + " disk: " + reason;
    }
    ~FuseDisk()
    {
        if (m_guardian > 0) {
            const char go = 1;
            while (write(m_wakeGuardian, &go, 1) < 0 && errno == EINTR) {
            }
            close(m_wakeGuardian);
            waitpid(m_guardian, nullptr, 0);
        }
        if (m_loop >= 0)
            close(m_loop);
        // The image and the mount point go with the temporary folder.
    }
    FuseDisk(const FuseDisk&) = delete;
    FuseDisk& operator=(const FuseDisk&) = delete;

    bool mounted() const { return m_mounted; }
    const std::string& whyNot() const { return m_whyNot; }
    // The mounted disk's root folder (native).
    std::string path() const { return m_dir.path("disk"); }
    std::string path(const std::string& relative) const { return path() + "/" + relative; }

private:
    struct Tools {
        const char* mkfs;
        std::vector<std::string> mkfsOptions;
        const char* driver;
        std::vector<std::string> driverOptions;
        const char* package;
    };

    static Tools toolsFor(DiskFormat format)
    {
        switch (format) {
        case DiskFormat::ExFat:
            return {"mkfs.exfat", {}, "mount.exfat-fuse", {}, "exfatprogs and exfat-fuse"};
        case DiskFormat::Fat32:
            // fusefat mounts read-only unless told rw+.
            return {"mkfs.vfat", {"-F", "32"}, "fusefat", {"-o", "rw+"}, "dosfstools and fusefat"};
        case DiskFormat::Ntfs:
            return {"mkfs.ntfs", {"-Q", "-F"}, "ntfs-3g", {}, "ntfs-3g"};
        }
        return {};
    }

    static std::optional<std::string> findTool(const char* name)
    {
        for (const char* folder : {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}) {
            const std::string candidate = std::string(folder) + "/" + name;
            if (access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        return std::nullopt;
    }

    // Runs a tool with its output thrown away (the FUSE drivers are chatty) and
    // answers whether it succeeded.
    static bool run(const std::string& tool, const std::vector<std::string>& arguments)
    {
        std::vector<char*> argv{const_cast<char*>(tool.c_str())};
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            const int null = open("/dev/null", O_RDWR);
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execv(tool.c_str(), argv.data());
            _exit(127);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child)
            return false;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    bool isMountPoint() const
    {
        struct stat inner {};
        struct stat outer {};
        return stat(path().c_str(), &inner) == 0 && stat(m_dir.path().c_str(), &outer) == 0
            && inner.st_dev != outer.st_dev;
    }

    // Answers why the disk could not be made, or nothing.
    std::string make(DiskFormat format, std::uint64_t bytes)
    {
        if (geteuid() != 0)
            return "needs root (loop devices and mounts)";
        if (access("/dev/fuse", R_OK | W_OK) != 0)
            return "no usable /dev/fuse";
        const Tools tools = toolsFor(format);
        const auto mkfs = findTool(tools.mkfs);
        const auto driver = findTool(tools.driver);
        if (!mkfs || !driver)
            return std::string("no ") + (mkfs ? tools.driver : tools.mkfs) + " (packages " + tools.package + ")";

        const std::string image = m_dir.path("disk.img");
        const int imageFd = open(image.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (imageFd < 0 || ftruncate(imageFd, static_cast<off_t>(bytes)) != 0) {
            if (imageFd >= 0)
                close(imageFd);
            return "cannot make a disk image in " + m_dir.path();
        }
        const std::string device = attachLoop(imageFd);
        close(imageFd);
        if (device.empty())
            return "no free loop device";
        m_dir.folder("disk");
        if (!startGuardian())
            return "cannot start the process that unmounts the disk";

        std::vector<std::string> mkfsArguments = tools.mkfsOptions;
        mkfsArguments.push_back(device);
        if (!run(*mkfs, mkfsArguments))
            return std::string(tools.mkfs) + " failed on " + device;
        std::vector<std::string> driverArguments = tools.driverOptions;
        driverArguments.push_back(device);
        driverArguments.push_back(path());
        if (!run(*driver, driverArguments))
            return std::string(tools.driver) + " could not mount " + device;
        // A driver may answer before its mount is in place; wait for it a while.
        for (int attempt = 0; attempt < 500 && !isMountPoint(); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        m_mounted = isMountPoint();
        return m_mounted ? std::string() : std::string(tools.driver) + " did not mount " + device;
    }

    // Attaches the image to a free loop device and answers the device's path. Another
    // process may take the free device first; then the next free one is asked for.
    std::string attachLoop(int imageFd)
    {
        const int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
        if (control < 0)
            return {};
        std::string device;
        for (int attempt = 0; attempt < 20 && device.empty(); ++attempt) {
            const int number = ioctl(control, LOOP_CTL_GET_FREE);
            if (number < 0)
                break;
            const std::string candidate = "/dev/loop" + std::to_string(number);
            const int loop = open(candidate.c_str(), O_RDWR | O_CLOEXEC);
            if (loop < 0)
                continue;
            if (ioctl(loop, LOOP_SET_FD, imageFd) != 0) {
                close(loop);
                continue;
            }
            loop_info64 info {};
            info.lo_flags = LO_FLAGS_AUTOCLEAR;
            ioctl(loop, LOOP_SET_STATUS64, &info);
            m_loop = loop;
            device = candidate;
        }
        close(control);
        return device;
    }

    // Forks the guardian: it waits until the object wakes it or the test process has
    // ended (the pipe's other end is then closed), unmounts the disk, whether the
    // driver mounted it or not, and detaches the loop device. Between fork and exit
    // it makes only calls that are safe in the child of a process with threads.
    bool startGuardian()
    {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            return false;
        const std::string mountPoint = path();
        const pid_t child = fork();
        if (child == 0) {
            close(ends[1]);
            char go = 0;
            while (read(ends[0], &go, 1) < 0 && errno == EINTR) {
            }
            // The driver may still be busy with the last writes for a moment.
            const timespec pause{0, 10'000'000};
            for (int attempt = 0; attempt < 200; ++attempt) {
                if (umount2(mountPoint.c_str(), 0) == 0 || errno != EBUSY)
                    break;
                nanosleep(&pause, nullptr);
            }
            umount2(mountPoint.c_str(), MNT_DETACH);
            // With autoclear set the device lets go of the image once the driver has
            // closed it too, even if the driver is still ending.
            ioctl(m_loop, LOOP_CLR_FD, 0);
            _exit(0);
        }
        close(ends[0]);
        if (child < 0) {
            close(ends[1]);
            return false;
        }
        m_guardian = child;
        m_wakeGuardian = ends[1];
        return true;
    }

    TestDir m_dir;
    pid_t m_guardian = -1;
    int m_wakeGuardian = -1;
    int m_loop = -1;
    bool m_mounted = false;
    std::string m_whyNot;
};
