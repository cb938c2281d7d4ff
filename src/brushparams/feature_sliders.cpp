#include "brushparams/feature_sliders.h"

#include "brush/definition/brush_definition.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/engine_context.h"
#include "brushparams/brush_parameters.h"
#include "script/session.h"

namespace {

enum feature_kind : uint8_t { kPlainSlider, kFeatureSize, kNoPreview, kCubic };

struct feature_slider {
    feature_kind kind;
    int32_t BrushParameterValues::*global;
    float BrushDefinition::*field; // null for the cubic in-betweens
    int16_t category;
    int16_t parameter;
};

const feature_slider kFeatureSliders[17] = {
    {kFeatureSize, &BrushParameterValues::global_feature_size, &BrushDefinition::feature_size, 45, 103},
    {kNoPreview, &BrushParameterValues::global_min_feature_size, &BrushDefinition::min_feature_size, 55, 134},
    {kPlainSlider, &BrushParameterValues::global_damping, &BrushDefinition::damping, 22, 104},
    {kCubic, &BrushParameterValues::global_ncubicintermediates, nullptr, 233, 111},
    {kPlainSlider, &BrushParameterValues::global_direction_angle, &BrushDefinition::direction_angle, 27, 152},
    {kPlainSlider, &BrushParameterValues::global_direction_bleed, &BrushDefinition::direction_bleed, 28, 153},
    {kPlainSlider, &BrushParameterValues::global_direction_color, &BrushDefinition::direction_color, 29, 154},
    {kPlainSlider, &BrushParameterValues::global_direction_depth, &BrushDefinition::direction_depth, 30, 155},
    {kPlainSlider, &BrushParameterValues::global_direction_feature, &BrushDefinition::direction_feature, 31, 156},
    {kPlainSlider, &BrushParameterValues::global_direction_flow, &BrushDefinition::direction_flow, 32, 157},
    {kPlainSlider, &BrushParameterValues::global_direction_grain, &BrushDefinition::direction_grain, 33, 158},
    {kPlainSlider, &BrushParameterValues::global_direction_jitter, &BrushDefinition::direction_jitter, 34, 159},
    {kPlainSlider, &BrushParameterValues::global_direction_opacity, &BrushDefinition::direction_opacity, 35, 160},
    {kPlainSlider, &BrushParameterValues::global_direction_rank, &BrushDefinition::direction_rank, 36, 161},
    {kPlainSlider, &BrushParameterValues::global_direction_resaturation, &BrushDefinition::direction_resaturation, 37, 162},
    {kPlainSlider, &BrushParameterValues::global_direction_size, &BrushDefinition::direction_size, 38, 163},
    {kPlainSlider, &BrushParameterValues::global_direction_volume, &BrushDefinition::direction_volume, 39, 164},
};

IBrushControls& fs_controls() { return Registered<IBrushControls>::get(); }
BrushDefinition& fs_brush() { return glbOrvella.bdef; }

void fs_rebuild_media_brushes() {
    if (fs_brush().dab_type >= 8) CBrushInterface::instance().SetUpAllBrushes();
}

// The feature size shows in two categories.
void fs_dispatch(const feature_slider& s, int32_t v, bool dragging) {
    fs_controls().update_fixed(s.category, v, dragging);
    if (s.kind == kFeatureSize) fs_controls().update_fixed(kCategoryFeatureSizeBar, v, dragging);
}

// The cubic in-betweens: the global rounded to a count.
int16_t fs_count(int32_t g) { return int16_t((int64_t(g) + 0x8000) >> 16); }

void fs_set(int k, int32_t v) {
    const feature_slider& s = kFeatureSliders[k];
    brush_parameter_values().*s.global = v;
    if (s.kind == kCubic) {
        fs_brush().ncubicintermediates = fs_count(v);
        fs_controls().update_short(s.category, fs_brush().ncubicintermediates, false);
        fs_controls().update_variant_preview();
        return;
    }
    fs_brush().*s.field = fixed_to_float(v);
    if (s.kind == kFeatureSize) fs_rebuild_media_brushes();
    fs_dispatch(s, v, false);
    if (s.kind != kNoPreview) fs_controls().update_variant_preview();
}

void fs_respond(int k) {
    const feature_slider& s = kFeatureSliders[k];
    const int32_t g = brush_parameter_values().*s.global;
    if (s.kind == kCubic) {
        rec_long_parameter_change(s.parameter, g);
        fs_controls().update_short(s.category, fs_brush().ncubicintermediates, false);
        return;
    }
    fs_brush().*s.field = fixed_to_float(g);
    if (s.kind == kFeatureSize) fs_rebuild_media_brushes();
    rec_long_parameter_change(s.parameter, g);
    fs_dispatch(s, g, false);
}

void fs_change(int k) {
    const feature_slider& s = kFeatureSliders[k];
    const int32_t g = brush_parameter_values().*s.global;
    if (s.kind == kCubic) {
        fs_brush().ncubicintermediates = fs_count(g);
        fs_controls().update_short(s.category, fs_brush().ncubicintermediates, true);
        return;
    }
    fs_brush().*s.field = fixed_to_float(g);
    fs_dispatch(s, g, true);
}

} // namespace

void feature_slider_set(int k, int32_t value) {
    if (k >= 0 && k < 17) fs_set(k, value);
}

void replay_legacy_direction(int32_t value) {
    for (int k = 4; k < 17; ++k) {
        fs_set(k, value);
        rec_long_parameter_change(kFeatureSliders[k].parameter, value);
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
