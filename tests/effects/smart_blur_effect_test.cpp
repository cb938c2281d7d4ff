// Smart Blur through the effects framework: a run is the passes' own result in
// one undo step that undo takes back exactly, and records its line, which
// replays to the same pixels; refused
// amounts and a channel target change nothing and leave no step; on a layer
// only the layer changes; in a selection only the selected pixels change.
#include "effects_fixture.h"

#include <cmath>
#include <limits>

#include "effects/focus/smart_blur_effect.h"
#include "selection/rect_selection.h"
#include "support/session_text.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

class SmartBlurEffectTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        AttachDeclaredLines<Fx::SmartBlurArguments>();
    }
    // One whole run through the manager as a dialog's OK makes it.
    bool Run(float amount) {
        Fx::SmartBlurArguments args;
        args.amount = amount;
        bool applied = false;
        if (manager->createEffect(Fx::kSmartBlurName, &args, false, Fx::kSmartBlurUndoCode)) {
            applied = manager->executeEffect(&args);
            (void)manager->recordEffect(&args);
        }
        manager->deleteEffect();
        return applied;
    }
    // The passes alone on a copy of `pixels`, for the pixels a run must give.
    Image Expected(const Image& pixels, int width, int height, float amount, Rect r) {
        Picture::canvas* spare = Picture::make_picture(short(height), short(width), "", 0xFF000000u, false, false);
        EXPECT_NE(spare, nullptr);
        Write(spare, pixels);
        Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer();
        Picture::canvas::SetCanvasMainBuffer(spare);
        EXPECT_EQ(Fx::smartBlur(Fx::smart_blur_target(spare), &r, false, false, amount), Fx::SmartBlurResult::done);
        Picture::canvas::SetCanvasMainBuffer(main);
        Image out = Read(spare);
        Picture::dispose_picture(spare);
        return out;
    }
};

TEST_F(SmartBlurEffectTest, ARunIsThePassesResultInOneStepUndoneExactlyAndRecordsItsLine) {
    ASSERT_NE(manager->findEffect(Fx::kSmartBlurName), nullptr) << "registered by name";
    EXPECT_TRUE(manager->findEffect(Fx::kSmartBlurName)->isOpenMPEnabled());
    Picture::canvas* c = Shown(40, 48);
    const Image before = Noise(48, 40, 7);
    Write(c, before);
    const Image expected = Expected(before, 48, 40, 0.3f, Rect{0, 0, 40, 48});
    ASSERT_NE(expected, before);
    const int steps = Steps(c);
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(Run(0.3f));
        recorded = channel.text();
    }
    EXPECT_NE(recorded.find("smart_blur amount 0.300000012\n"), std::string::npos) << recorded;
    EXPECT_EQ(Read(c), expected);
    EXPECT_EQ(Steps(c), steps + 1);
    EXPECT_TRUE(c->changes);
    Picture::undo(false);
    EXPECT_EQ(Read(c), before);
    // The line plays the same run again, as one step, and records itself.
    std::string again;
    ASSERT_TRUE(Play(recorded, &again));
    EXPECT_EQ(Read(c), expected);
    EXPECT_EQ(Steps(c), steps + 1);
    EXPECT_EQ(again, recorded);
    // A line's amount outside 0 to 1 is held to it.
    Picture::undo(false);
    ASSERT_TRUE(Play("is_orvella_3\nscript_version_number version 15\nsmart_blur amount 7\n", &again));
    EXPECT_NE(again.find("smart_blur amount 1\n"), std::string::npos) << again;
}

TEST_F(SmartBlurEffectTest, RefusedAmountsAndAChannelTargetChangeNothingAndLeaveNoStep) {
    Picture::canvas* c = Shown(32, 32);
    const Image before = Noise(32, 32, 3);
    Write(c, before);
    const int steps = Steps(c);
    for (const float amount : {1.0000001f, -0.0000001f, std::numeric_limits<float>::quiet_NaN(), 2.0f}) {
        EXPECT_FALSE(Run(amount)) << amount;
        EXPECT_EQ(Read(c), before) << amount;
        EXPECT_EQ(Steps(c), steps) << amount;
    }
    // The effect itself refuses a mask header whatever the amount.
    Fx::SmartBlurEffect effect;
    Fx::SmartBlurArguments mask;
    mask.isMask = true;
    mask.amount = 0.5f;
    Rect r{0, 0, 32, 32};
    EXPECT_FALSE(effect.acceptsArguments(&mask));
    EXPECT_FALSE(effect.execute(&mask, &r, true, false, false));
    // Amount 0 runs and gives every pixel back.
    EXPECT_TRUE(Run(0.0f));
    EXPECT_EQ(Read(c), before);
}

TEST_F(SmartBlurEffectTest, OnALayerOnlyTheLayerChangesAndInASelectionOnlyTheSelectedPixels) {
    Picture::canvas* c = Shown(40, 40);
    const Image paper = Noise(40, 40, 1);
    Write(c, paper);
    Picture::layer* l = Layer(c, 0x00000000u);
    const Image drawn = Noise(40, 40, 2);
    Write(l, drawn);
    c->set_selected_cruiser(l);
    ASSERT_TRUE(Run(0.5f));
    EXPECT_EQ(Read(c), paper) << "the canvas is untouched";
    const Image blurred = Read(l);
    EXPECT_NE(blurred, drawn);
    Picture::undo(false);
    EXPECT_EQ(Read(l), drawn);

    c->set_selected_cruiser(nullptr);
    ASSERT_TRUE(Zantiq::Orvella::Selection::make_new_rect_selection(c, Rect{10, 8, 30, 28}, false));
    // The selection lives in the canvas's top bytes.
    const Image selected = Read(c);
    ASSERT_TRUE(Run(0.5f));
    const Image after = Read(c);
    int changedInside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const size_t i = size_t(y) * 40 + size_t(x);
            const bool inside = y >= 10 && y < 30 && x >= 8 && x < 28;
            if (!inside) ASSERT_EQ(after[i], selected[i]) << x << "," << y;
            else changedInside += after[i] != selected[i];
        }
    EXPECT_GT(changedInside, 100);
    Picture::undo(false);
    EXPECT_EQ(Read(c), selected);
}

} // namespace
} // namespace effects_test
