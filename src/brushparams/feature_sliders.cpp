#include "brushparams/feature_sliders.h"

#include "brush/definition/attribute_table.h"
#include "brush/definition/brush_definition.h"
#include "brush/definition/brush_settings_table.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/engine_context.h"
#include "brushparams/brush_parameters.h"
#include "script/session.h"

#include <array>
#include <utility>

namespace {

enum feature_kind : uint8_t { kPlainSlider, kFeatureSize, kNoPreview, kCubic };

// A slider of the group: the global it edits, the brush setting whose field
// it sets (a float; the cubic in-betweens' count is rounded from the global)
// and whose script token it records under, and the category that shows it
// (0: the one its setting's row names).
struct feature_slider {
    feature_kind kind;
    int32_t BrushParameterValues::*global;
    int16_t setting; // attribute number in the brush settings table
    int16_t category;
};

constexpr feature_slider kFeatureSliders[kFeatureSliderCount] = {
    {kFeatureSize, &BrushParameterValues::global_feature_size, 18, 0}, // its row names the category
    {kNoPreview, &BrushParameterValues::global_min_feature_size, 19, 55}, // min-feature-size
    {kPlainSlider, &BrushParameterValues::global_damping, 45, 22}, // damping
    {kCubic, &BrushParameterValues::global_ncubicintermediates, 46, 233}, // ncubicintermediates
    {kPlainSlider, &BrushParameterValues::global_direction_angle, 83, 27}, // direction-angle
    {kPlainSlider, &BrushParameterValues::global_direction_bleed, 84, 28}, // direction-bleed
    {kPlainSlider, &BrushParameterValues::global_direction_color, 85, 29}, // direction-color
    {kPlainSlider, &BrushParameterValues::global_direction_depth, 86, 30}, // direction-depth
    {kPlainSlider, &BrushParameterValues::global_direction_feature, 87, 31}, // direction-feature
    {kPlainSlider, &BrushParameterValues::global_direction_flow, 88, 32}, // direction-flow
    {kPlainSlider, &BrushParameterValues::global_direction_grain, 89, 33}, // direction-grain
    {kPlainSlider, &BrushParameterValues::global_direction_jitter, 90, 34}, // direction-jitter
    {kPlainSlider, &BrushParameterValues::global_direction_opacity, 91, 35}, // direction-opacity
    {kPlainSlider, &BrushParameterValues::global_direction_rank, 92, 36}, // direction-rank
    {kPlainSlider, &BrushParameterValues::global_direction_resaturation, 93, 37}, // direction-resaturation
    {kPlainSlider, &BrushParameterValues::global_direction_size, 94, 38}, // direction-size
    {kPlainSlider, &BrushParameterValues::global_direction_volume, 95, 39}, // direction-volume
};

const BrushSetting& fs_row(const feature_slider& s) { return *brush_attribute(s.setting); }
int16_t fs_token(const feature_slider& s) { return fs_row(s).control.script.token; }
int16_t fs_category(const feature_slider& s) {
    return s.category ? s.category : fs_row(s).control.category;
}

IBrushControls& fs_controls() { return Registered<IBrushControls>::get(); }
BrushDefinition& fs_brush() { return glbOrvella.bdef; }

void fs_rebuild_media_brushes() {
    if (fs_brush().dab_type >= 8) CBrushInterface::instance().SetUpAllBrushes();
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
        fs_brush().ncubicintermediates = fs_count(v);
        fs_controls().update_short(fs_category(s), fs_brush().ncubicintermediates, false);
        fs_controls().update_variant_preview();
        return;
    }
    brush_setting_float(fs_brush(), fs_row(s)) = fixed_to_float(v);
    if (s.kind == kFeatureSize) fs_rebuild_media_brushes();
    fs_dispatch(s, v, false);
    if (s.kind != kNoPreview) fs_controls().update_variant_preview();
}

