// The effect dialogs whose layout files leave their sliders' ends to the
// effects' declarations or to their dialogs (slider families, or lists of
// sliders over sources of their own, the plug-in layers' among them): read with the
// program's declared layouts, every shipped dialog reads, and each such
// slider shows the ends, steps and decimals its file wrote itself before; the
// Highpass dialog opened from its menu item shows them on screen.
#include "window_fixture.h"

#include "app/plugin_slider_ends.h"
#include "commands/dialog_layout_source.h"
#include "effects/declared_layouts.h"
#include "effects/effects_services.h"
#include "ui/layout_files.h"

#include <QDialog>
#include <QLineEdit>
#include <QSlider>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace declared_slider_ends_test {
namespace {

namespace Orvella = Zantiq::Orvella;
using Orvella::UI::ControlLayout;

// Root of both passes of the first test: the walk takes each entry below it, and the table's rows
// add "/EffectsManager/", their file and ".xml" to it.
std::string ShippedDialogs() {
    return orvella_test::resource_path("en.lproj/Framework/Layouts/Dialogs");
}

// The program's declared layouts, with the plug-in layers' sliders in front
// of them, registered while it lives.
class ProgramsDeclaredLayouts {
public:
    // The initialiser runs before the body, so mBefore holds the source that was set before the
    // two calls below put theirs in. Clearing to null at the same time makes the declared layouts
    // start from no source, not on top of one that another test left.
    ProgramsDeclaredLayouts() : mBefore(Orvella::Commands::DialogLayoutSource::set(nullptr)) {
        Orvella::Effects::install_declared_layouts(Orvella::Effects::effects_services());
        // Has to come after the install: the plug-in layers' sliders are joined to the declared
        // layouts that are already registered.
        Orvella::App::join_plugin_slider_ends();
    }
    // Puts the earlier source back, null included, so later tests in the same process don't read
    // with these layouts. As a destructor it also runs when an ASSERT leaves the test early. The
    // pointer that set returns is dropped on purpose, since nothing here has to restore it.
    ~ProgramsDeclaredLayouts() { (void)Orvella::Commands::DialogLayoutSource::set(mBefore); }
    // A copy would hold the same mBefore, and its destructor would put the earlier source back
    // while the first object is still meant to keep the declared layouts registered.
    ProgramsDeclaredLayouts(const ProgramsDeclaredLayouts&) = delete;
    ProgramsDeclaredLayouts& operator=(const ProgramsDeclaredLayouts&) = delete;

private:
    // Borrowed, not owned: nothing here deletes it, so the source it points to must outlive this
    // object. Null when no source was set before.
    Orvella::Commands::IDialogLayoutSource* mBefore;
};

// What a slider over a source shows: its ends in steps, its steps per unit
// and the decimals of the line over the same source.
struct Shown {
    // The order of the members matters, as the table's rows and Collect fill them by position. The
    // value shown is steps divided by scale: {0, 256, 256, 4} runs from 0 to 1 in steps of 1/256
    // with four decimals, and {0, 2000, 2, 1} from 0 to 1000 in halves with one. The scale is
    // therefore a divisor and must not be zero.
    int least, most, scale, decimals;
    // Compares the four members in turn, which EXPECT_EQ needs. Being defaulted, it leaves the
    // struct an aggregate, so the braces in the table still work.
    bool operator==(const Shown&) const = default;
};

// Flattens a tree of controls into two maps keyed by source, because a slider and the line that
// shows its number are separate controls joined only by that key. It adds to the maps and does not
// clear them, so the caller passes empty ones for each dialog. Where two sliders or two lines
// share a source, the one visited last stays.
void Collect(const std::vector<ControlLayout>& controls, std::map<std::string, Shown>& sliders,
             std::map<std::string, int>& lines) {
    for (const ControlLayout& c : controls) {
        // Goes down into every control, whatever its kind, so sliders nested in groups at any
        // depth are found. A control without children ends the recursion, as the loop over an
        // empty list does nothing.
        Collect(c.children, sliders, lines);
        // The decimals start at -1, meaning no line, because the line over the same source may
        // come before or after the slider in the tree. The caller joins the two once the whole
        // tree has been walked.
        if (c.kind == ControlLayout::Kind::Slider)
            sliders[c.source] = {c.minimum, c.maximum, c.scale, -1};
        if (c.kind == ControlLayout::Kind::TextField) lines[c.source] = c.decimals;
    }
}

// Works in two passes. The first reads every layout file under the folder, to find any that the
// declared layouts leave unreadable; the second reads the dialogs named in the table and compares
// their sliders with the numbers written there. For "highpass-amount" the slider gives {0, 1000,
// 10, -1}, its line gives 2, and the joined {0, 1000, 10, 2} must equal the row.
TEST(DeclaredSliderEnds, EveryShippedDialogReadsAndShowsTheEndsItsFileWrote) {
    // Used only for its lifetime, which must cover both passes, since the ends are filled in while
    // a file is read. It needs a name: an unnamed temporary would be destroyed at the end of this
    // statement, and the files would be read without the declared layouts.
    const ProgramsDeclaredLayouts declared;
    namespace fs = std::filesystem;
    // Counts only the files that read as whole dialogs; fragments pass the loop without being
    // counted.
    int dialogs = 0;
    // Recursive, since layouts also lie in subfolders such as EffectsManager/PluginsDialogs. If
    // the folder does not exist the iterator throws, which fails the test.
    for (const auto& entry : fs::recursive_directory_iterator(ShippedDialogs())) {
        // The match is exact and includes the dot, so a file ending in ".XML" is passed over, as
        // are folders and other files.
        if (entry.path().extension() != ".xml") continue;
        std::string error;
        const std::string path = entry.path().string();
        // Tried as a dialog first. Failing here is not yet an error, because the folder also holds
        // fragments, which the check below reads in their own way.
        if (Orvella::UI::ReadDialogLayout(path, error)) {
            ++dialogs;
            continue;
        }
        // Kept apart from `error` so the dialog reader's message is still there to print when the
        // file reads as neither kind.
        std::string fragmentError;
        EXPECT_TRUE(Orvella::UI::ReadFragmentLayout(path, fragmentError)) << error;
    }
    // Without this lower bound an empty or wrong folder would pass, as the loop would have nothing
    // to check.
    EXPECT_GT(dialogs, 100);

    // The files' own ends, steps and decimals before the declarations, the
    // slider families and the dialogs' lists gave them.
    const char* const kMarbling = "EsotApplyMarblingDlg/FX Esoterica Apply Marbling Dialog";
    // Paths in the table are relative to EffectsManager, so this one lies in a subfolder of it.
    // The rows that write the same path out in full read the same file.
    const char* const kBevel = "PluginsDialogs/FX Dovud Ivode Plugins Dialog";
    // The leading ".." steps out of EffectsManager to a folder beside it, directly under the
    // shipped dialogs.
    const char* const kMosaic = "../EsotericaMosaicTess/Esoterica MT Main Dialog";
    struct Case {
        // Path below EffectsManager without the ".xml", which the loop adds. The same source may
        // stand under several files, as "equalize-black" does, so a row is told apart by file and
        // source together.
        const char* file;
        // Must match the source in the layout letter for letter, capitals included, as it is the
        // key looked up in both maps.
        const char* source;
        Shown shown; // decimals -1: no line over the source
    } const cases[] = {
        {"FX Zoom Blur Dialog", "Zoom-Blur-Amount", {0, 100, 100, 2}},
        {"FX Distress Dialog", "distress-edge-size", {1, 1000, 10, 1}},
        {"FX Distress Dialog", "distress-edge-amount", {1, 100, 100, 2}},
        {"FX Distress Dialog", "distress-smoothing", {10, 1000, 10, 1}},
        {"FX Distress Dialog", "distress-variance", {1, 200, 100, 2}},
        {"FX Distress Dialog", "distress-threshold", {1, 300, 100, 2}},
        {"FX Soften Dialog", "soften-amount", {0, 1000, 10, 2}},
        {"FX Sharpen Dialog", "sharpen-amount", {0, 1000, 10, 2}},
        {"FX Sharpen Dialog", "sharpen-highlight", {0, 100, 100, 2}},
        {"FX Sharpen Dialog", "sharpen-shadow", {0, 100, 100, 2}},
        {"FX Highpass Dialog", "highpass-amount", {0, 1000, 10, 2}},
        {"FX Maze Dialog", "Maze-Dialog-Thickness", {1, 64, 1, -1}},
        {"FX Color Overlay Dialog", "Color-Overlay-Opacity", {-100, 100, 100, 2}},
        {"FX Camera Motion Blur Dialog", "CameraMotionBlur-Dialog-Bias", {0, 100, 100, 2}},
        {"FX Depth Of Field Dialog", "depth-of-field-minsize", {100, 10000, 100, 2}},
        {"FX Depth Of Field Dialog", "depth-of-field-maxsize", {100, 10000, 100, 2}},
        {"FX Express Texture Dialog", "express-texture-threshold", {0, 400, 100, 2}},
        {"FX Express Texture Dialog", "express-texture-grain", {0, 400, 100, 2}},
        {"FX Express Texture Dialog", "express-texture-contrast", {0, 400, 100, 2}},
        {"FX Adjust Color Dialog", "adjust-colour-hue", {-50, 50, 100, 2}},
        {"FX Adjust Color Dialog", "adjust-colour-saturation", {-139, 139, 100, 2}},
        {"FX Adjust Color Dialog", "adjust-colour-value", {-139, 139, 100, 2}},
        {"FX AdjustSelectedColors Dialog", "adjust-selected-colors-hue-range", {0, 200, 100, 2}},
        {"FX AdjustSelectedColors Dialog", "adjust-selected-colors-hue-feather", {0, 100, 100, 2}},
        {"FX AdjustSelectedColors Dialog",
         "adjust-selected-colors-saturation-range",
         {0, 200, 100, 2}},
        {"FX AdjustSelectedColors Dialog",
         "adjust-selected-colors-saturation-feather",
         {0, 100, 100, 2}},
        {"FX AdjustSelectedColors Dialog", "adjust-selected-colors-value-range", {0, 200, 100, 2}},
        {"FX AdjustSelectedColors Dialog",
         "adjust-selected-colors-value-feather",
         {0, 100, 100, 2}},
        {"FX AdjustSelectedColors Dialog", "adjust-selected-colors-replace-hue", {-50, 50, 100, 2}},
        {"FX AdjustSelectedColors Dialog",
         "adjust-selected-colors-replace-saturation",
         {-139, 139, 100, 2}},
        {"FX AdjustSelectedColors Dialog",
         "adjust-selected-colors-replace-value",
         {-139, 139, 100, 2}},
        {"FX Equalize", "equalize-black", {0, 1000, 1000, 3}},
        {"FX Equalize", "equalize-white", {0, 1000, 1000, 3}},
        {"FX Equalize", "equalize-gamma", {0, 1000, 1000, 3}},
        {"FX Gradient Express Dialog", "GradExp-Dialog-Bias", {0, 256, 256, 4}},
        {"FX Fade Dialog", "Fade-Dialog-Amount", {0, 100, 100, 2}},
        {"FX Match Palette Dialog", "match-palette-color", {0, 100, 100, 2}},
        {"FX Match Palette Dialog", "match-palette-color-variance", {-100, 100, 100, 2}},
        {"FX Match Palette Dialog", "match-palette-brightness", {0, 100, 100, 2}},
        {"FX Match Palette Dialog", "match-palette-brightness-variance", {-100, 100, 100, 2}},
        {"FX Match Palette Dialog", "match-palette-amount", {0, 100, 100, 2}},
        {"FX Esoterica Pop Art Fill Dialog", "esot-pop-art-fill-scale", {25, 200, 100, 2}},
        {"FX Esoterica Pop Art Fill Dialog", "esot-pop-art-fill-contrast", {0, 400, 100, 2}},
        {"FX Glass Distortion Dialog", "glass-distortion-softness", {0, 5000, 100, 2}},
        {"FX Glass Distortion Dialog", "glass-distortion-amount", {-100, 400, 100, 2}},
        {"FX Glass Distortion Dialog", "glass-distortion-variance", {1, 20, 1, 0}},
        {"FX Glass Distortion Dialog", "glass-distortion-direction", {0, 359, 1, 0}},
        {"FX Glass Distortion Options Dialog", "glass-distortion-softness", {0, 5000, 100, 2}},
        {"FX Glass Distortion Options Dialog", "glass-distortion-amount", {-100, 400, 100, 2}},
        {"FX Glass Distortion Options Dialog", "glass-distortion-variance", {1, 20, 1, 0}},
        {"FX Apply Screen", "apply-screen-threshold-1", {0, 200, 100, 2}},
        {"FX Apply Screen", "apply-screen-threshold-2", {0, 200, 100, 2}},
        {"FX QuickWarp Dialog", "QuickWarp-Dialog-SpherePower", {0, 2000, 100, 2}},
        {"FX QuickWarp Dialog", "QuickWarp-Dialog-SphereAnglefactor", {0, 2000, 100, 2}},
        {"FX QuickWarp Dialog", "QuickWarp-Dialog-BumpPower", {0, 2000, 100, 2}},
        {"FX QuickWarp Dialog", "QuickWarp-Dialog-BumpAnglefactor", {0, 2000, 100, 2}},
        {"FX QuickWarp Dialog", "QuickWarp-Dialog-ValleyPower", {0, 2000, 100, 2}},
        {"FX QuickWarp Dialog", "QuickWarp-Dialog-ValleyAnglefactor", {0, 2000, 100, 2}},
        {"FX QuickWarp Dialog", "QuickWarp-Dialog-SwirlPower", {0, 2000, 100, 2}},
        {"FX QuickWarp Dialog", "QuickWarp-Dialog-SwirlAnglefactor", {0, 2000, 100, 2}},
        {"FX QuickWarp Dialog", "QuickWarp-Dialog-RipplePower", {0, 2000, 100, 2}},
        {"FX QuickWarp Dialog", "QuickWarp-Dialog-RippleAnglefactor", {0, 2000, 100, 2}},
        {"FX Apply Surface Texture Dialog", "apply-surface-texture-softness", {0, 500, 10, -1}},
        {"FX Apply Surface Texture Dialog", "apply-surface-texture-amount", {0, 200, 100, -1}},
        {"FX Apply Surface Texture Dialog", "apply-surface-texture-picture", {0, 100, 100, -1}},
        {"FX Apply Surface Texture Dialog", "apply-surface-texture-shine", {0, 100, 100, -1}},
        {"FX Apply Surface Texture Dialog", "apply-surface-texture-reflection", {0, 100, 100, -1}},
        {"FX Apply Lighting Dialog", "apply-lighting-brightness", {0, 200, 100, -1}},
        {"FX Apply Lighting Dialog", "apply-lighting-distance", {0, 1000, 100, -1}},
        {"FX Apply Lighting Dialog", "apply-lighting-elevation", {0, 157, 100, -1}},
        {"FX Apply Lighting Dialog", "apply-lighting-spreads", {0, 314, 100, -1}},
        {"FX Esoterica Blobs Dialog", "esot-blobs-min-size", {1, 1000, 1, 0}},
        {"FX Esoterica Blobs Dialog", "esot-blobs-max-size", {1, 1000, 1, 0}},
        {"FX Custom Tile Dialog", "custom-tile-brick-width", {2, 100, 1, 0}},
        {"FX Custom Tile Dialog", "custom-tile-brick-height", {2, 100, 1, 0}},
        {"FX Custom Tile Dialog", "custom-tile-angle", {0, 1800, 10, 1}},
        {"FX Custom Tile Dialog", "custom-tile-scale", {1, 100, 1, 0}},
        {"FX Custom Tile Dialog", "custom-tile-threshold", {1, 255, 1, 0}},
        {"FX Custom Tile Dialog", "custom-tile-blur-radius", {1, 20, 1, 0}},
        {"FX Custom Tile Dialog", "custom-tile-blur-passes", {0, 5, 1, 0}},
        {"FX Custom Tile Dialog", "custom-tile-grout-thickness", {1, 20, 1, 0}},
        {"Esoterica Growth Dialog", "esoterica-growth-flatness", {0, 150, 100, -1}},
        {"Esoterica Growth Dialog", "esoterica-growth-thinout", {0, 150, 100, -1}},
        {"Esoterica Growth Dialog", "esoterica-growth-random", {0, 100, 100, -1}},
        {"Esoterica Growth Dialog", "esoterica-growth-thickness", {0, 33, 100, -1}},
        {"Esoterica Growth Dialog", "esoterica-growth-branch", {1, 20, 1, -1}},
        {"Esoterica Growth Dialog", "esoterica-growth-max-level", {1, 11, 1, -1}},
        {"Esoterica Growth Dialog", "esoterica-growth-fork", {0, 310, 100, -1}},
        {"Esoterica Growth Dialog", "esoterica-growth-fork-ratio", {0, 150, 100, -1}},
        {"FX Woodcut Dialog", "woodcut-black-edge", {100, 10000, 100, 2}},
        {"FX Woodcut Dialog", "woodcut-erosion-time", {0, 20, 1, 0}},
        {"FX Woodcut Dialog", "woodcut-erosion-edge", {100, 10000, 100, 2}},
        {"FX Woodcut Dialog", "woodcut-heaviness", {0, 100, 100, 2}},
        {"FX Woodcut Dialog", "woodcut-number-of-colors", {1, 256, 1, 0}},
        {"FX Woodcut Dialog", "woodcut-color-edge", {100, 10000, 100, 2}},
        {"FX Fill Dialog", "fill-amount", {0, 100, 100, 2}},
        {"FX Place Elements", "Dialog-PlaceElements-NoOfIteration", {0, 1000, 1, 0}},
        {"FX Place Elements", "Dialog-PlaceElements-Points", {4, 1000, 1, 0}},
        {"FX Place Elements", "Dialog-PlaceElements-RadiusFraction", {0, 200, 100, 2}},
        {"FX Place Elements", "Dialog-PlaceElements-Oversizing", {10, 1000, 100, 2}},
        {"FX Place Elements", "Dialog-PlaceElements-AmbientAmount", {0, 200, 100, 2}},
        {"PluginsDialogs/FX Equalize", "equalize-black", {0, 1000, 1000, 3}},
        {"PluginsDialogs/FX Equalize", "equalize-white", {0, 1000, 1000, 3}},
        {"PluginsDialogs/FX Equalize", "equalize-gamma", {0, 1000, 1000, 3}},
        {"FX Adjust Dye Concentration", "adjust-dye-maximum", {1, 800, 100, 2}},
        {"FX Adjust Dye Concentration", "adjust-dye-minimum", {1, 800, 100, 2}},
        {"FX Color Correction Dialog", "color-correction-bright", {-100, 100, 100, 2}},
        {"FX Color Correction Dialog", "color-correction-contrast", {-100, 100, 100, 2}},
        {"Image Warp", "image-warp-size", {0, 100, 100, 2}},
        {kMarbling, "esot-apply-marb-spacing", {10, 1000, 1000, 3}},
        {kMarbling, "esot-apply-marb-offset", {0, 1000, 1000, 3}},
        {kMarbling, "esot-apply-marb-waviness", {0, 1000, 100, 2}},
        {kMarbling, "esot-apply-marb-wavelength", {10, 1000, 1000, 3}},
        {kMarbling, "esot-apply-marb-phase", {0, 1000, 1000, 3}},
        {kMarbling, "esot-apply-marb-pull", {0, 1000, 100, 2}},
        {kMarbling, "esot-apply-marb-quality", {1, 4, 1, 0}},
        {"FX Apply Lighting Dialog", "apply-lighting-exposure", {0, 200, 100, -1}},
        {"FX Apply Lighting Dialog", "apply-lighting-ambient", {0, 100, 100, -1}},
        {"FX Apply Surface Texture Dialog", "apply-surface-texture-brightness", {0, 200, 100, -1}},
        {"FX Apply Surface Texture Dialog", "apply-surface-texture-concentration", {1, 100, 1, -1}},
        {"FX Apply Surface Texture Dialog", "apply-surface-texture-exposure", {0, 200, 100, -1}},
        {"FX Apply Surface Texture Dialog", "apply-surface-texture-light-count", {1, 20, 1, -1}},
        {"FX Esoterica Blobs Dialog", "esot-blobs-numb-of-blobs", {1, 500, 1, 0}},
        {"FX Esoterica Blobs Dialog", "esot-blobs-subsample", {1, 20, 1, 0}},
        {"FX DropShadow Dialog", "DropShadow-Dialog-XOffset", {-200, 200, 1, 0}},
        {"FX DropShadow Dialog", "DropShadow-Dialog-YOffset", {-200, 200, 1, 0}},
        {"FX DropShadow Dialog", "DropShadow-Dialog-Opacity", {0, 100, 100, 2}},
        {"FX DropShadow Dialog", "DropShadow-Dialog-Radius", {0, 2000, 2, 1}},
        {"FX DropShadow Dialog", "DropShadow-Dialog-Angle", {0, 6283, 1000, 3}},
        {"FX DropShadow Dialog", "DropShadow-Dialog-Thinness", {1, 100, 100, 2}},
        {"../Serigraphy", "serigraphy-smoothing", {0, 1000, 10, 1}},
        {"../Serigraphy", "serigraphy-threshold", {0, 300, 100, 2}},
        {"../Serigraphy", "serigraphy-distance-weighting", {0, 100, 100, -1}},
        {"../Serigraphy", "serigraphy-hue-weighting", {0, 100, 100, -1}},
        {"../Serigraphy", "serigraphy-sat-weighting", {0, 100, 100, -1}},
        {"../Serigraphy", "serigraphy-lum-weighting", {0, 100, 100, -1}},
        {"PluginsDialogs/Dodovi Varud Dialog", "dodovi-varud-size-slider", {0, 2000, 10, 1}},
        {"PluginsDialogs/Dodovi Varud Dialog", "dodovi-varud-smooth-slider", {0, 400, 100, 2}},
        {"PluginsDialogs/Dodovi Varud Dialog", "dodovi-varud-volume-slider", {-400, 400, 100, 2}},
        {"PluginsDialogs/Dodovi Varud Dialog", "dodovi-varud-spacing-slider", {0, 400, 100, 2}},
        {"PluginsDialogs/Dodovi Varud Dialog", "dodovi-varud-amount-slider", {-1000, 1000, 100, 2}},
        {"PluginsDialogs/Dodovi Varud Dialog", "dodovi-varud-refraction-slider", {0, 100, 100, 2}},
        {"PluginsDialogs/FX Liquid Lens", "liquid-lens-size-slider", {0, 2000, 10, 1}},
        {"PluginsDialogs/FX Liquid Lens", "liquid-lens-spacing-slider", {0, 400, 100, 2}},
        {"PluginsDialogs/FX Liquid Lens", "liquid-lens-amount-slider", {-400, 400, 100, 2}},
        {"PluginsDialogs/FX Liquid Lens", "liquid-lens-smooth-slider", {0, 400, 100, 2}},
        {"PluginsDialogs/FX Brightness Contrast Plugins Dialog",
         "bright-cont-plug-brightness",
         {-1000, 1000, 10, 2}},
        {"PluginsDialogs/FX Brightness Contrast Plugins Dialog",
         "bright-cont-plug-contrast",
         {-1000, 1000, 10, 2}},
        {"PluginsDialogs/FX Tear Plugins Dialog", "tear-margin", {0, 1000, 1000, 3}},
        {"PluginsDialogs/FX Tear Plugins Dialog", "tear-strength", {0, 1000, 1000, 3}},
        {"PluginsDialogs/FX Tear Plugins Dialog", "tear-jaggedness", {0, 1000, 1000, 3}},
        {"PluginsDialogs/FX Burn Options Plugins Dialog",
         "burn-options-burn-margin",
         {0, 1000, 1000, 3}},
        {"PluginsDialogs/FX Burn Options Plugins Dialog",
         "burn-options-flame-breadth",
         {0, 1000, 1000, 3}},
        {"PluginsDialogs/FX Burn Options Plugins Dialog",
         "burn-options-flame-strength",
         {0, 1000, 1000, 3}},
        {"PluginsDialogs/FX Burn Options Plugins Dialog",
         "burn-options-wind-direction",
         {-180, 180, 1, -1}},
        {"PluginsDialogs/FX Burn Options Plugins Dialog",
         "burn-options-wind-strength",
         {0, 1000, 1000, 3}},
        {"PluginsDialogs/FX Burn Options Plugins Dialog",
         "burn-options-jaggedness",
         {0, 1000, 1000, 3}},
        {"PluginsDialogs/FX Dovud Ivode Plugins Dialog",
         "dovud-ivode-brightness",
         {0, 200, 100, -1}},
        {"PluginsDialogs/FX Dovud Ivode Plugins Dialog", "dovud-ivode-scatter", {0, 100, 100, -1}},
        {"PluginsDialogs/FX Dovud Ivode Plugins Dialog", "dovud-ivode-shine", {0, 100, 100, -1}},
        {"PluginsDialogs/FX Dovud Ivode Plugins Dialog",
         "dovud-ivode-reflection",
         {0, 100, 100, -1}},
        {"PluginsDialogs/FX Dovud Ivode Plugins Dialog",
         "dovud-ivode-bevel-width",
         {0, 100, 100, -1}},
        {"PluginsDialogs/FX Dovud Ivode Plugins Dialog",
         "dovud-ivode-outside-portion",
         {0, 100, 100, -1}},
        {"PluginsDialogs/FX Dovud Ivode Plugins Dialog",
         "dovud-ivode-smoothing",
         {0, 200, 100, -1}},
        {"PluginsDialogs/FX Dovud Ivode Plugins Dialog",
         "dovud-ivode-cliff-portion",
         {0, 100, 100, -1}},
        {"PluginsDialogs/FX Dovud Ivode Plugins Dialog",
         "dovud-ivode-cliff-height",
         {0, 200, 100, -1}},
        {kBevel, "dovud-ivode-light-direction", {-180, 180, 1, -1}},
        {kBevel, "dovud-ivode-light-height", {0, 90, 1, -1}},
        {kBevel, "dovud-ivode-rim-slope", {-89, 89, 1, -1}},
        {kBevel, "dovud-ivode-cliff-slope", {-89, 89, 1, -1}},
        {kBevel, "dovud-ivode-base-slope", {-89, 89, 1, -1}},
        {kMosaic, "esoterica-mt-apply-dim-width", {1, 100, 10, 1}},
        {kMosaic, "esoterica-mt-apply-dim-length", {1, 100, 10, 1}},
        {kMosaic, "esoterica-mt-apply-dim-grout", {0, 50, 10, 1}},
        {kMosaic, "esoterica-mt-apply-dim-pressure", {0, 100, 100, 2}},
        {kMosaic, "esoterica-mt-apply-rand-width", {0, 100, 100, 2}},
        {kMosaic, "esoterica-mt-apply-rand-length", {0, 100, 100, 2}},
        {kMosaic, "esoterica-mt-apply-rand-pressure", {0, 314, 100, 2}},
        {kMosaic, "esoterica-mt-apply-rand-grout", {0, 100, 100, 2}},
    };
    // Each row reads its file afresh, even when the row before named the same one, so no row
    // depends on another or on their order.
    for (const Case& c : cases) {
        // Names the row in any failure below; otherwise the message would give only a line that
        // all the rows share.
        SCOPED_TRACE(std::string(c.file) + ": " + c.source);
        std::string error;
        const auto dialog = Orvella::UI::ReadDialogLayout(
            ShippedDialogs() + "/EffectsManager/" + c.file + ".xml", error);
        // Guards the dereference below. An ASSERT ends the whole test, so the rows after an
        // unreadable dialog are not checked in that run. Unlike the first pass there is no second
        // try as a fragment: each file in the table has to read as a dialog.
        ASSERT_TRUE(dialog) << error;
        std::map<std::string, Shown> sliders;
        std::map<std::string, int> lines;
        Collect(dialog->controls, sliders, lines);
        // Has to come before the lookup with [], which would add a Shown of zeros for a missing
        // source and report wrong numbers in place of a missing slider.
        ASSERT_EQ(sliders.count(c.source), 1u);
        Shown shown = sliders[c.source];
        // The count is asked first because [] on a missing key would insert 0 and turn "no line"
        // into "no decimals". So "Maze-Dialog-Thickness", which has no line, keeps its -1, while
        // "fill-amount" goes from -1 to 2.
        if (lines.count(c.source) != 0) shown.decimals = lines[c.source];
        // The numbers are written out because the test library has no printer for Shown and would
        // show its raw bytes.
        EXPECT_EQ(shown, c.shown) << shown.least << " " << shown.most << " " << shown.scale << " "
                                  << shown.decimals;
    }
}

using DeclaredSliderEndsWindow = window_test::WindowTest;

// Effects > Esoterica > Highpass: the amount slider runs from 0 to 100
// pixels in tenths and its line shows two decimals.
TEST_F(DeclaredSliderEndsWindow, TheHighpassDialogShowsItsDeclaredEnds) {
    // The checks run inside a callback, so if the dialog never showed none of them would run and
    // the test would pass; this flag makes that case fail.
    bool seen = false;
    // Handed over before the menu item is run, so it is waiting when the dialog appears. It holds
    // `seen` by reference, which is valid because the variable lives to the end of the test.
    WhenDialogShows([&seen](QDialog& dialog) {
        seen = true;
        EXPECT_EQ(dialog.objectName(), QStringLiteral("FX Highpass Dialog"));
        const QList<QSlider*> sliders = dialog.findChildren<QSlider*>();
        const QList<QLineEdit*> lines = dialog.findChildren<QLineEdit*>();
        // Guards the [0] lookups below. An ASSERT would return from the callback with the dialog
        // still open, so the failure is added by hand and the dialog rejected first.
        if (sliders.size() != 1 || lines.size() != 1) {
            ADD_FAILURE() << sliders.size() << " sliders, " << lines.size() << " lines";
            dialog.reject();
            return;
        }
        EXPECT_EQ(sliders[0]->minimum(), 0);
        // The widget counts in steps, not pixels: 1000 steps at 10 to the unit are the 100 pixels
        // at the top of the range.
        EXPECT_EQ(sliders[0]->maximum(), 1000);
        // 125 steps at 10 to the unit are 12.5, shown with two decimals as "12.50". The value
        // tells the mistakes apart: a scale of 100 would show "1.25", and a single decimal "12.5".
        // It also proves that the line follows the slider.
        sliders[0]->setValue(125);
        EXPECT_EQ(lines[0]->text(), QStringLiteral("12.50"));
        // Closes the dialog by cancelling, as only what it shows is tested here.
        dialog.reject();
    });
    Menu("MenuEsoterica|Highpass");
    EXPECT_TRUE(seen);
}

} // namespace
} // namespace declared_slider_ends_test
