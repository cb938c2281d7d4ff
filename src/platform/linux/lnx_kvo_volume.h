// Linux volumes: the mounted file systems listed in /proc/self/mounts, sized
// with statvfs. A volume's name is its mount folder ("/", "/home", ...).
#pragma once

#include <string>
#include <vector>

#include "platform/file/kvo_volume.h"

// One mounted file system as the mount table lists it.
struct TLNX_MountEntry {
    std::string folder; // mount folder, absolute
    std::string type;   // file-system type ("ext4", "nfs4", ...)
};

class TLNX_KvoVolume : public TKvoVolume {
public:
    TLNX_KvoVolume();
    ~TLNX_KvoVolume() override;

    UInt32 SetVolumeFromFile(const TKvoFile* file) override;
    UInt32 SetVolumeByName(const TKvoStringUTF8& name) override;

    // Fills the volume from a mount entry, sizing it through path (a folder on
    // that volume); 0 or a mapped error, the cleared values kept on failure.
    UInt32 SetVolumeFromMount(const TLNX_MountEntry& mount, const std::string& path);

    // Every mount of the table, in table order (later entries over earlier
    // ones at the same folder).
    static std::vector<TLNX_MountEntry> ReadMountTable();
    // The volumes offered to the user: mounts of real file systems with a
    // size, one per folder, without the system's own pseudo file systems.
    static std::vector<TLNX_MountEntry> ListVolumes();
    // True for network file systems (flag 2).
    static bool IsNetworkType(const std::string& type);
};

class TLNX_KvoVolumeIterator : public TKvoVolumeIterator {
public:
    TLNX_KvoVolumeIterator();
    ~TLNX_KvoVolumeIterator() override;

    UInt32 Next(TKvoVolume& volume) override;
};
