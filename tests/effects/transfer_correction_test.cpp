// Burning the transfer tables into the document: without an undo step at
// code 0, as one step otherwise (identity tables included), within the
// selection, and a cancel half-way leaving the target as it was.
#include "effects_fixture.h"

#include <vector>

#include "effects/tonal/transfer_correction.h"
#include "imaging/transfer_tables.h"
#include "resources/event_clock.h"
#include "selection/rect_selection.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

// Answers that the user cancelled from its `after`-th question on.
class CancellingClock : public IEventClock {
public:
    explicit CancellingClock(int after) : after(after) {}
    bool user_cancelled() override { return ++asked >= after; }
    int after;
    int asked = 0;
};

class TransferCorrectionTest : public EffectsTest {
protected:
    void TearDown() override {
        Im::transfer_tables().set_unity();
        EffectsTest::TearDown();
    }
    // Tables that invert red and halve blue.
    static void FillTables() {
        Im::TransferTables& t = Im::transfer_tables();
        for (int i = 0; i < 256; ++i) {
            t.red[size_t(i)] = uint8_t(255 - i);
            t.blue[size_t(i)] = uint8_t(i / 2);
        }
    }
    static Image Mapped(Image image) {
        Im::transfer_pixels(Im::transfer_tables(), image.data(), image.data(), int(image.size()));
        return image;
    }
};

TEST_F(TransferCorrectionTest, TheTablesGoIntoTheTargetWithOrWithoutAnUndoStep) {
    Picture::canvas* c = Shown(20, 30);
    Image before = Noise(30, 20, 7);
    for (size_t i = 0; i < before.size(); ++i) before[i] |= uint32_t(i % 251) << 24;
    Write(c, before);
    FillTables();
    const Image mapped = Mapped(before);
    const int steps = Steps(c);

    // Code 0: the pixels change, no step is kept.
    ASSERT_EQ(Fx::apply_correction(0, true), Fx::CorrectionOutcome::applied);
    EXPECT_EQ(Read(c), mapped) << "colour bytes through their tables, mask bytes kept";
    EXPECT_EQ(Steps(c), steps);
    EXPECT_FALSE(Im::transfer_tables().is_unity()) << "the tables are the caller's to reset";

    // Identity tables with a code: nothing changes but a step is kept and the
    // document counts as changed.
    Write(c, before);
    Im::transfer_tables().set_unity();
    c->changes = false;
    ASSERT_EQ(Fx::apply_correction(220, true), Fx::CorrectionOutcome::applied);
    EXPECT_EQ(Read(c), before);
    EXPECT_EQ(Steps(c), steps + 1);
    EXPECT_TRUE(c->changes);

    // Within a selection only the selected pixels change; undo takes it back.
    FillTables();
    ASSERT_TRUE(Zantiq::Orvella::Selection::make_new_rect_selection(c, Rect{2, 3, 9, 12}, false));
    // The selection lives in the mask bytes.
    const Image selected = Read(c), selectedMapped = Mapped(selected);
    ASSERT_EQ(Fx::apply_correction(220, true), Fx::CorrectionOutcome::applied);
    const Image inside = Read(c);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            const size_t i = size_t(y) * 30 + size_t(x);
            const bool in = y >= 2 && y < 9 && x >= 3 && x < 12;
            EXPECT_EQ(inside[i], in ? selectedMapped[i] : selected[i]) << x << "," << y;
        }
    EXPECT_EQ(Steps(c), steps + 2);
    Picture::undo(false);
    EXPECT_EQ(Read(c), selected);
}

TEST_F(TransferCorrectionTest, ACancelHalfWayLeavesTheTargetAsItWas) {
    Picture::canvas* c = Shown(40, 16);
    const Image before = Noise(16, 40, 3);
    Write(c, before);
    FillTables();
    const int steps = Steps(c);
    CancellingClock clock(5);
    EventClock::set(&clock);
    const Fx::CorrectionOutcome outcome = Fx::apply_correction(220, true);
    EventClock::set(nullptr);
    EXPECT_EQ(outcome, Fx::CorrectionOutcome::cancelled);
    EXPECT_GE(clock.asked, 5) << "the pass asked after its rows";
    EXPECT_EQ(Read(c), before);
    EXPECT_EQ(Steps(c), steps) << "a cancelled correction keeps no step";

    // Without a code there is no cancel test: the pass runs to the end.
    CancellingClock eager(1);
    EventClock::set(&eager);
    const Fx::CorrectionOutcome plain = Fx::apply_correction(0, true);
    EventClock::set(nullptr);
    EXPECT_EQ(plain, Fx::CorrectionOutcome::applied);
    EXPECT_EQ(Read(c), Mapped(before));
}

} // namespace
} // namespace effects_test
