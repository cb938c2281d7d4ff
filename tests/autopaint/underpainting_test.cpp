// The underpainting preview: the steps run in their order with the values
// they are given, every run starts from the saved pixels, Apply leaves one
// undo step and Reset none, a pending preview is committed before any other
// undoable operation and taken back before undo, a layer target keeps the
// canvas untouched, and the setting-change test of the default form.
#include "../effects/effects_fixture.h"

#include <omp.h>

#include <string>
#include <vector>

#include "autopaint/underpainting_behavior.h"
#include "autopaint/underpainting_steps.h"
#include "document/document_host.h"
#include "document/documents.h"
#include "effects/focus/smart_blur_effect.h"
#include "picture/canvas.h"
#include "picture/undo.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace effects_test {
namespace {

using Log = std::vector<std::string>;

// Brightness and contrast as a visible, exactly known change: adds
// (brightness - 50) + (contrast - 50) to every colour byte of the area.
struct FakeBrightness final : Fx::IBrightnessContrast {
    void apply(Picture::picture* target, const Rect& area, bool, int brightness, int contrast) override {
        log->push_back("bc " + std::to_string(brightness) + " " + std::to_string(contrast));
        targets.push_back(target);
        // Both values are neutral at 50, so 60 and 45 add 10 - 5 = 5 to every colour byte, and a
        // run with known settings has a known result.
        const int add = (brightness - 50) + (contrast - 50);
        std::vector<uint32_t> row(size_t(area.right - area.left));
        for (int y = area.top; y < area.bottom; ++y) {
            ASSERT_TRUE(tile_store::get_row(target->pixel_db.get(), y, area.left, area.right - area.left, row.data()));
            for (uint32_t& p : row) {
                uint32_t out = p & 0xFF000000u;
                // Each byte is limited to 0..255 before it is put back, so a bright channel cannot
                // carry into its neighbour. The top byte is copied unchanged.
                for (int shift = 0; shift < 24; shift += 8)
                    out |= uint32_t(std::clamp(int((p >> shift) & 0xFF) + add, 0, 255)) << shift;
                p = out;
            }
            ASSERT_TRUE(tile_store::put_row(target->pixel_db.get(), y, area.left, area.right - area.left, row.data()));
        }
    }
    Log* log = nullptr;
    std::vector<Picture::picture*> targets;
};

struct FakeColorMatch final : Fx::IUnderpaintingColorMatch {
    void matchToPreset(int scheme, Fx::IEffectArguments&, const Rect&, bool) override {
        log->push_back("preset " + std::to_string(scheme));
    }
    void matchToDocument(Picture::canvas*, Fx::IEffectArguments&, const Rect&, bool) override { log->push_back("document"); }
    Log* log = nullptr;
};

struct FakeEdge final : Fx::IUnderpaintingEdge {
    // Only the type and the seed are logged. The seed carries the size with it: 0.5 arrives as
    // 32768.
    void apply(Fx::IEffectArguments&, const Rect&, int type, double, uint32_t seed, bool) override {
        log->push_back("edge " + std::to_string(type) + " " + std::to_string(seed));
    }
    Log* log = nullptr;
};

// Stands in for "AdjustColor": records what it was given, changes nothing.
struct FakeAdjustColor final : Fx::Effect {
    bool create(Fx::IEffectArguments*) override { return true; }
    void finalize() override {}
    bool execute(Fx::IEffectArguments* args, Rect*, bool, bool, bool) override {
        // Arguments of another type fail the step and leave no log entry, so a wrong argument
        // class shows up as a missing line.
        const auto* a = dynamic_cast<const Fx::AdjustColorArguments*>(args);
        if (a == nullptr) return false;
        // std::to_string writes a double with six decimals, which is why the expected entry for a
        // hue of 0.25 reads 0.250000.
        log->push_back("adjust " + std::to_string(a->usingSource) + " " + std::to_string(a->hue) + " " +
                       std::to_string(a->saturation) + " " + std::to_string(a->value));
        return true;
    }
    bool record(Fx::IEffectArguments*) override { return false; }
    bool isOpenMPEnabled() override { return false; }
    Log* log = nullptr;
};

// Answers the feature "AutoPaintingPresets" as the test sets it.
struct PresetsFeature final : Zantiq::Orvella::Document::IDocumentHost {
    bool featureEnabled(const char* name) override { return on && std::string(name) == "AutoPaintingPresets"; }
    bool on = false;
};

class UnderpaintingTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        // Any object left from before is dropped first, so that the next call of U() works on a
        // new one with initial settings.
        Fx::UnderpaintingBehavior::finalize();
        Fx::AttachUnderpainting();
        brightness.log = colours.log = edge.log = &log;
        // set returns what was registered before. TearDown puts these back, and the thread test
        // uses the saved brightness correction to work without the fake.
        before.brightness = Fx::BrightnessContrast::set(&brightness);
        before.colours = Fx::UnderpaintingColorMatch::set(&colours);
        before.edge = Fx::UnderpaintingEdge::set(&edge);
        before.host = Zantiq::Orvella::Document::DocumentHost::set(&host);
    }
    void TearDown() override {
        // A pending preview is taken back first, while the object, the fakes and the picture it
        // was made on still exist. The registrations are then restored, since the fakes are
        // members that go away with the fixture.
        Fx::ResetPendingUnderpainting();
        Fx::UnderpaintingBehavior::finalize();
        Zantiq::Orvella::Document::DocumentHost::set(before.host);
        Fx::UnderpaintingEdge::set(before.edge);
        Fx::UnderpaintingColorMatch::set(before.colours);
        Fx::BrightnessContrast::set(before.brightness);
        EffectsTest::TearDown();
    }
    // instance() is asked on every call because finalize drops the object and a later call makes
    // another; a reference kept across finalize would dangle.
    Fx::UnderpaintingBehavior& U() { return *Fx::UnderpaintingBehavior::instance(); }
    // Adds the stand-in "AdjustColor" to the underpainting's own effects.
    void WithAdjustColor() {
        auto fake = std::make_unique<FakeAdjustColor>();
        // The log is set before the move, as the fake belongs to the underpainting from
        // registerEffect on.
        fake->log = &log;
        ASSERT_TRUE(U().registerEffect("AdjustColor", std::move(fake)));
    }

    Log log;
    FakeBrightness brightness;
    FakeColorMatch colours;
    FakeEdge edge;
    PresetsFeature host;
    struct {
        Fx::IBrightnessContrast* brightness = nullptr;
        Fx::IUnderpaintingColorMatch* colours = nullptr;
        Fx::IUnderpaintingEdge* edge = nullptr;
        Zantiq::Orvella::Document::IDocumentHost* host = nullptr;
    } before;
};

