// The brush definition record: comparison, predicates, the plug-in block
// rules, the attribute table's operations and the old packed record's entry.
#include "brushdef/brush_definition.h"

#include "brushdef/attribute_table.h"
#include "brushdef/brush_definition_neighbours.h"
#include "utility/fixed.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Utility = Zantiq::Orvella::Utility;

namespace Zantiq::Orvella::BrushDef {

namespace {

bool one_of(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// The tolerance is absolute, not relative. From 128 upward neighbouring floats are more than 1e-5
// apart, so there any difference counts, while 0.000001 and 0.000009 are equal. Two infinities of
// the same sign subtract to NaN and so compare equal too.
bool reals_differ(float a, float b) {
    // A NaN on either side compares equal; exactly 1e-5 apart is equal.
    const float d = std::fabs(a - b);
    return d > 1e-5f;
}

// Only the enabled value of each entry decides, and the first mismatch ends the loop.
bool notEqualAudioExpressionParameters(const BrushDefinitionPacked::AudioExpression& a,
                                       const BrushDefinitionPacked::AudioExpression& b) {
    for (int i = 0; i < BrushDefinitionPacked::AudioExpression::kCount; ++i)
        if (a.entry(i).enabled != b.entry(i).enabled) return true;
    return false;
}

// Byte 0 holds the length and the text follows without a terminator. The lengths are compared
// first, so memcmp reads the same count from both sides, and leftover bytes behind a shorter name
// do not matter. Two empty names are equal.
bool pascal_equal(const unsigned char* a, const unsigned char* b) {
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

// Differs from method_driven only for types 6 and 7, which are accepted here and refused there.
// Both comparisons let negative types through.
bool plugin_dab_type(int dab_type) { return dab_type < 8 || one_of(dab_type, {48, 49, 50, 52}); }
bool method_driven(int dab_type) { return dab_type < 6 || one_of(dab_type, {48, 49, 50, 52}); }

// The bytes of a field that a row of the attribute table names.
template <class T>
T& field_at(BrushDefinition& d, const BrushAttribute& a) {
    // The cast to the packed base comes first because the row's offset is counted from the start
    // of that base, not of the derived object. Nothing checks T against the field, so the caller
    // must pick the type that fits the row's codec.
    return *reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(static_cast<BrushDefinitionPacked*>(&d)) + a.offset);
}
template <class T>
const T& field_at(const BrushDefinition& d, const BrushAttribute& a) {
    return *reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(static_cast<const BrushDefinitionPacked*>(&d)) + a.offset);
}

// The plain real fields compared with a tolerance: every float row of the
// table but the version.
bool compare_reals(const BrushDefinition& a, const BrushDefinition& b) {
    for (const BrushAttribute& row : brush_attributes()) {
        // Angle rows hold plain floats as well, so they share the tolerance; rows of other codecs
        // must not be read as float and are left to the caller.
        if (row.codec != BrushCodec::kFloat && row.codec != BrushCodec::kAngle) continue;
        if (row.number == 0) continue;
        if (reals_differ(field_at<float>(a, row), field_at<float>(b, row))) return true;
    }
    return false;
}

} // namespace

// Returns at the first difference found. Because reals are compared with a tolerance, equality
// does not carry over: 0 equals 0.000008 and 0.000008 equals 0.000016, yet 0 and 0.000016 differ.
// Do not build a sort order or a hash on it.
bool BrushDefinition::operator!=(const BrushDefinition& o) const {
    if (!pascal_equal(variant_name, o.variant_name)) return true;
    if (compare_reals(*this, o)) return true;
    // Integers, enumerations, flag sets and flags exactly, by the table; the
    // plug-in blocks, names and audio flags are not part of that walk.
    for (const BrushAttribute& row : brush_attributes()) {
        if (row.number == 143 || row.number == 144) continue; // compared last
        // The codecs are grouped by the width of their field: two bytes, then four, then one. A
        // codec placed in the wrong group would read part of a neighbouring field or miss part of
        // its own, so keep the groups in step with the types used in set_attribute.
        switch (row.codec) {
        case BrushCodec::kShort:
        case BrushCodec::kBrushSource:
        case BrushCodec::kStrokeType:
        case BrushCodec::kPenType:
        case BrushCodec::kLiquidInkType:
        case BrushCodec::kColorVariabilityType:
        case BrushCodec::kZDrawingType:
        case BrushCodec::kZDrawingMask:
        case BrushCodec::kSpringGeometry:
            if (field_at<int16_t>(*this, row) != field_at<int16_t>(o, row)) return true;
            break;
        case BrushCodec::kDabType:
        case BrushCodec::kDabFlags:
        case BrushCodec::kBehaviorFlags:
        case BrushCodec::kPenControlFlags:
        case BrushCodec::kProfile:
        case BrushCodec::kBrushControlFlags:
        case BrushCodec::kBrushControlFlags2:
        case BrushCodec::kColor:
            if (field_at<int32_t>(*this, row) != field_at<int32_t>(o, row)) return true;
            break;
        case BrushCodec::kFlag:
        case BrushCodec::kCloneType:
        case BrushCodec::kCloneFlags:
        case BrushCodec::kAnimator:
            if (field_at<uint8_t>(*this, row) != field_at<uint8_t>(o, row)) return true;
            break;
        // Float and angle rows land here because compare_reals has already handled them. A newly
        // added codec also lands here and stays out of the comparison until it gets a case above.
        default: break;
        }
    }
    if (notEqualAudioExpressionParameters(audio, o.audio)) return true;
    return substitution_table != o.substitution_table || substitution_index != o.substitution_index;
}

// ---- predicates ---------------------------------------------------------------

bool BrushDefinition::uses_methods() const {
    // Type 7 passes here although method_driven refuses it. Stroke type 3 rules out only these low
    // types: type 48 with stroke type 3 still returns true through the list below.
    if (dab_type < 8 && stroke_type != 3 && dab_type != 6) return true;
    if (dab_type == 18 && brush_source == 5) return true;
    return one_of(dab_type, {26, 27, 28, 29, 44, 45, 46, 48, 49, 50, 52});
}

bool BrushDefinition::is_eraser_method() const { return one_of(pen_type, {15, 16, 19, 20, 40}); }

// Both conditions are needed: bit 2 of the mask and a drawing type of 3, 4 or 5. Type 4 with mask
// 1 gives false.
bool BrushDefinition::is_impasto_paper_or_original_luminance_or_weaving_luminance() const {
    return (z_drawing_mask & 2) && z_drawing_type >= 3 && z_drawing_type <= 5;
}

bool BrushDefinition::is_LBM_watercolor() const {
    // Type 30 is left out here, though the water colour and wet tests below include it, and
    // negative types are excluded, unlike in method_driven.
    const bool dab = (dab_type >= 0 && dab_type <= 5) || (dab_type >= 26 && dab_type <= 29) ||
                     (dab_type >= 44 && dab_type <= 46) || one_of(dab_type, {48, 49, 50, 52});
    return dab && pen_type >= 25 && pen_type <= 29;
}

bool BrushDefinition::uses_grain() const {
    // Must stay first: these types refuse grain even with stroke type 3, which would otherwise
    // return true further down.
    if (one_of(dab_type, {6, 32, 33})) return false;
    const bool classic = dab_type < 8 || (dab_type == 18 && brush_source == 5) || one_of(dab_type, {48, 49, 50, 52});
    if (dab_type == 34) return true;
    // Types 48, 49 and 50 are settled here whatever their pen type. Of the four stamp types only
    // 52 gets as far as the pen list: with stroke type 0 and pen type 1, type 48 returns true and
    // type 52 false.
    if (one_of(dab_type, {36, 37, 38, 44, 45, 46, 48, 49, 50})) return true;
    if (stroke_type == 3) return true;
    if (!classic) return false;
    // Reached only by types below 8 other than 6, by type 18 with brush source 5, and by type 52,
    // all with a stroke type other than 3. For them the pen type alone decides.
    return !one_of(pen_type, {1, 2, 3, 11, 13, 15, 16, 19, 20, 23, 34, 35, 42});
}

bool BrushDefinition::uses_stroke_attributes() const {
    // The pen type is looked at first, and only for brushes that use methods; the dab type tests
    // that follow can still refuse a brush which passes this block.
    if (uses_methods()) {
        if (is_eraser_method() || pen_type == 17 || (pen_type >= 22 && pen_type <= 33) || pen_type == 44 ||
            pen_type == 45)
            return false;
        // Stroke type 3 lifts the refusal for pen types 41 to 43 only; 44 and 45 have already been
        // refused above whatever the stroke.
        if (pen_type >= 41 && pen_type <= 43 && stroke_type != 3) return false;
    }
    if (dab_type == 6 || (dab_type >= 20 && dab_type <= 24) || (dab_type >= 40 && dab_type <= 42)) return false;
    if ((dab_type < 6 || one_of(dab_type, {48, 49, 50, 52})) && stroke_type != 3 && pen_type >= 22 &&
        pen_type <= 29)
        return false;
    if ((dab_type >= 26 && dab_type <= 30) || (dab_type >= 44 && dab_type <= 46)) return false;
    return true;
}

bool BrushDefinition::isUsingAudioExpression() const {
    for (int i = 0; i < AudioExpression::kCount; ++i)
        if (audio.entry(i).isOn()) return true;
    return false;
}

bool BrushDefinition::is_dynamic_stamp_brush() const { return one_of(dab_type, {48, 49, 50, 52}); }

// Type 6 is an eraser whatever its pen type, while the method-driven types depend on the pen type.
// Stroke type 3 overrides both.
bool BrushDefinition::is_eraser_brush() const {
    return stroke_type != 3 && (dab_type == 6 || (method_driven(dab_type) && is_eraser_method()));
}

// Not simply the opposite of is_eraser_brush: with stroke type 3 both return false.
bool BrushDefinition::uses_color_expression() const { return stroke_type != 3 && !is_eraser_brush(); }

bool BrushDefinition::uses_hard_media() const { return one_of(dab_type, {0, 4, 6}) && stroke_type != 3; }

// One limit below 1 is enough. Values of exactly 1 or above do not count as squeeze.
bool BrushDefinition::uses_squeeze() const {
    return max_x_squeeze < 1.0f || max_y_squeeze < 1.0f || min_x_squeeze < 1.0f || min_y_squeeze < 1.0f;
}

bool BrushDefinition::use_deformable_media() const {
    return one_of(dab_type, {8, 9, 10, 11, 20, 21, 22, 23, 26, 27, 28, 29, 32, 33, 52});
}

// The behaviour bit alone is not enough; it has an effect only on a dab type that
// use_deformable_media lists.
bool BrushDefinition::is_deformable_brush() const { return (behavior_flags & 0x400000) && use_deformable_media(); }

bool BrushDefinition::uses_angle_variance() const {
    return (dab_type < 8 && dab_type != 2 && dab_type != 3) || is_dynamic_stamp_brush();
}

bool BrushDefinition::uses_resat() const {
    return stroke_type != 3 && !one_of(dab_type, {15, 20, 21, 22, 23, 24, 32, 33, 34, 40, 41, 42});
}

bool BrushDefinition::uses_jitter() const {
    // A list of exceptions, so a dab type not named here uses jitter. Of the stamp types, 52 is
    // absent from the list and therefore does.
    return !one_of(dab_type, {16, 18, 34, 36, 37, 38, 40, 41, 42, 44, 45, 46, 48, 49, 50});
}

bool BrushDefinition::uses_feature_size() const {
    return one_of(dab_type, {8, 9, 10, 11, 20, 21, 22, 23, 26, 27, 28, 29, 32, 33});
}

bool BrushDefinition::uses_airbrush_controls() const { return one_of(dab_type, {13, 14, 15, 16, 24, 30}); }

bool BrushDefinition::is_flat_brush() const { return one_of(dab_type, {9, 21, 27, 33}); }

bool BrushDefinition::uses_head_rotation() const {
    return one_of(dab_type, {0, 4, 6, 8, 9, 10, 20, 21, 22, 26, 27, 28, 32, 33, 34});
}

bool BrushDefinition::is_liquid_ink_brush() const {
    return (dab_type >= 20 && dab_type <= 24) || (dab_type >= 40 && dab_type <= 42);
}

bool BrushDefinition::is_v7_water_color_computed_brush() const {
    const bool wc = (dab_type >= 26 && dab_type <= 30) || (dab_type >= 44 && dab_type <= 46);
    // Pen type 23 is left out on purpose of this test only: is_v7_water_color_brush accepts it for
    // method-driven types. Type 26 with pen type 23 fails both, type 0 with pen type 23 and stroke
    // type 0 passes the wider one.
    return wc && (pen_type == 22 || pen_type == 24);
}

bool BrushDefinition::is_v7_water_color_brush() const {
    return is_v7_water_color_computed_brush() ||
           (method_driven(dab_type) && stroke_type != 3 && pen_type >= 22 && pen_type <= 24);
}

bool BrushDefinition::takes_pen_types() const { return method_driven(dab_type); }

bool BrushDefinition::is_water_color_brush() const {
    // For these dab types the answer does not depend on pen or stroke type; the line below applies
    // both to the method-driven types.
    if ((dab_type >= 26 && dab_type <= 30) || (dab_type >= 44 && dab_type <= 46)) return true;
    return method_driven(dab_type) && stroke_type != 3 && pen_type >= 22 && pen_type <= 29;
}

bool BrushDefinition::is_wet_brush() const {
    if ((dab_type >= 26 && dab_type <= 30) || (dab_type >= 44 && dab_type <= 46)) return true;
    if (!method_driven(dab_type)) return false;
    // Adds pen type 30 to what is_water_color_brush accepts, and for that pen type stroke type 3
    // does not matter.
    return pen_type == 30 || (stroke_type != 3 && pen_type >= 22 && pen_type <= 29);
}

bool BrushDefinition::is_plugin_brush() const {
    // Either number can mark a plug-in, a pen type from 100 or a stroke type from 10, but only on
    // a method-driven dab type. On type 9, pen type 100 gives false.
    return method_driven(dab_type) && (pen_type >= 100 || stroke_type >= 10);
}

bool BrushDefinition::using_animator(int expression) const {
    // The selectors are gathered by hand, so a new animator field has to be added here or a brush
    // that uses it will not be found.
    const int8_t selectors[] = {
        radius_animator, angle_animator, feature_size_animator, flow_animator, jitter_animator,
        opacity_animator, grain_animator, graduation_animator, bleed_animator, resat_animator,
        depth_animator, rank1_animator, rank2_animator, rank3_animator, volume_animator,
        particle_wind_strength_animator, particle_wind_direction_animator,
        particle_global_noise_animator, particle_local_noise_animator,
        particle_spring_stiffness_animator, particle_orbit_gravity_animator,
        particle_emission_jitter_animator, dynamic_stamp_speckle_thickness_animator,
    };
    for (int8_t s : selectors)
        if (int(s) == expression) return true;
    return false;
}

bool BrushDefinition::using_jitter_or_jitter_animators() const {
    // The main jitter counts only where the dab type uses it, the separate ones below count on any
    // type. With type 16, a jitter of 0.5 alone gives false, while an angle_jitter of 0.1 gives
    // true.
    if (uses_jitter() && jitter > 0.0f) return true;
    for (float j : {radius_jitter, angle_jitter, feature_size_jitter, flow_jitter, opacity_jitter, grain_jitter,
                    graduation_jitter, depth_jitter})
        if (j > 0.0f) return true;
    return false;
}

// ---- other operations ------------------------------------------------------------

bool BrushDefinition::get_default_multicore() const {
    // The tests run from general to specific. The plug-in names are consulted only for dab types
    // below 8, other than 2, with a pen type of 100 or more; everything else is settled by the
    // first three lines.
    if (one_of(dab_type, {2, 13, 14, 15, 16, 24})) return false;
    if (dab_type >= 8) return true;
    if (pen_type < 100) return true;
    static const char* const kSingleCorePlugins[] = {
        "XQZ WQK Graphic Print Brush", "XQZ WQK Add Grain Brush", "XQZ WQK Blur Brush",
        "XQZ WQK Comb Brush",          "XQZ WQK Relief Brush",    "XQZ WQK Sharpen Brush",
        "XQZ WQK Confusion Brush",
    };
    for (const char* name : kSingleCorePlugins) {
        const size_t n = std::strlen(name);
        // The length byte must match as well, so a longer identifier that merely begins with a
        // listed name does not count. Case and spaces matter.
        if (identifier[0] == n && std::memcmp(identifier + 1, name, n) == 0) return false;
    }
    return true;
}

// Keeps the plug-in block only when flag 0x100 is set and the dab type can carry a plug-in. With
// the flag set but dab type 9, the identifier, resource type and private data are all cleared.
void BrushDefinition::zero_pcf_plugin_brush() {
    if ((pen_control_flags & 0x100) && plugin_dab_type(dab_type)) return;
    std::memset(identifier, 0, sizeof identifier);
    res_type = 0;
    std::memset(private_data, 0, sizeof private_data);
}

// The same rule for the pf_ block, governed by flag 0x200, so either block can be kept while the
// other is cleared.
void BrushDefinition::zero_pcf_plugin_floater() {
    if ((pen_control_flags & 0x200) && plugin_dab_type(dab_type)) return;
    std::memset(pf_identifier, 0, sizeof pf_identifier);
    pf_res_type = 0;
    std::memset(pf_private_data, 0, sizeof pf_private_data);
}

namespace {
// Unaligned reads of the old record, in the machine's byte order.
int32_t old_int32(const unsigned char* record, size_t offset) {
    int32_t v;
    std::memcpy(&v, record + offset, sizeof v);
    return v;
}
} // namespace

// Checks the record, converts it into a copy, then overlays the name, jitters and plug-in blocks
// read straight from fixed offsets, and assigns the copy back at the end. The size is tested only
// once, so kOldBrushRecordSize must cover every offset used below, up to the two bytes at 450. On
// failure only the error state is touched here.
bool BrushDefinition::open_resource(const unsigned char* record, size_t size, const unsigned char* name) {
    if (!record || size < kOldBrushRecordSize) {
        error(kBrushErrorTruncatedRecord);
        return false;
    }
    IOldBrushRecordReader& reader = Registered<IOldBrushRecordReader>::get();
    if (!reader.available()) {
        error(kBrushErrorNoOldRecordReader);
        return false;
    }
    // Converted into a copy: a record the reader refuses changes nothing.
    BrushDefinition d = *this;
    if (!reader.convert(record, d)) {
        // A refused record gives the same code as an absent reader, so callers cannot tell the two
        // apart by it.
        error(kBrushErrorNoOldRecordReader);
        return false;
    }
    // The name is length-prefixed and is cut to what fits behind the length byte. A null name
    // gives an empty one, and the copy below is then skipped so that null is not read.
    const size_t n = name ? std::min<size_t>(name[0], sizeof variant_name - 1) : 0;
    d.variant_name[0] = static_cast<unsigned char>(n);
    if (n) std::memcpy(d.variant_name + 1, name + 1, n);
    uint16_t control_flags;
    std::memcpy(&control_flags, record + 450, sizeof control_flags);
    // Byte 322 is the length byte of the plug-in identifier, so an empty identifier skips the
    // lookup. This runs before the blocks are copied: whatever set_brush_type leaves in the
    // identifier, resource type or private data is replaced by the record's own values below.
    if ((control_flags & 0x100) && record[322] != 0)
        Registered<IPluginBrushes>::get().set_brush_type(record + 322, &d);
    // The old record stores these as 16.16 fixed point: 32768 becomes 0.5 and 65536 becomes 1.0.
    d.h_jitter = float(old_int32(record, 230)) / 65536.0f;
    d.s_jitter = float(old_int32(record, 234)) / 65536.0f;
    d.v_jitter = float(old_int32(record, 238)) / 65536.0f;
    // Thirty-two bytes are one length byte and up to 31 characters.
    std::memcpy(d.identifier, record + 322, 32);
    d.res_type = old_int32(record, 354);
    std::memcpy(d.private_data, record + 358, 32);
    std::memcpy(d.pf_identifier, record + 242, 32);
    d.pf_res_type = old_int32(record, 274);
    std::memcpy(d.pf_private_data, record + 278, 32);
    // A length byte beyond the identifier's capacity is cut to it.
    if (d.identifier[0] > 31) d.identifier[0] = 31;
    if (d.pf_identifier[0] > 31) d.pf_identifier[0] = 31;
    // The copy started from this object and may carry an error from an earlier call, which the
    // assignment below would bring back.
    d.last_error = kBrushErrorNone;
    *this = d;
    return true;
}

// ---- attribute table ------------------------------------------------------------

bool BrushDefinition::string_to_sub_element_number(const char* name, int16_t& number) const {
    // Names must match exactly, including case. When none does, number keeps its value and no
    // error is raised, so the caller has to test the result.
    for (const BrushGroup& g : brush_groups())
        if (std::strcmp(name, g.name) == 0) {
            number = g.number;
            return true;
        }
    return false;
}

bool BrushDefinition::string_to_attribute_number(const char* name, int16_t group, int16_t& number) {
    if (const BrushAttribute* row = brush_attribute(group, name)) {
        number = row->number;
        return true;
    }
    // Indexed by group: an unknown name in group 0 reports 6, in group 8 reports 14, in group 11
    // reports 15. Group 13 and numbers outside 0 to 16 raise no error, but the name is still noted
    // and the result is still false.
    static const int kUnknownError[17] = {6, 7, 8, 9, 10, 11, 12, 13, 14, 2, 2, 15, 16, 2, 2, 2, 2};
    if (group >= 0 && group <= 16 && group != 13) error(kUnknownError[group]);
    note_error_name(name);
    return false;
}

namespace {
// Stores a text as a length-prefixed string cut to the field's capacity; the
// reader hands it over as UTF-8 of a document decoded as ISO-8859-1, so each
// character goes back to its one byte.
void copy_name(unsigned char* field, size_t capacity, const char* text) {
    size_t n = 0;
    // Capacity counts characters only, so the field needs one more byte for the length in front.
    // Longer text is cut silently.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p && n < capacity; ++p) {
        unsigned char c = *p;
        // Example: C3 A9 gives 3 shifted to C0, joined with 29, so E9. At the end of the text p[1]
        // is the terminator, which fails the continuation test, so the loop does not run past it.
        // Other bytes are copied unchanged.
        if ((c == 0xC2 || c == 0xC3) && (p[1] & 0xC0) == 0x80) {
            c = static_cast<unsigned char>(((c & 0x03) << 6) | (p[1] & 0x3F));
            ++p;
        }
        field[1 + n++] = c;
    }
    field[0] = static_cast<unsigned char>(n);
}
} // namespace