void fs_respond(int k) {
    const feature_slider& s = kFeatureSliders[k];
    const int32_t g = brush_parameter_values().*s.global;
    if (s.kind == kCubic) {
        rec_long_parameter_change(fs_token(s), g);
        fs_controls().update_short(fs_category(s), fs_brush().ncubicintermediates, false);
        return;
    }
    brush_setting_float(fs_brush(), fs_row(s)) = fixed_to_float(g);
    if (s.kind == kFeatureSize) fs_rebuild_media_brushes();
    rec_long_parameter_change(fs_token(s), g);
    fs_dispatch(s, g, false);
}

void fs_change(int k) {
    const feature_slider& s = kFeatureSliders[k];
    const int32_t g = brush_parameter_values().*s.global;
    if (s.kind == kCubic) {
        fs_brush().ncubicintermediates = fs_count(g);
        fs_controls().update_short(fs_category(s), fs_brush().ncubicintermediates, true);
        return;
    }
    brush_setting_float(fs_brush(), fs_row(s)) = fixed_to_float(g);
    fs_dispatch(s, g, true);
}

template <int K> void fs_set_at(int32_t v) { fs_set(K, v); }
template <int K> void fs_respond_at() { fs_respond(K); }
template <int K> void fs_change_at() { fs_change(K); }
template <int K> int32_t* fs_stuffer_at() { return &(brush_parameter_values().*kFeatureSliders[K].global); }

template <int... K> constexpr std::array<FeatureSliderProcs, sizeof...(K)> fs_procs(std::integer_sequence<int, K...>) {
    return {FeatureSliderProcs{kFeatureSliders[K].setting, fs_set_at<K>, fs_respond_at<K>, fs_change_at<K>,
                               fs_stuffer_at<K>}...};
}
constexpr std::array<FeatureSliderProcs, kFeatureSliderCount> kFeatureSliderProcs =
    fs_procs(std::make_integer_sequence<int, int(kFeatureSliderCount)>());

} // namespace

std::span<const FeatureSliderProcs, kFeatureSliderCount> feature_slider_procs() { return kFeatureSliderProcs; }

bool feature_slider_set_setting(int16_t setting, int32_t value) {
    for (int k = 0; k < int(kFeatureSliderCount); ++k)
        if (kFeatureSliders[k].setting == setting) {
            fs_set(k, value);
            return true;
        }
    return false;
}

void feature_size_follows_brush(const BrushDefinition& b) {
    const feature_slider& s = kFeatureSliders[0];
    const int32_t g = int32_t(double(brush_setting_float(b, fs_row(s))) * 65536.0 + 0.5);
    brush_parameter_values().*s.global = g;
    rec_long_parameter_change(fs_token(s), g);
    fs_dispatch(s, g, true);
}

void replay_legacy_direction(int32_t value) {
    for (int k = 4; k < int(kFeatureSliderCount); ++k) {
        fs_set(k, value);
        rec_long_parameter_change(fs_token(kFeatureSliders[k]), value);
    }
}