TEST_F(UnderpaintingTest, StepsRunInOrderWithTheirValuesAndOnlyWhenTheirSettingsAskForThem) {
    Picture::canvas* c = Shown(24, 24);
    Write(c, Noise(24, 24, 5));
    WithAdjustColor();
    struct Case {
        const char* name;
        int scheme;
        double hue, brightness, contrast, blur;
        int edgeType;
        double edgeSize;
        Log expected;
    } cases[] = {
        {"initial values run nothing", 0, 0, 50, 50, 0, 0, 0.25, {}},
        {"the whole sequence in its order", 3, 0.25, 60, 45, 0.2, 3, 0.5,
         {"preset 3", "adjust 1 0.250000 0.000000 0.000000", "bc 60 45", "edge 3 32768"}},
        {"brightness 50.4 still corrects, with 50", 0, 0, 50.4, 50, 0, 0, 0.25, {"bc 50 50"}},
        {"an edge of 0.004 is no edge", 0, 0, 50, 50, 0, 2, 0.004, {}},
        {"the separator matches nothing", 8, 0, 50, 50, 0, 0, 0.25, {}},
        {"a document past the Window menu matches nothing", 9, 0, 50, 50, 0, 0, 0.25, {}},
        {"an edge type without a size is no edge", 0, 0, 50, 50, 0, 0, 0.9, {}},
    };
    // Each case sets all seven settings, so nothing is left over from the case before. The blur of
    // 0.2 in the second case leaves no log entry because it has no fake.
    for (const Case& k : cases) {
        log.clear();
        U().m_ColorScheme = k.scheme;
        U().m_Hue = k.hue;
        U().m_Brightness = k.brightness;
        U().m_Contrast = k.contrast;
        U().m_SmartBlur = k.blur;
        U().m_EdgeType = k.edgeType;
        U().m_EdgeSize = k.edgeSize;
        U().DoUnderpainting();
        EXPECT_EQ(log, k.expected) << k.name;
        // Even a run in which no step was due counts as a pending preview.
        EXPECT_TRUE(U().prepared()) << k.name;
        EXPECT_EQ(U().m_LastHue, k.hue) << k.name;
    }
}

