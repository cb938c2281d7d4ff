// Composite set-up: the per-thread slots of procedure, opacity, coordinate callback and
// dissolve position, and the choice of one span procedure per layer.
#include "rip/combine_setup.h"

#include "rip/combine_kernels.h"

#include <omp.h>

namespace Zantiq::Orvella::RIP {

// One span procedure is chosen per layer, ahead of the pixel work, and left with its opacity and
// coordinate callback in slots that are later read by thread number. InitializeFloatCombine has to
// come first; without tables the setters do nothing and the getters return fixed defaults. Outside
// a parallel region a set-up reaches every slot, inside one only the caller's, so threads can then
// hold different set-ups. All four tables have the same length, slot_count, which also tells
// whether they exist.
RIPCombineProc* RIPFloatCombine::float_combine_proc = nullptr;
unsigned short* RIPFloatCombine::float_combine_opacity = nullptr;
RIPCombineCoordsProc* RIPFloatCombine::set_combine_coords = nullptr;

namespace {

// Zero means that there are no tables; every access to a slot checks this first.
int slot_count = 0;
RIP::combine::DissolveSeed* dissolve_seeds = nullptr;

// The calling thread's slot, or -1 without tables. The tables have one slot per thread the
// program runs (the thread count is fixed before they are built).
int calling_slot() {
    if (slot_count == 0) return -1;
    int slot = omp_get_thread_num();
    // A thread numbered beyond the tables, as when the thread count is raised after they were
    // built, is treated as having no slot.
    return slot < slot_count ? slot : -1;
}

// Runs f(slot) on each slot in range: the calling thread's inside a parallel region, every
// slot outside one.
template <class F> void for_slots_in_range(F f) {
    if (slot_count == 0) return;
    // This is false in a region run by a single thread, so every slot is written there, the
    // caller's included.
    if (omp_in_parallel()) {
        int slot = calling_slot();
        if (slot >= 0) f(slot);
        return;
    }
    for (int slot = 0; slot < slot_count; ++slot)
        f(slot);
}

// Variant from the mask switches (each "invert" counts only with its "use").
CombineVariant choose_variant(bool useSourceMask, bool invertSourceMask, bool useDestinationMask,
                              bool invertDestinationMask, bool destinationAlpha) {
    using V = CombineVariant;
    // An inverted destination mask that is not in use still gives 0 (flat). The three arrays below
    // must keep the order of this index.
    int dest = !useDestinationMask ? 0 : invertDestinationMask ? 2 : 1; // flat, norm, inv
    static constexpr V kUnmask[3] = {V::unmask_flat, V::unmask_norm, V::unmask_inv};
    static constexpr V kInvmask[3] = {V::invmask_flat, V::invmask_norm, V::invmask_inv};
    static constexpr V kMask[3] = {V::mask_flat, V::mask_norm, V::mask_inv};
    if (!useSourceMask) return kUnmask[dest];
    if (invertSourceMask) return kInvmask[dest];
    // The floating-point form needs a plain source mask and no destination mask; with an inverted
    // source mask, destinationAlpha is ignored and invmask_flat results.
    if (dest == 0 && destinationAlpha) return V::mask_flat_alpha;
    return kMask[dest];
}

// Writes a set-up's values into the slots in range through the protected tables.
struct RIPFloatCombineStore : RIPFloatCombine {
    static void store(unsigned short opacity, RIPCombineProc proc, RIPCombineCoordsProc coords) {
        for_slots_in_range([&](int slot) {
            float_combine_opacity[slot] = opacity;
            // Stored even when null, so that a dissolve layer's callback does not outlast its
            // set-up.
            set_combine_coords[slot] = coords;
            float_combine_proc[slot] = proc;
        });
    }
};

} // namespace

// May be called again: the old tables are released first, and all earlier set-ups are lost with
// them.
void RIPFloatCombine::InitializeFloatCombine() {
    FinalizeFloatCombine();
    int n = omp_get_max_threads();
    if (n < 1) n = 1;
    // The trailing parentheses zero the slots: null procedures and callbacks, opacity 0.
    float_combine_proc = new RIPCombineProc[n]();
    float_combine_opacity = new unsigned short[n]();
    set_combine_coords = new RIPCombineCoordsProc[n]();
    dissolve_seeds = new RIP::combine::DissolveSeed[n];
    // Set last, so that the tables count as present only once all four are allocated.
    slot_count = n;
}

// Harmless without tables, since deleting null does nothing. No thread may be using its slot at
// this time, as nothing here locks.
void RIPFloatCombine::FinalizeFloatCombine() {
    slot_count = 0;
    delete[] float_combine_proc;
    float_combine_proc = nullptr;
    delete[] float_combine_opacity;
    float_combine_opacity = nullptr;
    delete[] set_combine_coords;
    set_combine_coords = nullptr;
    delete[] dissolve_seeds;
    dissolve_seeds = nullptr;
}

int RIPFloatCombine::FloatCombineSlotCount() {
    return slot_count;
}

// The result says only whether the method exists; a procedure is stored either way. Opacity 0 is
// decided first, then the mask view, then the method, so unused number 7 with viewMask at opacity
// 0x8000 stores RIP_fc_viewmask_flat and still returns false.
bool RIPFloatCombine::float_combine_setup(unsigned short opacity, bool viewMask, short method,
                                          bool useSourceMask, bool invertSourceMask,
                                          bool useDestinationMask, bool invertDestinationMask,
                                          bool destinationAlpha, bool noViewMask) {
    CombineFamily family{};
    bool known = CombineFamilyOfMethod(method, opacity, family);
    RIPCombineProc proc;
    RIPCombineCoordsProc coords = nullptr;
    if (opacity == 0) {
        proc = RIP_fc_zero_opacity;
    } else if (viewMask && !destinationAlpha && !noViewMask) {
        proc = opacity == 0xFFFF ? RIP_fc_max_viewmask_flat : RIP_fc_viewmask_flat;
    } else if (!known) {
        // Never leave a stale or null procedure for a method that does not exist.
        proc = RIP_fc_zero_opacity;
    } else {
        proc = CombineProcedure(family,
                                choose_variant(useSourceMask, invertSourceMask, useDestinationMask,
                                               invertDestinationMask, destinationAlpha));
        if (method == Umbral::MergeModes::alg_dissolve) coords = SetDissolvePosition;
    }
    RIPFloatCombineStore::store(opacity, proc, coords);
    return known;
}

// Shapes take no mask switches, so the variant is fixed, and gelcover is refused like an unknown
// number. Dissolve gets no callback here, so SetCombineCoordinates does not move its position.
bool RIPFloatCombine::float_combine_setup_shapes(unsigned short opacity, short method) {
    CombineFamily family{};
    bool known = CombineFamilyOfMethod(method, opacity, family) &&
                 method != Umbral::MergeModes::alg_gelcover;
    RIPCombineProc proc;
    if (opacity == 0 || !known)
        proc = RIP_fc_zero_opacity;
    else
        proc = CombineProcedure(family, CombineVariant::mask_flat);
    RIPFloatCombineStore::store(opacity, proc, nullptr);
    return known;
}

// The procedure is not chosen again. A normal layer set up at 0xFFFF keeps its `max` procedure,
// whose integer variants ignore the opacity, so a lower value needs a new float_combine_setup.
void RIPFloatCombine::SetFloatCombineOpacity(unsigned short opacity) {
    for_slots_in_range([&](int slot) { float_combine_opacity[slot] = opacity; });
}

unsigned short RIPFloatCombine::GetFloatCombineOpacity() {
    int slot = calling_slot();
    return slot >= 0 ? float_combine_opacity[slot] : 0;
}

void RIPFloatCombine::SetFloatCombineProc(RIPCombineProc proc) {
    for_slots_in_range([&](int slot) { float_combine_proc[slot] = proc; });
}

// Null without a slot, and also before the first set-up.
RIPCombineProc RIPFloatCombine::GetFloatCombineProc() {
    int slot = calling_slot();
    return slot >= 0 ? float_combine_proc[slot] : nullptr;
}

void RIPFloatCombine::SetCombineCoordinates(int x, int y) {
    for_slots_in_range([&](int slot) {
        // Outside a parallel region SetDissolvePosition itself writes every slot, so with 8
        // dissolve slots the same position is written 64 times, with the same result.
        if (set_combine_coords[slot] != nullptr) set_combine_coords[slot](x, y);
    });
}

void RIPFloatCombine::ResetDissolveSeed() {
    SetDissolvePosition(1, 1);
}

void SetDissolvePosition(int x, int y) {
    for_slots_in_range([&](int slot) {
        dissolve_seeds[slot].x = x;
        dissolve_seeds[slot].y = y;
    });
}

void GetDissolvePosition(int& x, int& y) {
    int slot = calling_slot();
    // Without a slot the answer is 1, 1, the position that ResetDissolveSeed sets.
    x = slot >= 0 ? dissolve_seeds[slot].x : 1;
    y = slot >= 0 ? dissolve_seeds[slot].y : 1;
}

// The pointer leads into the shared table, so it is valid only until the tables are next built or
// released; callers must allow for null.
RIP::combine::DissolveSeed* RIP::combine::calling_thread_dissolve_seed() {
    int slot = calling_slot();
    return slot >= 0 ? &dissolve_seeds[slot] : nullptr;
}

} // namespace Zantiq::Orvella::RIP
