/*
 * Carries the edits of seventeen brush sliders from their 16.16 globals into the current brush,
 * the controls and the script recording. Every entry point at the end passes a fixed table index
 * to one of three shared routines, and the slider's family picks the extra steps. ss_set takes a
 * value and stores it in the global first; ss_change and ss_respond take none and expect it there
 * already, written through the address that the stuffer functions return. ss_change handles a drag
 * in progress, and ss_respond finishes it by recording the value and rebuilding or refreshing what
 * the family needs.
 */
#include "brushparams/shape_sliders.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/dab_output.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brushdef/attribute_table.h"
#include "brushdef/brush_definition.h"
#include "brushdef/brush_settings_table.h"
#include "brushparams/brush_parameters.h"
#include "brushparams/color_variability.h"
#include "script/session.h"

#include <array>
#include <cstddef>

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace {

// What a family does besides storing its value (the steps differ by family).
enum shape_family : uint8_t { kSqueeze, kAngle, kAngleRange, kBristle, kScaleSize, kPlain, kPlacement, kCount };

// A slider of the family: the global it edits and the brush field it sets (a
// float, or a 16-bit count rounded from the global), whose row gives the
// script token it records under and the category that shows it, and the
// second category that shows it too (0: none).
struct shape_slider {
    shape_family family;
    // A 16.16 fixed-point number, so 65536 stands for 1.0, for counts as well.
    int32_t BrushParameterValues::*global;
    // Each row of the table sets exactly one of field and count and leaves the other null.
    float BrushDef::BrushDefinitionPacked::*field;
    int16_t BrushDef::BrushDefinitionPacked::*count;
    int16_t second_category;
};

using P = BrushDef::BrushDefinitionPacked;
// Must match the number of rows below: a larger value would add rows with null member pointers,
// and the loop in shape_slider_set_setting repeats the number as a literal.
constexpr std::size_t kShapeSliderCount = 17;
// A row's position is its identity. The functions at the end of the file name rows by number, so a
// row inserted or moved here would silently connect them to other sliders.
const shape_slider kShapeFamilies[kShapeSliderCount] = {
    {kSqueeze, &BrushParameterValues::global_thinness, &P::thinness, nullptr, 0},
    {kAngle, &BrushParameterValues::global_base_angle, &P::base_angle, nullptr, 0},
    {kAngleRange, &BrushParameterValues::global_delta_angle, &P::delta_angle, nullptr, 0},
    {kAngleRange, &BrushParameterValues::global_min_angle, &P::min_angle, nullptr, 0},
    {kBristle, &BrushParameterValues::global_rand_rad, &P::rand_rad, nullptr, 0},
    {kBristle, &BrushParameterValues::global_factor, &P::factor, nullptr, 0},
    {kBristle, &BrushParameterValues::global_speckle_scale, &P::speckle_scale, nullptr, 0},
    {kScaleSize, &BrushParameterValues::global_scale_size, &P::scale_size, nullptr, 0},
    {kPlain, &BrushParameterValues::global_advance, &P::advance, nullptr, 0},
    {kPlain, &BrushParameterValues::global_min_advance, &P::min_advance, nullptr, 0},
    {kPlacement, &BrushParameterValues::global_jitter, &P::jitter, nullptr, 0},
    {kCount, &BrushParameterValues::global_cja, nullptr, &P::clone_jitter_amount, 0},
    {kCount, &BrushParameterValues::global_cjtt, nullptr, &P::clone_jitter_time_threshold, 0},
    {kPlain, &BrushParameterValues::global_contact_angle, &P::contact_angle, nullptr, 0},
    {kPlain, &BrushParameterValues::global_bristle_scale, &P::bristle_scale, nullptr, 0},
    {kPlain, &BrushParameterValues::global_turn, &P::turn, nullptr, 0},
    {kCount, &BrushParameterValues::global_njitter, nullptr, &P::njitter, 283},
};

// Each slider's row, found by its field once.
const std::array<const BrushDef::BrushSetting*, kShapeSliderCount>& ss_rows() {
    // The lookup runs on the first call and its result is kept. The rows stand in the order of
    // kShapeFamilies, which ss_row depends on.
    static const std::array<const BrushDef::BrushSetting*, kShapeSliderCount> rows = BrushDef::brush_settings_of_fields(kShapeFamilies);
    return rows;
}
// The index comes from the address of s within kShapeFamilies, so s must refer to an element of
// that table; a copy of a row would give a meaningless index.
const BrushDef::BrushSetting& ss_row(const shape_slider& s) { return *ss_rows()[std::size_t(&s - kShapeFamilies)]; }
// Whether a value is stored as a count follows from the settings row, not from the family, which
// only chooses the steps around the storing.
bool ss_is_count(const shape_slider& s) { return ss_row(s).codec == BrushDef::BrushCodec::kShort; }

IBrushControls& ss_controls() { return Registered<IBrushControls>::get(); }
const BrushDef::BrushDefinition& ss_brush() { return Brush::ChosenBrush::get().definition(); }

// The 16-bit field of a count.
int16_t& ss_count(BrushDef::BrushDefinitionPacked& d, const shape_slider& s) {
    // The row's offset counts bytes from the start of the definition, hence the step through
    // unsigned char.
    return *reinterpret_cast<int16_t*>(reinterpret_cast<unsigned char*>(&d) + ss_row(s).offset);
}
int16_t ss_count(const shape_slider& s) {
    const BrushDef::BrushDefinitionPacked& d = ss_brush();
    return *reinterpret_cast<const int16_t*>(reinterpret_cast<const unsigned char*>(&d) + ss_row(s).offset);
}

// Copies the global into the field.
void ss_copy(const shape_slider& s) {
    const int32_t g = brush_parameter_values().*s.global;
    change_definition([&s, g](BrushDef::BrushDefinition& b) {
        // Counts are rounded to the nearest whole number, halves upwards: 2.5 is 163840, plus
        // 32768 makes 196608, and the shift gives 3; -1.5 gives -1. The 64-bit sum keeps the added
        // half from overflowing near the top of the 32-bit range.
        if (!ss_is_count(s)) brush_setting_float(b, ss_row(s)) = fixed_to_float(g);
        else ss_count(b, s) = int16_t((int64_t(g) + 32768) >> 16);
    });
}

// The value the controls are given: the rounded count in 16.16 for counts.
int32_t ss_shown(const shape_slider& s) {
    // For a count this reads the brush field, not the global, so the field must be up to date
    // before the controls are told. A global of 2.5 is shown as 3.0, that is 196608. Multiplying
    // rather than shifting keeps negative counts well defined.
    return ss_is_count(s) ? int32_t(ss_count(s)) * 65536 : brush_parameter_values().*s.global;
}

void ss_dispatch(const shape_slider& s, bool dragging) {
    ss_controls().update_fixed(ss_row(s).control.category, ss_shown(s), dragging);
    // Both categories receive the same value, so two controls showing one setting do not drift
    // apart.
    if (s.second_category) ss_controls().update_fixed(s.second_category, ss_shown(s), dragging);
}

void ss_record(const shape_slider& s) {
    // The script gets the global itself, unrounded: a count edited to 2.5 is recorded as 163840
    // although the controls show 3.0.
    rec_long_parameter_change(ss_row(s).control.script.token, brush_parameter_values().*s.global);
}

void ss_respond(int k) {
    const shape_slider& s = kShapeFamilies[k];
    // Counts are not copied again here; their field holds what ss_change or ss_set last wrote, and
    // that is what ss_dispatch shows below.
    if (s.family != kCount) ss_copy(s);
    ss_record(s);
    switch (s.family) {
    // The angle tells its controls the final value and then shares the rebuild and preview steps
    // of the squeeze and angle range families.
    case kAngle: ss_dispatch(s, false); [[fallthrough]];
    case kSqueeze:
    case kAngleRange:
        standard_build_test(true, false);
        ss_controls().invalidate_brush_preview();
        break;
    case kBristle:
        standard_build_test(true, false);
        ss_controls().invalidate_brush_preview();
        ss_controls().invalidate_brush_ghost();
        break;
    case kScaleSize: standard_build_test(true, false); break;
    // Plain, placement and count sliders need no rebuild here, just a last update of their
    // controls with dragging off.
    default: ss_dispatch(s, false); break;
    }
}

void ss_set(int k, int32_t v) {
    const shape_slider& s = kShapeFamilies[k];
    // The global has to be set first, because ss_copy and ss_record read the value from there and
    // not from v.
    brush_parameter_values().*s.global = v;
    ss_copy(s);
    if (s.family == kAngle || s.family == kAngleRange)
        Brush::ChosenBrush::get().update_transform();
    ss_dispatch(s, false);
    switch (s.family) {
    case kSqueeze:
    case kAngle:
    case kAngleRange: ss_controls().invalidate_brush_ghost(); break;
    // Bristle sliders reuse the whole finishing step, which records the value, rebuilds, and
    // refreshes both preview and ghost. It also repeats the copy into the brush, with the same
    // value.
    case kBristle: ss_respond(k); break;
    case kScaleSize:
        // Scale size does its own recording and rebuild here and, unlike the bristle family,
        // leaves preview and ghost alone.
        ss_record(s);
        standard_build_test(true, false);
        break;
    case kPlacement:
        // Runs after ss_copy, so the brush already holds the new jitter when the variability is
        // chosen again.
        rechoose_dab_variability();
        break;
    default: break;
    }
    ss_controls().update_variant_preview();
}

// The drag step: the brush and the controls follow the global at once, while recording and the
// build test wait for ss_respond, so a long drag does not fill the script with intermediate
// values.
void ss_change(int k) {
    const shape_slider& s = kShapeFamilies[k];
    ss_copy(s);
    if (s.family == kSqueeze || s.family == kAngle)
        Brush::ChosenBrush::get().update_transform();
    ss_dispatch(s, true);
    // Of all the families, only the angle refreshes the ghost during the drag.
    if (s.family == kAngle) ss_controls().invalidate_brush_ghost();
}

} // namespace

