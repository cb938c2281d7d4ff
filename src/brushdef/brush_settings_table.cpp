// The rows of the brush settings table (see brush_settings_table.h): the
// document's attributes in document order, each with what else it has.
#include "brushdef/brush_settings_table.h"

#include "brushdef/brush_definition.h"

#include <array>
#include <cstddef>
#include <vector>

namespace Zantiq::Orvella::BrushDef {

namespace {

using P = BrushDefinitionPacked;
using Ctl = BrushControlKind;
using Txt = BrushSliderText;

// Angles of a slider's range in 16.16 radians.
constexpr int32_t kSliderPi = 205888, kSliderTwoPi = 411776;

// Each row names the fields it sets: the document's (attribute number, group,
// name, codec, field, written format, default, whether it is required and
// written, whether an upgraded old record takes the default), then, where the
// setting has them, its script parameter, jitter panel name and palette
// control with its script face (see BrushSetting for each field's meaning and
// default).
// clang-format off
constexpr BrushSetting kBrushSettingRows[] = {
    {.number = 143, .group = 0, .name = "substitution-table", .codec = BrushCodec::kShort, .offset = offsetof(P, substitution_table), .fallback = -1.0f, .written = true},
    {.number = 144, .group = 0, .name = "substitution-index", .codec = BrushCodec::kShort, .offset = offsetof(P, substitution_index), .fallback = -1.0f, .written = true},
    {.number = 0, .group = 0, .name = "version-number", .codec = BrushCodec::kFloat, .offset = offsetof(P, version_number), .format = "%5.1f", .required = true, .written = true},
    {.number = 1, .group = 0, .name = "variant-name", .codec = BrushCodec::kName65, .offset = offsetof(P, variant_name), .required = true, .written = true},
    {.number = 2, .group = 1, .name = "dab-type", .codec = BrushCodec::kDabType, .offset = offsetof(P, dab_type), .required = true, .written = true,
     .control = {.command = 363, .item = "Set Dab Type", .kind = Ctl::kPopup,
                 .script = {.keyword = "dab_type", .token = 57, .title = 45, .maximum = 3, .radio = true}}},
    {.number = 3, .group = 1, .name = "dab-flags", .codec = BrushCodec::kDabFlags, .offset = offsetof(P, dab_flags), .required = true, .written = true},
    {.number = 4, .group = 1, .name = "brush-source", .codec = BrushCodec::kBrushSource, .offset = offsetof(P, brush_source), .required = true, .written = true,
     .control = {.command = 336, .item = "Set Brush Source", .kind = Ctl::kPopup,
                 .script = {.keyword = "brush_source", .token = 107, .maximum = 5, .title_key = "ScriptParams|pn_brush_source"}}},
    {.number = 5, .group = 1, .name = "stroke-type", .codec = BrushCodec::kStrokeType, .offset = offsetof(P, stroke_type), .required = true, .written = true,
     .control = {.command = 461, .item = "Set Stroke Type", .kind = Ctl::kPopup,
                 .script = {.keyword = "stroke_type", .token = 58, .title = 41, .maximum = 3, .radio = true}}},
    {.number = 6, .group = 1, .name = "pen-type", .codec = BrushCodec::kPenType, .offset = offsetof(P, pen_type), .required = true, .written = true,
     .control = {.command = 324, .item = "Set Brush Method", .kind = Ctl::kPopup,
                 .script = {.keyword = "method", .token = 3, .title = 44, .maximum = 45, .subsystem = 20}}},
    {.number = 7, .group = 1, .name = "liquid-ink-type", .codec = BrushCodec::kLiquidInkType, .offset = offsetof(P, liquid_ink_type), .required = true, .written = true,
     .control = {.command = 322, .item = "Set Brush Liquid Ink Type", .kind = Ctl::kPopup}},
    {.number = 8, .group = 1, .name = "behavior-flags", .codec = BrushCodec::kBehaviorFlags, .offset = offsetof(P, behavior_flags), .required = true, .written = true},
    {.number = 9, .group = 1, .name = "pen-control-flags", .codec = BrushCodec::kPenControlFlags, .offset = offsetof(P, pen_control_flags), .required = true, .written = true},
    {.number = 10, .group = 2, .name = "radius", .codec = BrushCodec::kFloat, .offset = offsetof(P, radius), .format = "%5.2f", .required = true, .written = true,
     .control = {.command = 332, .item = "Set Brush Size", .kind = Ctl::kSlider,
                 .script = {.keyword = "max_size_slider", .token = 105, .title = 51, .minimum = 65536, .maximum = 49148402}}},
    {.number = 11, .group = 2, .name = "min-radius-fraction", .codec = BrushCodec::kFloat, .offset = offsetof(P, min_radius_fraction), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 333, .item = "Set Brush Size Plus Minus", .kind = Ctl::kSlider,
                 .script = {.keyword = "min_radius_fraction_slider", .token = 106, .title = 52, .maximum = 65536}}},
    {.number = 12, .group = 2, .name = "radius-log", .codec = BrushCodec::kFloat, .offset = offsetof(P, radius_log), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 334, .item = "Set Brush Size Step", .kind = Ctl::kSlider,
                 .script = {.keyword = "percent_of_size_slider", .token = 27, .title = 53, .minimum = 66191, .maximum = 131072}}},
    {.number = 13, .group = 2, .name = "base-angle", .codec = BrushCodec::kAngle, .offset = offsetof(P, base_angle), .format = "%6.1f", .required = true, .written = true,
     .control = {.command = 305, .item = "Set Brush Angle", .kind = Ctl::kSlider,
                 .script = {.keyword = "base_angle_slider", .token = 28, .text = Txt::kDegrees, .title = 55, .maximum = kSliderTwoPi}, .category = 9, .category_name = "Brush Angle"}},
    {.number = 14, .group = 2, .name = "delta-angle", .codec = BrushCodec::kAngle, .offset = offsetof(P, delta_angle), .format = "%6.1f", .required = true, .written = true,
     .control = {.command = 306, .item = "Set Brush Angle Range", .kind = Ctl::kSlider,
                 .script = {.keyword = "delta_angle_slider", .token = 29, .text = Txt::kDegrees, .title = 56, .maximum = kSliderPi}, .category = 10, .category_name = "Brush Angle Range"}},
    {.number = 15, .group = 2, .name = "min-angle", .codec = BrushCodec::kAngle, .offset = offsetof(P, min_angle), .format = "%6.1f", .required = true, .written = true,
     .control = {.command = 308, .item = "Set Brush Angle Step", .kind = Ctl::kSlider,
                 .script = {.keyword = "angle_delta_slider", .token = 30, .text = Txt::kDegrees, .title = 57, .maximum = kSliderPi}, .category = 12, .category_name = "Brush Angle Step"}},
    {.number = 16, .group = 2, .name = "thinness", .codec = BrushCodec::kFloat, .offset = offsetof(P, thinness), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 307, .item = "Set Brush Angle Squeeze", .kind = Ctl::kSlider,
                 .script = {.keyword = "thinness_slider", .token = 31, .text = Txt::kPercent, .title = 54, .minimum = 655, .maximum = 65536}, .category = 11, .category_name = "Brush Angle Squeeze"}},
    {.number = 145, .group = 2, .name = "min-x-squeeze", .codec = BrushCodec::kFloat, .offset = offsetof(P, min_x_squeeze), .format = "%5.3f", .fallback = 1.0f, .written = true, .old_record_default = true,
     .control = {.command = 814, .item = "Set HMin Squeeze", .kind = Ctl::kSlider}},
    {.number = 146, .group = 2, .name = "min-y-squeeze", .codec = BrushCodec::kFloat, .offset = offsetof(P, min_y_squeeze), .format = "%5.3f", .fallback = 1.0f, .written = true, .old_record_default = true,
     .control = {.command = 812, .item = "Set VMin Squeeze", .kind = Ctl::kSlider}},
    {.number = 147, .group = 2, .name = "max-x-squeeze", .codec = BrushCodec::kFloat, .offset = offsetof(P, max_x_squeeze), .format = "%5.3f", .fallback = 1.0f, .written = true, .old_record_default = true,
     .control = {.command = 815, .item = "Set HMax Squeeze", .kind = Ctl::kSlider}},
    {.number = 148, .group = 2, .name = "max-y-squeeze", .codec = BrushCodec::kFloat, .offset = offsetof(P, max_y_squeeze), .format = "%5.3f", .fallback = 1.0f, .written = true, .old_record_default = true,
     .control = {.command = 813, .item = "Set VMax Squeeze", .kind = Ctl::kSlider}},
    {.number = 149, .group = 2, .name = "squeeze-log", .codec = BrushCodec::kFloat, .offset = offsetof(P, squeeze_log), .format = "%5.3f", .fallback = 2.0f, .written = true, .old_record_default = true,
     .control = {.command = 816, .item = "Set HMSqueeze Step", .kind = Ctl::kSlider}},
    {.number = 17, .group = 2, .name = "spread", .codec = BrushCodec::kFloat, .offset = offsetof(P, spread), .format = "%6.1f", .required = true, .written = true,
     .control = {.command = 460, .item = "Set Spread", .kind = Ctl::kSlider}},
    {.number = 18, .group = 2, .name = "feature-size", .codec = BrushCodec::kFloat, .offset = offsetof(P, feature_size), .format = "%5.1f", .required = true, .written = true,
     .control = {.command = 391, .item = "Set Feature Size", .kind = Ctl::kSlider,
                 .script = {.keyword = "feature_size_slider", .token = 103, .title = 488, .maximum = 20 * 65536},
                 .category = 45, .category_name = "Feature Size", .shown_on_reset = true, .enabled = &BrushDefinition::uses_feature_size}},
    {.number = 19, .group = 2, .name = "min-feature-size", .codec = BrushCodec::kFloat, .offset = offsetof(P, min_feature_size), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 325, .item = "Set Brush Min Feature Size", .kind = Ctl::kSlider,
                 .script = {.keyword = "min_feature_size_slider", .token = 134, .text = Txt::kPercent, .title = 488, .maximum = 65536}, .category = 55, .category_name = "Min Feature Size"}},
    {.number = 183, .group = 2, .name = "use-feature-scaling", .codec = BrushCodec::kFlag, .offset = offsetof(P, use_feature_scaling), .fallback = 1.0f, .written = true, .old_record_default = true},
    {.number = 20, .group = 2, .name = "profile", .codec = BrushCodec::kProfile, .offset = offsetof(P, profile), .required = true, .written = true,
     .control = {.command = 338, .item = "Set Brush Tip", .kind = Ctl::kPopup,
                 .script = {.keyword = "brush_tip", .token = 32, .maximum = 6, .title_key = "ScriptParams|pn_tip"}}},
    {.number = 135, .group = 2, .name = "oil-profile", .codec = BrushCodec::kProfile, .offset = offsetof(P, oil_profile), .fallback = 8.0f, .written = true, .old_record_default = true,
     .control = {.command = 710, .item = "Set Artists Oils Brush Tip", .kind = Ctl::kPopup,
                 .script = {.keyword = "oil_brush_tip", .token = 178, .minimum = 8, .maximum = 11, .title_key = "ScriptParams|pn_oil_tip"}}},
    {.number = 21, .group = 2, .name = "wet-fringe", .codec = BrushCodec::kFloat, .offset = offsetof(P, wet_fringe), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 486, .item = "Set Wet Brush Fringe", .kind = Ctl::kSlider}},
    {.number = 22, .group = 2, .name = "factor", .codec = BrushCodec::kFloat, .offset = offsetof(P, factor), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 303, .item = "Set Bristle Thickness", .kind = Ctl::kSlider,
                 .script = {.keyword = "thickness_slider", .token = 59, .text = Txt::kPercent, .title = 59, .maximum = 65536}, .category = 8, .category_name = "Bristle Thickness"}},
    {.number = 23, .group = 2, .name = "rand-rad", .codec = BrushCodec::kFloat, .offset = offsetof(P, rand_rad), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 299, .item = "Set Bristle Clumpiness", .kind = Ctl::kSlider,
                 .script = {.keyword = "clumpiness_slider", .token = 60, .text = Txt::kPercent, .title = 58, .maximum = 65536}, .category = 5, .category_name = "Bristle Clumpiness"}},
    {.number = 24, .group = 2, .name = "speckle-scale", .codec = BrushCodec::kFloat, .offset = offsetof(P, speckle_scale), .format = "%5.1f", .required = true, .written = true,
     .control = {.command = 300, .item = "Set Bristle Hair Scale", .kind = Ctl::kSlider,
                 .script = {.keyword = "hair_scale_slider", .token = 61, .title = 60, .minimum = 0, .maximum = 10 * 65536}, .category = 6, .category_name = "Bristle Hair Scale"}},
    {.number = 25, .group = 2, .name = "scale-size", .codec = BrushCodec::kFloat, .offset = offsetof(P, scale_size), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 302, .item = "Set Bristle Scale Size", .kind = Ctl::kSlider,
                 .script = {.keyword = "scale_size_slider", .token = 62, .text = Txt::kPercent, .title = 61, .maximum = 65536}, .category = 7, .category_name = "Bristle Scale Size"}},
    {.number = 108, .group = 2, .name = "random-size", .codec = BrushCodec::kFloat, .offset = offsetof(P, random_size), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 329, .item = "Set Brush Random Size", .kind = Ctl::kSlider}},
    {.number = 110, .group = 2, .name = "bristle-fraction", .codec = BrushCodec::kFloat, .offset = offsetof(P, bristle_fraction), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 310, .item = "Set Brush Bristle Fraction", .kind = Ctl::kSlider}},
    {.number = 111, .group = 2, .name = "bristle-random-size", .codec = BrushCodec::kFloat, .offset = offsetof(P, bristle_random_size), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 311, .item = "Set Brush Bristle Random Size", .kind = Ctl::kSlider}},
    {.number = 136, .group = 2, .name = "dm-fanness", .codec = BrushCodec::kFloat, .offset = offsetof(P, dm_fanness), .format = "%5.3f", .fallback = 0.1f, .written = true, .old_record_default = true,
     .control = {.command = 766, .item = "Set Brush DM Fanness", .kind = Ctl::kSlider,
                 .script = {.keyword = "fanness_slider", .token = 180, .text = Txt::kPercent, .minimum = 655, .maximum = 65536, .title_key = "ScriptParams|pn_fanness_slider"}}},
    {.number = 137, .group = 2, .name = "dm-roundness", .codec = BrushCodec::kFloat, .offset = offsetof(P, dm_roundness), .format = "%5.3f", .fallback = 1.0f, .written = true, .old_record_default = true,
     .control = {.command = 767, .item = "Set Brush DM Roundness", .kind = Ctl::kSlider,
                 .script = {.keyword = "roundness_slider", .token = 181, .text = Txt::kPercent, .minimum = 655, .maximum = 65536, .title_key = "ScriptParams|pn_roundness_slider"}}},
    {.number = 138, .group = 2, .name = "dm-profile", .codec = BrushCodec::kFloat, .offset = offsetof(P, dm_profile), .format = "%5.3f", .fallback = 1.0f, .written = true, .old_record_default = true,
     .control = {.command = 768, .item = "Set Brush DM Profile", .kind = Ctl::kSlider,
                 .script = {.keyword = "profile_slider", .token = 182, .text = Txt::kPercent, .minimum = 655, .maximum = 65536, .title_key = "ScriptParams|pn_profile_slider"}}},
    {.number = 139, .group = 2, .name = "dm-length", .codec = BrushCodec::kFloat, .offset = offsetof(P, dm_length), .format = "%5.3f", .fallback = 3.0f, .written = true, .old_record_default = true,
     .control = {.command = 769, .item = "Set Brush DM Length", .kind = Ctl::kSlider,
                 .script = {.keyword = "length_slider", .token = 183, .minimum = 655, .maximum = 10 * 65536, .title_key = "ScriptParams|pn_length_slider"}}},
    {.number = 140, .group = 2, .name = "dm-rigidity", .codec = BrushCodec::kFloat, .offset = offsetof(P, dm_rigidity), .format = "%5.3f", .fallback = 0.5f, .written = true, .old_record_default = true,
     .control = {.command = 770, .item = "Set Brush DM Rigidity", .kind = Ctl::kSlider,
                 .script = {.keyword = "rigidity_slider", .token = 184, .text = Txt::kPercent, .minimum = 655, .maximum = 65536, .title_key = "ScriptParams|pn_rigidity_slider"}}},
    {.number = 141, .group = 2, .name = "dm-friction", .codec = BrushCodec::kFloat, .offset = offsetof(P, dm_friction), .format = "%5.3f", .fallback = 0.5f, .written = true, .old_record_default = true,
     .control = {.command = 771, .item = "Set Brush DM Friction", .kind = Ctl::kSlider,
                 .script = {.keyword = "friction_slider", .token = 185, .text = Txt::kPercent, .minimum = 655, .maximum = 65536, .title_key = "ScriptParams|pn_friction_slider"}}},
    {.number = 142, .group = 2, .name = "dm-height_min", .codec = BrushCodec::kFloat, .offset = offsetof(P, dm_height_min), .format = "%5.3f", .fallback = 0.5f, .written = true, .old_record_default = true,
     .control = {.command = 772, .item = "Set Brush DM Height Min", .kind = Ctl::kSlider,
                 .script = {.keyword = "height_min_slider", .token = 186, .text = Txt::kPercent, .minimum = 655, .maximum = 65536, .title_key = "ScriptParams|pn_height_min_slider"}}},
    {.number = 165, .group = 2, .name = "hardness", .codec = BrushCodec::kFloat, .offset = offsetof(P, hardness), .format = "%5.3f", .fallback = 1.0f, .written = true, .old_record_default = true,
     .parameter = {.number = 211, .keyword = "hardness"}},
    {.number = 164, .group = 2, .name = "dab-opacity", .codec = BrushCodec::kFloat, .offset = offsetof(P, dab_opacity), .format = "%5.3f", .fallback = 1.0f, .written = true, .old_record_default = true,
     .parameter = {.number = 210, .keyword = "dab_opacity"}},
    {.number = 186, .group = 2, .name = "use-feature-map", .codec = BrushCodec::kIgnored, .offset = 0},
    {.number = 186, .group = 2, .name = "min-feature-map", .codec = BrushCodec::kIgnored, .offset = 0},
    {.number = 186, .group = 2, .name = "max-feature-map", .codec = BrushCodec::kIgnored, .offset = 0},
    {.number = 186, .group = 2, .name = "min-feature-rad", .codec = BrushCodec::kIgnored, .offset = 0},
    {.number = 186, .group = 2, .name = "max-feature-rad", .codec = BrushCodec::kIgnored, .offset = 0},
    {.number = 186, .group = 2, .name = "use-multicore", .codec = BrushCodec::kIgnored, .offset = 0},
    {.number = 26, .group = 3, .name = "opacity", .codec = BrushCodec::kFloat, .offset = offsetof(P, opacity), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 327, .item = "Set Brush Opacity", .kind = Ctl::kSlider,
                 .script = {.keyword = "concentration_slider", .token = 2, .text = Txt::kPercent, .title = 40, .maximum = 65536}}},
    {.number = 160, .group = 3, .name = "fixed-opacity", .codec = BrushCodec::kFlag, .offset = offsetof(P, fixed_opacity), .written = true, .old_record_default = true},
    {.number = 27, .group = 3, .name = "grain", .codec = BrushCodec::kFloat, .offset = offsetof(P, grain), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 320, .item = "Set Brush Grain", .kind = Ctl::kSlider,
                 .script = {.keyword = "penetration_slider", .token = 1, .text = Txt::kPercent, .title = 39, .maximum = 65536}}},
    {.number = 152, .group = 3, .name = "min-grain", .codec = BrushCodec::kFloat, .offset = offsetof(P, min_grain), .format = "%5.3f", .written = true, .old_record_default = true},
    {.number = 153, .group = 3, .name = "max-grain", .codec = BrushCodec::kFloat, .offset = offsetof(P, max_grain), .format = "%5.3f", .fallback = 1.0f, .written = true, .old_record_default = true},
    {.number = 28, .group = 3, .name = "z-drawing-type", .codec = BrushCodec::kZDrawingType, .offset = offsetof(P, z_drawing_type), .required = true, .written = true,
     .control = {.command = 406, .item = "Set Impasto Depth Method", .kind = Ctl::kPopup}},
    {.number = 29, .group = 3, .name = "z-drawing-mask", .codec = BrushCodec::kZDrawingMask, .offset = offsetof(P, z_drawing_mask), .required = true, .written = true,
     .control = {.command = 407, .item = "Set Impasto Draw To", .kind = Ctl::kPopup}},
    {.number = 30, .group = 3, .name = "depth", .codec = BrushCodec::kFloat, .offset = offsetof(P, depth), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 405, .item = "Set Impasto Depth", .kind = Ctl::kSlider}},
    {.number = 31, .group = 3, .name = "smoothing", .codec = BrushCodec::kFloat, .offset = offsetof(P, smoothing), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 408, .item = "Set Impasto Smoothing", .kind = Ctl::kSlider}},
    {.number = 32, .group = 3, .name = "plow", .codec = BrushCodec::kFloat, .offset = offsetof(P, plow), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 409, .item = "Set Impasto Plow", .kind = Ctl::kSlider}},
    {.number = 33, .group = 3, .name = "wet", .codec = BrushCodec::kFlag, .offset = offsetof(P, wet), .required = true, .written = true},
    {.number = 34, .group = 3, .name = "post-diffuse", .codec = BrushCodec::kShort, .offset = offsetof(P, post_diffuse), .required = true, .written = true,
     .control = {.command = 485, .item = "Set Wet Brush Diffusion", .kind = Ctl::kSlider}},
    {.number = 35, .group = 3, .name = "smoothness", .codec = BrushCodec::kFloat, .offset = offsetof(P, smoothness), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 335, .item = "Set Brush Smoothness", .kind = Ctl::kSlider}},
    {.number = 36, .group = 3, .name = "volume", .codec = BrushCodec::kFloat, .offset = offsetof(P, volume), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 340, .item = "Set Brush Volume", .kind = Ctl::kSlider}},
    {.number = 37, .group = 3, .name = "min-volume", .codec = BrushCodec::kFloat, .offset = offsetof(P, min_volume), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 326, .item = "Set Brush Min Volume", .kind = Ctl::kSlider}},
    {.number = 109, .group = 3, .name = "random-volume", .codec = BrushCodec::kFloat, .offset = offsetof(P, random_volume), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 330, .item = "Set Brush Random Volume", .kind = Ctl::kSlider}},
    {.number = 112, .group = 3, .name = "bristle-random-volume", .codec = BrushCodec::kFloat, .offset = offsetof(P, bristle_random_volume), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 312, .item = "Set Brush Bristle Random Volume", .kind = Ctl::kSlider}},
    {.number = 113, .group = 3, .name = "wetness", .codec = BrushCodec::kFloat, .offset = offsetof(P, wetness), .format = "%6.1f", .fallback = 38.0f, .written = true,
     .control = {.command = 341, .item = "Set Brush Wetness", .kind = Ctl::kSlider}},
    {.number = 114, .group = 3, .name = "pickup", .codec = BrushCodec::kFloat, .offset = offsetof(P, pickup), .format = "%5.3f", .written = true,
     .control = {.command = 328, .item = "Set Brush Pickup", .kind = Ctl::kSlider}},
    {.number = 115, .group = 3, .name = "dry-rate", .codec = BrushCodec::kFloat, .offset = offsetof(P, dry_rate), .format = "%5.3f", .fallback = 0.03f, .written = true,
     .control = {.command = 318, .item = "Set Brush Dry Rate", .kind = Ctl::kSlider}},
    {.number = 116, .group = 3, .name = "evaporation-threshold", .codec = BrushCodec::kFloat, .offset = offsetof(P, evaporation_threshold), .format = "%5.3f", .fallback = 0.53f, .written = true,
     .control = {.command = 319, .item = "Set Brush Evaporation Threshold", .kind = Ctl::kSlider}},
    {.number = 117, .group = 3, .name = "diffusion-amount", .codec = BrushCodec::kFloat, .offset = offsetof(P, diffusion_amount), .format = "%7.2f", .fallback = 0.87f, .written = true,
     .control = {.command = 315, .item = "Set Brush Diffusion Amount", .kind = Ctl::kSlider}},
    {.number = 118, .group = 3, .name = "capillary-factor", .codec = BrushCodec::kFloat, .offset = offsetof(P, capillary_factor), .format = "%6.3f", .fallback = 0.005f, .written = true,
     .control = {.command = 313, .item = "Set Brush Capillary Factor", .kind = Ctl::kSlider}},
    {.number = 119, .group = 3, .name = "grain-soak-in", .codec = BrushCodec::kFloat, .offset = offsetof(P, grain_soak_in), .format = "%5.3f", .written = true,
     .control = {.command = 321, .item = "Set Brush Grain Soak In", .kind = Ctl::kSlider}},
    {.number = 120, .group = 3, .name = "diffuse-direction", .codec = BrushCodec::kAngle, .offset = offsetof(P, diffuse_direction), .format = "%6.1f", .fallback = 4.712389f, .written = true},
    {.number = 121, .group = 3, .name = "diffuse-direction-amount", .codec = BrushCodec::kFloat, .offset = offsetof(P, diffuse_direction_amount), .format = "%5.3f", .written = true,
     .control = {.command = 314, .item = "Set Brush Diffuse Direction Amount", .kind = Ctl::kSlider}},
    {.number = 122, .group = 3, .name = "diffuse-accurate", .codec = BrushCodec::kFlag, .offset = offsetof(P, diffuse_accurate), .fallback = 1.0f, .written = true,
     .control = {.command = 529, .item = "Toggle Diffuse Accurate", .kind = Ctl::kCheckBox}},
    {.number = 123, .group = 3, .name = "delayed-diffuse", .codec = BrushCodec::kFlag, .offset = offsetof(P, delayed_diffuse), .fallback = 1.0f, .written = true,
     .control = {.command = 530, .item = "Toggle Delayed Diffuse", .kind = Ctl::kCheckBox}},
    {.number = 134, .group = 3, .name = "boost", .codec = BrushCodec::kFloat, .offset = offsetof(P, boost), .format = "%5.3f", .written = true, .old_record_default = true,
     .control = {.command = 298, .item = "Set Boost", .kind = Ctl::kSlider,
                 .script = {.keyword = "boost_slider", .token = 175, .text = Txt::kPercent, .maximum = 65536, .title_key = "ScriptParams|pn_boost_slider"}}},
    {.number = 150, .group = 3, .name = "transition-start", .codec = BrushCodec::kFloat, .offset = offsetof(P, transition_start), .format = "%5.3f", .written = true,
     .control = {.command = 817, .item = "Set Transition Start", .kind = Ctl::kSlider}},
    {.number = 151, .group = 3, .name = "transition-finish", .codec = BrushCodec::kFloat, .offset = offsetof(P, transition_finish), .format = "%5.3f", .fallback = 1.571f, .written = true,
     .control = {.command = 818, .item = "Set Transition Finish", .kind = Ctl::kSlider}},
    {.number = 124, .group = 3, .name = "oil-load", .codec = BrushCodec::kFloat, .offset = offsetof(P, oil_load), .format = "%5.3f", .fallback = 0.35f, .written = true, .old_record_default = true,
     .control = {.command = 427, .item = "Set Oil Load", .kind = Ctl::kSlider}},
    {.number = 125, .group = 3, .name = "oil-viscosity", .codec = BrushCodec::kFloat, .offset = offsetof(P, oil_viscosity), .format = "%5.3f", .fallback = 0.2f, .written = true, .old_record_default = true,
     .control = {.command = 428, .item = "Set Oil Viscosity", .kind = Ctl::kSlider}},
    {.number = 126, .group = 3, .name = "oil-blend", .codec = BrushCodec::kFloat, .offset = offsetof(P, oil_blend), .format = "%5.3f", .fallback = 0.25f, .written = true, .old_record_default = true,
     .control = {.command = 429, .item = "Set Oil Blend", .kind = Ctl::kSlider}},
    {.number = 127, .group = 3, .name = "oil-bristling", .codec = BrushCodec::kFloat, .offset = offsetof(P, oil_bristling), .format = "%5.3f", .fallback = 1.0f, .written = true, .old_record_default = true,
     .control = {.command = 430, .item = "Set Oil Bristling", .kind = Ctl::kSlider}},
    {.number = 128, .group = 3, .name = "oil-clumpiness", .codec = BrushCodec::kFloat, .offset = offsetof(P, oil_clumpiness), .format = "%5.3f", .fallback = 0.25f, .written = true, .old_record_default = true,
     .control = {.command = 431, .item = "Set Oil Clumpiness", .kind = Ctl::kSlider}},
    {.number = 129, .group = 3, .name = "oil-trailoff", .codec = BrushCodec::kFloat, .offset = offsetof(P, oil_trailoff), .format = "%5.3f", .fallback = 0.5f, .written = true, .old_record_default = true,
     .control = {.command = 432, .item = "Set Oil Trail-off", .kind = Ctl::kSlider}},
    {.number = 130, .group = 3, .name = "oil-wetness", .codec = BrushCodec::kFloat, .offset = offsetof(P, oil_wetness), .format = "%5.3f", .fallback = 0.5f, .written = true, .old_record_default = true,
     .control = {.command = 433, .item = "Set Oil Wetness", .kind = Ctl::kSlider}},
    {.number = 132, .group = 3, .name = "oil-dirty-mode", .codec = BrushCodec::kFlag, .offset = offsetof(P, oil_dirty_mode), .written = true, .old_record_default = true,
     .control = {.command = 559, .item = "Toggle Oil Dirty Mode", .kind = Ctl::kCheckBox}},
    {.number = 161, .group = 3, .name = "use-stroke-attributes", .codec = BrushCodec::kFlag, .offset = offsetof(P, use_stroke_attributes), .written = true, .old_record_default = true,
     .parameter = {.number = 207, .keyword = "use_stroke_attributes"}},
    {.number = 162, .group = 3, .name = "merge-mode", .codec = BrushCodec::kShort, .offset = offsetof(P, merge_mode), .written = true, .old_record_default = true,
     .parameter = {.number = 208, .keyword = "merge_mode", .minimum = 0, .maximum = 26}},
    {.number = 163, .group = 3, .name = "stroke-opacity", .codec = BrushCodec::kFloat, .offset = offsetof(P, stroke_opacity), .format = "%5.3f", .fallback = 1.0f, .written = true, .old_record_default = true,
     .parameter = {.number = 209, .keyword = "stroke_opacity"}},
    {.number = -1, .group = 3, .name = "diffuse-direction-accentuation", .codec = BrushCodec::kEndElement, .offset = 0},
    {.number = 131, .group = 3, .name = "oil-subtractive", .codec = BrushCodec::kFlag, .offset = offsetof(P, oil_subtractive), .old_record_default = true,
     .control = {.command = 583, .item = "Toggle Subtractive Color", .kind = Ctl::kCheckBox}},
    {.number = 38, .group = 4, .name = "advance", .codec = BrushCodec::kFloat, .offset = offsetof(P, advance), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 362, .item = "Set Dab Spacing Size", .kind = Ctl::kSlider,
                 .script = {.keyword = "advance_slider", .token = 9, .title = 18, .minimum = 655, .maximum = 2 * 65536}, .category = 155, .category_name = "Dab Spacing Size"}},
    {.number = 39, .group = 4, .name = "min-advance", .codec = BrushCodec::kFloat, .offset = offsetof(P, min_advance), .format = "%5.1f", .required = true, .written = true,
     .control = {.command = 360, .item = "Set Dab Min Spacing", .kind = Ctl::kSlider,
                 .script = {.keyword = "min_advance_slider", .token = 10, .title = 19, .minimum = 6554, .maximum = 20 * 65536}, .category = 154, .category_name = "Dab Min Spacing"}},
    {.number = 41, .group = 4, .name = "continuous-time-deposition", .codec = BrushCodec::kFlag, .offset = offsetof(P, continuous_time_deposition), .required = true, .written = true,
     .control = {.command = 520, .item = "Toggle Continuous Time Deposition", .kind = Ctl::kCheckBox}},
    {.number = 42, .group = 4, .name = "flow", .codec = BrushCodec::kFloat, .offset = offsetof(P, flow), .format = "%5.1f", .required = true, .written = true,
     .control = {.command = 398, .item = "Set Flow", .kind = Ctl::kSlider}},
    {.number = 43, .group = 4, .name = "min-flow", .codec = BrushCodec::kFloat, .offset = offsetof(P, min_flow), .format = "%5.1f", .required = true, .written = true,
     .control = {.command = 412, .item = "Set Min Flow", .kind = Ctl::kSlider}},
    {.number = 44, .group = 4, .name = "jitter", .codec = BrushCodec::kFloat, .offset = offsetof(P, jitter), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 361, .item = "Set Dab Placement Randomness", .kind = Ctl::kSlider,
                 .script = {.keyword = "jitter_slider", .token = 8, .title = 20, .maximum = 4 * 65536}, .category = 153, .category_name = "Dab Location Randomness"}},
    {.number = 45, .group = 4, .name = "damping", .codec = BrushCodec::kFloat, .offset = offsetof(P, damping), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 364, .item = "Set Damping", .kind = Ctl::kSlider,
                 .script = {.keyword = "damping_slider", .token = 104, .text = Txt::kPercent, .title = 27, .maximum = 65536}, .category = 22, .category_name = "Damping"}},
    {.number = 46, .group = 4, .name = "ncubicintermediates", .codec = BrushCodec::kShort, .offset = offsetof(P, ncubicintermediates), .required = true, .written = true,
     .control = {.command = 421, .item = "Set N Cubic Intermediates", .kind = Ctl::kSlider,
                 .script = {.keyword = "n_multi_slider", .token = 111, .title = 27, .minimum = 0, .maximum = 30 * 65536}, .category = 233, .category_name = "N Cubic Intermediates"}},
    {.number = 47, .group = 4, .name = "jitter-strokes", .codec = BrushCodec::kFlag, .offset = offsetof(P, jitter_strokes), .required = true, .written = true},
    {.number = 48, .group = 4, .name = "njitter", .codec = BrushCodec::kShort, .offset = offsetof(P, njitter), .required = true, .written = true,
     .control = {.command = 301, .item = "Set Bristle Number", .kind = Ctl::kSlider,
                 .script = {.keyword = "n_njitter_slider", .token = 11, .title = 26, .minimum = 0, .maximum = 30 * 65536}, .category = 232, .category_name = "Multi Bristle Number"}},
    {.number = 49, .group = 4, .name = "pressure-radius", .codec = BrushCodec::kFlag, .offset = offsetof(P, pressure_radius), .required = true, .written = true,
     .control = {.command = 579, .item = "Toggle Spread Bristles", .kind = Ctl::kCheckBox}},
    {.number = 50, .group = 4, .name = "contact-angle", .codec = BrushCodec::kFloat, .offset = offsetof(P, contact_angle), .format = "%5.1f", .required = true, .written = true,
     .control = {.command = 449, .item = "Set Rake Contact Angle", .kind = Ctl::kSlider,
                 .script = {.keyword = "contact_slider", .token = 41, .text = Txt::kDegrees, .title = 23, .maximum = kSliderPi}, .category = 285, .category_name = "Rake Contact Angle"}},
    {.number = 51, .group = 4, .name = "bristle-scale", .codec = BrushCodec::kFloat, .offset = offsetof(P, bristle_scale), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 448, .item = "Set Rake Brush Scale", .kind = Ctl::kSlider,
                 .script = {.keyword = "bristle_scale_slider", .token = 42, .text = Txt::kPercent, .title = 24, .maximum = 25 * 65536}, .category = 284, .category_name = "Rake Brush Scale"}},
    {.number = 52, .group = 4, .name = "turn", .codec = BrushCodec::kFloat, .offset = offsetof(P, turn), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 450, .item = "Set Rake Turn Amount", .kind = Ctl::kSlider,
                 .script = {.keyword = "turn_angle_slider", .token = 43, .text = Txt::kPercent, .title = 25, .maximum = 2 * 65536}, .category = 288, .category_name = "Rake Turn Amount"}},
    {.number = 40, .group = 4, .name = "direction", .codec = BrushCodec::kFloat, .offset = offsetof(P, direction), .format = "%5.3f"},
    {.number = 53, .group = 5, .name = "color-variability-type", .codec = BrushCodec::kColorVariabilityType, .offset = offsetof(P, color_variability_type), .required = true, .written = true,
     .control = {.command = 354, .item = "Set Color Variability Type", .kind = Ctl::kPopup,
                 .script = {.keyword = "color_variability_type", .token = 108, .title = 45, .maximum = 3, .radio = true}}},
    {.number = 54, .group = 5, .name = "h-jitter", .codec = BrushCodec::kFloat, .offset = offsetof(P, h_jitter), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 352, .item = "Set Color Variability Hue", .kind = Ctl::kSlider,
                 .script = {.keyword = "hue_variability_slider", .token = 35, .text = Txt::kPercent, .title = 67, .maximum = 32768}}},
    {.number = 55, .group = 5, .name = "s-jitter", .codec = BrushCodec::kFloat, .offset = offsetof(P, s_jitter), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 353, .item = "Set Color Variability Saturation", .kind = Ctl::kSlider,
                 .script = {.keyword = "saturation_variability_slider", .token = 36, .text = Txt::kPercent, .title = 68, .maximum = 32768}}},
    {.number = 56, .group = 5, .name = "v-jitter", .codec = BrushCodec::kFloat, .offset = offsetof(P, v_jitter), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 355, .item = "Set Color Variability Value", .kind = Ctl::kSlider,
                 .script = {.keyword = "value_variability_slider", .token = 34, .text = Txt::kPercent, .title = 69, .maximum = 32768}}},
    {.number = 185, .group = 5, .name = "ignore-color-set-variability", .codec = BrushCodec::kFlag, .offset = offsetof(P, ignore_color_set_variability), .fallback = 1.0f, .written = true, .old_record_default = true},
    {.number = 57, .group = 5, .name = "foreground-color", .codec = BrushCodec::kColor, .offset = offsetof(P, foreground_color), .required = true, .written = true},
    {.number = 58, .group = 5, .name = "background-color", .codec = BrushCodec::kColor, .offset = offsetof(P, background_color), .required = true, .written = true},
    {.number = 59, .group = 6, .name = "clone-sample", .codec = BrushCodec::kFlag, .offset = offsetof(P, clone_sample), .required = true, .written = true,
     .control = {.command = 585, .item = "Toggle Use Clone Color 2", .kind = Ctl::kCheckBox}},
    {.number = 60, .group = 6, .name = "clone-jitter-amount", .codec = BrushCodec::kShort, .offset = offsetof(P, clone_jitter_amount), .required = true, .written = true,
     .control = {.command = 344, .item = "Set Clone Location Randomness", .kind = Ctl::kSlider,
                 .script = {.keyword = "clone_jitter_amount_slider", .token = 14, .title = 21, .maximum = 50 * 65536}, .category = 98, .category_name = "Clone Location Randomness"}},
    {.number = 61, .group = 6, .name = "clone-jitter-time-threshold", .codec = BrushCodec::kShort, .offset = offsetof(P, clone_jitter_time_threshold), .required = true, .written = true,
     .control = {.command = 345, .item = "Set Clone Time Randomness", .kind = Ctl::kSlider,
                 .script = {.keyword = "clone_jitter_time_slider", .token = 15, .title = 22, .maximum = 15 * 65536}, .category = 101, .category_name = "Clone How Often Randomness"}},
    {.number = 62, .group = 6, .name = "clone-type", .codec = BrushCodec::kCloneType, .offset = offsetof(P, clone_type), .required = true, .written = true,
     .control = {.command = 346, .item = "Set Clone Type", .kind = Ctl::kPopup, .category = 102, .category_name = "Clone Type"}},
    {.number = 63, .group = 6, .name = "clone-flags", .codec = BrushCodec::kCloneFlags, .offset = offsetof(P, clone_flags), .required = true, .written = true},
    {.number = 64, .group = 7, .name = "resat", .codec = BrushCodec::kFloat, .offset = offsetof(P, resat), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 331, .item = "Set Brush Resaturation", .kind = Ctl::kSlider}},
    {.number = 65, .group = 7, .name = "bleed", .codec = BrushCodec::kFloat, .offset = offsetof(P, bleed), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 309, .item = "Set Brush Bleed", .kind = Ctl::kSlider}},
    {.number = 66, .group = 7, .name = "resat-taper-dist", .codec = BrushCodec::kFloat, .offset = offsetof(P, resat_taper_dist), .format = "%7.1f", .required = true, .written = true,
     .control = {.command = 317, .item = "Set Brush Dryout", .kind = Ctl::kSlider}},
    {.number = 67, .group = 7, .name = "tapering-resat", .codec = BrushCodec::kFlag, .offset = offsetof(P, tapering_resat), .required = true, .written = true},
    {.number = 262, .group = 7, .name = "use-alpha-wells", .codec = BrushCodec::kFlag, .offset = offsetof(P, use_alpha_wells), .written = true, .old_record_default = true,
     .parameter = {.number = 282, .keyword = "use_alpha_wells"}},
    {.number = 263, .group = 7, .name = "use-alpha-dryout", .codec = BrushCodec::kFlag, .offset = offsetof(P, use_alpha_dryout), .written = true, .old_record_default = true,
     .parameter = {.number = 283, .keyword = "use_alpha_dryout"}},
    {.number = 68, .group = 8, .name = "radius-animator", .codec = BrushCodec::kAnimator, .offset = offsetof(P, radius_animator), .required = true, .written = true,
     .control = {.command = 389, .item = "Set Expression Size", .kind = Ctl::kPopup,
                 .script = {.keyword = "expression_palette_radius", .token = 19, .title = 526, .minimum = 1, .maximum = 10}, .category = 177, .category_name = "Expression Size"}},
    {.number = 69, .group = 8, .name = "angle-animator", .codec = BrushCodec::kAnimator, .offset = offsetof(P, angle_animator), .required = true, .written = true,
     .control = {.command = 379, .item = "Set Expression Angle", .kind = Ctl::kPopup,
                 .script = {.keyword = "expression_palette_angle", .token = 24, .title = 531, .minimum = 1, .maximum = 10}, .category = 157, .category_name = "Expression Angle"}},
    {.number = 70, .group = 8, .name = "feature-size-animator", .codec = BrushCodec::kAnimator, .offset = offsetof(P, feature_size_animator), .required = true, .written = true,
     .control = {.command = 383, .item = "Set Expression Feature Size", .kind = Ctl::kPopup,
                 .script = {.keyword = "expression_palette_feature_size", .token = 82, .title = 534, .minimum = 1, .maximum = 10}, .category = 165, .category_name = "Expression Feature Size"}},
    {.number = 71, .group = 8, .name = "flow-animator", .codec = BrushCodec::kAnimator, .offset = offsetof(P, flow_animator), .required = true, .written = true,
     .control = {.command = 384, .item = "Set Expression Flow", .kind = Ctl::kPopup,
                 .script = {.keyword = "expression_palette_flow", .token = 83, .title = 535, .minimum = 1, .maximum = 10}, .category = 167, .category_name = "Expression Flow"}},
    {.number = 72, .group = 8, .name = "jitter-animator", .codec = BrushCodec::kAnimator, .offset = offsetof(P, jitter_animator), .required = true, .written = true,
     .control = {.command = 386, .item = "Set Expression Jitter", .kind = Ctl::kPopup,
                 .script = {.keyword = "expression_palette_jitter", .token = 20, .title = 527, .minimum = 1, .maximum = 10}, .category = 171, .category_name = "Expression Jitter"}},
    {.number = 73, .group = 8, .name = "opacity-animator", .codec = BrushCodec::kAnimator, .offset = offsetof(P, opacity_animator), .required = true, .written = true,
     .control = {.command = 387, .item = "Set Expression Opacity", .kind = Ctl::kPopup,
                 .script = {.keyword = "expression_palette_concentration", .token = 22, .title = 529, .minimum = 1, .maximum = 10}, .category = 173, .category_name = "Expression Opacity"}},
    {.number = 74, .group = 8, .name = "grain-animator", .codec = BrushCodec::kAnimator, .offset = offsetof(P, grain_animator), .required = true, .written = true,
     .control = {.command = 385, .item = "Set Expression Grain", .kind = Ctl::kPopup,
                 .script = {.keyword = "expression_palette_penetration", .token = 21, .title = 528, .minimum = 1, .maximum = 10}, .category = 169, .category_name = "Expression Grain"}},
    {.number = 75, .group = 8, .name = "graduation-animator", .codec = BrushCodec::kAnimator, .offset = offsetof(P, graduation_animator), .required = true, .written = true,
     .control = {.command = 381, .item = "Set Expression Color", .kind = Ctl::kPopup,
                 .script = {.keyword = "expression_palette_color", .token = 23, .title = 530, .minimum = 1, .maximum = 10}, .category = 161, .category_name = "Expression Color"}},
    {.number = 76, .group = 8, .name = "bleed-animator", .codec = BrushCodec::kAnimator, .offset = offsetof(P, bleed_animator), .required = true, .written = true,
     .control = {.command = 380, .item = "Set Expression Bleed", .kind = Ctl::kPopup,
                 .script = {.keyword = "expression_palette_bleed", .token = 48, .title = 533, .minimum = 1, .maximum = 10}, .category = 159, .category_name = "Expression Bleed"}},
    {.number = 77, .group = 8, .name = "resat-animator", .codec = BrushCodec::kAnimator, .offset = offsetof(P, resat_animator), .required = true, .written = true,
     .control = {.command = 388, .item = "Set Expression Resaturation", .kind = Ctl::kPopup,
                 .script = {.keyword = "expression_palette_resaturation", .token = 47, .title = 532, .minimum = 1, .maximum = 10}, .category = 175, .category_name = "Expression Resaturation"}},
    {.number = 78, .group = 8, .name = "depth-animator", .codec = BrushCodec::kAnimator, .offset = offsetof(P, depth_animator), .required = true, .written = true,
     .control = {.command = 382, .item = "Set Expression Depth", .kind = Ctl::kPopup,
                 .script = {.keyword = "expression_palette_depth", .token = 114, .title = 539, .minimum = 1, .maximum = 10}, .category = 163, .category_name = "Expression Depth"}},
    {.number = 79, .group = 8, .name = "rank1-animator", .codec = BrushCodec::kAnimator, .offset = offsetof(P, rank1_animator), .required = true, .written = true,
     .control = {.command = 422, .item = "Set Nozzle Rank 1", .kind = Ctl::kPopup,
                 .script = {.keyword = "rank_1", .token = 52, .title = 536, .minimum = 1, .maximum = 11}, .category = 239, .category_name = "Nozzle Rank 1"}},
    {.number = 80, .group = 8, .name = "rank2-animator", .codec = BrushCodec::kAnimator, .offset = offsetof(P, rank2_animator), .required = true, .written = true,
     .control = {.command = 423, .item = "Set Nozzle Rank 2", .kind = Ctl::kPopup,
                 .script = {.keyword = "rank_2", .token = 53, .title = 537, .minimum = 1, .maximum = 11}, .category = 241, .category_name = "Nozzle Rank 2"}},
    {.number = 81, .group = 8, .name = "rank3-animator", .codec = BrushCodec::kAnimator, .offset = offsetof(P, rank3_animator), .required = true, .written = true,
     .control = {.command = 424, .item = "Set Nozzle Rank 3", .kind = Ctl::kPopup,
                 .script = {.keyword = "rank_3", .token = 54, .title = 538, .minimum = 1, .maximum = 11}, .category = 243, .category_name = "Nozzle Rank 3"}},
    {.number = 82, .group = 8, .name = "volume-animator", .codec = BrushCodec::kAnimator, .offset = offsetof(P, volume_animator), .required = true, .written = true,
     .control = {.command = 390, .item = "Set Expression Volume", .kind = Ctl::kPopup,
                 .script = {.keyword = "expression_palette_volume", .token = 135, .title = 540, .minimum = 1, .maximum = 10}, .category = 179, .category_name = "Expression Volume"}},
    {.number = 187, .group = 8, .name = "radius-jitter", .codec = BrushCodec::kFloat, .offset = offsetof(P, radius_jitter), .format = "%5.3f", .written = true,
     .parameter = {.number = 218, .keyword = "radius_jitter"},
     .panel = "Radius-Jitter"},
    {.number = 188, .group = 8, .name = "angle-jitter", .codec = BrushCodec::kFloat, .offset = offsetof(P, angle_jitter), .format = "%5.3f", .written = true,
     .parameter = {.number = 219, .keyword = "angle_jitter"},
     .panel = "Angle-Jitter"},
    {.number = 189, .group = 8, .name = "feature-size-jitter", .codec = BrushCodec::kFloat, .offset = offsetof(P, feature_size_jitter), .format = "%5.3f", .written = true,
     .parameter = {.number = 220, .keyword = "feature_size_jitter"},
     .panel = "Feature-Size-Jitter"},
    {.number = 190, .group = 8, .name = "flow-jitter", .codec = BrushCodec::kFloat, .offset = offsetof(P, flow_jitter), .format = "%5.3f", .written = true,
     .parameter = {.number = 221, .keyword = "flow_jitter"},
     .panel = "Flow-Jitter"},
    {.number = 191, .group = 8, .name = "opacity-jitter", .codec = BrushCodec::kFloat, .offset = offsetof(P, opacity_jitter), .format = "%5.3f", .written = true,
     .parameter = {.number = 222, .keyword = "opacity_jitter"},
     .panel = "Opacity-Jitter"},
    {.number = 192, .group = 8, .name = "grain-jitter", .codec = BrushCodec::kFloat, .offset = offsetof(P, grain_jitter), .format = "%5.3f", .written = true,
     .parameter = {.number = 223, .keyword = "grain_jitter"},
     .panel = "Grain-Jitter"},
    {.number = 193, .group = 8, .name = "graduation-jitter", .codec = BrushCodec::kFloat, .offset = offsetof(P, graduation_jitter), .format = "%5.3f", .written = true,
     .parameter = {.number = 224, .keyword = "graduation_jitter"},
     .panel = "Graduation-Jitter"},
    {.number = 194, .group = 8, .name = "depth-jitter", .codec = BrushCodec::kFloat, .offset = offsetof(P, depth_jitter), .format = "%5.3f", .written = true,
     .parameter = {.number = 225, .keyword = "depth_jitter"},
     .panel = "Depth-Jitter"},
    {.number = 195, .group = 8, .name = "radius-jitter-scale", .codec = BrushCodec::kFloat, .offset = offsetof(P, radius_jitter_scale), .format = "%5.3f", .written = true, .old_record_default = true,
     .parameter = {.number = 226, .keyword = "radius_jitter_scale"},
     .panel = "radius_jitter_scale"},
    {.number = 196, .group = 8, .name = "angle-jitter-scale", .codec = BrushCodec::kFloat, .offset = offsetof(P, angle_jitter_scale), .format = "%5.3f", .written = true, .old_record_default = true,
     .parameter = {.number = 227, .keyword = "angle_jitter_scale"},
     .panel = "angle_jitter_scale"},
    {.number = 197, .group = 8, .name = "feature-size-jitter-scale", .codec = BrushCodec::kFloat, .offset = offsetof(P, feature_size_jitter_scale), .format = "%5.3f", .written = true, .old_record_default = true,
     .parameter = {.number = 228, .keyword = "feature_size_jitter_scale"},
     .panel = "feature_size_jitter_scale"},
    {.number = 198, .group = 8, .name = "flow-jitter-scale", .codec = BrushCodec::kFloat, .offset = offsetof(P, flow_jitter_scale), .format = "%5.3f", .written = true, .old_record_default = true,
     .parameter = {.number = 229, .keyword = "flow_jitter_scale"},
     .panel = "flow_jitter_scale"},
    {.number = 199, .group = 8, .name = "opacity-jitter-scale", .codec = BrushCodec::kFloat, .offset = offsetof(P, opacity_jitter_scale), .format = "%5.3f", .written = true, .old_record_default = true,
     .parameter = {.number = 230, .keyword = "opacity_jitter_scale"},
     .panel = "opacity_jitter_scale"},
    {.number = 200, .group = 8, .name = "grain-jitter-scale", .codec = BrushCodec::kFloat, .offset = offsetof(P, grain_jitter_scale), .format = "%5.3f", .written = true, .old_record_default = true,
     .parameter = {.number = 231, .keyword = "grain_jitter_scale"},
     .panel = "grain_jitter_scale"},
    {.number = 201, .group = 8, .name = "graduation-jitter-scale", .codec = BrushCodec::kFloat, .offset = offsetof(P, graduation_jitter_scale), .format = "%5.3f", .written = true, .old_record_default = true,
     .parameter = {.number = 232, .keyword = "graduation_jitter_scale"},
     .panel = "graduation_jitter_scale"},
    {.number = 202, .group = 8, .name = "depth-jitter-scale", .codec = BrushCodec::kFloat, .offset = offsetof(P, depth_jitter_scale), .format = "%5.3f", .written = true, .old_record_default = true,
     .parameter = {.number = 233, .keyword = "depth_jitter_scale"},
     .panel = "depth_jitter_scale"},
    {.number = 203, .group = 8, .name = "color-variability-jitter-scale", .codec = BrushCodec::kFloat, .offset = offsetof(P, color_variability_jitter_scale), .format = "%5.3f", .written = true, .old_record_default = true,
     .parameter = {.number = 234, .keyword = "color_variability_jitter_scale"},
     .panel = "color_variability_jitter_scale"},
    {.number = 204, .group = 8, .name = "min-feature-size-fraction", .codec = BrushCodec::kFloat, .offset = offsetof(P, min_feature_size_fraction), .format = "%5.3f", .written = true,
     .parameter = {.number = 235, .keyword = "min_feature_size_fraction"},
     .panel = "Min-Feature-Size-Fraction"},
    {.number = 205, .group = 8, .name = "min-opacity-fraction", .codec = BrushCodec::kFloat, .offset = offsetof(P, min_opacity_fraction), .format = "%5.3f", .written = true,
     .parameter = {.number = 236, .keyword = "min_opacity_fraction"},
     .panel = "Min-Opacity-Fraction"},
    {.number = 206, .group = 8, .name = "min-grain-fraction", .codec = BrushCodec::kFloat, .offset = offsetof(P, min_grain_fraction), .format = "%5.3f", .written = true,
     .parameter = {.number = 237, .keyword = "min_grain_fraction"},
     .panel = "Min-Grain-Fraction"},
    {.number = 207, .group = 8, .name = "min-bleed-fraction", .codec = BrushCodec::kFloat, .offset = offsetof(P, min_bleed_fraction), .format = "%5.3f", .written = true,
     .parameter = {.number = 238, .keyword = "min_bleed_fraction"},
     .panel = "Min-Bleed-Fraction"},
    {.number = 208, .group = 8, .name = "min-resat-fraction", .codec = BrushCodec::kFloat, .offset = offsetof(P, min_resat_fraction), .format = "%5.3f", .written = true,
     .parameter = {.number = 239, .keyword = "min_resat_fraction"},
     .panel = "Min-Resat-Fraction"},
    {.number = 209, .group = 8, .name = "min-depth-fraction", .codec = BrushCodec::kFloat, .offset = offsetof(P, min_depth_fraction), .format = "%5.3f", .written = true,
     .parameter = {.number = 240, .keyword = "min_depth_fraction"},
     .panel = "Min-Depth-Fraction"},
    {.number = 155, .group = 8, .name = "use-brush-tracking", .codec = BrushCodec::kFlag, .offset = offsetof(P, use_brush_tracking), .written = true, .old_record_default = true},
    {.number = 156, .group = 8, .name = "brush-tracking-vscale", .codec = BrushCodec::kFloat, .offset = offsetof(P, brush_tracking_vscale), .format = "%5.3f", .fallback = 4.0f, .written = true, .old_record_default = true},
    {.number = 157, .group = 8, .name = "brush-tracking-vpower", .codec = BrushCodec::kFloat, .offset = offsetof(P, brush_tracking_vpower), .format = "%5.3f", .fallback = 1.39f, .written = true, .old_record_default = true},
    {.number = 158, .group = 8, .name = "brush-tracking-pscale", .codec = BrushCodec::kFloat, .offset = offsetof(P, brush_tracking_pscale), .format = "%5.3f", .fallback = 1.0f, .written = true, .old_record_default = true},
    {.number = 159, .group = 8, .name = "brush-tracking-ppower", .codec = BrushCodec::kFloat, .offset = offsetof(P, brush_tracking_ppower), .format = "%5.3f", .fallback = 2.23f, .written = true, .old_record_default = true},
    {.number = 83, .group = 8, .name = "direction-angle", .codec = BrushCodec::kFloat, .offset = offsetof(P, direction_angle), .format = "%5.3f", .written = true,
     .control = {.command = 365, .item = "Set Direction Angle", .kind = Ctl::kSlider,
                 .script = {.keyword = "direction_angle_slider", .token = 152, .text = Txt::kDegrees, .title = 27, .maximum = kSliderTwoPi}, .category = 27, .category_name = "Direction Angle"}},
    {.number = 84, .group = 8, .name = "direction-bleed", .codec = BrushCodec::kFloat, .offset = offsetof(P, direction_bleed), .format = "%5.3f", .written = true,
     .control = {.command = 366, .item = "Set Direction Bleed", .kind = Ctl::kSlider,
                 .script = {.keyword = "direction_bleed_slider", .token = 153, .text = Txt::kDegrees, .title = 27, .maximum = kSliderTwoPi}, .category = 28, .category_name = "Direction Bleed"}},
    {.number = 85, .group = 8, .name = "direction-color", .codec = BrushCodec::kFloat, .offset = offsetof(P, direction_color), .format = "%5.3f", .written = true,
     .control = {.command = 367, .item = "Set Direction Color", .kind = Ctl::kSlider,
                 .script = {.keyword = "direction_color_slider", .token = 154, .text = Txt::kPercent, .title = 27, .maximum = 65536}, .category = 29, .category_name = "Direction Color"}},
    {.number = 86, .group = 8, .name = "direction-depth", .codec = BrushCodec::kFloat, .offset = offsetof(P, direction_depth), .format = "%5.3f", .written = true,
     .control = {.command = 368, .item = "Set Direction Depth", .kind = Ctl::kSlider,
                 .script = {.keyword = "direction_depth_slider", .token = 155, .text = Txt::kDegrees, .title = 27, .maximum = kSliderTwoPi}, .category = 30, .category_name = "Direction Depth"}},
    {.number = 87, .group = 8, .name = "direction-feature", .codec = BrushCodec::kFloat, .offset = offsetof(P, direction_feature), .format = "%5.3f", .written = true,
     .control = {.command = 369, .item = "Set Direction Feature", .kind = Ctl::kSlider,
                 .script = {.keyword = "direction_feature_slider", .token = 156, .text = Txt::kDegrees, .title = 27, .maximum = kSliderTwoPi}, .category = 31, .category_name = "Direction Feature"}},
    {.number = 88, .group = 8, .name = "direction-flow", .codec = BrushCodec::kFloat, .offset = offsetof(P, direction_flow), .format = "%5.3f", .written = true,
     .control = {.command = 370, .item = "Set Direction Flow", .kind = Ctl::kSlider,
                 .script = {.keyword = "direction_flow_slider", .token = 157, .text = Txt::kDegrees, .title = 27, .maximum = kSliderTwoPi}, .category = 32, .category_name = "Direction Flow"}},
    {.number = 89, .group = 8, .name = "direction-grain", .codec = BrushCodec::kFloat, .offset = offsetof(P, direction_grain), .format = "%5.3f", .written = true,
     .control = {.command = 371, .item = "Set Direction Grain", .kind = Ctl::kSlider,
                 .script = {.keyword = "direction_grain_slider", .token = 158, .text = Txt::kDegrees, .title = 27, .maximum = kSliderTwoPi}, .category = 33, .category_name = "Direction Grain"}},
    {.number = 90, .group = 8, .name = "direction-jitter", .codec = BrushCodec::kFloat, .offset = offsetof(P, direction_jitter), .format = "%5.3f", .written = true,
     .control = {.command = 372, .item = "Set Direction Jitter", .kind = Ctl::kSlider,
                 .script = {.keyword = "direction_jitter_slider", .token = 159, .text = Txt::kDegrees, .title = 27, .maximum = kSliderTwoPi}, .category = 34, .category_name = "Direction Jitter"}},
    {.number = 91, .group = 8, .name = "direction-opacity", .codec = BrushCodec::kFloat, .offset = offsetof(P, direction_opacity), .format = "%5.3f", .written = true,
     .control = {.command = 373, .item = "Set Direction Opacity", .kind = Ctl::kSlider,
                 .script = {.keyword = "direction_opacity_slider", .token = 160, .text = Txt::kDegrees, .title = 27, .maximum = kSliderTwoPi}, .category = 35, .category_name = "Direction Opacity"}},
    {.number = 92, .group = 8, .name = "direction-rank", .codec = BrushCodec::kFloat, .offset = offsetof(P, direction_rank), .format = "%5.3f", .written = true,
     .control = {.command = 374, .item = "Set Direction Rank", .kind = Ctl::kSlider,
                 .script = {.keyword = "direction_rank_slider", .token = 161, .text = Txt::kDegrees, .title = 27, .maximum = kSliderTwoPi}, .category = 36, .category_name = "Direction Rank"}},
    {.number = 93, .group = 8, .name = "direction-resaturation", .codec = BrushCodec::kFloat, .offset = offsetof(P, direction_resaturation), .format = "%5.3f", .written = true,
     .control = {.command = 375, .item = "Set Direction Resaturation", .kind = Ctl::kSlider,
                 .script = {.keyword = "direction_resaturation_slider", .token = 162, .text = Txt::kDegrees, .title = 27, .maximum = kSliderTwoPi}, .category = 37, .category_name = "Direction Resaturation"}},
    {.number = 94, .group = 8, .name = "direction-size", .codec = BrushCodec::kFloat, .offset = offsetof(P, direction_size), .format = "%5.3f", .written = true,
     .control = {.command = 376, .item = "Set Direction Size", .kind = Ctl::kSlider,
                 .script = {.keyword = "direction_size_slider", .token = 163, .text = Txt::kDegrees, .title = 27, .maximum = kSliderTwoPi}, .category = 38, .category_name = "Direction Size"}},
    {.number = 95, .group = 8, .name = "direction-volume", .codec = BrushCodec::kFloat, .offset = offsetof(P, direction_volume), .format = "%5.3f", .written = true,
     .control = {.command = 377, .item = "Set Direction Volume", .kind = Ctl::kSlider,
                 .script = {.keyword = "direction_volume_slider", .token = 164, .text = Txt::kDegrees, .title = 27, .maximum = kSliderTwoPi}, .category = 39, .category_name = "Direction Volume"}},
    {.number = 96, .group = 8, .name = "mouse-pressure", .codec = BrushCodec::kFloat, .offset = offsetof(P, mouse_pressure), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 417, .item = "Set Mouse Pressure", .kind = Ctl::kSlider}},
    {.number = 97, .group = 8, .name = "mouse-tilt", .codec = BrushCodec::kFloat, .offset = offsetof(P, mouse_tilt), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 418, .item = "Set Mouse Tilt", .kind = Ctl::kSlider}},
    {.number = 98, .group = 8, .name = "mouse-bearing", .codec = BrushCodec::kFloat, .offset = offsetof(P, mouse_bearing), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 416, .item = "Set Mouse Bearing", .kind = Ctl::kSlider}},
    {.number = 184, .group = 8, .name = "mouse-rotation", .codec = BrushCodec::kFloat, .offset = offsetof(P, mouse_rotation), .format = "%5.3f", .written = true, .old_record_default = true,
     .parameter = {.number = 206, .keyword = "mouse_rotation"}},
    {.number = 99, .group = 8, .name = "mouse-wheel", .codec = BrushCodec::kFloat, .offset = offsetof(P, mouse_wheel), .format = "%5.3f", .required = true, .written = true,
     .control = {.command = 419, .item = "Set Mouse Wheel", .kind = Ctl::kSlider}},
    {.number = 154, .group = 8, .name = "velocity-bias", .codec = BrushCodec::kFloat, .offset = offsetof(P, velocity_bias), .format = "%5.3f", .fallback = 1.0f, .written = true, .old_record_default = true},
    {.number = 186, .group = 8, .name = "bleed-jitter", .codec = BrushCodec::kIgnored, .offset = 0},
    {.number = 186, .group = 8, .name = "resat-jitter", .codec = BrushCodec::kIgnored, .offset = 0},
    {.number = 186, .group = 8, .name = "rank1-jitter", .codec = BrushCodec::kIgnored, .offset = 0},
    {.number = 186, .group = 8, .name = "rank2-jitter", .codec = BrushCodec::kIgnored, .offset = 0},
    {.number = 186, .group = 8, .name = "rank3-jitter", .codec = BrushCodec::kIgnored, .offset = 0},
    {.number = 186, .group = 8, .name = "volume-jitter", .codec = BrushCodec::kIgnored, .offset = 0},
    {.number = 166, .group = 9, .name = "wetness", .codec = BrushCodec::kFloat, .offset = offsetof(P, lbm_wetness), .format = "%5.3f", .fallback = 0.5f, .written = true, .old_record_default = true,
     .parameter = {.number = 194, .keyword = "lbm_wetness"}},
    {.number = 172, .group = 9, .name = "viscosity", .codec = BrushCodec::kFloat, .offset = offsetof(P, viscosity), .format = "%5.3f", .fallback = 0.1f, .written = true, .old_record_default = true,
     .parameter = {.number = 199, .keyword = "lbm_viscosity"}},
    {.number = 167, .group = 9, .name = "relaxation", .codec = BrushCodec::kFloat, .offset = offsetof(P, relaxation), .format = "%5.3f", .fallback = 0.25f, .written = true, .old_record_default = true},
    {.number = 169, .group = 9, .name = "paper-permeability", .codec = BrushCodec::kFloat, .offset = offsetof(P, paper_permeability), .format = "%5.3f", .fallback = 1.0f, .written = true, .old_record_default = true,
     .parameter = {.number = 196, .keyword = "lbm_paper_permeability"}},
    {.number = 168, .group = 9, .name = "paper-roughness", .codec = BrushCodec::kFloat, .offset = offsetof(P, paper_roughness), .format = "%5.3f", .fallback = 0.5f, .written = true, .old_record_default = true,
     .parameter = {.number = 195, .keyword = "lbm_paper_roughness"}},
    {.number = 170, .group = 9, .name = "evaporation", .codec = BrushCodec::kFloat, .offset = offsetof(P, evaporation), .format = "%5.3f", .fallback = 0.25f, .written = true, .old_record_default = true,
     .parameter = {.number = 197, .keyword = "lbm_evaporation"}},
    {.number = 171, .group = 9, .name = "paper-absorption", .codec = BrushCodec::kFloat, .offset = offsetof(P, paper_absorption), .format = "%5.3f", .fallback = 0.25f, .written = true, .old_record_default = true,
     .parameter = {.number = 198, .keyword = "lbm_paper_absorbtion"}},
    {.number = 173, .group = 9, .name = "granulation", .codec = BrushCodec::kFloat, .offset = offsetof(P, granulation), .format = "%5.3f", .written = true, .old_record_default = true,
     .parameter = {.number = 200, .keyword = "lbm_granulation"}},
    {.number = 174, .group = 9, .name = "fixture-rate", .codec = BrushCodec::kFloat, .offset = offsetof(P, fixture_rate), .format = "%5.3f", .fallback = 0.5f, .written = true, .old_record_default = true,
     .parameter = {.number = 201, .keyword = "lbm_fixture_rate"}},
    {.number = 175, .group = 9, .name = "pigment-weight", .codec = BrushCodec::kFloat, .offset = offsetof(P, pigment_weight), .format = "%5.3f", .fallback = 0.95f, .written = true, .old_record_default = true,
     .parameter = {.number = 202, .keyword = "lbm_pigment_weight"}},
    {.number = 179, .group = 9, .name = "blend-rate", .codec = BrushCodec::kFloat, .offset = offsetof(P, blend_rate), .format = "%5.3f", .fallback = 0.75f, .written = true, .old_record_default = true,
     .parameter = {.number = 205, .keyword = "lbm_oil_blend_rate"}},
    {.number = 176, .group = 9, .name = "pickup-rate", .codec = BrushCodec::kFloat, .offset = offsetof(P, pickup_rate), .format = "%5.3f", .fallback = 0.2f, .written = true, .old_record_default = true,
     .parameter = {.number = 203, .keyword = "lbm_pickup_rate"}},
    {.number = 177, .group = 9, .name = "concentration", .codec = BrushCodec::kFloat, .offset = offsetof(P, concentration), .format = "%5.3f", .fallback = 1.0f, .written = true, .old_record_default = true,
     .parameter = {.number = 204, .keyword = "lbm_concentration"}},
    {.number = 178, .group = 9, .name = "animation-step", .codec = BrushCodec::kFloat, .offset = offsetof(P, animation_step), .format = "%5.3f", .fallback = 3.0f, .written = true, .old_record_default = true},
    {.number = 180, .group = 9, .name = "use-flowmap-as-source", .codec = BrushCodec::kFlag, .offset = offsetof(P, use_flowmap_as_source), .written = true, .old_record_default = true,
     .parameter = {.number = 212, .keyword = "lbm_use_flowmap_as_source"}},
    {.number = 186, .group = 9, .name = "use-flowmap", .codec = BrushCodec::kIgnored, .offset = 0},
    {.number = 186, .group = 9, .name = "flowmap-scale", .codec = BrushCodec::kIgnored, .offset = 0},
    {.number = 186, .group = 9, .name = "flowmap-brightness", .codec = BrushCodec::kIgnored, .offset = 0},
    {.number = 186, .group = 9, .name = "flowmap-contrast", .codec = BrushCodec::kIgnored, .offset = 0},
    {.number = 186, .group = 9, .name = "flowmap-direction", .codec = BrushCodec::kIgnored, .offset = 0},
    {.number = 186, .group = 9, .name = "flowmap-invert", .codec = BrushCodec::kIgnored, .offset = 0},
    {.number = 186, .group = 9, .name = "flowmap-source", .codec = BrushCodec::kIgnored, .offset = 0},
    {.number = 186, .group = 9, .name = "selected-flowmap-id", .codec = BrushCodec::kIgnored, .offset = 0},
    {.number = 210, .group = 10, .name = "particle-use-glow", .codec = BrushCodec::kFlag, .offset = offsetof(P, particle_use_glow), .written = true, .old_record_default = true,
     .parameter = {.number = 241, .keyword = "particle_use_glow"}},
    {.number = 211, .group = 10, .name = "particle-flow-randomize-chaos", .codec = BrushCodec::kFlag, .offset = offsetof(P, particle_flow_randomize_chaos), .written = true, .old_record_default = true,
     .parameter = {.number = 242, .keyword = "particle_flow_randomize_chaos"}},
    {.number = 212, .group = 10, .name = "particle-count", .codec = BrushCodec::kFloat, .offset = offsetof(P, particle_count), .format = "%5.3f", .fallback = 0.1f, .written = true, .old_record_default = true,
     .parameter = {.number = 243, .keyword = "particle_count"}},
    {.number = 213, .group = 10, .name = "particle-weight", .codec = BrushCodec::kFloat, .offset = offsetof(P, particle_weight), .format = "%5.3f", .fallback = 1.0f, .written = true, .old_record_default = true,
     .parameter = {.number = 244, .keyword = "particle_weight"}},
    {.number = 214, .group = 10, .name = "particle-weight-jitter", .codec = BrushCodec::kFloat, .offset = offsetof(P, particle_weight_jitter), .format = "%5.3f", .written = true, .old_record_default = true,
     .parameter = {.number = 245, .keyword = "particle_weight_jitter"}},
    {.number = 215, .group = 10, .name = "particle-damping", .codec = BrushCodec::kFloat, .offset = offsetof(P, particle_damping), .format = "%5.3f", .fallback = 0.1f, .written = true, .old_record_default = true,
     .parameter = {.number = 246, .keyword = "particle_damping"}},
    {.number = 216, .group = 10, .name = "particle-damping-jitter", .codec = BrushCodec::kFloat, .offset = offsetof(P, particle_damping_jitter), .format = "%5.3f", .written = true, .old_record_default = true,
     .parameter = {.number = 247, .keyword = "particle_damping_jitter"}},
    {.number = 217, .group = 10, .name = "particle-global-noise", .codec = BrushCodec::kFloat, .offset = offsetof(P, particle_global_noise), .format = "%5.3f", .fallback = 0.1f, .written = true, .old_record_default = true,
     .parameter = {.number = 248, .keyword = "particle_global_noise"}},
    {.number = 218, .group = 10, .name = "particle-local-noise", .codec = BrushCodec::kFloat, .offset = offsetof(P, particle_local_noise), .format = "%5.3f", .fallback = 0.1f, .written = true, .old_record_default = true,
     .parameter = {.number = 249, .keyword = "particle_local_noise"}},
    {.number = 219, .group = 10, .name = "particle-global-noise-scale", .codec = BrushCodec::kFloat, .offset = offsetof(P, particle_global_noise_scale), .format = "%5.3f", .fallback = 0.5f, .written = true, .old_record_default = true,
     .parameter = {.number = 250, .keyword = "particle_global_noise_scale"}},
    {.number = 220, .group = 10, .name = "particle-local-noise-scale", .codec = BrushCodec::kFloat, .offset = offsetof(P, particle_local_noise_scale), .format = "%5.3f", .fallback = 0.5f, .written = true, .old_record_default = true,
     .parameter = {.number = 251, .keyword = "particle_local_noise_scale"}},
    {.number = 221, .group = 10, .name = "particle-wind-strength", .codec = BrushCodec::kFloat, .offset = offsetof(P, particle_wind_strength), .format = "%5.3f", .written = true, .old_record_default = true,
     .parameter = {.number = 252, .keyword = "particle_wind_strength"}},
    {.number = 222, .group = 10, .name = "particle-wind-direction", .codec = BrushCodec::kFloat, .offset = offsetof(P, particle_wind_direction), .format = "%5.3f", .written = true, .old_record_default = true,
     .parameter = {.number = 253, .keyword = "particle_wind_direction"}},
    {.number = 223, .group = 10, .name = "particle-flowmap", .codec = BrushCodec::kFloat, .offset = offsetof(P, particle_flowmap), .format = "%5.3f", .written = true, .old_record_default = true,
     .parameter = {.number = 254, .keyword = "particle_flowmap"}},
    {.number = 224, .group = 10, .name = "particle-orbit-velocity", .codec = BrushCodec::kFloat, .offset = offsetof(P, particle_orbit_velocity), .format = "%5.3f", .fallback = 0.5f, .written = true, .old_record_default = true,
     .parameter = {.number = 255, .keyword = "particle_orbit_velocity"}},
    {.number = 225, .group = 10, .name = "particle-orbit-acceleration", .codec = BrushCodec::kFloat, .offset = offsetof(P, particle_orbit_acceleration), .format = "%5.3f", .fallback = 0.5f, .written = true, .old_record_default = true,
     .parameter = {.number = 256, .keyword = "particle_orbit_acceleration"}},
    {.number = 226, .group = 10, .name = "particle-orbit-gravity", .codec = BrushCodec::kFloat, .offset = offsetof(P, particle_orbit_gravity), .format = "%5.3f", .fallback = 0.5f, .written = true, .old_record_default = true,
     .parameter = {.number = 257, .keyword = "particle_orbit_gravity"}},
    {.number = 227, .group = 10, .name = "particle-emission-jitter", .codec = BrushCodec::kFloat, .offset = offsetof(P, particle_emission_jitter), .format = "%5.3f", .fallback = 1.0f, .written = true, .old_record_default = true,
     .parameter = {.number = 258, .keyword = "particle_emission_jitter"}},
    {.number = 228, .group = 10, .name = "particle-emission-lum-sketch", .codec = BrushCodec::kFloat, .offset = offsetof(P, particle_emission_lum_sketch), .format = "%5.3f", .written = true, .old_record_default = true,
     .parameter = {.number = 259, .keyword = "particle_emission_lum_sketch"}},
    {.number = 229, .group = 10, .name = "particle-emission-grad-sketch", .codec = BrushCodec::kFloat, .offset = offsetof(P, particle_emission_grad_sketch), .format = "%5.3f", .written = true, .old_record_default = true,
     .parameter = {.number = 260, .keyword = "particle_emission_grad_sketch"}},
    {.number = 230, .group = 10, .name = "particle-spring-stiffness", .codec = BrushCodec::kFloat, .offset = offsetof(P, particle_spring_stiffness), .format = "%5.3f", .fallback = 0.5f, .written = true, .old_record_default = true,
     .parameter = {.number = 261, .keyword = "particle_spring_stiffness"}},
    {.number = 231, .group = 10, .name = "particle-spring-stiffness-jitter", .codec = BrushCodec::kFloat, .offset = offsetof(P, particle_spring_stiffness_jitter), .format = "%5.3f", .written = true, .old_record_default = true,
     .parameter = {.number = 262, .keyword = "particle_spring_stiffness_jitter"}},
    {.number = 232, .group = 10, .name = "particle-spring-length-jitter", .codec = BrushCodec::kFloat, .offset = offsetof(P, particle_spring_length_jitter), .format = "%5.3f", .written = true, .old_record_default = true,
     .parameter = {.number = 263, .keyword = "particle_spring_length_jitter"}},
    {.number = 233, .group = 10, .name = "particle-spring-min-length", .codec = BrushCodec::kFloat, .offset = offsetof(P, particle_spring_min_length), .format = "%5.3f", .fallback = 0.25f, .written = true, .old_record_default = true,
     .parameter = {.number = 264, .keyword = "particle_spring_min_length"}},
    {.number = 234, .group = 10, .name = "particle-spring-path-opacity", .codec = BrushCodec::kFloat, .offset = offsetof(P, particle_spring_path_opacity), .format = "%5.3f", .fallback = 1.0f, .written = true, .old_record_default = true,
     .parameter = {.number = 265, .keyword = "particle_spring_path_opacity"}},
    {.number = 235, .group = 10, .name = "particle-spring-link-opacity", .codec = BrushCodec::kFloat, .offset = offsetof(P, particle_spring_link_opacity), .format = "%5.3f", .fallback = 1.0f, .written = true, .old_record_default = true,
     .parameter = {.number = 266, .keyword = "particle_spring_link_opacity"}},
    {.number = 236, .group = 10, .name = "particle-spring-geometry", .codec = BrushCodec::kSpringGeometry, .offset = offsetof(P, particle_spring_geometry), .fallback = 2.0f, .written = true, .old_record_default = true,
     .parameter = {.number = 267, .keyword = "particle_spring_geometry", .minimum = 0, .maximum = 3}},
    {.number = 237, .group = 10, .name = "particle-wind-strength-animator", .codec = BrushCodec::kAnimator, .offset = offsetof(P, particle_wind_strength_animator), .fallback = 1.0f, .written = true, .old_record_default = true},
    {.number = 238, .group = 10, .name = "particle-wind-direction-animator", .codec = BrushCodec::kAnimator, .offset = offsetof(P, particle_wind_direction_animator), .fallback = 1.0f, .written = true, .old_record_default = true},
    {.number = 239, .group = 10, .name = "particle-global-noise-animator", .codec = BrushCodec::kAnimator, .offset = offsetof(P, particle_global_noise_animator), .fallback = 1.0f, .written = true, .old_record_default = true},
    {.number = 240, .group = 10, .name = "particle-local-noise-animator", .codec = BrushCodec::kAnimator, .offset = offsetof(P, particle_local_noise_animator), .fallback = 1.0f, .written = true, .old_record_default = true},
    {.number = 241, .group = 10, .name = "particle-orbit-gravity-animator", .codec = BrushCodec::kAnimator, .offset = offsetof(P, particle_orbit_gravity_animator), .fallback = 1.0f, .written = true, .old_record_default = true},
    {.number = 243, .group = 10, .name = "particle-emission-jitter-animator", .codec = BrushCodec::kAnimator, .offset = offsetof(P, particle_emission_jitter_animator), .fallback = 1.0f, .written = true, .old_record_default = true},
    {.number = 242, .group = 10, .name = "particle-spring-stiffness-animator", .codec = BrushCodec::kAnimator, .offset = offsetof(P, particle_spring_stiffness_animator), .fallback = 1.0f, .written = true, .old_record_default = true},
    {.number = 244, .group = 10, .name = "particle-wind-strength-invert", .codec = BrushCodec::kFlag, .offset = offsetof(P, particle_wind_strength_invert), .written = true, .old_record_default = true},
    {.number = 245, .group = 10, .name = "particle-wind-direction-invert", .codec = BrushCodec::kFlag, .offset = offsetof(P, particle_wind_direction_invert), .written = true, .old_record_default = true},
    {.number = 246, .group = 10, .name = "particle-global-noise-invert", .codec = BrushCodec::kFlag, .offset = offsetof(P, particle_global_noise_invert), .written = true, .old_record_default = true},
    {.number = 247, .group = 10, .name = "particle-local-noise-invert", .codec = BrushCodec::kFlag, .offset = offsetof(P, particle_local_noise_invert), .written = true, .old_record_default = true},
    {.number = 248, .group = 10, .name = "particle-orbit-gravity-invert", .codec = BrushCodec::kFlag, .offset = offsetof(P, particle_orbit_gravity_invert), .written = true, .old_record_default = true},
    {.number = 250, .group = 10, .name = "particle-emission-jitter-invert", .codec = BrushCodec::kFlag, .offset = offsetof(P, particle_emission_jitter_invert), .written = true, .old_record_default = true},
    {.number = 249, .group = 10, .name = "particle-spring-stiffness-invert", .codec = BrushCodec::kFlag, .offset = offsetof(P, particle_spring_stiffness_invert), .written = true, .old_record_default = true},
    {.number = 251, .group = 14, .name = "dynamic-stamp-speckle-thickness", .codec = BrushCodec::kFloat, .offset = offsetof(P, dynamic_stamp_speckle_thickness), .format = "%5.3f", .fallback = 0.25f, .written = true, .old_record_default = true,
     .parameter = {.number = 271, .keyword = "ds_speckle_thickness"}},
    {.number = 252, .group = 14, .name = "dynamic-stamp-speckle-min-thickness", .codec = BrushCodec::kFloat, .offset = offsetof(P, dynamic_stamp_speckle_min_thickness), .format = "%5.3f", .written = true, .old_record_default = true,
     .parameter = {.number = 272, .keyword = "ds_speckle_min_thickness"}},
    {.number = 253, .group = 14, .name = "dynamic-stamp-speckle-thickness-clumpiness", .codec = BrushCodec::kFloat, .offset = offsetof(P, dynamic_stamp_speckle_thickness_clumpiness), .format = "%5.3f", .fallback = 0.5f, .written = true, .old_record_default = true,
     .parameter = {.number = 273, .keyword = "ds_speckle_thickness_clumpiness"}},
    {.number = 254, .group = 14, .name = "dynamic-stamp-speckle-thickness-clumpiness-scale", .codec = BrushCodec::kFloat, .offset = offsetof(P, dynamic_stamp_speckle_thickness_clumpiness_scale), .format = "%5.3f", .fallback = 0.5f, .written = true, .old_record_default = true,
     .parameter = {.number = 274, .keyword = "ds_speckle_thickness_clumpiness_scale"}},
    {.number = 255, .group = 14, .name = "dynamic-stamp-speckle-opacity-clumpiness", .codec = BrushCodec::kFloat, .offset = offsetof(P, dynamic_stamp_speckle_opacity_clumpiness), .format = "%5.3f", .fallback = 0.5f, .written = true, .old_record_default = true,
     .parameter = {.number = 275, .keyword = "ds_speckle_opacity_clumpiness"}},
    {.number = 256, .group = 14, .name = "dynamic-stamp-speckle-opacity-clumpiness-scale", .codec = BrushCodec::kFloat, .offset = offsetof(P, dynamic_stamp_speckle_opacity_clumpiness_scale), .format = "%5.3f", .fallback = 0.5f, .written = true, .old_record_default = true,
     .parameter = {.number = 276, .keyword = "ds_speckle_opacity_clumpiness_scale"}},
    {.number = 257, .group = 14, .name = "dynamic-stamp-speckle-thickness-clumpiness-jitter", .codec = BrushCodec::kFlag, .offset = offsetof(P, dynamic_stamp_speckle_thickness_clumpiness_jitter), .written = true, .old_record_default = true,
     .parameter = {.number = 277, .keyword = "ds_speckle_thickness_clumpiness_jitter"}},
    {.number = 258, .group = 14, .name = "dynamic-stamp-speckle-opacity-clumpiness-jitter", .codec = BrushCodec::kFlag, .offset = offsetof(P, dynamic_stamp_speckle_opacity_clumpiness_jitter), .written = true, .old_record_default = true,
     .parameter = {.number = 278, .keyword = "ds_speckle_opacity_clumpiness_jitter"}},
    {.number = 261, .group = 14, .name = "dynamic-stamp-speckle-hard-edge", .codec = BrushCodec::kFlag, .offset = offsetof(P, dynamic_stamp_speckle_hard_edge), .fallback = 1.0f, .written = true, .old_record_default = true,
     .parameter = {.number = 279, .keyword = "ds_speckle_hard_edge"}},
    {.number = 259, .group = 14, .name = "dynamic-stamp-speckle-thickness-animator", .codec = BrushCodec::kAnimator, .offset = offsetof(P, dynamic_stamp_speckle_thickness_animator), .fallback = 1.0f, .written = true, .old_record_default = true,
     .parameter = {.number = 280, .keyword = "ds_speckle_thickness_animator", .minimum = 0, .maximum = 26}},
    {.number = 260, .group = 14, .name = "dynamic-stamp-speckle-thickness-invert", .codec = BrushCodec::kFlag, .offset = offsetof(P, dynamic_stamp_speckle_thickness_invert), .written = true, .old_record_default = true,
     .parameter = {.number = 281, .keyword = "ds_speckle_thickness_invert"}},
    {.number = 267, .group = 15, .name = "size-enabled", .codec = BrushCodec::kAudioFlag, .offset = offsetof(P, audio.size.enabled), .written = true, .old_record_default = true,
     .parameter = {.number = 284, .keyword = "size_audio_expression_enabled"}},
    {.number = 268, .group = 15, .name = "opacity-enabled", .codec = BrushCodec::kAudioFlag, .offset = offsetof(P, audio.opacity.enabled), .written = true, .old_record_default = true,
     .parameter = {.number = 285, .keyword = "opacity_audio_expression_enabled"}},
    {.number = 269, .group = 15, .name = "grain-enabled", .codec = BrushCodec::kAudioFlag, .offset = offsetof(P, audio.grain.enabled), .written = true, .old_record_default = true,
     .parameter = {.number = 286, .keyword = "grain_audio_expression_enabled"}},
    {.number = 270, .group = 15, .name = "angle-enabled", .codec = BrushCodec::kAudioFlag, .offset = offsetof(P, audio.angle.enabled), .written = true, .old_record_default = true,
     .parameter = {.number = 287, .keyword = "angle_audio_expression_enabled"}},
    {.number = 271, .group = 15, .name = "feature-enabled", .codec = BrushCodec::kAudioFlag, .offset = offsetof(P, audio.feature.enabled), .written = true, .old_record_default = true,
     .parameter = {.number = 288, .keyword = "feature_audio_expression_enabled"}},
    {.number = 272, .group = 15, .name = "flow-enabled", .codec = BrushCodec::kAudioFlag, .offset = offsetof(P, audio.flow.enabled), .written = true, .old_record_default = true,
     .parameter = {.number = 289, .keyword = "flow_audio_expression_enabled"}},
    {.number = 273, .group = 15, .name = "color-enabled", .codec = BrushCodec::kAudioFlag, .offset = offsetof(P, audio.color.enabled), .written = true, .old_record_default = true,
     .parameter = {.number = 290, .keyword = "color_audio_expression_enabled"}},
    {.number = 274, .group = 15, .name = "bleed-enabled", .codec = BrushCodec::kAudioFlag, .offset = offsetof(P, audio.bleed.enabled), .written = true, .old_record_default = true,
     .parameter = {.number = 291, .keyword = "bleed_audio_expression_enabled"}},
    {.number = 275, .group = 15, .name = "resaturation-enabled", .codec = BrushCodec::kAudioFlag, .offset = offsetof(P, audio.resaturation.enabled), .written = true, .old_record_default = true,
     .parameter = {.number = 292, .keyword = "resaturation_audio_expression_enabled"}},
    {.number = 276, .group = 15, .name = "depth-enabled", .codec = BrushCodec::kAudioFlag, .offset = offsetof(P, audio.depth.enabled), .written = true, .old_record_default = true,
     .parameter = {.number = 293, .keyword = "depth_audio_expression_enabled"}},
    {.number = 277, .group = 15, .name = "volume-enabled", .codec = BrushCodec::kAudioFlag, .offset = offsetof(P, audio.volume.enabled), .written = true, .old_record_default = true,
     .parameter = {.number = 294, .keyword = "volume_audio_expression_enabled"}},
    {.number = 278, .group = 15, .name = "stroke_jitter-enabled", .codec = BrushCodec::kAudioFlag, .offset = offsetof(P, audio.stroke_jitter.enabled), .written = true, .old_record_default = true,
     .parameter = {.number = 295, .keyword = "stroke_jitter_audio_expression_enabled"}},
    {.number = 279, .group = 15, .name = "particles_force-enabled", .codec = BrushCodec::kAudioFlag, .offset = offsetof(P, audio.particles_force.enabled), .written = true, .old_record_default = true,
     .parameter = {.number = 296, .keyword = "particles_force_audio_expression_enabled"}},
    {.number = 280, .group = 15, .name = "particles_direction-enabled", .codec = BrushCodec::kAudioFlag, .offset = offsetof(P, audio.particles_direction.enabled), .written = true, .old_record_default = true,
     .parameter = {.number = 297, .keyword = "particles_direction_audio_expression_enabled"}},
    {.number = 281, .group = 15, .name = "particles_global_chaos-enabled", .codec = BrushCodec::kAudioFlag, .offset = offsetof(P, audio.particles_global_chaos.enabled), .written = true, .old_record_default = true,
     .parameter = {.number = 298, .keyword = "particles_global_chaos_audio_expression_enabled"}},
    {.number = 282, .group = 15, .name = "particles_local_chaos-enabled", .codec = BrushCodec::kAudioFlag, .offset = offsetof(P, audio.particles_local_chaos.enabled), .written = true, .old_record_default = true,
     .parameter = {.number = 299, .keyword = "particles_local_chaos_audio_expression_enabled"}},
    {.number = 283, .group = 15, .name = "flow_particles_position-enabled", .codec = BrushCodec::kAudioFlag, .offset = offsetof(P, audio.flow_particles_position.enabled), .written = true, .old_record_default = true,
     .parameter = {.number = 300, .keyword = "flow_particles_position_audio_expression_enabled"}},
    {.number = 284, .group = 15, .name = "gravity_particles_spin_rate-enabled", .codec = BrushCodec::kAudioFlag, .offset = offsetof(P, audio.gravity_particles_spin_rate.enabled), .written = true, .old_record_default = true,
     .parameter = {.number = 301, .keyword = "gravity_particles_spin_rate_audio_expression_enabled"}},
    {.number = 285, .group = 15, .name = "spring_particles_stiffness-enabled", .codec = BrushCodec::kAudioFlag, .offset = offsetof(P, audio.spring_particles_stiffness.enabled), .written = true, .old_record_default = true,
     .parameter = {.number = 302, .keyword = "spring_particles_stiffness_audio_expression_enabled"}},
    {.number = 286, .group = 15, .name = "dynamic_speckle_thickness-enabled", .codec = BrushCodec::kAudioFlag, .offset = offsetof(P, audio.dynamic_speckle_thickness.enabled), .written = true, .old_record_default = true,
     .parameter = {.number = 303, .keyword = "dynamic_speckle_thickness_audio_expression_enabled"}},
    {.number = 287, .group = 15, .name = "color_variability-enabled", .codec = BrushCodec::kAudioFlag, .offset = offsetof(P, audio.color_variability.enabled), .written = true, .old_record_default = true,
     .parameter = {.number = 304, .keyword = "color_variability_audio_expression_enabled"}},
    {.number = 181, .group = 16, .name = "use-multicore", .codec = BrushCodec::kFlag, .offset = offsetof(P, use_multicore), .written = true, .old_record_default = true},
    {.number = 182, .group = 16, .name = "use-opencl", .codec = BrushCodec::kFlag, .offset = offsetof(P, use_opencl), .written = true, .old_record_default = true},
    {.number = 100, .group = 11, .name = "pf-identifier", .codec = BrushCodec::kName31, .offset = offsetof(P, pf_identifier), .required = true, .written = true},
    {.number = 101, .group = 11, .name = "pf-res-type", .codec = BrushCodec::kResType, .offset = offsetof(P, pf_res_type), .required = true, .written = true},
    {.number = 102, .group = 11, .name = "pf-private-data", .codec = BrushCodec::kHex44, .offset = offsetof(P, pf_private_data), .required = true, .written = true},
    {.number = 103, .group = 11, .name = "identifier", .codec = BrushCodec::kName31, .offset = offsetof(P, identifier), .required = true, .written = true},
    {.number = 104, .group = 11, .name = "res-type", .codec = BrushCodec::kResType, .offset = offsetof(P, res_type), .required = true, .written = true},
    {.number = 105, .group = 11, .name = "private-data", .codec = BrushCodec::kHex44, .offset = offsetof(P, private_data), .required = true, .written = true},
    {.number = 106, .group = 12, .name = "brush-control-flags", .codec = BrushCodec::kBrushControlFlags, .offset = offsetof(P, brush_control_flags), .required = true, .written = true},
    {.number = 107, .group = 12, .name = "brush-control-flags2", .codec = BrushCodec::kBrushControlFlags2, .offset = offsetof(P, brush_control_flags2), .required = true, .written = true},
};
// clang-format on

