// The point table of the gradient being edited: loaded when a control-point
// gradient becomes current (and left as it was by one it cannot hold),
// sampled in the edited gradient's colour order, written back into the
// gradient, refilling the sampled ramp, and the out-of-memory alert when its
// room cannot be had.
#include "palettes/gradient_point_table.h"

#include "content/content_library.h"
#include "content/types/current_gradient.h"
#include "content/types/gradient_item.h"
#include "content/types/gradient_ramp.h"
#include "content/types/typed_libraries.h"
#include "palettes/gradients_palette.h"
#include "support/alert_recorder.h"
#include "support/test_support.h"

#include "palette_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace gradient_point_table_test {
namespace {

namespace C = Zantiq::Orvella::Content;
using Zantiq::Orvella::Palettes::GradientPointTable;
using orvella_test::ScopedSlot;

// Only the middle colour varies between tests, so sampling at 0x4000 tells which gradient a table
// holds. The middle point also carries flag 1, which a test below follows through a commit. One
// segment is straight RGB and the other curved hue-up, so samples taken on both sides use
// different settings.
C::GradientPointRow ThreePoints(uint32_t middle) {
    C::GradientPointRow row;
    row.count = 3;
    row.points[0] = {0, 0, 0, 0x000000, 0};
    row.points[1] = {1, 0, 0x4000, middle, 0};
    row.points[2] = {0, 0, 0x10000, 0x0000FF, 0};
    row.segments[0] = {C::kGradientSegmentLinear, C::kGradientBlendRgb, C::kGradientSegmentSpare};
    row.segments[1] = {0, C::kGradientBlendHueUp, C::kGradientSegmentSpare};
    return row;
}

// The sample count and the number of bytes cut are given apart from the row, so that the gradient
// can claim something its block does not hold. A count of 4 over three points is one such case.
// The cut must not exceed the block's size, as the subtraction is unsigned.
void Store(C::Gradient& g, const C::GradientPointRow& row, int16_t samples, size_t cut = 0) {
    const std::vector<unsigned char> bytes = C::WriteGradientPoints(row);
    g.Revision = C::kGradientControlPoints;
    g.Samples = samples;
    g.SetData(bytes.data(), (unsigned long)(bytes.size() - cut));
}

class PointTable : public ::testing::Test {
protected:
    void SetUp() override {
        // The table is shared by the whole program, so it is discarded before each test as well as
        // after it. The edited gradient gets order 0 here, which makes sample() and
        // orderlessSample() agree until a test sets another order.
        table.discard();
        C::Gradient& edit = C::GetEditItem();
        edit.Revision = C::kGradientSampled;
        edit.Samples = -1;
        edit.GradOrder = 0;
        edit.SetData(nullptr, 0);
    }
    void TearDown() override { table.discard(); }
    GradientPointTable& table = GradientPointTable::instance();
    C::GradientRampState ramp;
    orvella_test::ScopedLoan<C::ContentPart<C::GradientRampState>> rampSlot{C::ContentOfProgram().gradientRamp, &ramp};
};

TEST_F(PointTable, AControlPointGradientLoadsAndOneItCannotHoldLeavesTheTable) {
    C::Gradient loaded;
    Store(loaded, ThreePoints(0xFF0000), 3);
    // Cleared first, so that finding it true afterwards is the work of load() and not a leftover.
    C::ramp_changed() = false;
    ASSERT_TRUE(table.load(loaded));
    EXPECT_TRUE(C::ramp_changed());
    const C::GradientPointRow expected = ThreePoints(0xFF0000);
    // The fractions cover both ends, the inside of the straight segment, the middle point itself
    // and the inside of the curved segment.
    for (int32_t u : {0, 0x2000, 0x4000, 0x9000, 0x10000})
        EXPECT_EQ(table.orderlessSample(u), C::SampleGradientPoints(expected, u)) << u;

    struct Case {
        const char* what;
        int16_t revision, samples;
        size_t cut;
    } const refused[] = {
        {"sampled", C::kGradientSampled, 3, 0}, {"one point", C::kGradientControlPoints, 1, 0},
        {"25 points", C::kGradientControlPoints, 25, 0}, {"short block", C::kGradientControlPoints, 3, 1},
        {"count beyond the block", C::kGradientControlPoints, 4, 0},
    };
    for (const Case& c : refused) {
        C::Gradient other;
        Store(other, ThreePoints(0x00FF00), c.samples, c.cut);
        // Store() marks each gradient as one of control points, so the revision of the case has to
        // be set after it. The refused gradients have a green middle: if one were loaded even in
        // part, the sample at 0x4000 would no longer be the red of the first load.
        other.Revision = c.revision;
        C::ramp_changed() = false;
        EXPECT_FALSE(table.load(other)) << c.what;
        EXPECT_FALSE(C::ramp_changed()) << c.what;
        EXPECT_EQ(table.orderlessSample(0x4000), 0xFF0000u) << c.what;
    }
}

TEST_F(PointTable, MakingAGradientCurrentLoadsItThroughThePanelsControls) {
    palette_test::Features features;
    features.on.insert(C::GradientLibraryTraits::kFeature);
    // The slot starts empty, so what update_ramp_statics() reaches below is what
    // ConnectGradientsPalette() registered. The test never calls load() itself.
    ScopedSlot<Registered<C::IContentPanels>> panelsSlot{nullptr};
    Zantiq::Orvella::Palettes::ConnectGradientsPalette();
    C::Gradient current;
    Store(current, ThreePoints(0x00FF00), 3);
    C::update_ramp_statics(current);
    EXPECT_EQ(table.orderlessSample(0x4000), 0x00FF00u);
    // The panel is discarded while the features and the slot of this test still exist.
    Zantiq::Orvella::Palettes::GradientsPalette::Discard();
}

TEST_F(PointTable, SamplesFollowTheEditedGradientsOrderAndCommitWritesTheTableBack) {
    C::Gradient source;
    Store(source, ThreePoints(0xFF0000), 3);
    ASSERT_TRUE(table.load(source));
    C::Gradient& edit = C::GetEditItem();
    edit.GradOrder = 3; // reversed: 0 samples 0xFFFF, the end samples the start
    EXPECT_EQ(table.sample(0), table.orderlessSample(0xFFFF));
    EXPECT_EQ(table.sample(0x10000), 0x000000u);
    edit.GradOrder = 1; // there and back: a quarter samples the middle point
    // There and back runs through the gradient at twice the pace, so 0x2000 lands on 0x4000, where
    // the red point is.
    EXPECT_EQ(table.sample(0x2000), 0xFF0000u);

    // The editor changes a point; commit stores the table as the edited
    // gradient's control points, byte for byte.
    table.row()->points[1].colour = 0x123456;
    // The load above already set the flag, so it is cleared to see that commit() sets it by
    // itself.
    C::ramp_changed() = false;
    ASSERT_TRUE(table.commit());
    EXPECT_TRUE(C::ramp_changed());
    EXPECT_EQ(edit.Revision, C::kGradientControlPoints);
    EXPECT_EQ(edit.Samples, 3);
    EXPECT_TRUE(edit.DataChanged());
    unsigned long size = 0;
    const unsigned char* data = edit.GetData(size);
    ASSERT_NE(data, nullptr);
    // The block is compared with the table written out afresh, and the points are then decoded
    // again, so both the stored bytes and their reading are covered. The middle point's flag must
    // survive along with the new colour.
    EXPECT_EQ(std::vector<unsigned char>(data, data + size), C::WriteGradientPoints(*table.row()));
    C::GradientPointRow back;
    ASSERT_TRUE(edit.ControlPoints(back));
    EXPECT_EQ(back.points[1].colour, 0x123456u);
    EXPECT_EQ(back.points[1].flags, 1u);
}

TEST_F(PointTable, RefillLaysTheSamplesIntoTheRampAndItsEndIntoTheRest) {
    C::Gradient source;
    Store(source, ThreePoints(0xFF0000), 3);
    ASSERT_TRUE(table.load(source));
    table.refillSampleRamp(); // no ramp yet: nothing to fill
    EXPECT_EQ(C::sample_ramp(), nullptr);
    // The filler differs from each colour expected below, so an entry that the refill skipped
    // would show.
    ramp.table.assign(C::kRampTableSize, 0xDEADBEEF);
    table.refillSampleRamp();
    const uint32_t* entries = C::sample_ramp();
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(entries[0], 0x000000u);
    EXPECT_EQ(entries[1024], 0xFF0000u); // fraction 0x4000, the middle point
    // Entry 300 stands for fraction 4800, inside the first segment, and so checks a blended value
    // and not only the points themselves.
    EXPECT_EQ(entries[300], table.sample(16 * 300));
    // Entries from kRampEnd on have no fraction of their own and repeat the end colour. ASSERT
    // stops at the first wrong entry instead of reporting each one.
    for (int k = C::kRampEnd; k < C::kRampTableSize; ++k) ASSERT_EQ(entries[k], 0x0000FFu) << k;
}

TEST_F(PointTable, ATableThatCannotBeHadAlertsOnceAndSamplesBlack) {
    orvella_test::ShippedStrings strings;
    orvella_test::RecordingAlertPresenter alerts;
    auto* previous = Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
    // The failure is used up by one attempt: the load at the end succeeds without the flag being
    // reset.
    table.failNextMake = true;
    C::Gradient source;
    Store(source, ThreePoints(0xFF0000), 3);
    EXPECT_FALSE(table.load(source));
    // The earlier presenter goes back before the first ASSERT, because a failed ASSERT leaves the
    // test at once and the slot would keep pointing at a local object.
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(previous);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0], orvella_test::RecordingAlertPresenter::textOf("1_11"));
    EXPECT_FALSE(table.made());
    // Without a table, sampling answers black and commit reports failure, so callers need not
    // check made() first.
    EXPECT_EQ(table.sample(0x4000), 0u);
    EXPECT_FALSE(table.commit());
    // The next use makes it.
    EXPECT_TRUE(table.load(source));
}

} // namespace
} // namespace gradient_point_table_test
