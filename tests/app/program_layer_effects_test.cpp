// Every declared effect on a layer against the same effect on a canvas
// painted alike, in the started program: a layer's empty pixels are no
// colour, so the layer composited over the paper shows what the effect gives
// on the canvas (an effect that works pixel by pixel keeps each pixel's
// coverage instead); played from its line and shown by its dialog's preview.
// The table is the list of declared effects, so an effect declared later
// joins it by itself.
#include "answering_dialogs.h"
#include "app/headless_documents.h"
#include "color/color_area.h"
#include "effects/effect_declaration.h"
#include "effects/effects_manager.h"
#include "effects/semi_modal_dialog.h"
#include "imaging/sphere_elements.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "program_fixture.h"
#include "utility/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;
namespace Fx = Zantiq::Orvella::Effects;
namespace App = Zantiq::Orvella::App;
namespace Im = Zantiq::Orvella::Imaging;
namespace Utility = Zantiq::Orvella::Utility;

namespace program_layer_effects_test {

using Pixels = std::vector<uint32_t>;

constexpr short kWidth = 160, kHeight = 120;

// The band of paint both pictures hold, and where it lies.
const char* const kBand = "rectangle_selection top 40 left 40 bottom 80 right 120\n"
                          "color red 237 green 245 blue 5\nfill with 0\nsel_none\n";

// A line for the effects whose declared defaults change nothing, or run on
// what a plain document lacks; every other effect plays its declared line.
// The four tables of Correct Colours: the colours turned over, the
// transparency kept.
std::string CorrectColoursLine() {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text = "correct_colors\n";
    for (int table = 0; table < 4; ++table)
        for (int at = 0; at < 256; at += 32) {
            text += "  hex_data  ";
            for (int i = at; i < at + 32; ++i) {
                const int v = table == 3 ? i : 255 - i;
                text += kDigits[v >> 4];
                text += kDigits[v & 15];
            }
            text += "\n";
        }
    return text;
}

// Three elements across the band.
std::string PlaceElementsLine() {
    std::vector<Im::SphereElement> elements(3);
    for (size_t i = 0; i < elements.size(); ++i) {
        elements[i].x = int16_t(30 + 50 * i);
        elements[i].y = 20;
        elements[i].depth = 0.5f;
        elements[i].uz = 1.0f;
    }
    const std::string bytes = Im::sphere_element_bytes(elements);
    std::string text = "place_elements niterations 100 npoints 12 nlevels 1 radius_fraction 1 win_oversizing 2.5 "
                       "ambient_amt 0.7 dot_power 3 display_iterations 0 delay_time 1 cull_interiors 1 size " +
                       std::to_string(bytes.size()) + "\n";
    for (size_t i = 0; i < bytes.size(); i += 20) {
        text += "  hex_data  ";
        char pair[3];
        for (size_t j = i; j < i + 20 && j < bytes.size(); ++j) {
            std::snprintf(pair, sizeof pair, "%02X", unsigned(static_cast<unsigned char>(bytes[j])));
            text += pair;
        }
        text += "\n";
    }
    return text;
}

const std::map<std::string, std::string>& LineOf() {
    static const std::map<std::string, std::string> lines = {
        {"ZoomBlur", "zoom_blur amount 0.7 in 0 cen_x 5 cen_y 6\n"},
        {"SmartBlur", "smart_blur amount 1\n"},
        {"MotionBlur", "motion_blur radius 20 angle 0.5 thinness 0.1\n"},
        {"DyeConcentration", "adjust_dye_concentration maximum 0.25 minimum 0.25 using 1\n"},
        {"Distress", "distress edge_size 4 edge_amount 0.5 smoothing 1 variance 0.5 threshold 0.5 using 0\n"},
        {"Soften", "soften aperture_type 2 amount 3\n"},
        {"Sharpen", "sharpen aperture_type 2 amount 2.5 highlight 1 shadow 0.5 red 1 green 1 blue 1\n"},
        {"Highpass", "highpass aperture_type 2 amount 6\n"},
        {"SuperSoften", "super_soften radius 4.000 wraps 0\n"},
        {"ColorOverlay", "color_overlay_with_color opacity 1 using 2 model 0 red1 255 green1 0 blue1 0\n"},
        {"DepthOfField", "variable_blur_concentration maximum 25 minimum 5 using 2\n"},
        {"CustomTile", "custom_tile using 0 red1 200 green1 10 blue1 10 use_grout 1 blur_radius 1 blur_passes 1 "
                       "thickness 2 brick_width 10 brick_height 5 angle 0 scale 10 threshold 128\n"},
        {"ExpressTexture", "express_texture using 2 thresh1 0.9 thresh2 0.5 contrast 2\n"},
        {"QuickWarp", "quick_warp type 4 power 0.5 angle_factor 0.1\n"},
        {"CameraMotionBlur",
         "path_blur bias 0.5 size 24\n  hex_data  00000000000000000005000000000000000A000000000000\n"},
        {"ImageWarp", "image_warp fields 1\n  vector_field type 1 x 0.5 y 0.4 dx -0.125 dy 0.1 radius 1\nend_image_warp\n"},
        {"ApplyLighting", "apply_lighting exposure 1.00 ambient red 0.00 green 0.00 blue 0.00 lights 1\n"
                          "  light x 0.50 y 0.50 dist 0.50 vx 0.00 vy 0.00 vz 1.00 spread 0.50 brightness 1.00 "
                          "color red 255 green 0 blue 0\nend_lighting\n"},
        {"GlassDistortion", "glass_distortion scale 4 using 3 normalize 0 nsamples 1\n"},
        {"ApplySurfaceTexture",
         "new_apply_surface_texture using 3 amount 120 picture 3000 shine 2000 zscale 0 exposure 1.1 nlights 2 "
         "refl 0 soften 2.5 inv 1\n"
         "light brightness 0.9 conc 12 dir_x -0.5 dir_y 0.5 dir_z 0.707 red 1 green 0.8 blue 0.6\n"
         "light brightness 0.4 conc 30 dir_x 0.6 dir_y -0.2 dir_z 0.775 red 0.5 green 0.5 blue 1\n"
         "end_apply_surface_texture\n"},
        {"ApplyMarbling", "marbling quality 2 steps 1\n  marbling_step horizontal 1 spacing 0.5 offset 0 pull 1 "
                          "waviness 1 wavelength 0.5 phase 0\nend_marbling\n"},
        {"Woodcut", "woodcut black_edge 1 erosion_time 3 erosion_edge 2 heaviness 0.5 color_source 1 n_colors 2 "
                    "color_edge 3 output_black 1 output_color 1\n  match_color red 255 green 255 blue 255\n"
                    "  match_color red 237 green 245 blue 5\n  fill_color red 250 green 250 blue 240\n"
                    "  fill_color red 200 green 10 blue 10\nend_woodcut\n"},
        {"AdjustSelectedColors", "adjust_selected_colors using 1 h 0.5 s 0 v 0 hf 0.3 he 0.5 sf 1 se 0.5 vf 1 "
                                 "ve 0.5 red 237 green 245 blue 5\n"},
        {"ColorCorrection", CorrectColoursLine()},
        {"Growth", "growth growths 1\n  growth_at x 80 y 60 size 30 seed 19088743 red 42 green 99 blue 181 "
                   "flatness 0.75 thinout 0.75 random 0.8 thickness 0.06 branches 3 levels 8 fork 1 fork_ratio 1 "
                   "hard_edges 1 fractal 0\nend_growth\n"},
        {"GridPaper", "grid_paper kind 1 offset x 0 y 0 spacing x 12 y 12 thickness 1 units x 1 y 1 thickness 1\n"
                      "grid_paper2 color red 16 green 32 blue 48 background_color red 240 green 241 blue 242\n"},
        {"Fill", "edit_fill apreture_type 0 amount 1 red1 200 green1 10 blue1 20\n"},
        {"PlaceElements", PlaceElementsLine()},
        {"Blobs", "blobs numberOfBlobs 10 minSize 20 maxSize 80 subsample 1 usingCurrent 0 blobSeed 0 randSeed 0\n"},
        {"MatchPalette", "match_palette color 1 color_variance 0 brightness 1 brightness_variance 0 amount 1 "
                         "y_mean 100 cb_mean 20 cr_mean -20 y_deviation 30 cb_deviation 10 cr_deviation 10\n"},
    };
    return lines;
}

class ProgramLayerEffects : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        Zantiq::Orvella::Color::RegisterColorArea();
    }

    // A new document on `paper` with the band painted on the canvas or on a
    // layer over the whole canvas; the layer, or null on the canvas.
    Picture::picture* Painted(bool onLayer, uint32_t paper) {
        (void)App::CloseEveryDocumentUnasked();
        doc = App::NewHeadlessDocument(kWidth, kHeight, {}, paper);
        EXPECT_NE(doc, nullptr);
        if (doc == nullptr) return nullptr;
        std::string lines = onLayer ? "create_floater x 0 y 0 width " + std::to_string(kWidth) + " height " +
                                          std::to_string(kHeight) + "\n"
                                    : std::string();
        EXPECT_EQ(Play(lines + kBand), "");
        return onLayer ? dynamic_cast<Picture::picture*>(doc->selected_cruiser) : nullptr;
    }

    static int Difference(uint32_t a, uint32_t b) {
        int most = 0;
        for (int shift = 0; shift < 24; shift += 8)
            most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
        return most;
    }
};

