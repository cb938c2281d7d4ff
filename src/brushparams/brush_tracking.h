// The program's global brush tracking values (how raw pen speed and pressure
// become the 0 to 1 inputs of brush expressions), their stored 'BTST' record,
// and the Brush Tracking dialog's model: values derived from a sample stroke,
// applied live, stored or reverted, globally or for the current variant.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "brushdef/brushdef_forward.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::BrushParams::BrushTracking {

// The four tracking numbers in 16.16: velocity scale (pixels per tick at
// which the velocity input ends its range), velocity power, pressure scale
// (raw pressure that counts as full) and pressure power. The defaults apply
// when no record is stored.
struct TrackingValues {
    int32_t vscale = 0x40000; // 4.0
    int32_t vpower = 91095;   // 1.39
    int32_t pscale = 0x10000; // 1.0
    int32_t ppower = 146145;  // 2.23
    bool operator==(const TrackingValues&) const = default;
};

inline constexpr uint32_t kRecordType = 0x42545354u; // 'BTST'
inline constexpr short kRecordId = 0;
inline constexpr std::size_t kRecordSize = 16;

// The record body: the four values as signed 32-bit integers in this
// machine's byte order. A body shorter than 16 bytes is refused (false, out
// unchanged); bytes past the 16th are ignored.
bool decode_record(const uint8_t* data, std::size_t size, TrackingValues& out);
std::array<uint8_t, kRecordSize> encode_record(const TrackingValues& values);

// The global values in force. Setting them hands the velocity pair to the
// brush engine and rebuilds the pen's pressure table from the pressure pair.
TrackingValues global_values();
void set_global_values(const TrackingValues& values);

// Reads the stored record into the global values, or the defaults when
// there is none or its body is too short (run once at start-up).
void get_BTST_resource();
// Writes the global values as the stored record; false when the record
// could not be written (the values still apply until the program quits).
bool put_BTST_resource();

// The pressure table rebuilt with force from the current variant's own
// values when it uses them, else from the global pressure pair.
void rebuild_pressure_table(const BrushDef::BrushDefinition& variant);

// 16.16 of a float as the whole part of value x 65536 + 0.5, held to the
// 32-bit range (no number counts as 0).
int32_t to_fixed(double value);
// A value rounded to the nearest 16.16 step.
double round_fixed(double value);

// ---- the dialog's model ----

// Which values the dialog edits: the global ones or the current variant's.
enum class Scope : int { Global = 0, Variant = 1 };

// The four values as the dialog's controls hold them: the velocity scale
// divided by 100, the velocity power, the pressure scale and the natural
// logarithm of the pressure power.
struct SourceValues {
    float vscale = 0.04f;
    float vpower = 1.39f;
    float pscale = 1.0f;
    float ppower = 0.8020016f;
    bool operator==(const SourceValues&) const = default;
};

// One pen sample of a sample stroke: 16.16 pixel position, 16.16 pressure
// (0 to 1) and a time stamp in ticks.
struct TrackingSample {
    int32_t h = 0;
    int32_t v = 0;
    int32_t pressure = 0;
    int32_t time = 0;
};

// The feedback dab the scratch pad draws for a counted sample.
struct BrushTrackingPoint {
    double h = 0;
    double v = 0;
    double size = 0;
    uint32_t color = 0;
    bool operator==(const BrushTrackingPoint&) const = default;
};

// Measures a sample stroke's speed and pressure sample by sample.
class SampleStrokeMeasure {
public:
    // Takes the next sample; answers the feedback dab when it was counted.
    std::optional<BrushTrackingPoint> add(const TrackingSample& sample);
    int count() const { return m_count; }
    // The controls' values after the stroke, starting from current: the
    // velocity pair changes only when the average speed is below the
    // highest, the pressure pair only when the average pressure is.
    SourceValues derive(const SourceValues& current) const;

private:
    bool m_haveReference = false;
    TrackingSample m_reference;
    int32_t m_highestVelocity = -65536;
    int32_t m_highestPressure = -65536;
    double m_velocitySum = 0.0;
    double m_pressureSum = 0.0;
    int m_count = 0;
};

// The feedback dab's hue byte for a 16.16 speed: 255 at 75 pixels per tick,
// 0 again above.
int feedback_hue(int32_t velocity);

// The dialog's state between opening and closing: the snapshot taken at
// opening, the controls' values and their scope. Every edit applies live.
class BrushTrackingSession {
public:
    // Takes the snapshot and sets the controls from the scope's values.
    explicit BrushTrackingSession(Scope scope);

    Scope scope() const { return m_scope; }
    // A new scope takes effect at the next value change and at OK.
    void setScope(Scope scope) { m_scope = scope; }
    const SourceValues& sources() const { return m_sources; }
    // A change of the controls' values; applies live when any differs.
    void setSources(const SourceValues& values);
    // A finished sample stroke; false (nothing changed) without a counted sample.
    bool applySampleStroke(const std::vector<TrackingSample>& samples);

    // OK: the scope then held keeps the dialog's values, the other returns
    // to its snapshot, and only the global scope writes the record (its
    // answer; true in variant scope).
    bool ok();
    // Cancel: everything back to the snapshot.
    void cancel();

private:
    void liveUpdate(Scope scope);
    void revert();

    Scope m_scope;
    SourceValues m_sources;
    TrackingValues m_globalSnapshot;
    uint8_t m_variantFlag = 0;
    float m_variantValues[4] = {};
};

// Opens the Brush Tracking dialog in a scope: what the calibration panel's
// button reaches. The program registers the one that shows the window; the
// headless default opens nothing.
class ITrackingDialogs {
public:
    virtual ~ITrackingDialogs() = default;
    virtual bool open(Scope) { return false; }
};
using TrackingDialogs = Registered<ITrackingDialogs>;

// The controls' values of the global values and of a variant's own floats.
SourceValues sources_of(const TrackingValues& values);
SourceValues sources_of_variant(const BrushDef::BrushDefinition& variant);

} // namespace Zantiq::Orvella::BrushParams::BrushTracking