// Looks up the row by number, and its codec picks both the parser and the field type. An ignored
// number succeeds without touching anything; an unknown one returns false without raising an error
// here.
bool BrushDefinition::set_attribute(int16_t number, const char* text) {
    if (number == kIgnoredAttribute) return true;
    const BrushAttribute* row = brush_attribute(number);
    if (!row) return false;
    const BrushAttribute& a = *row;
    switch (a.codec) {
    case BrushCodec::kFloat: {
        float& f = field_at<float>(*this, a);
        if (!string_to_float(f, text)) return false;
        // Only a radius that parsed gets this far, and the rule may replace the value just read
        // with a rounded one.
        if (number == 10) apply_radius_rule();
        // The brush tracking values are clamped to their ranges.
        static const float kLow[] = {0.0f, 0.0f, 0.0f, 0.01f}, kHigh[] = {100.0f, 4.0f, 1.0f, 100.0f};
        // The limits are indexed by number minus 156, so both arrays need one entry for each
        // number from 156 to 159. A 9 read for 157 becomes 4, and a 0 read for 159 becomes 0.01.
        if (number >= 156 && number <= 159) f = std::min(std::max(f, kLow[number - 156]), kHigh[number - 156]);
        return true;
    }
    case BrushCodec::kAngle: return string_to_float(field_at<float>(*this, a), text, true);
    case BrushCodec::kShort: return string_to_short(field_at<int16_t>(*this, a), text);
    case BrushCodec::kFlag: return string_to_bool(field_at<uint8_t>(*this, a), text);
    case BrushCodec::kAudioFlag: return string_to_bool(field_at<bool>(*this, a), text);
    case BrushCodec::kColor: return string_to_color(field_at<uint32_t>(*this, a), text);
    case BrushCodec::kCloneType: return string_to_clone_type(field_at<uint8_t>(*this, a), text);
    case BrushCodec::kCloneFlags: return string_to_clone_flags(field_at<uint8_t>(*this, a), text);
    case BrushCodec::kAnimator: return string_to_animator(field_at<int8_t>(*this, a), text);
    case BrushCodec::kColorVariabilityType:
        return string_to_color_variability_type(field_at<int16_t>(*this, a), text);
    case BrushCodec::kResType: return string_to_res_type(field_at<int32_t>(*this, a), text);
    case BrushCodec::kHex44: return string_to_hex_data(&field_at<unsigned char>(*this, a), 44, text);
    case BrushCodec::kBrushControlFlags: return string_to_brush_control_flags(field_at<int32_t>(*this, a), text);
    case BrushCodec::kBrushControlFlags2: return string_to_brush_control_flags2(field_at<int32_t>(*this, a), text);
    case BrushCodec::kDabType: return string_to_dab_type(field_at<int32_t>(*this, a), text);
    case BrushCodec::kDabFlags: return string_to_dab_flags(field_at<int32_t>(*this, a), text);
    case BrushCodec::kBrushSource: return string_to_brush_source(field_at<int16_t>(*this, a), text);
    case BrushCodec::kStrokeType: return string_to_stroke_type(field_at<int16_t>(*this, a), text);
    case BrushCodec::kPenType: return string_to_pen_type(field_at<int16_t>(*this, a), text);
    case BrushCodec::kLiquidInkType: return string_to_liquid_ink_type(field_at<int16_t>(*this, a), text);
    case BrushCodec::kBehaviorFlags: return string_to_behavior_flags(field_at<int32_t>(*this, a), text);
    case BrushCodec::kPenControlFlags: return string_to_pen_control_flags(field_at<int32_t>(*this, a), text);
    case BrushCodec::kProfile: return string_to_profile(field_at<int32_t>(*this, a), text);
    case BrushCodec::kZDrawingType: return string_to_z_drawing_type(field_at<int16_t>(*this, a), text);
    case BrushCodec::kZDrawingMask: return string_to_z_drawing_mask(field_at<int16_t>(*this, a), text);
    case BrushCodec::kSpringGeometry: return string_to_spring_geometry(field_at<int16_t>(*this, a), text);
    case BrushCodec::kName65:
        // Copying a name cannot fail, so there is no parser result to pass on and the error is
        // cleared here. The field must hold 66 bytes, the length byte included.
        copy_name(&field_at<unsigned char>(*this, a), 65, text);
        last_error = kBrushErrorNone;
        return true;
    case BrushCodec::kName31:
        copy_name(&field_at<unsigned char>(*this, a), 31, text);
        last_error = kBrushErrorNone;
        return true;
    case BrushCodec::kIgnored: return true;
    // Such a row has no value to store, so an attempt to set it is refused.
    case BrushCodec::kEndElement: return false;
    }
    return false;
}

