// The underpainting controls, palette and photo-enhance presets: sliders
// write the settings and run the preview only on a change at their
// resolution, the edge amount follows whole percentages, a repeated colour
// scheme or edge type runs nothing, Apply and Reset put every control back,
// the palette's lists reach the controls (not the separator, not a "list"
// notice) and offer the Window menu's documents.
#include "../effects/effects_fixture.h"

#include <string>
#include <vector>

#include "autopaint/underpainting_behavior.h"
#include "autopaint/underpainting_controls.h"
#include "autopaint/underpainting_palette.h"
#include "autopaint/underpainting_steps.h"
#include "document/document_host.h"

namespace effects_test {
namespace {

namespace DB = Zantiq::Orvella::DataBinding;
using Zantiq::Orvella::UnderpaintingPalette;
using Fx::UnderpaintingSlider;

struct CountingMatch final : Fx::IUnderpaintingColorMatch {
    void matchToPreset(int scheme, Fx::IEffectArguments&, const Rect&, bool) override { runs.push_back(scheme); }
    std::vector<int> runs;
};

struct CloneFeature final : Zantiq::Orvella::Document::IDocumentHost {
    bool featureEnabled(const char* name) override { return std::string(name) == "AutoPaintingPresets"; }
};

class UnderpaintingControlsTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        SetNoAlerts(false);
        Fx::UnderpaintingBehavior::finalize();
        Fx::AttachUnderpainting();
        Fx::AttachUnderpaintingControls();
        before.match = Fx::UnderpaintingColorMatch::set(&match);
        // The lists as their files give them.
        UnderpaintingPalette* p = UnderpaintingPalette::Instance();
        p->colorSchemes.clear();
        for (short key = 0; key < 8; ++key) p->colorSchemes.addBack(key, L"scheme " + std::to_wstring(key), true);
        p->edgeTypes.clear();
        for (short key = 0; key < 4; ++key) p->edgeTypes.addBack(key, L"edge " + std::to_wstring(key), true);
        p->photoEnhancePresets.clear();
        p->photoEnhancePresets.addBack(0, L"None", true);
        p->photoEnhancePresets.setSelectedIndex(0);
        UI().ReadSlidersBack();
    }
    void TearDown() override {
        Fx::ResetPendingUnderpainting();
        Fx::DetachUnderpaintingControls();
        Fx::DetachUnderpainting();
        Fx::UnderpaintingColorMatch::set(before.match);
        EffectsTest::TearDown();
    }
    static Fx::UnderpaintingBehavior& U() { return *Fx::UnderpaintingBehavior::instance(); }
    static Fx::UnderpaintingUI& UI() { return *Fx::UnderpaintingUI::instance(); }
    static UnderpaintingPalette& Palette() { return *UnderpaintingPalette::Instance(); }
    CountingMatch match;
    struct {
        Fx::IUnderpaintingColorMatch* match = nullptr;
    } before;
};

TEST(UnderpaintingPercent, IsTheSixteenSixteenValueInWholePercentsTiesToEven) {
    const struct {
        int32_t value;
        int percent;
    } cases[] = {{32768, 50}, {-32768, -50}, {8192, 12}, {24576, 38}, {0, 0}, {65536, 100}, {16384, 25}, {16646, 25}};
    for (const auto& k : cases) EXPECT_EQ(Fx::GetPercentValue(k.value), k.percent) << k.value;
}

