// The underpainting preview in the started program: its Apply and Reset
// commands, and a pending preview committed as its own step before a layer
// is made and before a save, so undo takes each back on its own.
#include "app/shell.h"
#include "app/missing_services.h"
#include "autopaint/underpainting_behavior.h"
#include "autopaint/underpainting_steps.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_underpainting_test {

namespace Fx = Zantiq::Orvella::Effects;
using Pixels = std::vector<uint32_t>;

class ProgramUnderpainting : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            // Blocks 3 pixels wide and 4 high: sum 0 at (0, 0) gives the dark colour, sum 1 at x =
            // 3 the light one. The blur used by Preview needs such borders between colours to
            // change anything.
            for (int x = 0; x < doc->width; ++x) row[size_t(x)] = ((x / 3 + y / 4) % 3) ? 0x00E02010u : 0x00103080u;
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
        original = Read(doc);
    }
    void TearDown() override {
        Fx::ResetPendingUnderpainting();
        // The tests write fields such as m_SmartBlur and m_EdgeType straight into the shared
        // instance, so it is initialized again or the next test would start with them.
        Fx::UnderpaintingBehavior::instance()->Initialize();
        DocumentProgramTest::TearDown();
    }
    // A preview as a control's change starts it.
    void Preview() {
        Fx::UnderpaintingBehavior* u = Fx::UnderpaintingBehavior::instance();
        u->m_SmartBlur = 0.5;
        // When the last run already used 0.5, a check for changed settings would find nothing to
        // do, so the run is started directly. This lets one test call Preview several times.
        if (u->m_LastSmartBlur == 0.5) u->DoUnderpainting();
        else u->DoEffectIfStyleChanged();
        ASSERT_TRUE(u->prepared());
    }
    bool Pending() { return Fx::UnderpaintingBehavior::instance()->prepared(); }
    int Steps() { return countqueue(&doc->undo_queue); }
    Pixels original;
};

