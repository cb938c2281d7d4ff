// The procedures the host hands an image plug-in.
#include "plugins/host/image_callbacks.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/classic/memory.h"
#include "platform/services/app_services.h"
#include "platform/services/color_services.h"
#include "resources/common_routines.h"
#include "resources/progress.h"
#include "resources/string_lists.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Plugins::Host {

// Supplies the procedures an image plug-in calls for abort, progress, colours, buffers and
// handles, and fills the tables that carry them. The progress meter has one owner at a time:
// NewProgressProc claims it when free, the first report opens the meter, ProgressMeterCleanup
// closes it and ReleaseOwnershipOfProgressMeter frees the claim. Buffer calls work only on members
// of live_buffers, which Prep_bufferProcS empties, so that must run before a run's first
// allocation. Handle calls keep no such record.
ImagePluginProgress* gProgressMeterOwners_PluginInfo = nullptr;
short progress_kind = 61;
bool gFailedHostProc = false;

namespace {

// The buffers handed out since the buffer suite was last prepared.
std::set<Handle>& live_buffers() {
    static std::set<Handle> buffers;
    return buffers;
}

Handle as_handle(OrvImageBuffer* buffer) { return reinterpret_cast<Handle>(buffer); }

// Looks the pointer up without following it, so an unknown or already freed buffer is turned away
// before its memory is read.
bool handed_out(OrvImageBuffer* buffer) { return buffer != nullptr && live_buffers().count(as_handle(buffer)) != 0; }

// The count lives in the first 4 bytes of the block, ahead of the plug-in's data.
int32_t& lock_count_of(Handle h) { return *reinterpret_cast<int32_t*>(*h); }

} // namespace

// ---- memory budget

uint32_t GetAmountOfMemoryAvailableForPluginToUse() {
    // The smaller value is taken in 64 bits before the cast, so a large memory total is capped and
    // does not wrap.
    return static_cast<uint32_t>(std::min<unsigned long long>(RIP::IRIP::GetTotalMemForApp(), max2Gbmemory));
}

void FreeMemoryForPluginToUse(unsigned bytes) {
    RIP::ITileManager* tiles = RIP::ITileManager::instance();
    // Asks for at least four times the tile manager's free target: with a target of 4 MB, a
    // request for 10 MB becomes 16 MB.
    const unsigned long long wanted = std::max<unsigned long long>(bytes, 4ull * tiles->GetDesiredFreeMem());
    (void)tiles->memory_prep(wanted);
}

// ---- abort and progress

uint8_t my_TestAbortProc() {
    if (!test_abort()) return 0;
    // Notes the abort on the meter's owner, so the host can still tell after the plug-in returns.
    if (gProgressMeterOwners_PluginInfo != nullptr) gProgressMeterOwners_PluginInfo->userAborted = true;
    return 0xFF;
}

uint16_t progress_fraction(int32_t done, int32_t total) {
    // Also catches a total of 0 with nothing done, so the divisions below never see a zero total.
    if (done >= total) return 0xFFFF;
    if (total == 0) return 0; // below an empty total: nothing done
    int64_t f;
    // Small totals are scaled exactly: 50 of 200 gives 16384, a quarter of 65536. Larger ones
    // shift part of the scale into the divisor: 250000 of 1000000 gives 64000000 / 3906 = 16385.
    if (total < 0x7FFF)
        f = (int64_t{done} * 65536) / total;
    else if (total < 0x7FFFFF)
        f = (int64_t{done} * 256) / (total >> 8);
    else
        f = (int64_t{done} * 16) / (total >> 12);
    return static_cast<uint16_t>(f);
}

void my_RealProgressProc(int32_t done, int32_t total) {
    ImagePluginProgress* owner = gProgressMeterOwners_PluginInfo;
    if (owner == nullptr) return;
    // Opens the meter on the first report, so a plug-in that never reports progress never shows
    // one.
    if (!owner->progressStarted) {
        owner->progressStarted = true;
        std::wstring title;
        (void)GetIndexString(title, 1, progress_kind);
        wk_start(title);
    }
    const uint16_t f = progress_fraction(done, total);
    const bool allowed = g_abortOperationIsAllowed;
    // Abort is off only during the update and then returns to its earlier value, so a caller that
    // had it off keeps it off.
    g_abortOperationIsAllowed = false;
    (void)wk_fraction(f, true);
    g_abortOperationIsAllowed = allowed;
}

