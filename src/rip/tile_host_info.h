// The process-wide settings that the tile manager and its swap file use: the
// memory left to the system, the swap volume name and the tile-server
// switches. The host's answers come through rip/rip_host.h.
#pragma once

#include <atomic>

namespace Zantiq::Orvella::RIP {

namespace HostInfoStorage {

// Memory left to the system: 0 until the budget is computed, then 500 MiB.
extern int gSystemReservedMemory;
// Switches of a tile server that keeps tiles in memory; nothing reads them.
extern bool gTileServerIPCMemSwapPossible;
extern bool gTileServerIPCMemSwapOn;

// Name of the volume that should hold the swap file (at most 255 bytes,
// terminated). Kept for the host; the swap file lives in the cache folder.
extern char tempFileLocation[256];
// Copies at most 255 bytes of volume (null clears it).
void SetTempFileLocation(const char* volume);

} // namespace HostInfoStorage

// The code reported to the host when the swap file cannot be created or opened.
constexpr short kSwapFileErrorCode = 603;

// Set when the swap file could not be created or opened; cleared when the
// error is reported.
extern std::atomic<bool> showSwapFileError;

} // namespace Zantiq::Orvella::RIP