// The setting's attribute number, the bit, the command number and item name
// and, for the expressions' and nozzle ranks' inverts, the parameter, category
// and script keyword.
// clang-format off
const BrushFlagControl kBrushFlagControls[] = {
    {.setting = 8, .bit = 0x800, .command = 532, .item = "Toggle Expression Angle Invert", .parameter = 90, .category = 158, .keyword = "expression_angle_invert"},
    {.setting = 8, .bit = 0x2000, .command = 533, .item = "Toggle Expression Bleed Invert", .parameter = 92, .category = 160, .keyword = "expression_bleed_invert"},
    {.setting = 8, .bit = 0x400, .command = 534, .item = "Toggle Expression Color Invert", .parameter = 89, .category = 162, .keyword = "expression_color_invert"},
    {.setting = 8, .bit = 0x10000, .command = 535, .item = "Toggle Expression Depth Invert", .parameter = 115, .category = 164, .keyword = "expression_depth_invert"},
    {.setting = 8, .bit = 0x4000, .command = 536, .item = "Toggle Expression Feature Invert", .parameter = 93, .category = 166, .keyword = "expression_feature_size_invert"},
    {.setting = 8, .bit = 0x8000, .command = 537, .item = "Toggle Expression Flow Invert", .parameter = 94, .category = 168, .keyword = "expression_flow_invert"},
    {.setting = 8, .bit = 0x200, .command = 538, .item = "Toggle Expression Grain Invert", .parameter = 88, .category = 170, .keyword = "expression_grain_invert"},
    {.setting = 8, .bit = 0x80, .command = 539, .item = "Toggle Expression Jitter Invert", .parameter = 86, .category = 172, .keyword = "expression_jitter_invert"},
    {.setting = 8, .bit = 0x100, .command = 540, .item = "Toggle Expression Opacity Invert", .parameter = 87, .category = 174, .keyword = "expression_opacity_invert"},
    {.setting = 8, .bit = 0x1000, .command = 541, .item = "Toggle Expression Resaturation Invert", .parameter = 91, .category = 176, .keyword = "expression_resaturation_invert"},
    {.setting = 8, .bit = 0x8, .command = 542, .item = "Toggle Expression Size Invert", .parameter = 85, .category = 178, .keyword = "expression_size_invert"},
    {.setting = 8, .bit = 0x100000, .command = 543, .item = "Toggle Expression Volume Invert", .parameter = 136, .category = 180, .keyword = "expression_volume_invert"},
    {.setting = 29, .bit = 0x4, .command = 549, .item = "Toggle Impasto Invert"},
    {.setting = 29, .bit = 0x8, .command = 550, .item = "Toggle Impasto Negative Depth"},
    {.setting = 8, .bit = 0x20000, .command = 553, .item = "Toggle Nozzle Rank 1 Invert", .parameter = 116, .category = 240, .keyword = "expression_rank_1_invert"},
    {.setting = 8, .bit = 0x40000, .command = 554, .item = "Toggle Nozzle Rank 2 Invert", .parameter = 117, .category = 242, .keyword = "expression_rank_2_invert"},
    {.setting = 8, .bit = 0x80000, .command = 555, .item = "Toggle Nozzle Rank 3 Invert", .parameter = 118, .category = 244, .keyword = "expression_rank_3_invert"},
    {.setting = 8, .bit = 0x4, .command = 566, .item = "Toggle Random Brush Stroke Grain"},
    {.setting = 8, .bit = 0x10, .command = 567, .item = "Toggle Random Clone Source"},
    {.setting = 8, .bit = 0x20, .command = 578, .item = "Toggle Soften Rake Bristle Edge"},
    {.setting = 8, .bit = 0x40, .command = 582, .item = "Toggle Two-Dimensional Well"},
};
// clang-format on

} // namespace