void ProgressMeterCleanup(ImagePluginProgress* plugin) {
    // Only a meter this plug-in's reports opened is closed, and clearing the flag makes a second
    // call do nothing.
    if (plugin == nullptr || !plugin->progressStarted) return;
    wk_done();
    plugin->progressStarted = false;
}

void ReleaseOwnershipOfProgressMeter(ImagePluginProgress* plugin) {
    // Only the owner can give up the claim. The meter itself is not closed here.
    if (plugin != nullptr && gProgressMeterOwners_PluginInfo == plugin) gProgressMeterOwners_PluginInfo = nullptr;
}

// ---- host, events, display, colour

void my_HostProc(int16_t, int32_t* data) {
    if (data == nullptr) return;
    // The request is not carried out; the flag only records that a plug-in made one.
    gFailedHostProc = true;
}

void my_ProcessEventProc(void*) {}

int16_t my_DisplayPixelsProc(const OrvImagePixelMap*, const OrvImageRect*, int32_t, int32_t, void*) { return 0; }

int16_t my_ColorServicesProc(OrvColorServicesInfo* info) {
    if (info == nullptr) return 0;
    switch (info->selector) {
    case kOrvColorServicesChooseColor: {
        auto byte = [](int16_t component) {
            // The unsigned cast comes first because components above 32767 are negative as
            // int16_t. Dividing by 257 maps 65535 to 255 and 32768 to 127.
            return static_cast<uint32_t>(static_cast<uint16_t>(component) / 257u) & 0xFFu;
        };
        uint32_t colour = byte(info->colorComponents[0]) << 16 | byte(info->colorComponents[1]) << 8 |
                          byte(info->colorComponents[2]);
        Framework::IColorServices* services = Framework::ColorServicesOf(_AppServices());
        // Without the service, or when the dialog is not confirmed, the plug-in's components stay
        // as they were.
        if (services == nullptr || !services->chooseColorDialog(colour)) break;
        info->colorComponents[0] = static_cast<int16_t>((colour >> 16) & 0xFF);
        info->colorComponents[1] = static_cast<int16_t>((colour >> 8) & 0xFF);
        info->colorComponents[2] = static_cast<int16_t>(colour & 0xFF);
        info->resultSpace = 0;
        break;
    }
    case kOrvColorServicesSamplePoint:
        std::fill(std::begin(info->colorComponents), std::end(info->colorComponents), int16_t{255});
        break;
    case kOrvColorServicesGetSpecialColor:
        // The foreground is reported as all 255 and the background as all 0; another ID changes
        // nothing.
        if (info->specialColorID == kOrvSpecialColorForeground)
            std::fill(std::begin(info->colorComponents), std::end(info->colorComponents), int16_t{255});
        else if (info->specialColorID == kOrvSpecialColorBackground)
            std::fill(std::begin(info->colorComponents), std::end(info->colorComponents), int16_t{0});
        break;
    default:
        break;
    }
    return 0;
}

OrvTestAbortProc NewAbortProc(ImagePluginProgress*) { return my_TestAbortProc; }
OrvProgressProc NewProgressProc(ImagePluginProgress* plugin) {
    // The first claim stands until it is released. A plug-in that comes later gets the same
    // procedure, and its reports go to the owner's meter.
    if (gProgressMeterOwners_PluginInfo == nullptr) gProgressMeterOwners_PluginInfo = plugin;
    return my_RealProgressProc;
}
OrvHostProc NewHostProc(ImagePluginProgress*) { return my_HostProc; }
OrvProcessEventProc NewProcessEventProc(ImagePluginProgress*) { return my_ProcessEventProc; }
OrvDisplayPixelsProc NewDisplayPixelsProc(ImagePluginProgress*) { return my_DisplayPixelsProc; }
OrvColorServicesProc NewColorServicesProc(ImagePluginProgress*) { return my_ColorServicesProc; }

// ---- buffer suite

void Prep_bufferProcS(ImagePluginProgress*, BufferProcs& procs) {
    procs.bufferProcsVersion = kOrvBufferProcsVersion;
    procs.numBufferProcs = kOrvBufferProcsCount;
    procs.allocateProc = my_AllocateBufferProc;
    procs.lockProc = my_LockBufferProc;
    procs.unlockProc = my_UnlockBufferProc;
    procs.freeProc = my_FreeBufferProc;
    procs.spaceProc = my_BufferSpaceProc;
    procs.reserveProc = my_ReserveSpaceProc;
    // Buffers of an earlier run are no longer the plug-in's to use; their
    // memory was the earlier run's and is not touched here.
    live_buffers().clear();
}

