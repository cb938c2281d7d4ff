// The process-wide settings and host callbacks that the tile manager and its
// swap file use: the memory left to the system, the host's free-memory, error
// and path callbacks, the swap volume name and the tile-server switches.
#pragma once

#include <atomic>

// The classic file reference the path callback is given; its definition is in
// the platform's classic file manager header.
struct FSRef;

namespace HostInfoStorage {

// Memory left to the system: 0 until the budget is computed, then 500 MiB.
extern int gSystemReservedMemory;
// Switches of a tile server that keeps tiles in memory; nothing reads them.
extern bool gTileServerIPCMemSwapPossible;
extern bool gTileServerIPCMemSwapOn;

// Asked to release memory (the oldest undo level) when no swap slot can be
// had; true when it released some.
extern bool (*pfnAppFreeMemCallback)();
// Shows an error to the user; the store only reports 603.
extern void (*pfnAppStopAlertCallback)(short code);
// Writes a file reference's path as NUL-terminated UTF-8 into a 2,048-byte
// buffer.
extern void (*pfnAppGivenFSRefReturnUnicodeChar)(FSRef& file, char* buffer);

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