void set_feature_size(int32_t value) { fs_set(0, value); }
void feature_size_respond_proc() { fs_respond(0); }
void feature_size_changeproc() { fs_change(0); }
int32_t* feature_size_stuffer() { return &(brush_parameter_values().*kFeatureSliders[0].global); }
void set_min_feature_size(int32_t value) { fs_set(1, value); }
void min_feature_size_respond_proc() { fs_respond(1); }
void min_feature_size_changeproc() { fs_change(1); }
int32_t* min_feature_size_stuffer() { return &(brush_parameter_values().*kFeatureSliders[1].global); }
void set_damping(int32_t value) { fs_set(2, value); }
void damping_respond_proc() { fs_respond(2); }
void damping_changeproc() { fs_change(2); }
int32_t* damping_stuffer() { return &(brush_parameter_values().*kFeatureSliders[2].global); }
void set_ncubicintermediates(int32_t value) { fs_set(3, value); }
void ncubicintermediates_respond_proc() { fs_respond(3); }
void ncubicintermediates_changeproc() { fs_change(3); }
int32_t* ncubicintermediates_stuffer() { return &(brush_parameter_values().*kFeatureSliders[3].global); }
void set_direction_angle(int32_t value) { fs_set(4, value); }
void direction_angle_respond_proc() { fs_respond(4); }
void direction_angle_changeproc() { fs_change(4); }
int32_t* direction_angle_stuffer() { return &(brush_parameter_values().*kFeatureSliders[4].global); }
void set_direction_bleed(int32_t value) { fs_set(5, value); }
void direction_bleed_respond_proc() { fs_respond(5); }
void direction_bleed_changeproc() { fs_change(5); }
int32_t* direction_bleed_stuffer() { return &(brush_parameter_values().*kFeatureSliders[5].global); }
void set_direction_color(int32_t value) { fs_set(6, value); }
void direction_color_respond_proc() { fs_respond(6); }
void direction_color_changeproc() { fs_change(6); }
int32_t* direction_color_stuffer() { return &(brush_parameter_values().*kFeatureSliders[6].global); }
void set_direction_depth(int32_t value) { fs_set(7, value); }
void direction_depth_respond_proc() { fs_respond(7); }
void direction_depth_changeproc() { fs_change(7); }
int32_t* direction_depth_stuffer() { return &(brush_parameter_values().*kFeatureSliders[7].global); }
void set_direction_feature(int32_t value) { fs_set(8, value); }
void direction_feature_respond_proc() { fs_respond(8); }
void direction_feature_changeproc() { fs_change(8); }
int32_t* direction_feature_stuffer() { return &(brush_parameter_values().*kFeatureSliders[8].global); }
void set_direction_flow(int32_t value) { fs_set(9, value); }
void direction_flow_respond_proc() { fs_respond(9); }
void direction_flow_changeproc() { fs_change(9); }
int32_t* direction_flow_stuffer() { return &(brush_parameter_values().*kFeatureSliders[9].global); }
void set_direction_grain(int32_t value) { fs_set(10, value); }
void direction_grain_respond_proc() { fs_respond(10); }
void direction_grain_changeproc() { fs_change(10); }
int32_t* direction_grain_stuffer() { return &(brush_parameter_values().*kFeatureSliders[10].global); }
void set_direction_jitter(int32_t value) { fs_set(11, value); }
void direction_jitter_respond_proc() { fs_respond(11); }
void direction_jitter_changeproc() { fs_change(11); }
int32_t* direction_jitter_stuffer() { return &(brush_parameter_values().*kFeatureSliders[11].global); }
void set_direction_opacity(int32_t value) { fs_set(12, value); }
void direction_opacity_respond_proc() { fs_respond(12); }
void direction_opacity_changeproc() { fs_change(12); }
int32_t* direction_opacity_stuffer() { return &(brush_parameter_values().*kFeatureSliders[12].global); }
void set_direction_rank(int32_t value) { fs_set(13, value); }
void direction_rank_respond_proc() { fs_respond(13); }
void direction_rank_changeproc() { fs_change(13); }
int32_t* direction_rank_stuffer() { return &(brush_parameter_values().*kFeatureSliders[13].global); }
void set_direction_resaturation(int32_t value) { fs_set(14, value); }
void direction_resaturation_respond_proc() { fs_respond(14); }
void direction_resaturation_changeproc() { fs_change(14); }
int32_t* direction_resaturation_stuffer() { return &(brush_parameter_values().*kFeatureSliders[14].global); }
void set_direction_size(int32_t value) { fs_set(15, value); }
void direction_size_respond_proc() { fs_respond(15); }
void direction_size_changeproc() { fs_change(15); }
int32_t* direction_size_stuffer() { return &(brush_parameter_values().*kFeatureSliders[15].global); }
void set_direction_volume(int32_t value) { fs_set(16, value); }
void direction_volume_respond_proc() { fs_respond(16); }
void direction_volume_changeproc() { fs_change(16); }
int32_t* direction_volume_stuffer() { return &(brush_parameter_values().*kFeatureSliders[16].global); }
