// The portable parts of the volume objects: clearing a volume's description
// and the first-then-next walk of the volume iterator.
#include "platform/file/kvo_volume.h"

#include "platform/file/kvo_file_status.h"

TKvoVolume::TKvoVolume() : mFlags{}, mFreeBytes(0), mUsedBytes(0), mTotalBytes(0) {}

TKvoVolume::~TKvoVolume() = default;

UInt32 TKvoVolume::Initialize() {
    for (bool& flag : mFlags)
        flag = false;
    mFreeBytes = 0;
    mUsedBytes = 0;
    mTotalBytes = 0;
    return kKvoNoErr;
}

TKvoVolumeIterator::TKvoVolumeIterator() : mFirst(true), mMore(true), mVolumeIndex(0) {}

TKvoVolumeIterator::~TKvoVolumeIterator() = default;

UInt32 TKvoVolumeIterator::First(TKvoVolume& volume) {
    mFirst = true;
    return Next(volume);
}

bool TKvoVolumeIterator::More() { return mMore; }
