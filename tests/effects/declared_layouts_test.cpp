// The dialogs laid out from effect declarations: which names the declared
// layouts answer for, which slider ends they give, what a made layout holds
// and in which order; and the texts the declarations give (menu items, undo
// steps, laid-out dialogs) as the program shows them.
#include "effects_fixture.h"

#include <limits>
#include <string>

#include "commands/dialog_layout_source.h"
#include "commands/ui_item_strings.h"
#include "platform/strings/string_conversions.h"
#include "effects/declared_layouts.h"
#include "effects/effect_declaration.h"
#include "support/slider_ends_answer.h"

namespace effects_test {

struct LaidOutArgs : Fx::TypedEffectArguments<LaidOutArgs> {
    float amount = 0;
    float width = 0;
    int16_t wraps = 0;
    int16_t count = 0;
};

} // namespace effects_test

// The line's handler is made for every declaration; this one's is never entered.
template <>
const Zantiq::Orvella::Effects::EffectDeclaration<effects_test::LaidOutArgs>&
Zantiq::Orvella::Effects::declaration<effects_test::LaidOutArgs>();

namespace effects_test {
namespace {

namespace Script = Zantiq::Orvella::Script;
namespace Commands = Zantiq::Orvella::Commands;

using DeclaredLayouts = EffectsTest;

// Each dialog laid out from its declaration answers by its name through the
// framework's source; a dialog whose layout file stays, a name of no dialog
// and a near miss answer nothing, so the framework reads the file.
TEST_F(DeclaredLayouts, TheSourceAnswersExactlyTheLaidOutDialogs) {
    Fx::install_declared_layouts(Fx::effects_services());
    struct Case {
        const char* name;
        bool made;
    } const cases[] = {
        {"EffectsManager/FX Posterize Dialog", true},
        {"EffectsManager/FX Brightness Contrast Dialog", true},
        {"EffectsManager/FX Smart Blur Dialog", true},
        {"EffectsManager/FX Motion Blur Dialog", true},
        {"EffectsManager/FX SuperSoften Dialog", true},
        {"EffectsManager/FX Sketch Dialog", true},
        {"EffectsManager/FX Zoom Blur Dialog", false},
        {"EffectsManager/FX Soften Dialog", false},
        {"FX Posterize Dialog", false},
        {"EffectsManager/FX Posterize Dialog ", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = Commands::DialogLayoutSource::get().dialogLayout(c.name);
        EXPECT_EQ(!text.empty(), c.made);
        if (!c.made) continue;
        const std::string name = std::string(c.name).substr(std::string("EffectsManager/").size());
        EXPECT_EQ(text.rfind("<dialog name=\"" + name + "\"", 0), 0u) << text;
    }
    (void)Commands::DialogLayoutSource::set(nullptr);
}

// The source answers a slider's ends for each declared slider that shows
// them, in the source's units with its steps and decimals: the range it
// keeps, the range the effect takes, or ends of its own; and for each row of
// a dialog's slider family that states what it shows, its checked range or
// the ends it names, and for each slider a dialog lists over a source of its
// own. A slider that shows none, a family row that states nothing, a check
// box and a name of no source answer nothing.
TEST_F(DeclaredLayouts, TheSourceAnswersTheEndsOfTheDeclaredSliders) {
    Fx::install_declared_layouts(Fx::effects_services());
    const orvella_test::SliderEndsCase cases[] = {
        {"highpass-amount", true, {0, 100, 10, 2}},
        {"distress-edge-size", true, {double(0.1f), 100, 10, 1}},
        {"Color-Overlay-Opacity", true, {-1, 1, 100, 2}},
        {"Maze-Dialog-Thickness", true, {1, 64, 1, 0}},
        {"Posterize-Dialog-Levels", true, {2, 128, 1, 0}},
        {"match-palette-color-variance", true, {-1, 1, 100, 2}},
        {"adjust-selected-colors-hue-range", true, {0, 2, 100, 2}},
        {"GradExp-Dialog-Bias", true, {0, 1, 256, 4}},
        {"adjust-colour-saturation", true, {-double(1.39f), double(1.39f), 100, 2}},
        {"depth-of-field-minsize", true, {1, 100, 100, 2}},
        {"equalize-gamma", true, {0, 1, 1000, 3}},
        {"esot-pop-art-fill-scale", true, {0.25, 2, 100, 2}},
        {"glass-distortion-direction", true, {0, double(6.283f), 100, 2}},
        {"apply-screen-threshold-2", true, {0, 2, 100, 2}},
        {"QuickWarp-Dialog-RippleAnglefactor", true, {double(float(0.0039)), 20, 100, 2}},
        {"QuickWarp-Dialog-RipplePowerEnabled", false, {}},
        {"apply-surface-texture-softness", true, {0, 50, 10, 1}},
        {"apply-lighting-elevation", true, {0, double(1.5707964f), 100, 2}},
        {"apply-lighting-ambient", true, {0, 1, 100, 2}},
        {"apply-lighting-fireflies-list", false, {}},
        {"apply-surface-texture-light-count", true, {1, 20, 1, 0}},
        {"apply-surface-texture-simple-direction-control", false, {}},
        {"adjust-dye-minimum", true, {double(0.01f), 8, 100, 2}},
        {"adjust-dye-concentration-using", false, {}},
        {"color-correction-contrast", true, {-1, 1, 100, 2}},
        {"color-correction-effect", false, {}},
        {"image-warp-size", true, {0, 1, 100, 2}},
        {"esot-apply-marb-wavelength", true, {double(0.01f), 1, 1000, 3}},
        {"esot-apply-marb-pull", true, {0, 10, 100, 2}},
        {"esot-apply-marb-quality", true, {1, 4, 1, 0}},
        {"esot-apply-marb-direction", false, {}},
        {"esot-blobs-max-size", true, {1, 1000, 1, 0}},
        {"custom-tile-angle", true, {0, 180, 10, 1}},
        {"custom-tile-blur-passes", true, {0, 5, 1, 0}},
        {"custom-tile-use-grout", false, {}},
        {"esoterica-growth-thickness", true, {0, double(0.33f), 100, 2}},
        {"esoterica-growth-max-level", true, {1, 11, 1, 0}},
        {"esoterica-growth-hard-edges", false, {}},
        {"woodcut-number-of-colors", true, {1, 256, 1, 0}},
        {"woodcut-color-edge", true, {1, 100, 100, 2}},
        {"fill-amount", true, {0, 1, 100, 2}},
        {"Dialog-PlaceElements-Oversizing", true, {double(0.1f), 10, 100, 2}},
        {"Dialog-PlaceElements-Points", true, {4, 1000, 1, 0}},
        {"serigraphy-smoothing", true, {0, 100, 10, 1}},
        {"serigraphy-lum-weighting", true, {0, 1, 100, 2}},
        {"serigraphy-match-color", false, {}},
        {"DropShadow-Dialog-XOffset", true, {-200, 200, 1, 0}},
        {"DropShadow-Dialog-Angle", true, {0, double(6.2831855f), 1000, 3}},
        {"DropShadow-Dialog-Thinness", true, {double(0.01f), 1, 100, 2}},
        {"DropShadow-Dialog-CollapseToOneLayer", false, {}},
        {"esoterica-mt-apply-dim-width", true, {double(0.1f), 10, 10, 1}},
        {"esoterica-mt-apply-dim-grout", true, {0, 5, 10, 1}},
        {"esoterica-mt-apply-rand-pressure", true, {0, double(3.14f), 100, 2}},
        {"esoterica-mt-apply-rand-grout", true, {0, 1, 100, 2}},
        {"esoterica-mt-apply-combo", false, {}},
        {"esot-blobs-numb-of-blobs", true, {1, 500, 1, 0}},
        {"esot-blobs-subsample", true, {1, 20, 1, 0}},
        {"esot-blobs-seed", false, {}},
        {"Maze-Dialog-Seed", false, {}},
        {"Zoom-Blur-ZoomIn", false, {}},
        {"highpass-amount ", false, {}},
        {"", false, {}},
    };
    for (const orvella_test::SliderEndsCase& c : cases)
        orvella_test::expect_slider_ends(c);
    (void)Commands::DialogLayoutSource::set(nullptr);
}

// A family row shows its checked range or the ends it names, with steps; a
// row without steps, an unchecked range without ends of its own, or ends
// that are no range show nothing. A dialog's own slider shows only ends it
// names.
TEST(FloatSliderRows, ARowShowsItsCheckedRangeOrItsOwnEnds) {
    using Fx::SliderShown;
    struct Case {
        Fx::SliderRange range;
        SliderShown shown;
        bool shows;
        float least, most;
    } const cases[] = {
        {{-1.0f, 1.0f}, Fx::slider_shows_range(100, 2), true, -1.0f, 1.0f},
        {Fx::slider_held_to(1.0f, 20.0f), Fx::slider_shows_range(1, 0), true, 1.0f, 20.0f},
        {{0.0f, 4.0f}, Fx::slider_shows_ends(1.0f, 2.0f, 10, 1), true, 1.0f, 2.0f},
        {Fx::kAnyKeptValue, Fx::slider_shows_ends(0.0f, 1.0f, 100, 2), true, 0.0f, 1.0f},
        {Fx::kAnyKeptValue, Fx::slider_shows_range(100, 2), false, 0, 0},
        {{0.0f, 1.0f}, {}, false, 0, 0},
        {{1.0f, 1.0f}, Fx::slider_shows_range(100, 2), false, 0, 0},
        {Fx::kAnyKeptValue, Fx::slider_shows_ends(2.0f, 1.0f, 100, 2), false, 0, 0},
    };
    for (const Case& c : cases) {
        const Fx::FloatSliderRow<LaidOutArgs> row{"row", &LaidOutArgs::amount, 0.0f, c.range,
                                                  c.shown};
        SCOPED_TRACE(testing::Message()
                     << c.range.least << " " << c.range.most << " " << c.shown.scale);
        ASSERT_EQ(row.shows(), c.shows);
        if (!c.shows) continue;
        EXPECT_EQ(row.shownLeast(), c.least);
        EXPECT_EQ(row.shownMost(), c.most);
    }
    // A slider over a dialog's own source has no range but the ends it names.
    constexpr Fx::ShownSlider own{"own", Fx::slider_shows_ends(-1.0f, 4.0f, 100, 2)};
    EXPECT_TRUE(own.shows());
    EXPECT_EQ(own.shownLeast(), -1.0f);
    EXPECT_EQ(own.shownMost(), 4.0f);
    // It holds a kept value within its ends, ends included, and not a number outside.
    EXPECT_TRUE(own.holds(-1.0f));
    EXPECT_TRUE(own.holds(4.0f));
    EXPECT_FALSE(own.holds(4.01f));
    EXPECT_FALSE(own.holds(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(own.held(9.0f), 4.0f);
    EXPECT_EQ(own.held(-3.0f), -1.0f);
    EXPECT_EQ(own.held(0.5f), 0.5f);
    EXPECT_FALSE((Fx::ShownSlider{"own", Fx::slider_shows_range(100, 2)}.shows()));
    EXPECT_FALSE((Fx::ShownSlider{"own", Fx::slider_shows_ends(4.0f, 4.0f, 100, 2)}.shows()));
}

// A declaration of its own: a check box declared before two sliders, texts
// with the characters an attribute must escape.
} // namespace

Fx::EffectDeclaration<LaidOutArgs> LaidOut(bool made) {
    using P = Fx::DeclaredParameter<LaidOutArgs>;
    Fx::EffectDeclaration<LaidOutArgs>::Parts parts{
        .name = "LaidOut",
        .handler = "proc_laid_out",
        .line = {30000, "laid_out", {}},
        .parameters = {P("wraps", &LaidOutArgs::wraps, {0, 1}, "%d").checkBox("laid-out-wraps", false).shown(
                           "Wraps", "Wrap"),
                       P("amount", &LaidOutArgs::amount, {0, 1}, "%f")
                           .slider("laid-out-amount", 0.5f)
                           .shown("Amount", "Amount & \"more\" <0 to 1>:", 0, 1, 100, 2),
                       P("count", &LaidOutArgs::count, {0, 9}, "%d"),
                       P("width", &LaidOutArgs::width, {0.1, 12.5}, "%f")
                           .slider("laid-out-width", 1.0f)
                           .shown("Width", "Width:", -0.25, 12.5, 10, 1)},
        .menu = Fx::EffectMenuEntry{"MenuEffects|Focus", "MenuFocus|Laid_Out", "Laid Out", "LaidOutDialog",
                                    L"EffectsManager/FX Laid Out"},
        .layout = {.made = made, .preview = "laid-out-preview"},
    };
    return Fx::EffectDeclaration<LaidOutArgs>(parts);
}

namespace {

// The title is the menu item's; the sliders come first, each its label, the
// slider over its ends in steps and its number field, then the check boxes,
// the preview box and Reset, their texts keyed in the dialog's category.
TEST_F(DeclaredLayouts, AMadeLayoutHoldsTheSlidersThenTheBoxesPreviewAndReset) {
    EXPECT_EQ(Fx::declared_dialog_layout(LaidOut(true)),
              "<dialog name=\"FX Laid Out\" title=\"MenuFocus|Laid_Out\" unattended=\"cancel\">\n"
              "\t<label text=\"LaidOutDialog|Amount\" />\n"
              "\t<slider text=\"LaidOutDialog|Amount\" source=\"laid-out-amount\" min=\"0\" max=\"100\" scale=\"100\" />\n"
              "\t<textfield source=\"laid-out-amount\" decimals=\"2\" />\n"
              "\t<label text=\"LaidOutDialog|Width\" />\n"
              "\t<slider text=\"LaidOutDialog|Width\" source=\"laid-out-width\" min=\"-3\" max=\"125\" scale=\"10\" />\n"
              "\t<textfield source=\"laid-out-width\" decimals=\"1\" />\n"
              "\t<checkbox text=\"LaidOutDialog|Wraps\" source=\"laid-out-wraps\" />\n"
              "\t<checkbox text=\"LaidOutDialog|Preview\" source=\"laid-out-preview\" />\n"
              "\t<button text=\"LaidOutDialog|Reset\" event=\"onResetEffect\" />\n"
              "</dialog>\n");
    EXPECT_EQ(Fx::declared_dialog_layout(LaidOut(false)), "") << "its dialog keeps its layout file";
}

// Every declared effect's menu item shows its declared label, its undo step
// its declared name, and a dialog laid out from its declaration the declared
// texts of its controls, its preview box and Reset.
TEST_F(DeclaredLayouts, TheProgramShowsTheDeclaredTexts) {
    for (const Fx::DeclaredEffect* d : Fx::declared_effects()) {
        SCOPED_TRACE(d->name);
        if (d->menu.command == nullptr) continue; // no item of its own
        ASSERT_NE(d->menu.label, nullptr);
        EXPECT_EQ(UIItemCaption(d->menu.command), utf8_to_w(d->menu.label));
        std::wstring text;
        if (d->undoName != nullptr) {
            ASSERT_TRUE(GetUIItemString("ScriptExtName|" + std::to_string(d->undoNumber()), text));
            EXPECT_EQ(text, utf8_to_w(d->undoName));
        }
        if (!d->layout.made) continue;
        const std::string category = std::string(d->menu.dialogClass) + "|";
        for (const Fx::DeclaredControl& c : d->dialog) {
            ASSERT_NE(c.look.key, nullptr) << c.source;
            EXPECT_EQ(UIItemCaption(category + c.look.key), utf8_to_w(c.look.text)) << c.source;
        }
        EXPECT_EQ(UIItemCaption(category + "Preview"), L"Preview");
        EXPECT_EQ(UIItemCaption(category + "Reset"), L"Reset");
    }
}

} // namespace
} // namespace effects_test

template <>
const Zantiq::Orvella::Effects::EffectDeclaration<effects_test::LaidOutArgs>&
Zantiq::Orvella::Effects::declaration<effects_test::LaidOutArgs>() {
    static const EffectDeclaration<effects_test::LaidOutArgs> made = effects_test::LaidOut(true);
    return made;
}