// Hands out a view of the constant rows themselves, not a copy, in the order the table lists them,
// which is document order and not number order: the first row is attribute 143 and attribute 0
// comes third. The view stays good for the whole run. A caller that wants a row's place from
// brush_script_control_place must keep a reference or pointer into this view, because that lookup
// compares addresses.
std::span<const BrushSetting> brush_settings() { return kBrushSettingRows; }

// The switches that are single bits of a larger field rather than fields of their own. A row's
// `setting` is the attribute number of the row that holds the word, here 8 for behavior-flags or
// 29 for z-drawing-mask, and `bit` is the mask inside it. Several switches therefore share one
// word, so a change to one has to leave the word's other bits as they were.
std::span<const BrushFlagControl> brush_flag_controls() { return kBrushFlagControls; }

// Finds the bit switch that a command toggles. Command 549, for example, gives the row with
// setting 29 and bit 0x4. Check boxes that have a whole field to themselves are not here: command
// 529 belongs to the diffuse-accurate row of the settings table, so asking for it gives null, and
// a caller that handles check boxes has to look in both tables.
const BrushFlagControl* brush_flag_control_of_command(int16_t command) {
    // A plain scan in table order, returning the first match. The command numbers in the table are
    // all different, so the order of the rows does not affect the answer; a new row that reused a
    // number would be hidden behind the earlier one. The address returned is that of the static
    // row, so it can be kept.
    for (const BrushFlagControl& f : kBrushFlagControls)
        if (f.command == command) return &f;
    // Null is the ordinary answer for a command that is no bit switch, such as a slider's or a
    // pop-up's, and not a sign of an error. The caller has to test for it before reading the row.
    return nullptr;
}