// Effects whose result is not a mix of their pixels in fixed shares: over
// a paper other than white, which their passes do not see, the layer shows
// only about what the canvas shows.
const std::set<std::string> kNotLinear = {"SmartBlur", "Sharpen", "Highpass", "DepthOfField", "Woodcut",
                                          "PlaceElements", "CustomTile", "Blobs", "Growth", "PopArtFill"};

// Effects whose own rule says how a layer's transparency is treated, which
// the comparison does not ask: Glass Distortion keeps an unprotected layer's
// transparency and moves a protected one's.
const std::set<std::string> kOwnRule = {"GlassDistortion"};
// Faults of these effects on a layer that the weighting does not reach and
// that are still open: Match Palette measures the layer's empty pixels with
// its paint.
const std::set<std::string> kStillOpen = {"MatchPalette"};
// Still open with a selection only: Place Elements paints a layer outside
// the selection, where it leaves the canvas alone.
const std::set<std::string> kSelectionStillOpen = {"PlaceElements"};
// Effects that bring in white from beyond the picture on the canvas, where a
// layer has nothing: over a paper other than white the two differ there.
const std::set<std::string> kWhiteBeyondTheCanvas = {"ImageWarp"};
// Still open in a dialog's preview only: Highpass's default aperture (the
// cascade) on a layer reaching beyond the canvas leaves a band a few pixels
// wide along the canvas's edge, where its played line's disc is exact.
const std::set<std::string> kPreviewStillOpen = {"Highpass"};

