/*
 * Holds the conversions, storage and session logic for four tracking numbers that live in
 * Brush::glbDynamics, with optional counterparts in the current brush definition. Samples go
 * through SampleStrokeMeasure, whose derived control values reach setSources and then liveUpdate,
 * which writes either the globals or the variant and rebuilds the pressure table. The session
 * snapshots both places when constructed, so revert can restore them whatever scope was edited.
 * Values cross between 16.16 integers, plain floats and control units, where the velocity scale is
 * divided by 100 and the pressure power is a logarithm.
 */
#include "brushparams/brush_tracking.h"

#include "brush/engine/chosen_brush.h"
#include "brushparams/brush_parameters.h"
#include "brush/engine/brush_dynamics.h"
#include "brush/engine/engine_context.h"
#include "brushparams/brush_calibration.h"
#include "platform/core/main_thread.h"
#include "platform/services/app_services.h"
#include "platform/strings/kvo_string.h"
#include "script/spooler.h"
#include "utility/fixed.h"
#include "utility/hls.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Zantiq::Orvella::BrushParams::BrushTracking {
namespace {

// Numerator for half_power: (average / highest)^p = 1/2 solves to p = -ln 2 / ln(average /
// highest). An average at a quarter of the highest gives 0.5; equal values would divide by ln 1 =
// 0, so derive excludes them first.
constexpr double kLn2 = 0.6931471805599453;

// Copying bytes avoids any alignment demand on the record pointer.
int32_t read_int(const uint8_t* at) {
    int32_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

void write_int(uint8_t* at, int32_t v) { std::memcpy(at, &v, sizeof v); }

// The exponent p with (average / highest)^p = 1/2, rounded to 16.16.
double half_power(double average, double highest) { return round_fixed(-kLn2 / std::log(average / highest)); }

} // namespace

// The cast drops the fraction left after adding one half: 1.39 becomes 91095.54 and then 91095.
int32_t to_fixed(double value) {
    const double v = value * 65536.0 + 0.5;
    // Tested before the clamp, which would let NaN through to an integer cast with undefined
    // behaviour.
    if (std::isnan(v)) return 0;
    return int32_t(std::clamp(v, -2147483648.0, 2147483647.0));
}

double round_fixed(double value) { return double(to_fixed(value)) / 65536.0; }

bool decode_record(const uint8_t* data, std::size_t size, TrackingValues& out) {
    if (data == nullptr || size < kRecordSize) return false;
    out.vscale = read_int(data);
    out.vpower = read_int(data + 4);
    out.pscale = read_int(data + 8);
    out.ppower = read_int(data + 12);
    return true;
}

// Offsets must match decode_record, or records already stored would load with their values
// swapped.
std::array<uint8_t, kRecordSize> encode_record(const TrackingValues& values) {
    std::array<uint8_t, kRecordSize> body{};
    write_int(body.data(), values.vscale);
    write_int(body.data() + 4, values.vpower);
    write_int(body.data() + 8, values.pscale);
    write_int(body.data() + 12, values.ppower);
    return body;
}

TrackingValues global_values() {
    return TrackingValues{Brush::glbDynamics.vscale, Brush::glbDynamics.vpower,
                          Brush::glbDynamics.pscale, Brush::glbDynamics.ppower};
}

// Assigns the four fields and nothing more; liveUpdate and revert follow it with
// rebuild_pressure_table.
void set_global_values(const TrackingValues& values) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Brush::glbDynamics.vscale = values.vscale;
    Brush::glbDynamics.vpower = values.vpower;
    Brush::glbDynamics.pscale = values.pscale;
    Brush::glbDynamics.ppower = values.ppower;
}

void get_BTST_resource() {
    TrackingValues values;
    auto* services = _AppServices();
    void** handle = nullptr;
    unsigned long size = 0;
    if (services && services->GetByOstAndId(kRecordType, kRecordId, handle, size) && handle) {
        // A short body counts as no record: the defaults stay.
        TrackingValues stored;
        if (decode_record(static_cast<const uint8_t*>(*handle), size, stored)) values = stored;
    }
    // Released only after decode_record has copied the integers out of the handle's memory.
    if (services && handle) services->DisposeResourceHandle(handle);
    set_global_values(values);
}

// Writes whatever the globals hold at this moment, so ok must apply the dialog's values before
// calling it.
bool put_BTST_resource() {
    auto* services = _AppServices();
    if (!services) return false;
    void** handle = services->NewResourceHandle(kRecordSize);
    if (!handle || !*handle) return false;
    const auto body = encode_record(global_values());
    std::memcpy(*handle, body.data(), body.size());
    const bool written = services->UpdateByOstAndId(handle, kRecordType, kRecordId, TKvoStringUTF8());
    services->DisposeResourceHandle(handle);
    return written;
}