namespace {

// The keyword is the mark of a script face: a row that names none counts as having no face,
// whatever else its control says. Wetness, attribute 113, has a slider with command 341 but no
// keyword, so it fails here. Being constexpr, the test can be used both by the compile-time checks
// below and to build the lists of rows.
constexpr bool has_script_face(const BrushSetting& s) { return s.control.script.keyword != nullptr; }
// Narrows the script test to sliders. Three rows show the difference: radius is a slider with a
// keyword and passes, dab-type has a keyword but is a pop-up and fails, and wet-fringe is a slider
// without a keyword and fails too. Because it starts from has_script_face, the rows picked here
// are a subset of the rows picked there.
constexpr bool has_slider_face(const BrushSetting& s) {
    return has_script_face(s) && s.control.kind == BrushControlKind::kSlider;
}

// A script face names its keyword and token, and belongs to a slider or a
// pop-up.
constexpr bool script_faces_are_whole() {
    // Walks the table while the compiler runs, which is possible because both the table and this
    // function are constexpr. A row that breaks the rule ends the walk at once with false, so the
    // build reports that some row is wrong but not which one.
    for (const BrushSetting& s : kBrushSettingRows) {
        // Bound by reference, so the face is looked at in place in the constant table.
        const BrushScriptFace& f = s.control.script;
        // Rows without a keyword are passed over before the two rules are applied. The order
        // matters: diffuse-accurate is a check box without a script face, which is allowed, and it
        // would be turned down by the kind test below if it were not skipped here.
        if (!f.keyword) continue;
        // A negative token means that the row gave a keyword but no usable number to go with it.
        // Zero would pass the test; the smallest token in the table now is 1, on the grain row.
        // Whether two rows share a token is not looked at, so a new row's number has to be
        // compared with the others by hand.
        if (f.token < 0) return false;
        // Written as two inequalities joined by "and", so it refuses a kind that is neither of the
        // two. A script keyword on a check box row, such as the one for oil-dirty-mode, would stop
        // the build here. Supporting another kind of control in scripts means widening this line
        // and also deciding whether has_slider_face should take it in.
        if (s.control.kind != BrushControlKind::kSlider && s.control.kind != BrushControlKind::kPopup) return false;
    }
    // Reached when no row broke a rule. A table without a single script face would also come out
    // true, since nothing in it could fail; the two count checks further down are what notice
    // faces that have gone missing.
    return true;
}
// Turns the walk into a condition of the build, so a row with half a script face cannot reach a
// running program, and code that goes through the rows with a script face can rely on a token of
// zero or more and on a slider or pop-up kind without testing again.
static_assert(script_faces_are_whole(), "a script face without its token, or on a check box");

// Counts the rows that pass a test given as a function pointer. The compiler can call through the
// pointer because the tests handed in are constexpr themselves; a test that is not constexpr would
// make the assertions below fail to compile. The same two tests also build the lists, so a count
// and its list cannot disagree about which rows belong.
constexpr std::size_t count_setting_rows(bool (*wanted)(const BrushSetting&)) {
    // Starts at zero and is the whole result: the rows that passed are not remembered here, which
    // is why setting_rows_where goes through the table a second time.
    std::size_t n = 0;
    // The test's answer is turned into 1 or 0 and added, so rows that fail leave the total alone.
    // The pass covers the whole table, including the ignored rows and the end marker; those name
    // no script face and so add nothing to either count.
    for (const BrushSetting& s : kBrushSettingRows) n += wanted(s) ? 1 : 0;
    // A std::size_t, so it can be compared directly with the constants that serve as array and
    // span sizes below.
    return n;
}
// The constant is the length of kScriptSliders and part of the type of the span that
// brush_script_sliders returns, so it has to be written down ahead of the table. The check ties
// the two together: giving a slider row a keyword, or taking one away, means changing the constant
// in the same edit. If it were larger than the count, the list would end in null pointers.
static_assert(count_setting_rows(has_slider_face) == kBrushScriptSliderCount,
              "kBrushScriptSliderCount must be the number of rows whose slider has a script face");
// The same bond for sliders and pop-ups together. A new pop-up with a script face changes this
// count alone, while a new slider with one changes both counts, so it takes an edit to both
// constants. Turning a scripted slider into a scripted pop-up lowers the slider count and leaves
// this one as it was.
static_assert(count_setting_rows(has_script_face) == kBrushScriptControlCount,
              "kBrushScriptControlCount must be the number of rows with a script face");

// The rows a test picks, in table order, made when the table compiles.
template <std::size_t N> constexpr std::array<const BrushSetting*, N> setting_rows_where(bool (*wanted)(const BrushSetting&)) {
    // The braces set every slot to null before the loop fills them from the front. With N equal to
    // the number of rows that pass, no null is left at the end. That equality comes from the
    // assertions above and is not checked here, so a new use of the template with another test
    // needs its own count check.
    std::array<const BrushSetting*, N> rows{};
    // The next free slot, and at the same time the number of rows found so far. It moves on only
    // when a row is taken, so the chosen rows sit side by side however far apart they are in the
    // table.
    std::size_t n = 0;
    // Stores addresses of table rows, not copies, so that a pointer in the result can be compared
    // with a reference taken from brush_settings(). If more than N rows passed, the write would go
    // past the array, which is an error in a constant expression, so for the constexpr lists below
    // the compiler would refuse it rather than let it run.
    for (const BrushSetting& s : kBrushSettingRows)
        if (wanted(s)) rows[n++] = &s;
    // The array of pointers is returned by value. Its elements point into kBrushSettingRows, which
    // has static storage, so they stay good after the function is done, and their values can be
    // constants of the build.
    return rows;
}

// The sliders that scripts can reach, in table order. The first entry is radius, attribute 10,
// since the scripted rows ahead of it are pop-ups, and the second is min-radius-fraction.
// Reordering the settings table reorders this list as well, so a position in it means something
// only together with the table it was built from.
constexpr std::array<const BrushSetting*, kBrushScriptSliderCount> kScriptSliders =
    setting_rows_where<kBrushScriptSliderCount>(has_slider_face);
// Sliders and pop-ups with a script face in one list. It opens with dab-type, brush-source,
// stroke-type and pen-type at 0 to 3, then radius at 4. Liquid-ink-type stands between pen-type
// and radius in the table but has no keyword, so it takes no place. The same slider therefore has
// different positions here and in kScriptSliders: radius is 4 in one and 0 in the other.
constexpr std::array<const BrushSetting*, kBrushScriptControlCount> kScriptControls =
    setting_rows_where<kBrushScriptControlCount>(has_script_face);

} // namespace

