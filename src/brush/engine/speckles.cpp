/*
 * Replaces the engine's speckle points with those unpacked from a resource record; the old set is
 * freed first, so a failed load leaves a null pointer and a count of 0.
 */
#include "brush/engine/speckles.h"

#include <cmath>
#include <cstring>
#include <new>

#include "brush/engine/engine_state.h"
#include "platform/classic/memory.h"
#include "resources/resource_manager.h"

namespace Zantiq::Orvella::Brush {

bool install_speckle_fpu(brush_engine& e) {
    speckle_set& set = e.speckles;
    delete[] set.points;
    set.points = nullptr;
    set.count = 0;
    const int16_t file = e.context.main_rsrcid;
    if (file <= 0) return false;
    const ResFileRefNum previous = CurResFile();
    UseResFile(file);
    if (CurResFile() != file) return false;
    Handle h = Get1Resource(FourCC("PST2"), 1);
    UseResFile(previous);
    if (h == nullptr) return false;
    // Once detached, the handle is no longer the resource file's, so each path below must dispose
    // of it.
    DetachResource(h);
    const Size size = GetHandleSize(h);
    int16_t count = 0;
    if (size >= 2) std::memcpy(&count, *h, 2);
    // Points are three 32-bit values after the count; a short record is refused.
    if (count <= 0 || size < 2 + Size(count) * 12) {
        DisposeHandle(h);
        return false;
    }
    speckle_point* points = new (std::nothrow) speckle_point[size_t(count)];
    if (points == nullptr) {
        DisposeHandle(h);
        return false;
    }
    double sum = 0.0;
    for (int i = 0; i < count; ++i) {
        uint32_t v[3];
        // Copied because the values start 2 bytes in and may be misaligned.
        std::memcpy(v, *h + 2 + i * 12, 12);
        // Dividing by 2^32 keeps coordinates in [0, 1): 0x80000000 becomes 0.5.
        points[i] = {v[0] / 4294967296.0, v[1] / 4294967296.0};
        // The third value is a squared distance: 0x40000000 is 0.25 and adds 0.5.
        sum += std::sqrt(v[2] / 4294967296.0);
    }
    DisposeHandle(h);
    set.points = points;
    set.count = count;
    set.avg_min_dist = sum / count;
    set.scale = std::sqrt(double(count));
    return true;
}

} // namespace Zantiq::Orvella::Brush