void BrushDefinition::apply_radius_rule() {
    // The brush in effect keeps the radius its size control can show: rounded
    // through the control's 16.16 logarithm. A radius without a logarithm
    // (zero, negative) is kept as read.
    IBrushSizeControl& size = Registered<IBrushSizeControl>::get();
    // Compares addresses, so a copy of the brush in effect is left alone. The negated test also
    // catches NaN, and the finite test keeps infinity from overflowing the integer conversion
    // below.
    if (size.brush_in_effect() != this || !(radius > 0.0f) || !std::isfinite(radius)) return;
    // For a radius of 10 the logarithm 2.302585 times 65536 is about 150902.2, stored as 150902.
    // The control receives this same number, and the radius is rebuilt from it, so the two agree.
    const int32_t log = int32_t(std::log(double(radius)) * 65536.0 + 0.5);
    size.set_size_log(log);
    radius = float(Utility::FixExp(log)) / 65536.0f;
}

void BrushDefinition::note_error_name(const char* name) {
    std::strncpy(error_name_, name ? name : "", sizeof error_name_ - 1);
    // strncpy writes no terminator when the name fills the buffer, so the last byte is set by
    // hand. A null name is stored as empty text.
    error_name_[sizeof error_name_ - 1] = 0;
}

// Returns a string literal for any number, so the result is not null and must not be freed. Named
// and plain codes share one switch, so giving a new constant a number already listed stops the
// build.
const char* brush_error_text(int error) {
    switch (error) {
    case kBrushErrorNone: return "no error";
    case kBrushErrorNotWellFormed: return "the document is not well-formed XML";
    // Apart from 2 shared by several groups, these are the codes that string_to_attribute_number
    // picks by group; a new code in its table needs a case here or it falls to the default text.
    case 2: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 15: case 16:
        return "an attribute unknown in its group";
    case kBrushErrorSpringGeometry: return "unknown spring geometry";
    case kBrushErrorNoGroup: return "the document has no brush group element";
    case kBrushErrorFlag: return "a flag is neither True nor False";
    case 17: return "unknown dab type";
    case 18: case 28: case 30: case 34: case 39: case 45: case 47: return "unknown flag name";
    case 19: case 29: case 31: case 35: case 40: case 46: case 48: return "malformed flag list";
    case 20: return "unknown brush source";
    case 21: case 24: return "malformed plug-in number";
    case 22: case 25: return "plug-in number above 100";
    case 23: return "unknown stroke type";
    case 26: return "unknown method";
    case 27: return "unknown liquid ink type";
    case 32: return "unknown profile";
    case 33: return "unknown impasto drawing type";
    case 36: return "unknown colour variability type";
    case 37: return "unknown expression source";
    case 38: return "unknown clone type";
    case 41: return "bad or short hexadecimal data";
    case 42: return "hexadecimal data too long";
    case 43: return "bad four-character code";
    case 44: return "four-character code too long";
    case 49: return "malformed colour";
    case 50: return "number out of range";
    case 51: return "malformed number";
    case 52: return "integer out of range";
    case 53: return "malformed integer";
    case kBrushErrorMissingRequired: return "a required attribute is missing";
    case kBrushErrorTruncatedRecord: return "the old brush record is shorter than its fields";
    case kBrushErrorNoOldRecordReader: return "old brush records cannot be read";
    case kBrushErrorStructure: return "an element inside a brush group";
    case kBrushErrorRead: return "the brush document could not be read";
    case kBrushErrorWrite: return "the brush document could not be written";
    case kBrushErrorTooLarge: return "the brush document is too large";
    case kBrushErrorDocumentType: return "a document type declaration is not allowed";
    default: return "unknown brush definition error";
    }
}

} // namespace Zantiq::Orvella::BrushDef