TEST_F(UnderpaintingControlsTest, SlidersWriteAllSixSettingsAndRunOnlyOnAChangeAtTheirResolution) {
    canvas* c = Shown(16, 16);
    Write(c, Noise(16, 16, 2));
    // After start-up the brightness and contrast sliders were read back as 0.
    EXPECT_EQ(UI().sliderValue(UnderpaintingSlider::Brightness), 0);
    EXPECT_EQ(UI().sliderValue(UnderpaintingSlider::Contrast), 0);
    Palette().photoEnhancePresets.setSelectedIndex(0);

    UI().SliderRespond(UnderpaintingSlider::Hue, 262);
    EXPECT_DOUBLE_EQ(U().m_Hue, 262 / 65536.0);
    EXPECT_FALSE(U().prepared()) << "0.4 hundredths is no change";
    EXPECT_EQ(Palette().photoEnhancePresets.getSelectedIndex(), 0u) << "the preset stays shown";

    UI().SliderRespond(UnderpaintingSlider::Hue, 32768);
    EXPECT_DOUBLE_EQ(U().m_Hue, 0.5);
    EXPECT_DOUBLE_EQ(U().m_Brightness, 50);
    EXPECT_DOUBLE_EQ(U().m_Contrast, 50);
    EXPECT_TRUE(U().prepared()) << "a changed hue runs the preview";
    EXPECT_EQ(Palette().photoEnhancePresets.getSelectedIndex(), DB::NoSelection);

    const struct {
        UnderpaintingSlider slider;
        int32_t value;
        double Fx::Underpainting::*setting;
        double wanted;
    } cases[] = {
        {UnderpaintingSlider::Saturation, -32768, &Fx::Underpainting::m_Saturation, -0.5},
        {UnderpaintingSlider::Value, 16384, &Fx::Underpainting::m_Value, 0.25},
        {UnderpaintingSlider::SmartBlur, 65536, &Fx::Underpainting::m_SmartBlur, 1.0},
        {UnderpaintingSlider::Contrast, 65536, &Fx::Underpainting::m_Contrast, 100.0},
        {UnderpaintingSlider::Brightness, -65536, &Fx::Underpainting::m_Brightness, 0.0},
    };
    for (const auto& k : cases) {
        UI().SliderRespond(k.slider, k.value);
        EXPECT_DOUBLE_EQ(U().*k.setting, k.wanted);
    }
}

TEST_F(UnderpaintingControlsTest, TheEdgeAmountFollowsWholePercentagesAndRunsOnlyWithAnEdge) {
    canvas* c = Shown(16, 16);
    Write(c, Noise(16, 16, 4));
    UI().EdgeAmountRespond(32768);
    EXPECT_DOUBLE_EQ(U().m_EdgeSize, 0.5) << "written without an edge";
    EXPECT_FALSE(U().prepared()) << "but nothing runs without an edge type";
    UI().EdgeAmountRespond(16384);
    UI().SetEdgeEffectType(1);
    ASSERT_TRUE(U().prepared());
    ASSERT_DOUBLE_EQ(U().m_LastEdgeSize, 0.25);
    // 0.254 is 25 % too: the size is not even written.
    UI().EdgeAmountRespond(16646);
    EXPECT_DOUBLE_EQ(U().m_EdgeSize, 0.25);
    UI().EdgeAmountRespond(19661);
    EXPECT_DOUBLE_EQ(U().m_EdgeSize, double(float(19661)) / 65536.0);
    EXPECT_DOUBLE_EQ(U().m_LastEdgeSize, U().m_EdgeSize) << "the new size ran";
}

TEST_F(UnderpaintingControlsTest, ARepeatedSchemeRunsNothingAndTheCloneFormOnlyRecordsTheChoice) {
    canvas* c = Shown(16, 16);
    Write(c, Noise(16, 16, 6));
    UI().SelectColorScheme(2);
    UI().SelectColorScheme(2);
    EXPECT_EQ(match.runs, (std::vector<int>{2}));
    UI().SelectColorScheme(3);
    UI().SelectColorScheme(2);
    EXPECT_EQ(match.runs, (std::vector<int>{2, 3, 2}));
    EXPECT_EQ(U().m_ColorScheme, 2);

    Fx::ResetPendingUnderpainting();
    match.runs.clear();
    CloneFeature clone;
    Zantiq::Orvella::Document::IDocumentHost* host = Zantiq::Orvella::Document::DocumentHost::set(&clone);
    Fx::UnderpaintingUI::finalize();
    UI().SelectColorScheme(5);
    UI().SetEdgeEffectType(2);
    EXPECT_EQ(U().m_ColorScheme, 5);
    EXPECT_EQ(U().m_EdgeType, 2);
    EXPECT_TRUE(match.runs.empty());
    EXPECT_FALSE(U().prepared()) << "the clone form never runs the preview itself";
    Fx::UnderpaintingUI::finalize();
    Zantiq::Orvella::Document::DocumentHost::set(host);
}

