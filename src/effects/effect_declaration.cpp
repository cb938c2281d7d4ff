// The list of declared effects, and what is made from each: its registration,
// its script handler and, where it declares them, its menu item and command.
#include "effects/effect_declaration.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "commands/item_names.h"
#include "commands/ui_item_strings.h"
#include "platform/strings/string_conversions.h"
#include "script/script_in.h"
#include "effects/esoterica/blobs_effect.h"
#include "effects/esoterica/custom_tile_effect.h"
#include "effects/esoterica/marbling_effect.h"
#include "effects/esoterica/grid_paper_effect.h"
#include "effects/esoterica/growth_effect.h"
#include "effects/esoterica/maze_effect.h"
#include "effects/esoterica/place_elements_effect.h"
#include "effects/focus/camera_motion_blur_effect.h"
#include "effects/esoterica/pop_art_fill_effect.h"
#include "effects/fill/fill_effect.h"
#include "effects/focus/depth_of_field_effect.h"
#include "effects/focus/glass_distortion_effect.h"
#include "effects/focus/image_processing_effects.h"
#include "effects/focus/motion_blur_effect.h"
#include "effects/focus/smart_blur_effect.h"
#include "effects/focus/super_soften_effect.h"
#include "effects/focus/zoom_blur_effect.h"
#include "effects/ruler_options_dialog.h"
#include "effects/surface/apply_lighting_effect.h"
#include "effects/surface/apply_screen_effect.h"
#include "effects/surface/color_overlay_effect.h"
#include "effects/surface/distress_effect.h"
#include "effects/surface/express_texture_effect.h"
#include "effects/surface/image_warp_effect.h"
#include "effects/surface/quick_warp_effect.h"
#include "effects/surface/dye_concentration_effect.h"
#include "effects/surface/sketch_effect.h"
#include "effects/surface/surface_texture_effect.h"
#include "effects/surface/woodcut_effect.h"
#include "effects/tonal/adjust_color_effect.h"
#include "effects/tonal/brightness_contrast_effect.h"
#include "effects/tonal/color_correction_effect.h"
#include "effects/tonal/equalize_effect.h"
#include "effects/tonal/fade_command.h"
#include "effects/tonal/match_palette_effect.h"
#include "effects/tonal/gradient_express_effect.h"
#include "effects/tonal/negative_effect.h"
#include "effects/tonal/posterize_effect.h"
#include "effects/tonal/transfer_correction.h"
#include "effects/tonal/video_legal_colors_effect.h"

