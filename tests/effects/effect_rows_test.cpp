// The lists the build gathers from the rows the effects' files declare: the
// declared effects keep the order they had when they were listed by hand (the
// order the lines enter the vocabulary, a keyword going to the first, the
// items the menus and the effects the manager), a new row taking its place
// among them by its number; the start-ups run each after those it names.
#include "effects_fixture.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "effects/effect_declaration.h"
#include "effects/effects.h"

namespace Zantiq::Orvella::Effects {
// The start-up rows, each declared in the file whose start-up it runs.
extern const EffectStartUpRow kSurfaceLightingStartUp, kDiscFiltersStartUp, kDeclaredEffectsStartUp,
    kDeclaredLayoutsStartUp, kImageProcessorStartUp, kMotionBlurStartUp, kPopArtStartUp, kGridPaperStartUp,
    kBrightnessContrastStartUp, kCorrectionTransferStartUp, kColorOverlayStartUp, kSurfaceTextureStartUp,
    kFractalPatternStartUp, kWarpScriptsStartUp, kEffectDialogsStartUp, kFadeDialogStartUp, kSerigraphyStartUp,
    kMosaicScriptsStartUp, kMosaicEffectStartUp, kWoodcutStartUp, kApplyMarblingStartUp, kBlobsStartUp,
    kGrowthCommandStartUp, kFillStartUp, kMakeMosaicStartUp;
} // namespace Zantiq::Orvella::Effects

namespace effects_test {
namespace {

// Where each of `wanted` stands in `list`, in order, each once; the first
// one out of its place named.
template <class T> std::string OutOfOrder(const std::vector<T>& list, const std::vector<T>& wanted) {
    auto from = list.begin();
    for (size_t k = 0; k < wanted.size(); ++k) {
        if (std::count(list.begin(), list.end(), wanted[k]) != 1) return "not once: " + std::to_string(k);
        const auto at = std::find(from, list.end(), wanted[k]);
        if (at == list.end()) return "out of order: " + std::to_string(k);
        from = at + 1;
    }
    return {};
}

TEST(EffectRows, TheDeclaredEffectsKeepTheirOrder) {
    const std::vector<std::string> recorded = {
        "ZoomBlur", "SmartBlur", "MotionBlur", "Posterize", "VideoLegalColors", "BrightnessContrast", "Distress",
        "DyeConcentration", "Sketch", "Negative", "Soften", "Sharpen", "Highpass", "SuperSoften", "Maze",
        "ApplyScreen", "ColorOverlay", "DepthOfField", "CustomTile", "ExpressTexture", "QuickWarp",
        "CameraMotionBlur", "ImageWarp", "ApplyLighting", "GlassDistortion", "ApplySurfaceTexture", "ApplyMarbling",
        "Woodcut", "PopArtFill", "AdjustColor", "AdjustSelectedColors", "GradExp", "Equalize", "MatchPalette",
        "ColorCorrection", "Growth", "Fade", "Blobs", "PlaceElements", "TransferCorrection", "RulerOptions",
        "GridPaper", "Fill"};
    std::vector<std::string> names;
    for (const Fx::DeclaredEffect* d : Fx::declared_effects()) names.push_back(d->name);
    EXPECT_EQ(OutOfOrder(names, recorded), "");
}

TEST(EffectRows, TheStartUpsRunAfterTheStartUpsTheyNameTheirResetsAmongThem) {
    namespace E = Zantiq::Orvella::Effects;
    const std::span<const E::EffectStartUpRow* const> rows = E::effect_start_ups();
    const std::vector<const E::EffectStartUpRow*> list(rows.begin(), rows.end());
    // Every row once, each after the rows it names.
    std::set<std::string_view> ran;
    for (const E::EffectStartUpRow* row : list) {
        for (const std::string_view need : row->after)
            if (!need.empty()) EXPECT_TRUE(ran.count(need)) << row->name << " runs before " << need;
        EXPECT_TRUE(ran.insert(row->name).second) << row->name;
    }
    // The declared effects' lines and menu items are entered before every
    // start-up that attaches lines or commands of its own (a keyword goes to
    // the first handler entered).
    for (const E::EffectStartUpRow* row :
         {&E::kImageProcessorStartUp, &E::kColorOverlayStartUp, &E::kSurfaceTextureStartUp,
          &E::kFractalPatternStartUp, &E::kWarpScriptsStartUp, &E::kMosaicScriptsStartUp,
          &E::kSerigraphyStartUp, &E::kEffectDialogsStartUp, &E::kFadeDialogStartUp,
          &E::kGrowthCommandStartUp, &E::kMakeMosaicStartUp})
        EXPECT_EQ(OutOfOrder(list, {&E::kDeclaredEffectsStartUp, row}), "") << row->name;
    // The resets at each start-up: the surface lighting, Pop Art Fill's
    // colours, Apply Marbling's steps.
    std::set<const E::EffectStartUpRow*> resets;
    for (const E::EffectStartUpRow* row : list)
        if (row->eachStart != nullptr) resets.insert(row);
    EXPECT_EQ(resets,
              (std::set<const E::EffectStartUpRow*>{&E::kSurfaceLightingStartUp, &E::kPopArtStartUp,
                                                    &E::kApplyMarblingStartUp}));
}

} // namespace
} // namespace effects_test