// The variant's floats need converting to 16.16, while the globals are already in that form.
void rebuild_pressure_table(const BrushDef::BrushDefinition& variant) {
    if (variant.use_brush_tracking)
        CSpooler::getInstance()->tableCalc(true, to_fixed(variant.brush_tracking_pscale),
                                           to_fixed(variant.brush_tracking_ppower));
    else
        CSpooler::getInstance()->tableCalc(true, Brush::glbDynamics.pscale,
                                           Brush::glbDynamics.ppower);
}

// ---- the sample stroke ----

int feedback_hue(int32_t velocity) {
    // 4915200 is 75.0 in 16.16. That speed gives 65536 / 257, cut to 255, and half of it gives
    // 127. The result passes 255 only from 65792 / 257 = 256 on, about 75.3 pixels per tick, and
    // then wraps to 0.
    const int hue = int(std::trunc(std::trunc(double(velocity) / 4915200.0 * 65536.0) / 257.0));
    return hue > 255 ? 0 : hue;
}

std::optional<BrushTrackingPoint> SampleStrokeMeasure::add(const TrackingSample& s) {
    if (!m_haveReference) {
        m_reference = s;
        m_haveReference = true;
        return std::nullopt;
    }
    // A sample with no movement or no elapsed time leaves the reference alone, so the next
    // distance is still measured from the older point.
    if ((s.h == m_reference.h && s.v == m_reference.v) || s.time == m_reference.time) return std::nullopt;
    const int32_t distance = Utility::FixedVectorLength(s.h - m_reference.h, s.v - m_reference.v);
    // The tick difference shifted to 16.16 in 32 bits, as the pen store keeps it.
    const int32_t ticks = int32_t(uint32_t(int64_t(s.time) - int64_t(m_reference.time)) << 16);
    // Both operands are 16.16, so the quotient is scaled back up: 10 pixels in 2 ticks gives
    // 327680, or 5.0. A gap whose low 16 bits are zero shifts to 0 ticks and is marked -1 instead
    // of dividing by zero.
    const double velocity = ticks == 0 ? -1.0 : std::trunc(double(distance) / double(ticks) * 65536.0);
    // Moved before the range check, so a sample rejected there still becomes the start of the next
    // interval.
    m_reference = s;
    if (velocity < 0.0 || velocity > 2147483647.0) return std::nullopt;
    const int32_t v = int32_t(velocity);
    m_highestVelocity = std::max(m_highestVelocity, v);
    m_highestPressure = std::max(m_highestPressure, s.pressure);
    m_velocitySum += v;
    m_pressureSum += s.pressure;
    ++m_count;
    const uint32_t word = (uint32_t(feedback_hue(v)) << 24) | 0x00FF8000u;
    const uint32_t color = uint32_t(Utility::hsv2rgb(CPixel(word)));
    return BrushTrackingPoint{s.h / 65536.0, s.v / 65536.0, 5.0 * s.pressure / 65536.0, color};
}

// Each pair is handled separately and keeps its current values when the average equals the
// highest. Speeds of 5 and 15 pixels per tick average 10, giving a scale of 0.15 and a power of
// about 1.71.
SourceValues SampleStrokeMeasure::derive(const SourceValues& current) const {
    SourceValues out = current;
    if (m_count == 0) return out;
    const double averageVelocity = m_velocitySum / m_count;
    const double averagePressure = m_pressureSum / m_count;
    if (averageVelocity != double(m_highestVelocity) && m_highestVelocity > 0) {
        out.vscale = std::min(100.0f, std::max(0.1f, float(m_highestVelocity / 65536.0))) / 100.0f;
        out.vpower = float(std::min(4.0, std::max(0.0, half_power(averageVelocity, m_highestVelocity))));
    }
    if (averagePressure != double(m_highestPressure) && m_highestPressure > 0) {
        out.pscale = float(std::min(1.0, std::max(0.001, m_highestPressure / 65536.0)));
        // The control holds the logarithm, so an average at half the highest gives power 1 and
        // stores 0.
        out.ppower = float(std::log(std::min(100.0, std::max(0.0, half_power(averagePressure, m_highestPressure)))));
    }
    return out;
}

// ---- the dialog's session ----

