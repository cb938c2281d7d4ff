#include "brush/engine/pen_set.h"
#include <string>
#include "resources/progress.h"

#include <omp.h>

#include <algorithm>
#include <cstring>

#include "brush/engine/aa_pen.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/pen_geometry.h"
#include "platform/classic/memory.h"
#include "picture/memory_info.h"
#include "utility/memory_blocks.h"

namespace Zantiq::Orvella::Brush {

namespace {

void alert(short number) {
    EngineStrokeHost::get().stop_alert(number);
}

// Marks the built set as not matching any variant, so the next comparison
// forces a rebuild.
void invalidate_built(ActiveBrush& brush) {
    brush.built_bdef.radius = 0.0f;
    brush.built_bdef.min_radius_fraction = 0.0f;
}

} // namespace

uint64_t compute_brush_size(const brush_def_record& b, int16_t& n_rad, int16_t& n_ang,
                            int16_t& n_squeeze, int16_t& width, int16_t& height, Rect& well) {
    pen_steps steps;
    n_rad = n_ang = n_squeeze = 0;
    width = height = 0;
    if (!compute_pen_steps(b, steps)) return 0;
    n_rad = steps.n_rad_steps;
    n_ang = steps.n_ang_steps;
    n_squeeze = steps.n_squeeze_steps;
    const bool empty = b.thinness == 0.0f || b.radius == 0.0f;
    uint64_t total = 0;
    for (int s = 0; s < n_squeeze; ++s) {
        int32_t x, y;
        do_squeeze_step(steps, s, x, y);
        for (int r = 0; r < n_rad; ++r) {
            const int32_t radius = radius_of_step(steps, r);
            const int n = phases_for(b.dab_type, steps, radius, x, y);
            uint64_t pen = 536;
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    pen_header h;
                    if (!aa_pen_dab_shape(b, b.dab_type, radius, x, y, double(j) / n, double(i) / n,
                                          h))
                        continue;
                    if (!empty) pen += uint64_t(h.height) * uint64_t(h.width) + 8;
                    height = std::max(height, h.height);
                    width = std::max(width, h.width);
                    const Rect d = {int16_t(-h.hot_spot_v), int16_t(-h.hot_spot_h),
                                    int16_t(h.height - h.hot_spot_v), int16_t(h.width - h.hot_spot_h)};
                    well.top = std::min(well.top, d.top);
                    well.left = std::min(well.left, d.left);
                    well.bottom = std::max(well.bottom, d.bottom);
                    well.right = std::max(well.right, d.right);
                }
            // Every angle step has pens of the same sizes.
            total += pen * uint64_t(n_ang);
        }
    }
    return total;
}

void dispose_brush(built_pen_set& set) {
    if (set.pen_vector) {
        for (int k = 0; k < set.nvector; ++k)
            dispose_aa_pen(set.pen_vector[k]);
        DisposePtr(reinterpret_cast<Ptr>(set.pen_vector));
    }
    set.pen_vector = nullptr;
}

