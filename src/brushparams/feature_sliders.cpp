/*
 * Runs a group of brush sliders from one table, in which a row ties a 16.16 global to a field of
 * the brush definition. The script token and display category are not in the table but come from
 * the brush settings row found through that field. A setter writes global and field, a change
 * function follows a moving slider, and a respond function records the value; the last two read
 * the global, so it must be set first. Callers reach the sliders through a list of ready-made
 * functions, by setting number, or through a few named functions.
 */
#include "brushparams/feature_sliders.h"

#include "brush/engine/chosen_brush.h"
#include "brushdef/attribute_table.h"
#include "brushdef/brush_definition.h"
#include "brushdef/brush_settings_table.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brushparams/brush_parameters.h"
#include "script/session.h"

#include <array>
#include <cstddef>
#include <utility>

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace {

// The kind picks the exceptions. kFeatureSize is shown in a second category and sets up the media
// brushes again, kNoPreview leaves out the setter's variant preview, and kCubic stores a whole
// count instead of a float.
enum feature_kind : uint8_t { kPlainSlider, kFeatureSize, kNoPreview, kCubic };

// A slider of the group: the global it edits and the brush field it sets (a
// float, or the cubic in-betweens' count, rounded from the global). The
// field's row in the brush settings table gives the script token it records
// under and the category that shows it.
struct feature_slider {
    feature_kind kind;
    int32_t BrushParameterValues::*global;
    float BrushDef::BrushDefinitionPacked::*field;
    int16_t BrushDef::BrushDefinitionPacked::*count = nullptr;
};

using P = BrushDef::BrushDefinitionPacked;
// Positions matter: the functions at the end of the file use fixed indexes, with 0 for the feature
// size and 4 to the end for the direction sliders. A row put in between would send their values to
// the wrong fields.
constexpr feature_slider kFeatureSliders[kFeatureSliderCount] = {
    {kFeatureSize, &BrushParameterValues::global_feature_size, &P::feature_size},
    {kNoPreview, &BrushParameterValues::global_min_feature_size, &P::min_feature_size},
    {kPlainSlider, &BrushParameterValues::global_damping, &P::damping},
    {kCubic, &BrushParameterValues::global_ncubicintermediates, nullptr, &P::ncubicintermediates},
    {kPlainSlider, &BrushParameterValues::global_direction_angle, &P::direction_angle},
    {kPlainSlider, &BrushParameterValues::global_direction_bleed, &P::direction_bleed},
    {kPlainSlider, &BrushParameterValues::global_direction_color, &P::direction_color},
    {kPlainSlider, &BrushParameterValues::global_direction_depth, &P::direction_depth},
    {kPlainSlider, &BrushParameterValues::global_direction_feature, &P::direction_feature},
    {kPlainSlider, &BrushParameterValues::global_direction_flow, &P::direction_flow},
    {kPlainSlider, &BrushParameterValues::global_direction_grain, &P::direction_grain},
    {kPlainSlider, &BrushParameterValues::global_direction_jitter, &P::direction_jitter},
    {kPlainSlider, &BrushParameterValues::global_direction_opacity, &P::direction_opacity},
    {kPlainSlider, &BrushParameterValues::global_direction_rank, &P::direction_rank},
    {kPlainSlider, &BrushParameterValues::global_direction_resaturation, &P::direction_resaturation},
    {kPlainSlider, &BrushParameterValues::global_direction_size, &P::direction_size},
    {kPlainSlider, &BrushParameterValues::global_direction_volume, &P::direction_volume},
};

// Each slider's row, found by its field once.
const std::array<const BrushDef::BrushSetting*, kFeatureSliderCount>& fs_rows() {
    static const std::array<const BrushDef::BrushSetting*, kFeatureSliderCount> rows = BrushDef::brush_settings_of_fields(kFeatureSliders);
    return rows;
}
// The index comes from the row's address, so the argument must be an element of kFeatureSliders
// itself; a copy would give a meaningless index.
const BrushDef::BrushSetting& fs_row(const feature_slider& s) { return *fs_rows()[std::size_t(&s - kFeatureSliders)]; }
int16_t fs_token(const feature_slider& s) { return fs_row(s).control.script.token; }
int16_t fs_category(const feature_slider& s) { return fs_row(s).control.category; }

IBrushControls& fs_controls() { return Registered<IBrushControls>::get(); }
const BrushDef::BrushDefinition& fs_brush() { return Brush::ChosenBrush::get().definition(); }

void fs_rebuild_media_brushes() {
    if (fs_brush().dab_type >= 8)
        Brush::ChosenBrush::get().set_up_media_brushes();
}

// The slider's setting of the current brush takes a 16.16 value.
void fs_store(const feature_slider& s, int32_t v) {
    change_definition([&s, v](BrushDef::BrushDefinition& b) { brush_setting_float(b, fs_row(s)) = fixed_to_float(v); });
}

// The feature size shows in two categories.
void fs_dispatch(const feature_slider& s, int32_t v, bool dragging) {
    fs_controls().update_fixed(fs_category(s), v, dragging);
    if (s.kind == kFeatureSize) fs_controls().update_fixed(kCategoryFeatureSizeBar, v, dragging);
}

// The cubic in-betweens: the global rounded to a count.
int16_t fs_count(int32_t g) { return int16_t((int64_t(g) + 0x8000) >> 16); }

void fs_set(int k, int32_t v) {
    const feature_slider& s = kFeatureSliders[k];
    brush_parameter_values().*s.global = v;
    if (s.kind == kCubic) {
        // Half a step is added before the shift, so 2.5 (0x28000) gives 3 and anything just below
        // it gives 2. The sum is made in 64 bits so that a value near the top of the range cannot
        // overflow.
        change_definition_field(&BrushDef::BrushDefinition::ncubicintermediates, fs_count(v));
        // The control gets the rounded count read back from the brush, while the global keeps the
        // unrounded value.
        fs_controls().update_short(fs_category(s), fs_brush().ncubicintermediates, false);
        fs_controls().update_variant_preview();
        return;
    }
    fs_store(s, v);
    if (s.kind == kFeatureSize) fs_rebuild_media_brushes();
    fs_dispatch(s, v, false);
    if (s.kind != kNoPreview) fs_controls().update_variant_preview();
}

void fs_respond(int k) {
    const feature_slider& s = kFeatureSliders[k];
    const int32_t g = brush_parameter_values().*s.global;
    if (s.kind == kCubic) {
        // Unlike the other kinds, the count is not stored here; it has to be in the brush already
        // from fs_set or fs_change. What is recorded is the unrounded global, not the count.
        rec_long_parameter_change(fs_token(s), g);
        fs_controls().update_short(fs_category(s), fs_brush().ncubicintermediates, false);
        return;
    }
    fs_store(s, g);
    if (s.kind == kFeatureSize) fs_rebuild_media_brushes();
    rec_long_parameter_change(fs_token(s), g);
    fs_dispatch(s, g, false);
}

// Nothing is recorded while the slider moves, and for the feature size the media brushes are not
// set up again until fs_set or fs_respond runs.
void fs_change(int k) {
    const feature_slider& s = kFeatureSliders[k];
    const int32_t g = brush_parameter_values().*s.global;
    if (s.kind == kCubic) {
        change_definition_field(&BrushDef::BrushDefinition::ncubicintermediates, fs_count(g));
        fs_controls().update_short(fs_category(s), fs_brush().ncubicintermediates, true);
        return;
    }
    fs_store(s, g);
    fs_dispatch(s, g, true);
}

// Each index is bound at compile time, so every row gets functions of its own that need no index
// argument.
template <int K> void fs_set_at(int32_t v) { fs_set(K, v); }
template <int K> void fs_respond_at() { fs_respond(K); }
template <int K> void fs_change_at() { fs_change(K); }
// Hands out the address of the global itself. Writing through it does not touch the brush's field.
template <int K> int32_t* fs_stuffer_at() { return &(brush_parameter_values().*kFeatureSliders[K].global); }

// The pack expands in index order, so entry k of the result belongs to row k of the table.
template <int... K> std::array<FeatureSliderProcs, sizeof...(K)> fs_procs(std::integer_sequence<int, K...>) {
    return {FeatureSliderProcs{fs_row(kFeatureSliders[K]).number, fs_set_at<K>, fs_respond_at<K>, fs_change_at<K>,
                               fs_stuffer_at<K>}...};
}

} // namespace