int16_t my_AllocateBufferProc(int32_t size, OrvImageBuffer** buffer) {
    // The upper limit leaves room for the 4 bytes added below, so the sum cannot overflow. A size
    // of 0 is allowed and gives a block with the count alone.
    if (buffer == nullptr || size < 0 || size > INT32_MAX - 4) return -1;
    Handle h = NewHandleClear(size + 4);
    if (h == nullptr) return -1;
    lock_count_of(h) = 0;
    live_buffers().insert(h);
    *buffer = reinterpret_cast<OrvImageBuffer*>(h);
    return 0;
}

uint8_t* my_LockBufferProc(OrvImageBuffer* buffer, uint8_t) {
    if (!handed_out(buffer)) return nullptr;
    Handle h = as_handle(buffer);
    ++lock_count_of(h);
    // Skips the count, so the plug-in sees only its own bytes; a 100-byte buffer is a 104-byte
    // block.
    return reinterpret_cast<uint8_t*>(*h) + 4;
}

void my_UnlockBufferProc(OrvImageBuffer* buffer) {
    if (handed_out(buffer)) --lock_count_of(as_handle(buffer));
}

void my_FreeBufferProc(OrvImageBuffer* buffer) {
    if (!handed_out(buffer)) return;
    // Leaves the set before the memory goes, so a second free is ignored. The lock count is not
    // consulted.
    live_buffers().erase(as_handle(buffer));
    DisposeHandle(as_handle(buffer));
}

int32_t my_BufferSpaceProc() { return static_cast<int32_t>(GetAmountOfMemoryAvailableForPluginToUse()); }
void my_ReserveSpaceProc(int32_t) {}

int32_t buffer_lock_count(OrvImageBuffer* buffer) {
    // -1 means the buffer is not in the set.
    return handed_out(buffer) ? lock_count_of(as_handle(buffer)) : -1;
}

// ---- handle suite

void Prep_HandleProcS(ImagePluginProgress*, HandleProcs& procs) {
    procs.handleProcsVersion = kOrvHandleProcsVersion;
    procs.numHandleProcs = kOrvHandleProcsCount;
    procs.newProc = my_NewPIHandleProc;
    procs.disposeProc = my_DisposePIHandleProc;
    procs.getSizeProc = my_GetPIHandleSizeProc;
    procs.setSizeProc = my_SetPIHandleSizeProc;
    procs.lockProc = my_LockPIHandleProc;
    procs.unlockProc = my_UnlockPIHandleProc;
    procs.recoverSpaceProc = my_RecoverSpaceProc;
    procs.disposeRegularHandleProc = my_DisposeRegularHandleProc;
}

void DisposeRoutineDescriptors_HandleProcS(ImagePluginProgress*, HandleProcs& procs) {
    // Only the version and count are cleared; the procedure pointers stay in the table.
    procs.handleProcsVersion = 0;
    procs.numHandleProcs = 0;
}

OrvImageHandle my_NewPIHandleProc(int32_t size) {
    if (size < 0) return nullptr;
    // Unlike the buffers, the new block is not cleared and carries no count.
    return NewHandle(size);
}

void my_DisposePIHandleProc(OrvImageHandle h) {
    if (h != nullptr) DisposeHandle(h);
}

int32_t my_GetPIHandleSizeProc(OrvImageHandle h) { return h == nullptr ? 0 : static_cast<int32_t>(GetHandleSize(h)); }

int16_t my_SetPIHandleSizeProc(OrvImageHandle h, int32_t size) {
    if (h == nullptr || size < 0) return -1;
    SetHandleSize(h, size);
    // Read straight after the resize, since a later memory call would replace the result.
    return MemError();
}

// Locking only follows the handle and counts nothing. A resize may move the block, so the pointer
// must be fetched again after one.
char* my_LockPIHandleProc(OrvImageHandle h, uint8_t) { return h == nullptr ? nullptr : *h; }
void my_UnlockPIHandleProc(OrvImageHandle) {}
void my_RecoverSpaceProc(int32_t) {}
void my_DisposeRegularHandleProc(OrvImageHandle) {}

void BlockClear(unsigned char* p, unsigned n) {
    if (p != nullptr && n > 0) std::memset(p, 0, n);
}

} // namespace Zantiq::Orvella::Plugins::Host
