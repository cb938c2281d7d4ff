// Linux volume objects: the mount table for the list of volumes and for the
// volume of a file, statvfs for sizes and the read-only flag.
#include "platform/linux/lnx_kvo_volume.h"

#include <cerrno>
#include <cstdlib>
#include <mntent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <new>

#include "platform/classic/mac_types.h"
#include "platform/file/kvo_file.h"
#include "platform/file/kvo_file_status.h"
#include "platform/linux/lnx_errno.h"
#include "platform/strings/kvo_string_bytes.h"

using Zantiq::Orvella::Platform::Linux::KvoErrFromErrno;

namespace {

constexpr const char* kMountTable = "/proc/self/mounts";

// File systems that are the kernel's own views rather than storage.
constexpr const char* kPseudoTypes[] = {
    "proc",     "sysfs",       "devpts",   "devtmpfs", "cgroup",     "cgroup2",  "securityfs",
    "debugfs",  "tracefs",     "mqueue",   "pstore",   "bpf",        "configfs", "fusectl",
    "hugetlbfs", "autofs",     "binfmt_misc", "nsfs",  "efivarfs",   "selinuxfs", "rpc_pipefs",
    "nfsd",     "ramfs",       "squashfs", "rootfs",
};

constexpr const char* kNetworkTypes[] = {
    "nfs",  "nfs4",     "cifs",      "smb3",       "smbfs",          "ncpfs",        "afs",
    "9p",   "ceph",     "glusterfs", "fuse.sshfs", "fuse.glusterfs", "fuse.davfs2",  "davfs",
    "lustre", "fuse.rclone", "fuse.s3fs", "sshfs", "coda",
};

// Mount folders of the system itself, not offered as volumes.
constexpr const char* kSystemFolders[] = {"/proc", "/sys", "/dev", "/run"};

bool IsUnder(const std::string& path, const std::string& folder) {
    if (folder == "/")
        return !path.empty() && path[0] == '/';
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

} // namespace

TKvoVolume* TKvoVolume::Create() { return new (std::nothrow) TLNX_KvoVolume(); }

TKvoVolumeIterator* TKvoVolumeIterator::Create() { return new (std::nothrow) TLNX_KvoVolumeIterator(); }

TLNX_KvoVolume::TLNX_KvoVolume() = default;

TLNX_KvoVolume::~TLNX_KvoVolume() = default;

std::vector<TLNX_MountEntry> TLNX_KvoVolume::ReadMountTable() {
    std::vector<TLNX_MountEntry> mounts;
    FILE* table = ::setmntent(kMountTable, "r");
    if (table == nullptr)
        return mounts;
    struct mntent entry;
    char buffer[8192];
    while (::getmntent_r(table, &entry, buffer, sizeof buffer) != nullptr) {
        if (entry.mnt_dir == nullptr || entry.mnt_dir[0] != '/')
            continue;
        mounts.push_back({entry.mnt_dir, entry.mnt_type != nullptr ? entry.mnt_type : ""});
    }
    ::endmntent(table);
    return mounts;
}

std::vector<TLNX_MountEntry> TLNX_KvoVolume::ListVolumes() {
    std::vector<TLNX_MountEntry> volumes;
    for (const TLNX_MountEntry& mount : ReadMountTable()) {
        bool pseudo = std::any_of(std::begin(kPseudoTypes), std::end(kPseudoTypes),
                                  [&](const char* type) { return mount.type == type; });
        bool system = std::any_of(std::begin(kSystemFolders), std::end(kSystemFolders),
                                  [&](const char* folder) { return IsUnder(mount.folder, folder); });
        if (pseudo || system)
            continue;
        struct stat st;
        struct statvfs vfs;
        if (::stat(mount.folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            ::statvfs(mount.folder.c_str(), &vfs) != 0 || vfs.f_blocks == 0)
            continue;
        // A later mount on the same folder hides the earlier one.
        volumes.erase(std::remove_if(volumes.begin(), volumes.end(),
                                     [&](const TLNX_MountEntry& v) { return v.folder == mount.folder; }),
                      volumes.end());
        volumes.push_back(mount);
    }
    return volumes;
}

bool TLNX_KvoVolume::IsNetworkType(const std::string& type) {
    return std::any_of(std::begin(kNetworkTypes), std::end(kNetworkTypes),
                       [&](const char* network) { return type == network; });
}

UInt32 TLNX_KvoVolume::SetVolumeFromMount(const TLNX_MountEntry& mount, const std::string& path) {
    Initialize();
    struct statvfs vfs;
    if (::statvfs(path.c_str(), &vfs) != 0)
        return KvoErrFromErrno(errno);
    bool readOnly = (vfs.f_flag & ST_RDONLY) != 0;
    mFlags[kVolumeFlagLocked] = readOnly;
    mFlags[kVolumeFlagWriteLocked] = readOnly;
    mFlags[kVolumeFlagNotLocal] = IsNetworkType(mount.type);
    uint64_t unit = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
    mTotalBytes = uint64_t(vfs.f_blocks) * unit;
    mFreeBytes = uint64_t(vfs.f_bavail) * unit;
    mUsedBytes = mTotalBytes >= mFreeBytes ? mTotalBytes - mFreeBytes : 0;
    mName = Platform::KvoStringFromUtf8(mount.folder);
    return kKvoNoErr;
}

UInt32 TLNX_KvoVolume::SetVolumeFromFile(const TKvoFile* file) {
    if (file == nullptr)
        return OSErrToKvoErr(paramErr);
    TKvoStringUTF8 folder;
    file->GetPathName(folder);
    std::string path = folder.StrGet();
    if (path.empty())
        return OSErrToKvoErr(fnfErr);
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return KvoErrFromErrno(errno);
    std::string real = resolved;
    ::free(resolved);
    // The deepest mount folder holding the path; the last entry wins a tie.
    const TLNX_MountEntry* best = nullptr;
    std::vector<TLNX_MountEntry> mounts = ReadMountTable();
    for (const TLNX_MountEntry& mount : mounts) {
        if (IsUnder(real, mount.folder) && (best == nullptr || mount.folder.size() >= best->folder.size()))
            best = &mount;
    }
    if (best == nullptr)
        return OSErrToKvoErr(nsvErr);
    return SetVolumeFromMount(*best, real);
}

UInt32 TLNX_KvoVolume::SetVolumeByName(const TKvoStringUTF8& name) {
    std::string wanted = name.StrGet();
    if (!wanted.empty() && wanted.back() == ':')
        wanted.pop_back();
    for (const TLNX_MountEntry& mount : ListVolumes()) {
        if (mount.folder == wanted)
            return SetVolumeFromMount(mount, mount.folder);
    }
    return OSErrToKvoErr(nsvErr);
}

TLNX_KvoVolumeIterator::TLNX_KvoVolumeIterator() = default;

TLNX_KvoVolumeIterator::~TLNX_KvoVolumeIterator() = default;

UInt32 TLNX_KvoVolumeIterator::Next(TKvoVolume& volume) {
    mMore = false;
    if (mFirst) {
        mVolumeIndex = 1;
        mFirst = false;
    } else if (mVolumeIndex < INT16_MAX) {
        ++mVolumeIndex;
    } else {
        return OSErrToKvoErr(nsvErr);
    }
    std::vector<TLNX_MountEntry> volumes = TLNX_KvoVolume::ListVolumes();
    if (mVolumeIndex < 1 || size_t(mVolumeIndex) > volumes.size())
        return OSErrToKvoErr(nsvErr);
    const TLNX_MountEntry& mount = volumes[size_t(mVolumeIndex) - 1];
    UInt32 status;
    if (auto* linuxVolume = dynamic_cast<TLNX_KvoVolume*>(&volume))
        status = linuxVolume->SetVolumeFromMount(mount, mount.folder);
    else
        status = volume.SetVolumeByName(Platform::KvoStringFromUtf8(mount.folder));
    mMore = status == kKvoNoErr;
    return status;
}
