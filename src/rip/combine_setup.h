// Per-thread composite state of the raster store: each OpenMP thread slot holds the span
// procedure, opacity and coordinate callback chosen for the layer being composited, and the
// dissolve position of that thread.
#pragma once

#include "rip/combine_methods.h"

namespace Zantiq::Orvella::RIP {

// Coordinate callback of a slot, told the picture column and row of a span's first pixel.
typedef void (*RIPCombineCoordsProc)(int x, int y);

// The composite set-up operations of the store's entry object, which takes them over as a base
// (all static). "Slots in range": inside an OpenMP parallel region the calling thread's own
// slot; outside one, every slot. Getters read the calling thread's slot.
class RIPFloatCombine {
public:
    // Builds the per-thread tables with one slot per OpenMP thread (the maximum thread count
    // now): no procedure, opacity 0, no callback, dissolve position (1, 1).
    static void InitializeFloatCombine();
    // Frees the tables; the getters then answer null and 0.
    static void FinalizeFloatCombine();
    // Number of slots of the tables (0 before InitializeFloatCombine).
    static int FloatCombineSlotCount();

    // Chooses the procedure for a layer's method, opacity and masks and stores it, the opacity
    // and the coordinate callback in each slot in range. A method number that names no method
    // is rejected: the slots get RIP_fc_zero_opacity (the layer changes nothing) and the
    // result is false. True otherwise.
    static bool float_combine_setup(unsigned short opacity, bool viewMask, short method,
                                    bool useSourceMask, bool invertSourceMask,
                                    bool useDestinationMask, bool invertDestinationMask,
                                    bool destinationAlpha, bool noViewMask);
    // The same for a vector shape: always the mask_flat variant and no coordinate callback.
    // Gel cover (25) is not available to shapes and is rejected like an unknown number.
    static bool float_combine_setup_shapes(unsigned short opacity, short method);

    static void SetFloatCombineOpacity(unsigned short opacity);
    static unsigned short GetFloatCombineOpacity();
    static void SetFloatCombineProc(RIPCombineProc proc);
    // Null before the slot's first set-up.
    static RIPCombineProc GetFloatCombineProc();
    // Calls the coordinate callback of each slot in range that has one with (x, y).
    static void SetCombineCoordinates(int x, int y);
    // Dissolve position (1, 1) in the slots in range.
    static void ResetDissolveSeed();

protected:
    static RIPCombineProc* float_combine_proc;
    static unsigned short* float_combine_opacity;
    static RIPCombineCoordsProc* set_combine_coords;
};

// Sets the dissolve position (the hash position of the next dissolve pixel) of the slots in
// range. Each thread slot keeps a position of its own, so dissolve spans composited on several
// threads at once do not disturb one another.
void SetDissolvePosition(int x, int y);
// Dissolve position of the calling thread's slot; (1, 1) before InitializeFloatCombine.
void GetDissolvePosition(int& x, int& y);

} // namespace Zantiq::Orvella::RIP
