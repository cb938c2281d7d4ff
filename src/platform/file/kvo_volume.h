// Mounted volumes: a TKvoVolume describes one (name, free, used and total
// bytes, attribute flags) and a TKvoVolumeIterator walks all of them. Create
// makes the platform objects; failures answer the status codes of
// kvo_file_status.h.
#pragma once

#include <cstdint>

#include "platform/classic/mac_types.h"
#include "platform/strings/kvo_string.h"

class TKvoFile;

// Attribute flags of a volume, by index.
enum : int {
    kVolumeFlagLocked = 0,        // read-only (any lock bit of the volume flags)
    kVolumeFlagWriteLocked = 1,   // read-only (the low lock bits)
    kVolumeFlagNotLocal = 2,      // on no local bus: a network file system
    kVolumeFlagCount = 6,         // flags 3 to 5 stay false
};

class TKvoVolume {
public:
    // A new platform volume with every field cleared; the caller deletes it.
    static TKvoVolume* Create();

    virtual ~TKvoVolume();
    TKvoVolume(const TKvoVolume&) = delete;
    TKvoVolume& operator=(const TKvoVolume&) = delete;

    // Fills the volume holding the file's folder; 0 or a mapped error.
    virtual UInt32 SetVolumeFromFile(const TKvoFile* file) = 0;
    // Fills the volume of the given name (a trailing ":" is optional).
    virtual UInt32 SetVolumeByName(const TKvoStringUTF8& name) = 0;

    // Clears the six flags and the three sizes; answers 0.
    UInt32 Initialize();

    bool GetFlag(int index) const { return index >= 0 && index < kVolumeFlagCount && mFlags[index]; }
    uint64_t GetFreeBytes() const { return mFreeBytes; }
    uint64_t GetUsedBytes() const { return mUsedBytes; }
    uint64_t GetTotalBytes() const { return mTotalBytes; }
    const TKvoStringUTF8& GetName() const { return mName; }

protected:
    TKvoVolume();

    bool mFlags[kVolumeFlagCount];
    uint64_t mFreeBytes;
    uint64_t mUsedBytes;
    uint64_t mTotalBytes;
    TKvoStringUTF8 mName;
};

class TKvoVolumeIterator {
public:
    // A new platform iterator; the caller deletes it.
    static TKvoVolumeIterator* Create();

    virtual ~TKvoVolumeIterator();
    TKvoVolumeIterator(const TKvoVolumeIterator&) = delete;
    TKvoVolumeIterator& operator=(const TKvoVolumeIterator&) = delete;

    // Restarts at the first volume and fills the given volume with it.
    virtual UInt32 First(TKvoVolume& volume);
    // Fills the given volume with the next volume; 0 or a mapped error (past
    // the last volume More becomes false).
    virtual UInt32 Next(TKvoVolume& volume) = 0;
    // True after a Next that succeeded.
    virtual bool More();

protected:
    TKvoVolumeIterator();

    bool mFirst;
    bool mMore;
    SInt16 mVolumeIndex;
};