std::span<const FeatureSliderProcs, kFeatureSliderCount> feature_slider_procs() {
    // Built on the first call and kept for the rest of the program, so the returned span stays
    // valid.
    static const std::array<FeatureSliderProcs, kFeatureSliderCount> procs =
        fs_procs(std::make_integer_sequence<int, int(kFeatureSliderCount)>());
    return procs;
}

// Finds the slider by its setting number and applies the value without recording it. A number
// outside the group changes nothing and returns false, leaving the caller to handle it.
bool feature_slider_set_setting(int16_t setting, int32_t value) {
    for (int k = 0; k < int(kFeatureSliderCount); ++k)
        if (fs_row(kFeatureSliders[k]).number == setting) {
            fs_set(k, value);
            return true;
        }
    return false;
}

void feature_size_follows_brush(const BrushDef::BrushDefinition& b) {
    const feature_slider& s = kFeatureSliders[0];
    // Most floats have no exact 16.16 form: 3.3 becomes 216269, which reads back as about
    // 3.300003. In such a case the rounded value is written into the brush.
    const int32_t g = int32_t(double(brush_setting_float(b, fs_row(s))) * 65536.0 + 0.5);
    // The brush paints with the feature size its recorded line replays.
    if (fixed_to_float(g) != brush_setting_float(b, fs_row(s))) fs_store(s, g);
    brush_parameter_values().*s.global = g;
    rec_long_parameter_change(fs_token(s), g);
    fs_dispatch(s, g, true);
}

void replay_legacy_direction(int32_t value) {
    // One old value is spread over all the direction sliders, from direction_angle at index 4 to
    // the last row. fs_set does not record, so each gets its own line under its own token.
    for (int k = 4; k < int(kFeatureSliderCount); ++k) {
        fs_set(k, value);
        rec_long_parameter_change(fs_token(kFeatureSliders[k]), value);
    }
}

// 5 and 14 are the table positions of direction_bleed and direction_resaturation and must change
// if those rows move.
void set_direction_bleed(int32_t value) { fs_set(5, value); }
void direction_bleed_respond_proc() { fs_respond(5); }
void set_direction_resaturation(int32_t value) { fs_set(14, value); }
void direction_resaturation_respond_proc() { fs_respond(14); }