// Finds the slider by the setting number in its row and takes the same path as the named setters,
// side effects included. A false result means that no slider here has that number and nothing was
// changed.
bool shape_slider_set_setting(int16_t setting, int32_t value) {
    for (int k = 0; k < 17; ++k)
        if (ss_row(kShapeFamilies[k]).number == setting) {
            ss_set(k, value);
            return true;
        }
    return false;
}

void set_thinness(int32_t value) { ss_set(0, value); }
void squeeze_changeproc() { ss_change(0); }
void squeeze_respond_proc() { ss_respond(0); }
// Returns the address of the live global. Writing through it does not touch the brush until the
// matching change or respond function runs, and the same holds for the other stuffers below.
int32_t* squeeze_stuffer() { return &(brush_parameter_values().*kShapeFamilies[0].global); }
void set_base_angle(int32_t value) { ss_set(1, value); }
void angle_changeproc() { ss_change(1); }
void angle_respond_proc() { ss_respond(1); }
int32_t* angle_stuffer() { return &(brush_parameter_values().*kShapeFamilies[1].global); }
// The names cross over here: the angle range functions edit delta_angle at index 2, while the
// angle delta functions further down edit min_angle at index 3.
void set_delta_angle(int32_t value) { ss_set(2, value); }
void angle_range_changeproc() { ss_change(2); }
void angle_range_respond_proc() { ss_respond(2); }
int32_t* angle_range_stuffer() { return &(brush_parameter_values().*kShapeFamilies[2].global); }
void set_min_angle(int32_t value) { ss_set(3, value); }
void angle_delta_changeproc() { ss_change(3); }
void angle_delta_respond_proc() { ss_respond(3); }
int32_t* angle_delta_stuffer() { return &(brush_parameter_values().*kShapeFamilies[3].global); }
// Clumpiness is kept in the brush field rand_rad, thickness in factor and hair scale in
// speckle_scale; these three form the bristle family.
void set_clumpiness(int32_t value) { ss_set(4, value); }
void clumpiness_changeproc() { ss_change(4); }
void clumpiness_respond_proc() { ss_respond(4); }
int32_t* clumpiness_stuffer() { return &(brush_parameter_values().*kShapeFamilies[4].global); }
void set_thickness(int32_t value) { ss_set(5, value); }
void thickness_changeproc() { ss_change(5); }
void thickness_respond_proc() { ss_respond(5); }
int32_t* thickness_stuffer() { return &(brush_parameter_values().*kShapeFamilies[5].global); }
void set_hair_scale(int32_t value) { ss_set(6, value); }
void hair_scale_changeproc() { ss_change(6); }
void hair_scale_respond_proc() { ss_respond(6); }
int32_t* hair_scale_stuffer() { return &(brush_parameter_values().*kShapeFamilies[6].global); }
void set_scale_size(int32_t value) { ss_set(7, value); }
void scale_size_changeproc() { ss_change(7); }
void scale_size_respond_proc() { ss_respond(7); }
int32_t* scale_size_stuffer() { return &(brush_parameter_values().*kShapeFamilies[7].global); }
// The spacing functions edit the advance fields: spacing size is advance, and min spacing is
// min_advance.
void set_advance(int32_t value) { ss_set(8, value); }
void spacing_size_changeproc() { ss_change(8); }
void spacing_size_respond_proc() { ss_respond(8); }
int32_t* spacing_size_stuffer() { return &(brush_parameter_values().*kShapeFamilies[8].global); }
void set_min_advance(int32_t value) { ss_set(9, value); }
void min_spacing_changeproc() { ss_change(9); }
void min_spacing_respond_proc() { ss_respond(9); }
int32_t* min_spacing_stuffer() { return &(brush_parameter_values().*kShapeFamilies[9].global); }
void set_jitter(int32_t value) { ss_set(10, value); }
void placement_changeproc() { ss_change(10); }
void placement_respond_proc() { ss_respond(10); }
int32_t* placement_stuffer() { return &(brush_parameter_values().*kShapeFamilies[10].global); }
// The value is 16.16 although the brush keeps a whole number: set_cja(131072) stores 2. The same
// goes for set_cjtt and set_njitter.
void set_cja(int32_t value) { ss_set(11, value); }
void clone_loc_changeproc() { ss_change(11); }
void clone_loc_respond_proc() { ss_respond(11); }
int32_t* clone_loc_stuffer() { return &(brush_parameter_values().*kShapeFamilies[11].global); }
void set_cjtt(int32_t value) { ss_set(12, value); }
void clone_time_changeproc() { ss_change(12); }
void clone_time_respond_proc() { ss_respond(12); }
int32_t* clone_time_stuffer() { return &(brush_parameter_values().*kShapeFamilies[12].global); }
void set_contact_angle(int32_t value) { ss_set(13, value); }
void contact_angle_changeproc() { ss_change(13); }
void contact_angle_respond_proc() { ss_respond(13); }
int32_t* contact_angle_stuffer() { return &(brush_parameter_values().*kShapeFamilies[13].global); }
void set_bristle_scale(int32_t value) { ss_set(14, value); }
void bristle_scale_changeproc() { ss_change(14); }
void bristle_scale_respond_proc() { ss_respond(14); }
int32_t* bristle_scale_stuffer() { return &(brush_parameter_values().*kShapeFamilies[14].global); }
void set_turn(int32_t value) { ss_set(15, value); }
void turn_changeproc() { ss_change(15); }
void turn_respond_proc() { ss_respond(15); }
int32_t* turn_stuffer() { return &(brush_parameter_values().*kShapeFamilies[15].global); }
// The one slider with a second category, so each update of its controls is sent twice.
void set_njitter(int32_t value) { ss_set(16, value); }
void njitter_changeproc() { ss_change(16); }
void njitter_respond_proc() { ss_respond(16); }
int32_t* njitter_stuffer() { return &(brush_parameter_values().*kShapeFamilies[16].global); }