// The length is part of the span's type, so a caller can size its own array by the same constant
// and have the compiler hold the two equal. None of the pointers is null, because the count check
// above makes the list exactly full. The entries cannot be pointed elsewhere, and the rows behind
// them are read-only.
std::span<const BrushSetting* const, kBrushScriptSliderCount> brush_script_sliders() { return kScriptSliders; }

// Position i in this view is the number that brush_script_control_place returns for the same row,
// so a caller can keep an array beside the view and index it by place. That holds for this view
// and not for brush_script_sliders, whose positions leave out the pop-ups.
std::span<const BrushSetting* const, kBrushScriptControlCount> brush_script_controls() { return kScriptControls; }

// Gives a row's index in the list of scripted controls. The row must be the table's own object, as
// reached through brush_settings() or one of the lookups here: a copy with the same contents lives
// at another address and is not found. For the table's row of attribute 10 the answer is 4, and
// for dab-type it is 0.
int brush_script_control_place(const BrushSetting& row) {
    // Compares addresses, which decides the matter without looking at names or numbers. Names
    // would not do as a key for rows in general, since "wetness" is the name of both attribute 113
    // and attribute 166. The scan takes time in proportion to the list, so code that needs places
    // over and over would do better to remember them.
    for (std::size_t i = 0; i < kScriptControls.size(); ++i)
        if (kScriptControls[i] == &row) return int(i);
    // -1 stands for a row that has no script face, such as liquid-ink-type, as well as for an
    // object that is no row of the table. It has to be tested before the result is used as an
    // index, since it would turn into a huge number as a size.
    return -1;
}