int build_brush(brush_engine& e, ActiveBrush& brush, Handle* captured,
                const wchar_t* progress_title) {
    built_pen_set& set = e.pens;
    brush_def_record& b = brush.bdef;
    if (b.dab_type == 4 && (captured == nullptr || *captured == nullptr)) {
        EngineVariantHost::get().try_reuse_dab_from_current_variant();
        alert(292);
        b.dab_type = 0;
    }
    if (b.dab_type >= 8 || b.stroke_type == 3) {
        brush.built_bdef = b;
        return kBuildDone;
    }
    pen_steps steps;
    if (!compute_pen_steps(b, steps)) {
        alert(11);
        return kBuildNoMemory;
    }

    // Size the set; the old one stays intact until the new one fits.
    int16_t n_rad, n_ang, n_sq, width, height;
    Rect well = {0, 0, 0, 0};
    const uint64_t bytes = compute_brush_size(b, n_rad, n_ang, n_sq, width, height, well);
    set.clone_buf_height = height;
    set.clone_buf_width = width;
    set.wellbuf_rect = well;
    const uint64_t total = bytes + compute_brush_buffers_size(e);
    const int64_t count = int64_t(n_rad) * n_ang * n_sq;
    if (total > Picture::memory_budget() / 10 * 8 || count > 32767 ||
        !Picture::prepare_memory(total)) {
        alert(11);
        return kBuildNoMemory;
    }
    dispose_brush(set);

    auto** pens =
        reinterpret_cast<aa_pen**>(Utility::FullNewPtr(int(count * int64_t(sizeof(aa_pen*)))));
    if (pens == nullptr) {
        invalidate_built(brush);
        alert(11);
        return kBuildNoMemory;
    }
    std::memset(pens, 0, size_t(count) * sizeof(aa_pen*));
    set.pen_vector = pens;
    set.nvector = int32_t(count);
    set.n_rad_steps = n_rad;
    set.n_ang_steps = n_ang;
    set.n_squeeze_steps = n_sq;

    uint8_t water[512];
    const bool wet_method = b.pen_type >= 41 && b.pen_type <= 45 && b.stroke_type != 3;
    if (wet_method || b.profile == 5)
        for (int i = 0; i < 512; ++i) water[i] = water_profile(i / 16.0, 6.0);

    auto index = [&](int s, int a, int r) { return (s * n_ang + a) * n_rad + r; };
    // Allocation pass, on this thread.
    for (int s = 0; s < n_sq; ++s) {
        int32_t x, y;
        do_squeeze_step(steps, s, x, y);
        for (int a = 0; a < n_ang; ++a)
            for (int r = 0; r < n_rad; ++r) {
                const int32_t radius = radius_of_step(steps, r);
                int32_t pen_bytes = 0;
                aa_pen* pen = allocate_aa_pen(b, radius, x, y,
                                              int16_t(phases_for(b.dab_type, steps, radius, x, y)),
                                              pen_bytes);
                if (pen == nullptr) {
                    dispose_brush(set);
                    invalidate_built(brush);
                    alert(11);
                    return kBuildNoMemory;
                }
                pens[index(s, a, r)] = pen;
            }
    }

    // Fill pass: one pen per thread at a time; the level with the most
    // steps is spread over the threads. The pens are filled from a copy of
    // the variant and the inputs taken here.
    const brush_def_record variant = b;
    pen_fill_inputs inputs = current_pen_fill_inputs(e, variant);
    const auto base_angle = b.base_angle;
    const int dab_type = b.dab_type;
    const double variant_radius = double(b.radius);
    auto fill = [&](int s, int a, int r) {
        int32_t x, y, angle, forward[4], inverse[4];
        do_squeeze_step(steps, s, x, y);
        do_angular_step(steps, base_angle, a, x, y, angle, forward, inverse);
        const int32_t radius = radius_of_step(steps, r);
        const int32_t scale =
            int32_t(double(radius) / (variant_radius * 65536.0) * 65536.0);
        aa_pen* pen = pens[index(s, a, r)];
        make_aa_pen(&pen, captured, radius, angle, x, y,
                    int16_t(phases_for(dab_type, steps, radius, x, y)), water, scale, forward,
                    inverse, steps.squeeze_active, inputs);
    };
    // The angle steps (each with all its sizes) are filled a group at a time,
    // every pen by one thread; between groups the calling thread advances
    // the progress display by one increment per finished angle step and
    // hears a cancel.
    const bool shown = progress_title != nullptr;
    if (shown) wk_start(std::wstring(progress_title));
    const int angle_steps = int(n_sq) * n_ang;
    const int group = std::max(1, omp_get_max_threads());
    const double increment = 1.0 / angle_steps;
    bool cancelled = false;
    for (int first = 0; first < angle_steps && !cancelled; first += group) {
        const int last = std::min(angle_steps, first + group);
        const int pens_in_group = (last - first) * n_rad;
        // Each pen is made from the steps, the captured shape and the
        // inputs taken above (the copy of the variant, the speckle set,
        // which stays still while the calling thread is in the region).
#pragma omp parallel for schedule(dynamic, 1)
        for (int k = 0; k < pens_in_group; ++k) {
            const int step = first + k / n_rad;
            fill(step / n_ang, step % n_ang, k % n_rad);
        }
        if (shown && wk_fraction(float(last * increment), true)) cancelled = true;
    }
    if (shown) wk_done();
    if (cancelled) {
        dispose_brush(set);
        invalidate_built(brush);
        return kBuildCancelled;
    }

    if (!allocate_brush_buffers(e)) {
        dispose_brush(set);
        invalidate_built(brush);
        alert(11);
        return kBuildNoMemory;
    }
    brush.built_bdef = b;
    return kBuildDone;
}

} // namespace Zantiq::Orvella::Brush
