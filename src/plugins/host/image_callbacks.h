// The procedures the host hands an image plug-in of another maker (abort
// test, progress with its owning run, the host procedure, events, display,
// colour services, the buffer and handle suites) and the plug-in's memory
// budget. All run on the main thread, called from inside the plug-in.
#pragma once

#include <cstdint>

#include "plugins/host/orvella_image_callbacks.h"

namespace Zantiq::Orvella::Plugins::Host {

// What a plug-in run records about its progress display and abort.
struct ImagePluginProgress {
    bool progressStarted = false;
    bool userAborted = false;
};

// The run that owns the progress display, or null.
extern ImagePluginProgress* gProgressMeterOwners_PluginInfo;
// Index of the progress title in string list 1: 59 acquire, 60 export, 61 filter.
extern short progress_kind;
// Set when a plug-in asked the host procedure for anything; the run tells
// the user the plug-in needs a host this program is not.
extern bool gFailedHostProc;

constexpr uint32_t max2Gbmemory = 0x7FFFFFFF;

// ---- memory budget
uint32_t GetAmountOfMemoryAvailableForPluginToUse();
// Asks the tile manager for at least four times its desired free memory.
void FreeMemoryForPluginToUse(unsigned bytes);

// ---- abort and progress
uint8_t my_TestAbortProc();
// The 16-bit fraction (0xFFFF complete) reported for done of total.
uint16_t progress_fraction(int32_t done, int32_t total);
void my_RealProgressProc(int32_t done, int32_t total);
void ProgressMeterCleanup(ImagePluginProgress* plugin);
void ReleaseOwnershipOfProgressMeter(ImagePluginProgress* plugin);

// ---- host, events, display, colour
void my_HostProc(int16_t selector, int32_t* data);
void my_ProcessEventProc(void* event);
int16_t my_DisplayPixelsProc(const OrvImagePixelMap* source, const OrvImageRect* srcRect, int32_t dstRow,
                             int32_t dstCol, void* platformContext);
int16_t my_ColorServicesProc(OrvColorServicesInfo* info);

// Each returns the procedure handed to the plug-in.
OrvTestAbortProc NewAbortProc(ImagePluginProgress* plugin);
// Makes the plug-in the progress owner when there is none.
OrvProgressProc NewProgressProc(ImagePluginProgress* plugin);
OrvHostProc NewHostProc(ImagePluginProgress* plugin);
OrvProcessEventProc NewProcessEventProc(ImagePluginProgress* plugin);
OrvDisplayPixelsProc NewDisplayPixelsProc(ImagePluginProgress* plugin);
OrvColorServicesProc NewColorServicesProc(ImagePluginProgress* plugin);

// ---- buffer suite. A buffer is a handle whose block holds a 32-bit lock
// count and then the plug-in's bytes; lock, unlock and free accept only
// buffers handed out since the suite was last prepared and not yet freed.
void Prep_bufferProcS(ImagePluginProgress* plugin, BufferProcs& procs);
int16_t my_AllocateBufferProc(int32_t size, OrvImageBuffer** buffer);
uint8_t* my_LockBufferProc(OrvImageBuffer* buffer, uint8_t moveHigh);
void my_UnlockBufferProc(OrvImageBuffer* buffer);
void my_FreeBufferProc(OrvImageBuffer* buffer);
int32_t my_BufferSpaceProc();
void my_ReserveSpaceProc(int32_t size);
// The lock count of a buffer handed out, or -1.
int32_t buffer_lock_count(OrvImageBuffer* buffer);

// ---- handle suite
void Prep_HandleProcS(ImagePluginProgress* plugin, HandleProcs& procs);
void DisposeRoutineDescriptors_HandleProcS(ImagePluginProgress* plugin, HandleProcs& procs);
OrvImageHandle my_NewPIHandleProc(int32_t size);
void my_DisposePIHandleProc(OrvImageHandle h);
int32_t my_GetPIHandleSizeProc(OrvImageHandle h);
int16_t my_SetPIHandleSizeProc(OrvImageHandle h, int32_t size);
char* my_LockPIHandleProc(OrvImageHandle h, uint8_t moveHigh);
void my_UnlockPIHandleProc(OrvImageHandle h);
void my_RecoverSpaceProc(int32_t size);
void my_DisposeRegularHandleProc(OrvImageHandle h);

void BlockClear(unsigned char* p, unsigned n);

} // namespace Zantiq::Orvella::Plugins::Host
