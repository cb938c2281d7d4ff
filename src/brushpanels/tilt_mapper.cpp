// The hard-media tilt mapper: a logistic transition between the variant's
// transition start and finish, blended with a straight line near the ends,
// kept as a table of one entry per degree of tilt.
#include "brushpanels/tilt_mapper.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brushdef/brush_definition.h"

#include <cmath>
#include <new>

namespace {

// 1 / 1.571 to nine places: a finish of 1.571 radians maps to 1.
constexpr double kTiltPerRadian = 0.636537237;
constexpr double kTiltCurveBase = 2.718281828459045;

// Read from the chosen brush on each call, not kept, which is how GetMappedTilt notices another
// brush or an edited variant.
double tilt_transition_start() {
    return double(Brush::ChosenBrush::get().definition().transition_start);
}
double tilt_transition_finish() {
    return double(Brush::ChosenBrush::get().definition().transition_finish);
}

} // namespace

// A failed allocation leaves the table null; rebuild then does nothing and GetMappedTilt returns
// its input unchanged.
CTiltMapper::CTiltMapper() : lut(new (std::nothrow) double[91]) { rebuild(); }

double CTiltMapper::MapTiltToTransitionPoints(double t) {
    std::lock_guard<std::mutex> hold(mutex);
    return weight(t);
}

// The caller holds the mutex, since this writes the cached pair. The mutex is not recursive, so
// code holding it calls this and rebuild, not the public methods.
double CTiltMapper::weight(double t) {
    const double S = tilt_transition_start(), F = tilt_transition_finish();
    cachedStart = S;
    cachedFinish = F;
    double g = S * kTiltPerRadian, e = F * kTiltPerRadian;
    double w = e - g;
    // An empty or reversed transition is widened to 0.01 so that span cannot be zero: start and
    // finish both at 0.5 become 0.49 to 0.5.
    if (w <= 0.0) {
        if (e > 0.01) {
            g = e - 0.01;
            w = e - g;
        } else if (g < 0.99) {
            e = g + 0.01;
            w = e - g;
        }
    }
    const double m = 0.2 * w;
    const double a = g - m;
    const double span = (m + e) - a;
    // The range is stretched by a fifth at each end and mapped to z from 5 to -5, so r runs from
    // about 0.007 to 0.993 and is 0.5 midway.
    const double z = (10.0 / span) * (a - t) + 5.0;
    const double r = 1.0 / (std::pow(kTiltCurveBase, z) + 1.0);
    if (g < 0.2 && e > 0.8) {
        const double k = t < g + w / 2.0 ? 5.0 * g : 5.0 * (1.0 - e);
        return k * r + (1.0 - k) * t;
    }
    if (g < 0.2) {
        if (t >= e) return r;
        // The logistic's share grows from 0 at g = 0 to 1 at g = 0.2, where it meets the unblended
        // case; g = 0.1 mixes both equally.
        const double k = 5.0 * g;
        return k * r + (1.0 - k) * (0.97 * t / e);
    }
    if (e > 0.8) {
        if (!(t > g)) return r;
        const double k = 5.0 * (1.0 - e);
        return k * r + (1.0 - k) * (1.0 - 0.97 * (1.0 - t) / (1.0 - g));
    }
    return r;
}

void CTiltMapper::UpdateTiltLUT() {
    std::lock_guard<std::mutex> hold(mutex);
    rebuild();
}

void CTiltMapper::rebuild() {
    if (!lut || lutSize < 1) return;
    const double step = 1.0 / double(lutSize - 1);
    double t = 0.0;
    for (int i = 0; i < lutSize; ++i) {
        lut[i] = weight(t);
        t += step;
    }
}

double CTiltMapper::GetMappedTilt(double t) {
    std::lock_guard<std::mutex> hold(mutex);
    if (std::fabs(cachedStart - tilt_transition_start()) > 1e-5 || std::fabs(cachedFinish - tilt_transition_finish()) > 1e-5) {
        if (!lut) return t;
        rebuild();
    }
    if (!lut) return t;
    // Adding a half rounds to the nearest entry: t = 0.5 gives 45.5 and so entry 45.
    const double scaled = t * 90.0 + 0.5;
    // Not a number falls on the first entry.
    int index = scaled > 0.0 ? (scaled < 90.0 ? int(scaled) : 90) : 0;
    if (index > 90) index = 90;
    return lut[index];
}