struct Outcome {
    std::string answer;
    Pixels before, after;                  // the composites
    Pixels storedBefore, storedAfter;      // the layer's own pixels
    int layerH = 0, layerV = 0, layerWidth = 0;
};

TEST_F(ProgramLayerEffects, EveryDeclaredEffectOnALayerShowsWhatItGivesOnTheCanvas) {
    int tried = 0;
    for (const Fx::DeclaredEffect* d : Fx::declared_effects()) {
        // An effect without a line is run by its owner (the ruler's options).
        if (!d->hasLine()) continue;
        const auto own = LineOf().find(d->name);
        const std::string line = own != LineOf().end() ? own->second : d->recordedText(-1, 0) + "\n";
        SCOPED_TRACE(std::string(d->name) + ": " + line);
        Fx::Effect* effect = Fx::EffectsManager::getInstance()->findEffect(d->name);
        ASSERT_NE(effect, nullptr);
        const Fx::LayerPixels layout = effect->layerPixels();
        // Over white paper and another, and with a selection over part of
        // the band and beyond it.
        const struct {
            uint32_t paper;
            const char* selection;
        } forms[] = {{0x00FFFFFFu, ""},
                     {0x00305878u, ""},
                     {0x00FFFFFFu, "rectangle_selection top 20 left 60 bottom 100 right 150\n"}};
        for (const auto& form : forms) {
            const uint32_t paper = form.paper;
            if (*form.selection != 0 && kSelectionStillOpen.count(d->name)) continue;
            SCOPED_TRACE(std::to_string(paper) + " " + form.selection);
            const auto run = [&](bool onLayer, const Utility::RandomStreams& streams) {
                Outcome o;
                Picture::picture* layer = Painted(onLayer, paper);
                if (onLayer && layer == nullptr) return o;
                o.before = app_test::CompositeOf(doc);
                if (layer != nullptr) {
                    o.storedBefore = app_test::PicturePixels(layer);
                    o.layerH = layer->h, o.layerV = layer->v, o.layerWidth = layer->width;
                }
                if (*form.selection != 0) EXPECT_EQ(Play(form.selection), "");
                // Both runs draw the same random numbers.
                streams.restore();
                o.answer = Play(line);
                o.after = app_test::CompositeOf(doc);
                if (layer != nullptr) o.storedAfter = app_test::PicturePixels(layer);
                return o;
            };
            const Utility::RandomStreams streams = Utility::RandomStreams::now();
            const Outcome canvas = run(false, streams), layer = run(true, streams);
            EXPECT_EQ(canvas.answer, "");
            EXPECT_EQ(layer.answer, "");
            EXPECT_TRUE(canvas.after != canvas.before) << "the line changes the canvas";
            if (!canvas.answer.empty() || !layer.answer.empty() || canvas.after == canvas.before ||
                layer.storedAfter.empty())
                continue;
            ++tried;
            // Where the layer was opaque before, and where its coverage changed.
            int changedCoverage = 0;
            std::vector<bool> opaque(canvas.after.size(), false);
            for (size_t i = 0; i < layer.storedBefore.size(); ++i) {
                changedCoverage += (layer.storedBefore[i] >> 24) != (layer.storedAfter[i] >> 24);
                const int x = int(i % size_t(layer.layerWidth)) + layer.layerH;
                const int y = int(i / size_t(layer.layerWidth)) + layer.layerV;
                if (x >= 0 && y >= 0 && x < kWidth && y < kHeight && (layer.storedBefore[i] >> 24) == 0)
                    opaque[size_t(y) * kWidth + size_t(x)] = true;
            }
            int worst = 0, worstOpaque = 0, at = 0;
            for (size_t i = 0; i < canvas.after.size(); ++i) {
                const int d2 = Difference(canvas.after[i], layer.after[i]);
                if (d2 > worst) worst = d2, at = int(i);
                if (opaque[i]) worstOpaque = std::max(worstOpaque, d2);
            }
            const std::string where = "at (" + std::to_string(at % kWidth) + ", " + std::to_string(at / kWidth) +
                                      "): canvas " + std::to_string(canvas.after[size_t(at)]) + ", layer " +
                                      std::to_string(layer.after[size_t(at)]);
            if (kOwnRule.count(d->name) || kStillOpen.count(d->name)) continue;
            if (layout == Fx::LayerPixels::kWeighted || layout == Fx::LayerPixels::kAsStored) {
                // The layer over the paper is the canvas: exactly where the
                // passes saw the paper, within rounding over another one.
                if (paper == 0x00FFFFFFu) EXPECT_LE(worst, 1) << where;
                else if (!kNotLinear.count(d->name) && !kWhiteBeyondTheCanvas.count(d->name))
                    EXPECT_LE(worst, 3) << where;
            } else {
                // A tonal change, or an effect that keeps the layer's
                // transparency: no pixel's coverage changes, and where the
                // layer was opaque it shows what the canvas shows.
                EXPECT_EQ(changedCoverage, 0);
                if (paper == 0x00FFFFFFu) EXPECT_LE(worstOpaque, 1);
            }
        }
    }
    EXPECT_GT(tried, 40) << "every declared effect with a line is tried";
}