namespace Zantiq::Orvella::Effects {

namespace declaration_detail {

LineBeingRead::LineBeingRead(const std::string& lines) {
    const size_t end = std::min(lines.find('\n'), lines.size());
    mFirst.assign(lines.begin(), lines.begin() + std::ptrdiff_t(end));
    mFirst.push_back('\r');
    mFirst.push_back('\0');
    if (end + 1 >= lines.size()) return;
    mRest = std::tmpfile();
    if (mRest == nullptr) return;
    std::fwrite(lines.data() + end + 1, 1, lines.size() - end - 1, mRest);
    std::rewind(mRest);
    mReaderWas = script_reader().parm;
    script_reader().parm = mRest;
}

LineBeingRead::~LineBeingRead() {
    if (mRest == nullptr) return;
    script_reader().parm = mReaderWas;
    std::fclose(mRest);
}

double value_of(Script::ConstFieldValue v) {
    switch (v.type) {
    case Script::FieldType::kShort: return *static_cast<const int16_t*>(v.at);
    case Script::FieldType::kLong: return *static_cast<const int32_t*>(v.at);
    case Script::FieldType::kFloat: return *static_cast<const float*>(v.at);
    case Script::FieldType::kDouble: return *static_cast<const double*>(v.at);
    case Script::FieldType::kColour: return *static_cast<const uint32_t*>(v.at);
    case Script::FieldType::kByte: return *static_cast<const uint8_t*>(v.at);
    default: return 0.0;
    }
}

void set_value(Script::FieldValue v, double value) {
    switch (v.type) {
    case Script::FieldType::kShort: *static_cast<int16_t*>(v.at) = whole_held<int16_t>(value); break;
    case Script::FieldType::kLong: *static_cast<int32_t*>(v.at) = whole_held<int32_t>(value); break;
    case Script::FieldType::kFloat: *static_cast<float*>(v.at) = float(value); break;
    case Script::FieldType::kDouble: *static_cast<double*>(v.at) = value; break;
    case Script::FieldType::kColour: *static_cast<uint32_t*>(v.at) = whole_held<uint32_t>(value); break;
    case Script::FieldType::kByte: *static_cast<uint8_t*>(v.at) = whole_held<uint8_t>(value); break;
    default: break;
    }
}

} // namespace declaration_detail

bool DeclaredEffect::addMenuItem() const {
    if (!addsMenuItem()) return false;
    const DeclaredCommand& row = menu.row;
    if (!Commands::add_menu_item({menu.command, row.number, &CMDNotAvailable, row.update},
                                 {menu.submenu, menu.command, menu.after != nullptr ? menu.after : ""}))
        return false;
    if (!row.records.empty())
        (void)Commands::add_command_registration({{short(row.number)}, row.filed, row.records, row.primary});
    else if (row.filed != Commands::Rule::None)
        (void)Commands::add_command_registration(short(row.number), row.filed);
    if (row.itemName != nullptr) {
        const Commands::ItemNames::NameNumber name[] = {{row.itemName, short(row.number)}};
        (void)Commands::ItemNames::AddCommandNames(name);
    }
    return true;
}

void DeclaredEffect::enterTexts() const {
    const auto enter = [](const std::string& key, const char* text) {
        if (text != nullptr) AddUIItemStringDefault(key, utf8_to_w(text));
    };
    if (menu.command != nullptr) enter(menu.command, menu.label);
    if (undoName != nullptr) enter("ScriptExtName|" + std::to_string(undoNumber()), undoName);
    if (!layout.made || menu.dialogClass == nullptr) return;
    const std::string category = std::string(menu.dialogClass) + "|";
    for (const DeclaredControl& c : dialog)
        if (c.look.key != nullptr) enter(category + c.look.key, c.look.text);
    enter(category + "Preview", "Preview");
    enter(category + "Reset", "Reset");
}

const std::vector<const DeclaredEffect*>& declared_effects() {
    static const std::vector<const DeclaredEffect*> all = [] {
        std::vector<const DeclaredEffect*> list{
            &declaration<ZoomBlurArguments>(),
            &declaration<SmartBlurArguments>(),
            &declaration<MotionBlurArguments>(),
            &declaration<PosterizeArguments>(),
            &declaration<VideoLegalColorsArguments>(),
            &declaration<BrightnessContrastArgs>(),
            &declaration<DistressArguments>(),
            &declaration<DyeConcentrationArgument>(),
            &declaration<SketchArguments>(),
            &declaration<NegativeArgs>(),
            &declaration<SoftenArguments>(),
            &declaration<SharpenArguments>(),
            &declaration<HighpassArguments>(),
            &declaration<SuperSoftenArguments>(),
            &declaration<MazeArguments>(),
            &declaration<ApplyScreenArgs>(),
            &declaration<ColorOverlayArguments>(),
            &declaration<DepthOfFieldArguments>(),
            &declaration<CustomTileEffectArguments>(),
            &declaration<ExpressTextureArguments>(),
            &declaration<QuickWarpArguments>(),
            &declaration<CameraMotionBlurArguments>(),
            &declaration<ImageWarpArguments>(),
            &declaration<ApplyLightingArguments>(),
            &declaration<GlassDistortionArgs>(),
            &declaration<SurfaceTextureArguments>(),
            &declaration<EsotericaApplyMarblingArguments>(),
            &declaration<WoodcutArguments>(),
            &declaration<EsotericaPopArtFillArguments>(),
            &declaration<AdjustColorArguments>(),
            &declaration<AdjustSelectedColorsArguments>(),
            &declaration<GradExpArguments>(),
            &declaration<EqualizeArgs>(),
            &declaration<MatchPaletteArguments>(),
            &declaration<CorrectColorsLine>(),
            &declaration<GrowthLine>(),
            &declaration<FadeLine>(),
            &declaration<BlobsLine>(),
            &declaration<PlaceElementsArguments>(),
            &declaration<TransferCorrectionArgs>(),
            &declaration<RulerOptionsArguments>(),
            &declaration<GridPaperEffectArguments>(),
            &declaration<FillEffectArguments>(),
        };
        for (const DeclaredEffect* d : list) {
            (void)d->enterVocabulary();
            (void)d->addMenuItem();
            d->enterTexts();
        }
        return list;
    }();
    return all;
}

void register_declared_effects(EffectsManager& manager) {
    for (const DeclaredEffect* d : declared_effects()) d->registerWith(manager);
}

void attach_declared_effects() {
    for (const DeclaredEffect* d : declared_effects()) {
        d->attachScript();
        d->attachMenu();
    }
}

} // namespace Zantiq::Orvella::Effects