namespace {

// Turns a row into a reference to its field in a given record, by adding the row's byte offset to
// the start of the record. The offsets were taken with offsetof on BrushDefinitionPacked, so the
// address must be that of the packed part; the parameter type sees to that, because a
// BrushDefinition passed in is converted to its base first. T has to be the type the field is
// stored as, and nothing here checks it.
template <class T> T& brush_setting_field(BrushDefinitionPacked& d, const BrushSetting& s) {
    // The cast to unsigned char* makes the addition count in bytes; added to a record pointer, the
    // offset would count whole records. A T wider than the field would reach into its neighbour:
    // an int32_t used on an int16_t field would read or overwrite the two bytes after it. Ignored
    // rows and the end marker have offset 0, which would land on the start of the record, so they
    // must not come here.
    return *reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(&d) + s.offset);
}

} // namespace

// Writes a row's fallback into its field. The fallback is a float for every row, whatever the
// field holds, so the codec decides both the conversion and how many bytes are written.
// validate_XML uses it for optional attributes that a document left out. The widths here have to
// agree with those in value_text and integer_field, so a new codec means a look at all three.
void brush_setting_set_default(BrushDefinitionPacked& d, const BrushSetting& s) {
    // The choice goes by codec and not by attribute number, so a new row with one of the codecs
    // below needs no new code here, just its fallback in the table.
    switch (s.codec) {
    // Shares the line after it with the angles, as both are stored as plain floats and differ just
    // in how the document writes them.
    case BrushCodec::kFloat:
    // An angle's fallback is in radians, the unit of the record, while the document carries
    // degrees. Diffuse-direction shows it: its fallback 4.712389 is stored unchanged, and
    // value_text would write it as 4.712389 * 180 / 3.1415927, which is 270 degrees. A new angle
    // row with its fallback in degrees would come out wrong by that factor.
    case BrushCodec::kAngle: brush_setting_field<float>(d, s) = s.fallback; break;
    // Plain short numbers, among them the substitution table and index, whose fallback is -1.
    case BrushCodec::kShort:
    // The cast drops any fraction, so the table gives whole values for these rows: -1.0 becomes -1
    // for substitution-table, and 2.0 becomes 2 for particle-spring-geometry. The field is signed,
    // which is what lets -1 come back as -1 when it is read.
    case BrushCodec::kSpringGeometry: brush_setting_field<int16_t>(d, s) = int16_t(s.fallback); break;
    // Profiles are four bytes wide, unlike the short numbers above. Of the two profile rows,
    // profile is required in a document, so a document that is read brings just oil-profile here;
    // its fallback 8.0 becomes 8, the lowest value of that row's script range of 8 to 11.
    case BrushCodec::kProfile: brush_setting_field<int32_t>(d, s) = int32_t(s.fallback); break;
    // An animator takes a single signed byte. The expression animators of group 8 are required, so
    // in reading a document this serves the optional ones in the particle and dynamic-stamp
    // groups, whose fallback 1.0 is stored as 1.
    case BrushCodec::kAnimator: brush_setting_field<int8_t>(d, s) = int8_t(s.fallback); break;
    // The audio switches are real bool fields, so the fallback is compared with zero instead of
    // being turned into a whole number. Any value other than zero would switch the field on, and
    // what is stored is a proper true or false.
    case BrushCodec::kAudioFlag: brush_setting_field<bool>(d, s) = s.fallback != 0.0f; break;
    // These switches sit in a whole byte, not in a bool, so the number itself is stored: 1.0
    // becomes 1 for use-feature-scaling. One flag row is handled before it gets here: for
    // attribute 181, use-multicore, validate_XML asks get_default_multicore instead of using the
    // table's fallback.
    case BrushCodec::kFlag: brush_setting_field<uint8_t>(d, s) = uint8_t(s.fallback); break;
    // The remaining codecs leave the record as it was. In the table they belong to attributes that
    // a document must have, to ignored rows and to the end marker, so an optional row with a field
    // of its own finds a case above. An optional row with, say, a color codec would keep whatever
    // the record held before, until a case was added for it.
    default: break;
    }
}