SourceValues sources_of(const TrackingValues& values) {
    // Inverse of liveUpdate's global conversion: 0x40000 is 4.0 and shows as 0.04, and a power of
    // 2.23 shows as about 0.802.
    return SourceValues{float(values.vscale) / 65536.0f / 100.0f, float(values.vpower / 65536.0),
                        float(values.pscale / 65536.0), float(std::log(values.ppower / 65536.0))};
}

SourceValues sources_of_variant(const BrushDef::BrushDefinition& b) {
    return SourceValues{float(round_fixed(b.brush_tracking_vscale) / 100.0), float(round_fixed(b.brush_tracking_vpower)),
                        float(round_fixed(b.brush_tracking_pscale)),
                        float(std::log(round_fixed(b.brush_tracking_ppower)))};
}

// Both the globals and the variant's fields are saved whichever scope is given, because setScope
// may switch later and revert restores both.
BrushTrackingSession::BrushTrackingSession(Scope scope) : m_scope(scope) {
    ORVELLA_ASSERT_MAIN_THREAD();
    const BrushDef::BrushDefinition& b = Brush::ChosenBrush::get().definition();
    m_globalSnapshot = global_values();
    m_variantFlag = b.use_brush_tracking;
    m_variantValues[0] = b.brush_tracking_vscale;
    m_variantValues[1] = b.brush_tracking_vpower;
    m_variantValues[2] = b.brush_tracking_pscale;
    m_variantValues[3] = b.brush_tracking_ppower;
    m_sources = scope == Scope::Variant ? sources_of_variant(b) : sources_of(m_globalSnapshot);
}

void BrushTrackingSession::setSources(const SourceValues& values) {
    if (values == m_sources) return;
    m_sources = values;
    liveUpdate(m_scope);
}

// Returns true once a sample counted, even if the derived values equal the current ones and
// setSources therefore applies nothing.
bool BrushTrackingSession::applySampleStroke(const std::vector<TrackingSample>& samples) {
    SampleStrokeMeasure measure;
    for (const TrackingSample& s : samples) measure.add(s);
    if (measure.count() == 0) return false;
    setSources(measure.derive(m_sources));
    return true;
}

void BrushTrackingSession::liveUpdate(Scope scope) {
    const SourceValues& s = m_sources;
    if (scope == Scope::Global) {
        TrackingValues values;
        values.vscale = to_fixed(double(s.vscale * 100.0f));
        values.vpower = to_fixed(s.vpower);
        values.pscale = to_fixed(s.pscale);
        values.ppower = to_fixed(std::exp(double(s.ppower)));
        set_global_values(values);
        // A variant with its own values keeps its pressure response.
        rebuild_pressure_table(Brush::ChosenBrush::get().definition());
    } else if (scope == Scope::Variant) {
        // Stores plain units, undoing the control forms: 0.04 becomes 4.0 and the power is
        // exponentiated. Setting the flag is what makes rebuild_pressure_table choose these values
        // over the globals.
        change_definition([&s](BrushDef::BrushDefinition& b) {
            b.brush_tracking_pscale = float(round_fixed(s.pscale));
            b.brush_tracking_ppower = float(round_fixed(std::exp(double(s.ppower))));
            b.brush_tracking_vscale = float(round_fixed(100.0 * s.vscale));
            b.brush_tracking_vpower = float(round_fixed(s.vpower));
            b.use_brush_tracking = 1;
        });
        CSpooler::getInstance()->tableCalc(true, to_fixed(s.pscale), to_fixed(std::exp(double(s.ppower))));
        brush_calibration_ui().Update();
    }
}

void BrushTrackingSession::revert() {
    set_global_values(m_globalSnapshot);
    change_definition([this](BrushDef::BrushDefinition& b) {
        b.use_brush_tracking = m_variantFlag;
        b.brush_tracking_vscale = m_variantValues[0];
        b.brush_tracking_vpower = m_variantValues[1];
        b.brush_tracking_pscale = m_variantValues[2];
        b.brush_tracking_ppower = m_variantValues[3];
    });
    // Runs after both restores, since the restored flag decides which pressure pair the table is
    // built from.
    rebuild_pressure_table(Brush::ChosenBrush::get().definition());
    brush_calibration_ui().Update();
}

// revert leaves m_sources alone, so the dialog's values can be applied again, this time only in
// the final scope. Calling liveUpdate directly skips the equality test in setSources, so
// confirming in variant scope sets the variant's flag even when no control moved.
bool BrushTrackingSession::ok() {
    revert();
    liveUpdate(m_scope);
    if (m_scope == Scope::Global) return put_BTST_resource();
    return true;
}

void BrushTrackingSession::cancel() { revert(); }

} // namespace Zantiq::Orvella::BrushParams::BrushTracking