TEST_F(UnderpaintingTest, RunsStartFromTheSavedPixelsApplyLeavesOneStepAndResetNone) {
    Picture::canvas* c = Shown(32, 32);
    const Image original = Noise(32, 32, 9);
    Write(c, original);
    const int steps = Steps(c);
    // Cleared so that the check below shows that the preview itself marks the document as changed.
    c->changes = false;

    // Two runs give what one run with the last values gives.
    U().m_Brightness = 70;
    U().DoUnderpainting();
    const Image once = Read(c);
    EXPECT_NE(once, original);
    U().m_Brightness = 55;
    U().DoUnderpainting();
    U().m_Brightness = 70;
    U().DoUnderpainting();
    EXPECT_EQ(Read(c), once) << "settings never accumulate";
    EXPECT_TRUE(c->changes);

    Fx::ResetPendingUnderpainting();
    EXPECT_FALSE(U().prepared());
    EXPECT_EQ(Read(c), original);
    EXPECT_EQ(Steps(c), steps) << "Reset leaves no undo step";

    // Reset gave the pixels back but left the settings alone, so this run with 70 must reproduce
    // the same picture.
    U().DoUnderpainting();
    Fx::ApplyPendingUnderpainting();
    EXPECT_FALSE(U().prepared());
    EXPECT_EQ(Read(c), once);
    EXPECT_EQ(Steps(c), steps + 1);
    Picture::undo(false);
    EXPECT_EQ(Read(c), original) << "one step takes the whole underpainting back";

    // All settings initial: nothing changes, yet Apply keeps a step.
    U().m_Brightness = 50;
    c->changes = false;
    U().DoUnderpainting();
    EXPECT_TRUE(c->changes);
    Fx::ApplyPendingUnderpainting();
    EXPECT_EQ(Read(c), original);
}

TEST_F(UnderpaintingTest, AnotherUndoableOperationCommitsThePreviewFirstAndUndoTakesAPreviewBack) {
    Picture::canvas* c = Shown(16, 16);
    const Image original = Noise(16, 16, 4);
    Write(c, original);
    const int steps = Steps(c);
    U().m_Brightness = 80;
    U().DoUnderpainting();
    const Image underpainted = Read(c);

    // Another operation: its own step after the underpainting's.
    Rect all{0, 0, 16, 16};
    // Saving for undo is the moment at which the preview is committed. The operation's pixel is
    // written between this call and done_with_undo, so the two steps hold separate changes.
    ASSERT_TRUE(save_for_undo(c, &all, 5));
    EXPECT_FALSE(U().prepared()) << "committed before the operation saved";
    Image painted = underpainted;
    painted[0] = 0x00123456u;
    Write(c, painted);
    Picture::done_with_undo();
    EXPECT_EQ(Steps(c), steps + 2);
    Picture::undo(false);
    EXPECT_EQ(Read(c), underpainted) << "the operation's step holds only the operation";
    Picture::undo(false);
    EXPECT_EQ(Read(c), original);

    // Another document made current: committed on the one it was made on.
    U().DoUnderpainting();
    Picture::canvas* other = Picture::make_picture(8, 8, "", 0xFF000000u, false, false);
    ASSERT_NE(other, nullptr);
    Zantiq::Orvella::Document::goto_buffer(other);
    EXPECT_FALSE(U().prepared());
    EXPECT_EQ(Steps(c), steps + 1);
    // undo is given no picture, so the first document is made current again before it, and before
    // the other one is disposed of.
    Zantiq::Orvella::Document::goto_buffer(c);
    Picture::dispose_picture(other);
    Picture::undo(false);
    EXPECT_EQ(Read(c), original);

    // Undo with a preview pending takes the preview back and leaves no step of it.
    U().DoUnderpainting();
    // Shows that there is a preview to take back; otherwise the checks after undo would pass
    // without it doing anything.
    EXPECT_NE(Read(c), original);
    Picture::undo(false);
    EXPECT_FALSE(U().prepared());
    EXPECT_EQ(Read(c), original);
    EXPECT_EQ(Steps(c), steps);
}