namespace {

// Rows by parameter number, built once from the constant rows.
const std::vector<const BrushSetting*>& rows_by_parameter() {
    // Built on the first call and kept until the program ends. The language makes other threads
    // wait while the first one builds it, and afterwards the vector is const, so several threads
    // can read it together. The rows it is built from are constants fixed at compile time, so the
    // first call may come even while other globals are still being set up.
    static const std::vector<const BrushSetting*> by_parameter = [] {
        // Indexed directly by parameter number, so a lookup is one step instead of a walk through
        // the table. The price is an empty slot for each number that no row uses, and there are
        // many of those: the lowest parameter in the rows is 194, which leaves 0 to 193 empty.
        std::vector<const BrushSetting*> rows;
        // Goes through the rows in table order, which is not the order of parameter numbers:
        // hardness with 211 comes before dab-opacity with 210. The vector must therefore cope with
        // numbers that jump forwards and backwards.
        for (const BrushSetting& s : kBrushSettingRows) {
            // The script parameter's number, which is separate from the attribute number in the
            // same row. Hardness is attribute 165 and parameter 211, while attribute 211 is
            // particle-flow-randomize-chaos, so mixing the two up would quietly give another
            // setting.
            const int16_t n = s.parameter.number;
            // A negative number marks a row without a script parameter. It has to be dropped
            // before the cast below, where it would turn into an enormous index and the vector
            // would be asked to grow to match.
            if (n < 0) continue;
            // Grows just far enough for the new number, with null in the slots that open up.
            // Hardness makes the size 212, and dab-opacity with 210 then fits without growing.
            // Use-alpha-wells with 282 brings it to 283, and the last audio switch with 304 brings
            // it to 305, the final size. The added 1 is there because slot n needs n + 1 elements.
            if (size_t(n) >= rows.size()) rows.resize(size_t(n) + 1, nullptr);
            // Stores the address of the constant row. If two rows gave the same parameter number,
            // the later one would silently replace the earlier; the numbers in the table are all
            // different now, and no assertion guards that, so a new row needs a number that is not
            // yet taken.
            rows[size_t(n)] = &s;
        }
        // The finished vector is moved or built straight into the static. From then on it cannot
        // be changed through its const type, which is what makes it right for callers to hold on
        // to the row pointers it gives them.
        return rows;
    }();
    // Returned by reference, so a call after the first costs little more than a test that the
    // vector has been built.
    return by_parameter;
}

} // namespace