TEST_F(UnderpaintingControlsTest, ApplyAndResetPutEverySettingSliderAndListBack) {
    canvas* c = Shown(16, 16);
    const Image before = Noise(16, 16, 8);
    for (bool apply : {true, false}) {
        Write(c, before);
        Palette().colorSchemes.setSelectedIndex(4);
        Palette().edgeTypes.setSelectedIndex(2);
        UI().EdgeAmountRespond(40000);
        UI().SliderRespond(UnderpaintingSlider::Saturation, 30000);
        ASSERT_TRUE(U().prepared());
        EXPECT_EQ(U().m_ColorScheme, 4);
        EXPECT_EQ(U().m_EdgeType, 2);
        ASSERT_NE(Read(c), before);
        const Image previewed = Read(c);
        const int steps = Steps(c);
        EXPECT_TRUE(Palette().previewPending.getValue()) << "Apply and Reset are offered";

        if (apply) Fx::ApplyPendingUnderpainting();
        else Fx::ResetPendingUnderpainting();
        EXPECT_EQ(Read(c), apply ? previewed : before);
        EXPECT_EQ(Steps(c), apply ? steps + 1 : steps);
        EXPECT_FALSE(U().prepared());
        EXPECT_EQ(U().m_ColorScheme, 0);
        EXPECT_EQ(U().m_EdgeType, 0);
        EXPECT_DOUBLE_EQ(U().m_EdgeSize, 0.25);
        EXPECT_DOUBLE_EQ(U().m_Saturation, 0);
        EXPECT_EQ(UI().edgeAmount(), 16384);
        EXPECT_EQ(UI().sliderValue(UnderpaintingSlider::Saturation), 0);
        EXPECT_EQ(UI().sliderValue(UnderpaintingSlider::Brightness), 0);
        EXPECT_EQ(Palette().colorSchemes.getSelectedKey(), 0);
        EXPECT_EQ(Palette().edgeTypes.getSelectedKey(), 0);
        EXPECT_EQ(Palette().photoEnhancePresets.getSelectedIndex(), 0u);
        EXPECT_FALSE(Palette().previewPending.getValue());
        // The same choice again is a change after the reset.
        match.runs.clear();
        Palette().colorSchemes.setSelectedIndex(4);
        EXPECT_EQ(match.runs, (std::vector<int>{4}));
        Fx::ResetPendingUnderpainting();
    }
}

TEST_F(UnderpaintingControlsTest, TheSchemeListOffersTheDocumentsAfterASeparatorThatChoosesNothing) {
    canvas* c = Shown(16, 16);
    Write(c, Noise(16, 16, 10));
    UnderpaintingPalette& p = Palette();
    p.listDocuments(true, {L"one.png", L"two.png"});
    ASSERT_EQ(p.colorSchemes.count(), 11u);
    EXPECT_EQ(p.colorSchemes.getValueAtIndex(8), L"-");
    EXPECT_EQ(p.colorSchemes.getKeyAtIndex(9), 9);
    EXPECT_EQ(p.colorSchemes.getValueAtIndex(10), L"two.png");
    EXPECT_EQ(p.colorSchemes.getKeyAtIndex(10), 10);

    p.colorSchemes.setSelectedIndex(8);
    EXPECT_EQ(U().m_ColorScheme, 0) << "the separator chooses nothing";
    EXPECT_FALSE(U().prepared());
    // Re-listing the documents sends "list", which never reaches the controls.
    p.listDocuments(true, {L"one.png"});
    EXPECT_EQ(p.colorSchemes.count(), 10u);
    EXPECT_FALSE(U().prepared());
    p.listDocuments(false, {});
    EXPECT_EQ(p.colorSchemes.count(), 8u) << "the presets always stay";

    UnderpaintingPalette::Finalize();
    UnderpaintingPalette::Finalize();
    EXPECT_EQ(UnderpaintingPalette::Existing(), nullptr);
}

} // namespace
} // namespace effects_test