TEST_F(ProgramUnderpainting, ApplyKeepsOneStepResetNoneAndOtherWorkCommitsThePreviewFirst) {
    ASSERT_FALSE(Fx::UnderpaintingBehavior::instance()->presetsForm()) << "this edition runs the default form";
    const int steps = Steps();
    Preview();
    // Serves as the reference for every later preview in this test, which works because each
    // starts from the original pixels with the same blur.
    const Pixels underpainted = Read(doc);
    // Without a visible change the comparisons below could not tell a kept preview from one taken
    // back.
    ASSERT_NE(underpainted, original);

    ASSERT_EQ(shell->handle({"command", "MenuUnknown|UnderpaintingReset"}), "");
    EXPECT_FALSE(Pending());
    EXPECT_EQ(Read(doc), original);
    EXPECT_EQ(Steps(), steps);

    Preview();
    ASSERT_EQ(shell->handle({"command", "MenuUnknown|UnderpaintingApply"}), "");
    EXPECT_FALSE(Pending());
    EXPECT_EQ(Read(doc), underpainted);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), original);

    // A new layer: the preview becomes its own step first.
    Preview();
    ASSERT_EQ(shell->handle({"command", "MenuLayers|New_Layer"}), "");
    EXPECT_FALSE(Pending());
    EXPECT_EQ(Read(doc), underpainted);
    // The undo before brought the count back to steps. The committed preview adds one and the
    // layer another, which makes steps + 2.
    EXPECT_EQ(Steps(), steps + 2);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), underpainted) << "undoing the layer leaves the underpainting";
    // The second undo reaches the underpainting's own step, which lies under the layer's.
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), original);

    // A save: committed before the file is written.
    Preview();
    const std::string path = scratch / "underpainted.png";
    ASSERT_EQ(shell->handle({"save", path}), "");
    EXPECT_FALSE(Pending());
    app_test::SavedRgb saved;
    ASSERT_TRUE(saved.read(path));
    // Row 1, column 1 is at index 1 * width + 1, the same pixel as saved.at(1, 1) below. Red is in
    // bits 16 to 23, green in 8 to 15 and blue in 0 to 7, while the saved bytes run red, green,
    // blue.
    const uint32_t p = underpainted[size_t(doc->width) + 1];
    const uint8_t* rgb = saved.at(1, 1);
    EXPECT_EQ(rgb[0], (p >> 16) & 0xFF);
    EXPECT_EQ(rgb[1], (p >> 8) & 0xFF);
    EXPECT_EQ(rgb[2], p & 0xFF);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramUnderpainting, AnEdgeTypeGivesTheRunItsBorderTheSameTearEveryRunAndApplyKeepsIt) {
    Fx::UnderpaintingBehavior* u = Fx::UnderpaintingBehavior::instance();
    const int steps = Steps();
    // The top byte is masked off here and in colour(), so that only colour bytes are compared.
    const uint32_t paper = doc->paper_color & 0x00FFFFFFu;
    const int w = doc->width, h = doc->height;
    auto colour = [&](const Pixels& p, int x, int y) { return p[size_t(y) * size_t(w) + size_t(x)] & 0x00FFFFFFu; };
    // The feathered border lets a trace of the picture through at the edge.
    auto nearPaper = [&](uint32_t c) {
        // Compares the three colour bytes one at a time, at shifts 0, 8 and 16. A difference of 4
        // still counts as paper, 5 does not.
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((c >> shift) & 0xFF) - int((paper >> shift) & 0xFF)) > 4) return false;
        return true;
    };
    Pixels first;
    // Nothing is applied or reset between the types, so each run has to replace the border of the
    // one before. The unchanged middle shows that the runs do not pile up.
    for (int type : {1, 2, 3}) {
        u->m_EdgeType = type;
        u->m_EdgeSize = 0.5;
        u->DoUnderpainting();
        ASSERT_TRUE(Pending());
        const Pixels edged = Read(doc);
        EXPECT_TRUE(nearPaper(colour(edged, 0, 0))) << "type " << type << ": the corner is paper";
        EXPECT_TRUE(nearPaper(colour(edged, w - 1, h - 1))) << "type " << type;
        EXPECT_EQ(colour(edged, w / 2, h / 2), colour(original, w / 2, h / 2)) << "type " << type << ": the middle stays";
        // Type 3 comes last, so its settings are still in place when the run is repeated after the
        // loop.
        if (type == 3) first = edged;
    }
    u->DoUnderpainting();
    EXPECT_EQ(Read(doc), first) << "the same size tears the same edge";
    ASSERT_EQ(shell->handle({"command", "MenuUnknown|UnderpaintingApply"}), "");
    EXPECT_EQ(Read(doc), first);
    // The effect ran four times, three in the loop and once after it, and still leaves a single
    // step.
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), original);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// Asks, from inside a run, whether the program counts an underpainting as playing.
struct AskingStep final : Fx::IBrightnessContrast {
    // Leaves the picture alone and only records the answer, since the question has to be asked
    // while the run is under way.
    void apply(Picture::picture*, const Rect&, bool, int, int) override {
        playing = Registered<Zantiq::Orvella::App::IPlaybackState>::get()
                      .autopaintingOrUnderpaintingPlaying();
    }
    // Starts false, so the test also fails if the run never reaches this step.
    bool playing = false;
};

TEST_F(ProgramUnderpainting, QuittingCountsARunningUnderpaintingAsPlaying) {
    auto& state = Registered<Zantiq::Orvella::App::IPlaybackState>::get();
    EXPECT_FALSE(state.autopaintingOrUnderpaintingPlaying());
    AskingStep step;
    Fx::IBrightnessContrast* before = Fx::BrightnessContrast::set(&step);
    // A brightness away from the neutral 50 gives the run a reason to call the brightness step.
    Fx::UnderpaintingBehavior::instance()->m_Brightness = 60;
    Fx::UnderpaintingBehavior::instance()->DoUnderpainting();
    // The step is a local of this test, so the former one is put back before it goes out of scope.
    Fx::BrightnessContrast::set(before);
    EXPECT_TRUE(step.playing);
    // No Apply or Reset was given, so it is the end of the run itself that ends the playing state.
    EXPECT_FALSE(state.autopaintingOrUnderpaintingPlaying());
}

} // namespace program_underpainting_test