// From a script parameter number to its row. Parameter 211 gives hardness. The lookup covers the
// `parameter` part of the settings rows and nothing else: the flag controls have parameter numbers
// of their own, so 90, the one for the expression angle invert, gives null here, and so does a
// script face's token such as 105.
const BrushSetting* brush_setting_of_parameter(int16_t parameter) {
    // Fetched first because the range test below depends on the vector's size; the first call
    // through here may be the one that builds it.
    const std::vector<const BrushSetting*>& rows = rows_by_parameter();
    // The negative test comes before the cast on purpose: the cast would make -1 the largest size
    // there is, and the test against the size would then be the one thing standing in its way.
    // With 305 slots, 304 is the last number that gets past this line.
    if (parameter < 0 || size_t(parameter) >= rows.size()) return nullptr;
    // Can still be null for a number in range, since the slots are not all used: 213 to 217 and
    // 268 to 270 belong to no row, for example. A caller has to test the result even when the
    // number came from counting up to brush_settings_last_parameter().
    return rows[size_t(parameter)];
}

namespace {

// Goes from a field of the record, named in C++ as a pointer to member, back to the row that
// describes it. It lets code that works with a field find the setting's name, range or command
// without repeating an attribute number. T is the field's type and comes from the argument; the
// search itself compares places in the record and does not look at T again.
template <class T> const BrushSetting* setting_of_member(T BrushDefinitionPacked::*field) {
    // A null pointer to member names no field, and applying it to the probe below would be
    // undefined, so it is answered before the probe is touched.
    if (!field) return nullptr;
    // The member's place in a record is its offset.
    const BrushDefinitionPacked probe{};
    // Both addresses are cast to byte pointers so that the difference is a count of bytes from the
    // start of the record, the same measure that offsetof gave the table. Both belong to the one
    // probe object, and just its addresses are used, so the values in it play no part in the
    // result.
    const auto offset = reinterpret_cast<const unsigned char*>(&(probe.*field)) - reinterpret_cast<const unsigned char*>(&probe);
    // The two codec tests are needed because ignored rows and the end marker have offset 0 without
    // describing a field. Without them, asking for the field at the start of the record could
    // return a row such as use-feature-map, which stands early in the table. Going by offset also
    // tells apart rows with one name: lbm_wetness gives attribute 166 and wetness gives 113,
    // though the document calls both "wetness".
    for (const BrushSetting& s : kBrushSettingRows)
        if (s.offset == offset && s.codec != BrushCodec::kIgnored && s.codec != BrushCodec::kEndElement) return &s;
    // The record may have fields that no row describes, and for those the answer is null, the same
    // as for a null argument.
    return nullptr;
}

} // namespace

// The form for float fields, which takes in the plain numbers and also the angles, so base_angle
// gives the row of attribute 13. A caller who means to show or parse the value still has to look
// at the row's codec, as the member's type alone does not tell radians from other floats.
const BrushSetting* brush_setting_of_field(float BrushDefinitionPacked::*field) { return setting_of_member(field); }

// The form for int16_t fields: the plain short numbers such as merge_mode and the short
// enumerations such as pen_type, which gives attribute 6. Fields of other widths, like the
// animators' single byte or the profiles' four, have no overload, and passing one is a compile
// error instead of a failed search.
const BrushSetting* brush_setting_of_field(int16_t BrushDefinitionPacked::*field) { return setting_of_member(field); }

// The highest script parameter number among the settings rows, which is 304 now: 305 slots less
// one. It is a last index and not a count, so a loop over the parameters runs up to and including
// it, and meets empty slots on the way. The size is made an int before 1 is taken off, so a table
// without parameters would give -1 rather than wrap round to a huge number.
int16_t brush_settings_last_parameter() { return int16_t(int(rows_by_parameter().size()) - 1); }

// Sorts a row by how its value is handled as a parameter, in one letter: 'F' for floats, 'B' for
// switches and 'S' for the rest. It looks at the codec alone, so it answers for rows without a
// script parameter as well. The letter also tells which accessor below fits: 'F' goes with
// brush_setting_float, 'B' with the integer pair.
char brush_setting_parameter_kind(const BrushSetting& s) {
    // Kept in step with integer_field by hand. The codecs that give 'F' here are stored as float
    // and have no integer form there, and the two that give 'B' have one each.
    switch (s.codec) {
    // Floats make up the greater part of the rows that have a parameter.
    case BrushCodec::kFloat:
    // Angles go with the floats because their field is a float in radians; the degrees exist just
    // in the document's text. None of the angle rows has a script parameter at present, so this
    // case matters for calls with other rows.
    case BrushCodec::kAngle: return 'F';
    // A switch kept in a byte and one kept in a bool get the same letter, so a caller does not
    // have to know about the difference in storage.
    case BrushCodec::kFlag:
    // The two kinds of switch differ in the record, and brush_setting_integer and
    // brush_setting_set_integer deal with that, so reading or writing by 'B' can go through them
    // for either.
    case BrushCodec::kAudioFlag: return 'B';
    // Among the rows with a script parameter, 'S' comes out for three: merge-mode,
    // particle-spring-geometry and the dynamic-stamp thickness animator. They are also the ones
    // whose parameter gives a range, 0 to 26, 0 to 3 and 0 to 26. For rows without a parameter the
    // letter says less, since names, colors and the hex data fall here too and have no integer
    // accessor.
    default: return 'S';
    }
}

namespace {

// How a whole-number codec's field is stored.
enum class IntegerField { kNone, kInt16, kInt32, kInt8, kUint8, kBool };

// The one place where a codec is tied to the width and sign of its field for the integer
// accessors. The reader and the writer of a value both go through it, so they cannot pick
// different types for the same row. The types must match those that value_text uses for the same
// codecs, or a value set here would be written to a document as something else.
IntegerField integer_field(BrushCodec codec) {
    // No case depends on the row or the record, so rows with one codec must have fields of one
    // type. A field of another width under an existing codec would need a codec of its own.
    switch (codec) {
    // The first of the codecs stored as a signed 16-bit number; the cases down to the return share
    // one answer.
    case BrushCodec::kShort:
    // Besides this function, brush_setting_set_default also has a case for spring geometry, and it
    // too treats the field as 16 bits.
    case BrushCodec::kSpringGeometry:
    // From here on come the enumerations that the document spells as words. The accessors deal in
    // the number behind the word, with no check that the number has a word at all.
    case BrushCodec::kBrushSource:
    // Stored in 16 bits, while dab-type, a neighbour of this setting in the same group of the
    // document, takes 32. The width cannot be guessed from what a setting looks like.
    case BrushCodec::kStrokeType:
    // Numbers such as 13, 18 and 24, which validate_XML puts in or replaces for documents of older
    // versions, are values of this field.
    case BrushCodec::kPenType:
    // Read as a number here, although value_text turns it into text through a formatter of its
    // own.
    case BrushCodec::kColorVariabilityType:
    // Has a pop-up control but no script face, so it is found by its attribute, command or field
    // and not through brush_script_controls().
    case BrushCodec::kLiquidInkType:
    // The method half of the impasto depth settings; the mask that follows it has the same width.
    case BrushCodec::kZDrawingType:
    // The mask also carries bits: the flag controls for attribute 29 toggle 0x4 and 0x8 in it. As
    // it has an integer form, a caller can read the word, change one bit and put it back, so with
    // the mask at 1, setting 0x4 means writing 5.
    case BrushCodec::kZDrawingMask: return IntegerField::kInt16;
    // The first of the two codecs with a 32-bit field.
    case BrushCodec::kDabType:
    // Covers both profile and oil-profile, which share a codec. Treating them as 16 bits would
    // leave the upper half of the field untouched on a write.
    case BrushCodec::kProfile: return IntegerField::kInt32;
    // One signed byte, so values run from -128 to 127. The ranges given for animators in the
    // table, up to 10, 11 or 26, are well inside that.
    case BrushCodec::kAnimator: return IntegerField::kInt8;
    // A byte holding a number rather than a bool, so a value such as 2 can be kept and read back
    // as 2. value_text treats any value other than zero as on.
    case BrushCodec::kFlag: return IntegerField::kUint8;
    // Kept apart from the byte switches because a bool may hold just true or false. Writing some
    // other number into its byte would leave the field in a state the language does not define, so
    // the accessors need to know that it is a bool.
    case BrushCodec::kAudioFlag: return IntegerField::kBool;
    // Everything else has no integer form here: floats and angles, names, hex data, colors,
    // resource types, the clone settings and the flag words. Some of these are whole numbers in
    // the record, like clone-type in its one byte, so kNone means that these accessors leave the
    // field alone and not that it holds no number.
    default: return IntegerField::kNone;
    }
}

} // namespace

// Reads a whole-number field and widens it to 32 bits, so one function serves rows of five
// different storage types. The sign is kept: a substitution-table of -1 comes back as -1. Float
// rows have to go through brush_setting_float, and for them the answer here is 0, whatever the
// field holds. The same goes for behavior-flags, attribute 8, so the bits of that word cannot be
// read this way.
int32_t brush_setting_integer(const BrushDefinitionPacked& d, const BrushSetting& s) {
    // brush_setting_field exists just for a record that may be changed, so the const is taken off
    // to share it. Nothing below assigns through `record`, and it has to stay that way: the
    // caller's object may really be const, and writing to it would be undefined.
    auto& record = const_cast<BrushDefinitionPacked&>(d);
    // Each case names the type once more as the template argument, and that type has to be the one
    // its label stands for.
    switch (integer_field(s.codec)) {
    // Widening from a signed type repeats the sign bit, so -1 stays -1 and does not turn into
    // 65535.
    case IntegerField::kInt16: return brush_setting_field<int16_t>(record, s);
    // Already the width of the result, so nothing is converted.
    case IntegerField::kInt32: return brush_setting_field<int32_t>(record, s);
    // Also signed. As int8_t is a character type, printing it straight away would give a
    // character; the return type makes an ordinary number of it first.
    case IntegerField::kInt8: return brush_setting_field<int8_t>(record, s);
    // Unsigned, so the answer lies between 0 and 255, and a byte of 200 gives 200 and not -56. A
    // caller that wants on or off should test against zero and not against 1.
    case IntegerField::kUint8: return brush_setting_field<uint8_t>(record, s);
    // Gives exactly 1 or 0, so a caller can treat the audio switches like the byte switches.
    case IntegerField::kBool: return brush_setting_field<bool>(record, s) ? 1 : 0;
    // 0 is also a good value for many rows, so the caller cannot tell from it that the row has no
    // integer form. Where that matters, the codec has to be looked at before the call.
    default: return 0;
    }
}

// The counterpart of brush_setting_integer. It stores the value in the field's own width and does
// no range check: the limits in the row's parameter or script face are not consulted, so a caller
// with an outside value has to hold it to them first. No other field is brought up to date either;
// this is one store into the record and nothing more.
void brush_setting_set_integer(BrushDefinitionPacked& d, const BrushSetting& s, int32_t value) {
    // Goes by the same integer_field as the reading side, so for a value that fits the field,
    // setting it and then reading it gives the same number back. Switches kept as bool are the
    // exception: a 5 comes back as 1.
    switch (integer_field(s.codec)) {
    // A value too large for 16 bits loses its upper half: 70000 would be stored as 70000 - 65536,
    // which is 4464. Such a result can look quite reasonable, so it is easy to miss.
    case IntegerField::kInt16: brush_setting_field<int16_t>(d, s) = int16_t(value); break;
    // The field is as wide as the argument, so every value fits and no cast is needed.
    case IntegerField::kInt32: brush_setting_field<int32_t>(d, s) = value; break;
    // Just the low eight bits are kept, taken as signed, so 200 would be stored as -56. The
    // animator ranges in the table stay far below the limit of 127.
    case IntegerField::kInt8: brush_setting_field<int8_t>(d, s) = int8_t(value); break;
    // Keeps the low eight bits as an unsigned number. 1 and 0 go in as they are, but 256 would be
    // stored as 0, which means off. A caller that has a mask result rather than a plain 1 or 0
    // should turn it into one of those first.
    case IntegerField::kUint8: brush_setting_field<uint8_t>(d, s) = uint8_t(value); break;
    // Compared with zero and not cut down, so 256 means on here, unlike in the byte switches
    // above. The comparison also makes sure that the bool receives a proper true or false.
    case IntegerField::kBool: brush_setting_field<bool>(d, s) = value != 0; break;
    // For a row without an integer form the record is left unchanged and the caller is not told.
    // That takes in floats and also the flag words, so a toggle of a behavior-flags bit has to
    // reach its word by another way than this function.
    default: break;
    }
}

// A reference straight into the record, for reading or writing, which stays good as long as the
// record itself does. It is meant for rows with the float or angle codec and does not test for
// them: with another row, the bytes of some other type would be taken for a float. Angles are in
// radians. brush_setting_parameter_kind gives 'F' for exactly the two codecs that belong here.
float& brush_setting_float(BrushDefinitionPacked& d, const BrushSetting& s) {
    // The same step as in brush_setting_field with T as float: a byte address plus the row's
    // offset, with `d` already the packed part that the offsets count from. An assignment through
    // the result changes that one field, so a rule that links fields, like the one open_from_XML
    // applies after reading a radius, is left to the caller.
    return *reinterpret_cast<float*>(reinterpret_cast<unsigned char*>(&d) + s.offset);
}

// The form for a record that may not be changed, chosen by the compiler from the constness of the
// argument. It gives back a copy, so the number stays as it was even if the record changes later,
// while the other form would show the change. The rule about codecs is the same: float and angle
// rows only.
float brush_setting_float(const BrushDefinitionPacked& d, const BrushSetting& s) {
    // Keeps const throughout the casts, so no cast that removes it is needed here, unlike in
    // brush_setting_integer, which goes through the shared helper.
    return *reinterpret_cast<const float*>(reinterpret_cast<const unsigned char*>(&d) + s.offset);
}

} // namespace Zantiq::Orvella::BrushDef