TEST_F(UnderpaintingTest, OnALayerOnlyTheLayerChangesAndSwitchingLayersAppliesTheOldOne) {
    Picture::canvas* c = Shown(20, 20);
    const Image paper = Noise(20, 20, 1);
    Write(c, paper);
    Picture::layer* first = Layer(c, 0x00000000u);
    Picture::layer* second = Layer(c, 0x00000000u);
    const Image drawn = Noise(20, 20, 2);
    Write(first, drawn);
    c->set_selected_cruiser(first);
    const int steps = Steps(c);
    U().m_Contrast = 60;
    U().DoUnderpainting();
    // The run is repeated because the second one has to restore the layer, not the canvas, before
    // it corrects again.
    U().DoUnderpainting();
    ASSERT_EQ(brightness.targets.size(), 2u);
    EXPECT_EQ(brightness.targets[0], first);
    EXPECT_EQ(Read(c), paper) << "the canvas is untouched";
    const Image corrected = Read(first);
    EXPECT_NE(corrected, drawn);

    U().ApplyIfNeeded(false);
    EXPECT_TRUE(U().prepared()) << "same layer: still a preview";
    // Selecting another layer is what makes the next ApplyIfNeeded commit; the corrected pixels
    // then stay in the first layer as one undo step.
    c->set_selected_cruiser(second);
    U().ApplyIfNeeded(false);
    EXPECT_FALSE(U().prepared());
    EXPECT_EQ(Read(first), corrected);
    EXPECT_EQ(Steps(c), steps + 1);
    Picture::undo(false);
    EXPECT_EQ(Read(first), drawn);
}

TEST_F(UnderpaintingTest, TheDefaultFormRunsOnAChangeAtTheControlsResolutionThePresetsFormNever) {
    Picture::canvas* c = Shown(16, 16);
    Write(c, Noise(16, 16, 3));
    WithAdjustColor();
    ASSERT_FALSE(U().presetsForm());
    EXPECT_EQ(&U(), Fx::UnderpaintingBehavior::instance()) << "one object";

    U().m_Hue = 0.1;
    U().DoEffectIfStyleChanged();
    // Only the hue differs from its initial value, so the single entry is the colour adjustment.
    EXPECT_EQ(log.size(), 1u);
    U().m_Hue = 0.104;
    U().DoEffectIfStyleChanged();
    EXPECT_EQ(log.size(), 1u) << "0.104 and 0.1 are both 10 hundredths";
    U().m_ColorScheme = 2;
    U().DoEffectIfStyleChanged();
    EXPECT_EQ(log.size(), 1u) << "the colour scheme is not part of the test";
    U().m_Brightness = 52;
    U().DoEffectIfStyleChanged();
    // The log is never cleared here. This run adds three entries, for the preset, the hue and the
    // brightness, to the one already there: the scheme set earlier takes effect now.
    EXPECT_EQ(log.size(), 4u);

    // The preview is committed before the object that holds it is dropped. The second finalize
    // call finds no object and must do nothing.
    Fx::ApplyPendingUnderpainting();
    Fx::UnderpaintingBehavior::finalize();
    Fx::UnderpaintingBehavior::finalize();
    // The feature is switched on before U() is called again, because the form is decided when the
    // object is made.
    host.on = true;
    ASSERT_TRUE(U().presetsForm());
    EXPECT_EQ(U().m_Hue, 0) << "made again with initial settings";
    const Image before = Read(c);
    U().m_Brightness = 90;
    U().DoEffectIfStyleChanged();
    EXPECT_FALSE(U().prepared());
    EXPECT_EQ(Read(c), before);
}

TEST_F(UnderpaintingTest, TheSameSettingsGiveTheSamePixelsOnOneThreadAndOnFour) {
    Fx::BrightnessContrast::set(before.brightness);
    Picture::canvas* c = Shown(48, 40);
    // Shown takes the height first and Noise the width, which only matters here, where the picture
    // is not square.
    const Image original = Noise(40, 48, 11);
    Write(c, original);
    U().m_SmartBlur = 0.4;
    const int threads = omp_get_max_threads();
    std::vector<Image> results;
    for (int n : {1, 4}) {
        omp_set_num_threads(n);
        U().DoUnderpainting();
        results.push_back(Read(c));
        // Both runs must begin with the same pixels, so the preview is taken back and that is
        // checked before the thread count changes.
        Fx::ResetPendingUnderpainting();
        ASSERT_EQ(Read(c), original);
    }
    omp_set_num_threads(threads);
    // Without this, a blur that did nothing would make the two results equal.
    EXPECT_NE(results[0], original);
    EXPECT_EQ(results[0], results[1]);
}

} // namespace
} // namespace effects_test