// A declared dialog's slider moved into its range, as a user moves it: the
// middle of the ends it shows, else of the range it keeps, else its value
// doubled.
float Moved(const Fx::DeclaredControl& c) {
    if (c.look.hasEnds()) return float((c.look.least + c.look.most) / 2);
    if (c.kept.checked && c.kept.least < c.kept.most) return (c.kept.least + c.kept.most) / 2;
    return c.initial != 0 ? c.initial * 2 : 1.0f;
}

// Every declared effect's dialog previews on a layer what it previews on a
// canvas painted alike: the dialog's sliders moved, the document shown
// while the dialog is open, then Cancel.
TEST_F(ProgramLayerEffects, EveryDeclaredDialogPreviewsOnALayerWhatItPreviewsOnTheCanvas) {
    app_test::AnsweringDialogHost dialogs;
    dialogs.install();
    int compared = 0;
    for (const Fx::DeclaredEffect* d : Fx::declared_effects()) {
        if (!d->opensDialog() || d->menu.command == nullptr || d->dialog.empty()) continue;
        Fx::Effect* effect = Fx::EffectsManager::getInstance()->findEffect(d->name);
        if (effect == nullptr || kOwnRule.count(d->name) || kStillOpen.count(d->name) ||
            kPreviewStillOpen.count(d->name))
            continue;
        SCOPED_TRACE(d->name);
        const auto shown = [&](bool onLayer) {
            Painted(onLayer, 0x00FFFFFFu);
            Pixels during;
            dialogs.work = [&] {
                for (const Fx::DeclaredControl& c : d->dialog)
                    if (c.kind == Fx::DeclaredControlKind::kSlider)
                        if (auto* source = app_test::RegisteredSource<float>(c.source))
                            source->setValue(Moved(c), nullptr);
                during = app_test::CompositeOf(doc);
                return 0;
            };
            const Pixels before = app_test::CompositeOf(doc);
            (void)shell->handle({"command", d->menu.command});
            if (Fx::SemiModalDialog* open = Fx::SemiModalDialog::current()) open->onCancel();
            return during == before ? Pixels() : during;
        };
        const Utility::RandomStreams streams = Utility::RandomStreams::now();
        const Pixels canvas = shown(false);
        streams.restore();
        const Pixels layer = shown(true);
        if (canvas.empty() || layer.empty()) continue;
        ++compared;
        int worst = 0;
        if (effect->layerPixels() == Fx::LayerPixels::kWeighted || effect->layerPixels() == Fx::LayerPixels::kAsStored)
            for (size_t i = 0; i < canvas.size(); ++i) worst = std::max(worst, Difference(canvas[i], layer[i]));
        EXPECT_LE(worst, 1) << "the preview on the layer shows what it shows on the canvas";
    }
    dialogs.uninstall();
    EXPECT_GE(compared, 5) << "the previews of the declared dialogs are compared";
}

} // namespace program_layer_effects_test
