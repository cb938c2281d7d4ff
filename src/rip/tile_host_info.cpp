// The process-wide settings of the tile store.
#include "rip/tile_host_info.h"

#include <cstring>

namespace Zantiq::Orvella::RIP {

namespace HostInfoStorage {

int gSystemReservedMemory = 0;
bool gTileServerIPCMemSwapPossible = false;
bool gTileServerIPCMemSwapOn = true;
char tempFileLocation[256] = {};

void SetTempFileLocation(const char* volume) {
    if (volume == nullptr) {
        // Only the first byte is cleared: the name then reads as empty, though older bytes stay
        // behind it.
        tempFileLocation[0] = 0;
        return;
    }
    // The scan stops at 255, leaving room for the terminator: a 300-byte name keeps its first 255
    // bytes.
    size_t length = strnlen(volume, sizeof tempFileLocation - 1);
    std::memcpy(tempFileLocation, volume, length);
    tempFileLocation[length] = 0;
}

} // namespace HostInfoStorage

std::atomic<bool> showSwapFileError{false};

} // namespace Zantiq::Orvella::RIP
