// Anti-aliased pens: dab sizes and hot spots by dab type, refused types,
// the byte count, circular and computed coverage, phases, single pixels and
// thick particle discs.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "brush/engine/aa_pen.h"
#include "brush/engine/engine_context.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace {

// Tests edit the active brush definition in place and do not put it back themselves; the teardown
// is what keeps one test's thinness, profile or hardness out of the next.
class AaPenTest : public ::testing::Test {
protected:
    // Pens go first and the engine and brush are reset afterwards, so no pen outlives the state it
    // was built under.
    void TearDown() override {
        for (Brush::aa_pen* p : pens)
            dispose_aa_pen(p);
        orvella_test::ResetEngineAndBrush();
    }
    // Writes the dab type into the active brush before allocating, and turns radius, x and y into
    // 16.16 fixed point by truncation: 10.9 becomes 714342. Other brush fields such as hardness
    // and thinness must be set before the call. The result may be null, which some tests expect.
    Brush::aa_pen* Allocate(int32_t type, double radius, double x, double y, int16_t phases,
                            int32_t& bytes) {
        active_brush().bdef.dab_type = type;
        Brush::aa_pen* p =
            Brush::allocate_aa_pen(active_brush().bdef, int32_t(radius * 65536), int32_t(x * 65536),
                                   int32_t(y * 65536), phases, bytes);
        // A refused allocation is not recorded, so the list holds real pens only and tests must
        // not dispose of them a second time.
        if (p) pens.push_back(p);
        return p;
    }
    static Brush::pen_header Head(Brush::aa_pen* p, int k) { return *Brush::dab_header(p->dab[k]); }
    std::vector<Brush::aa_pen*> pens;
};

TEST_F(AaPenTest, DabSizesAndHotSpotsByType) {
    struct Case {
        const char* name;
        int32_t type;
        double radius, x, hardness;
        int16_t phases;
        // A pen holds phases * phases dabs, so with 4 phases the index runs from 0 to 15. The
        // column shift varies fastest: with 2 phases, index 1 is half a pixel to the right.
        int phase; // index of the phase looked at
        Brush::pen_header head;
    };
    // The circular and eraser rows fit twice the whole part of the scaled radius plus 2: 10.9
    // gives 2 * (10 + 2) = 24, and 10 squeezed by 0.5 gives 2 * (5 + 2) = 14.
    const Case cases[] = {
        {"circular 0.4", 0, 0.4, 1, 0, 8, 0, {4, 4, 2, 2}},
        {"circular 10.9", 0, 10.9, 1, 0, 1, 0, {24, 24, 12, 12}},
        {"squeezed circular", 0, 10, 0.5, 0, 1, 0, {14, 14, 7, 7}},
        {"eraser", 6, 3, 1, 0, 4, 15, {10, 10, 5, 5}},
        {"computed elliptic", 1, 5, 1, 0.5, 1, 0, {14, 14, 7, 7}},
        {"computed elliptic, odd", 1, 5.3, 1, 1.0, 1, 0, {11, 11, 5, 5}},
        {"single pixel", 2, 7, 1, 0, 4, 5, {1, 1, 0, 0}},
        {"static bristle", 3, 2, 1, 0, 2, 0, {6, 6, 3, 3}},
        {"static bristle, half-pixel column", 3, 2, 1, 0, 2, 1, {6, 7, 3, 4}},
        {"thick disc", 48, 0.5, 1, 0, 1, 0, {4, 4, 2, 2}},
        {"thick camel hair", 52, 3, 1, 0, 1, 0, {8, 8, 4, 4}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Set on every pass, because the brush is shared between rows and the computed elliptic
        // size is checked at two hardness values.
        active_brush().bdef.hardness = float(k.hardness);
        int32_t bytes = 0;
        Brush::aa_pen* p = Allocate(k.type, k.radius, k.x, k.x, k.phases, bytes);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->phases, k.phases);
        const Brush::pen_header h = Head(p, k.phase);
        EXPECT_EQ(h.height, k.head.height);
        EXPECT_EQ(h.width, k.head.width);
        EXPECT_EQ(h.hot_spot_v, k.head.hot_spot_v);
        EXPECT_EQ(h.hot_spot_h, k.head.hot_spot_h);
        // A fixed 536 bytes, then 8 plus height * width for each dab. One 24 by 24 dab makes 536 +
        // 584 = 1120; sixteen single pixels make 536 + 16 * 9 = 680. Each header is read because
        // phases can differ in size, as the static bristle rows show.
        int32_t expected = 536;
        for (int i = 0; i < k.phases * k.phases; ++i)
            expected += Head(p, i).height * Head(p, i).width + 8;
        EXPECT_EQ(bytes, expected);
    }
}

TEST_F(AaPenTest, TypesWithoutPensAndBadArgumentsAllocateNothing) {
    int32_t bytes = 0;
    // Radius, scale and phase count are acceptable here, so the type alone causes the refusal. 47,
    // 51 and 53 sit right beside thick types that do allocate.
    for (int32_t type : {5, 7, 8, 20, 47, 51, 53, -1}) EXPECT_EQ(Allocate(type, 5, 1, 1, 1, bytes), nullptr) << type;
    // 0 and 9 lie just outside the range of phase counts; 1 and 8 are both accepted in the size
    // table.
    EXPECT_EQ(Allocate(0, 5, 1, 1, 0, bytes), nullptr);
    EXPECT_EQ(Allocate(0, 5, 1, 1, 9, bytes), nullptr);
    active_brush().bdef.thinness = 0.0f;
    EXPECT_EQ(Allocate(0, 5, 1, 1, 1, bytes), nullptr);
    // Thinness is restored so that the next refusal can come only from the radius.
    active_brush().bdef.thinness = 1.0f;
    // This is the brush's own radius; the radius argument stays at 5, so a valid argument does not
    // make up for a zero in the definition.
    active_brush().bdef.radius = 0.0f;
    EXPECT_EQ(Allocate(0, 5, 1, 1, 1, bytes), nullptr);
    Brush::dispose_aa_pen(nullptr);
}

TEST_F(AaPenTest, SinglePixelIsFullInEveryPhase) {
    int32_t bytes = 0;
    Brush::aa_pen* p = Allocate(2, 3, 1, 1, 4, bytes);
    ASSERT_NE(p, nullptr);
    make_aa_pen(
        &p, nullptr, 3 * 65536, 0, 65536, 65536, 4, nullptr, 65536, nullptr, nullptr, false,
        current_pen_fill_inputs(Brush::ActiveBrushOwner::get().engine(), active_brush().bdef));
    // Four phases give 4 * 4 = 16 dabs of one byte each, so byte 0 is the whole dab.
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(Brush::dab_bytes(p->dab[k])[0], 255);
}

// A pen is filled from the inputs it is handed (a pen-set build hands a copy
// of the variant to its worker threads), not from the engine's variant.
TEST_F(AaPenTest, FillingReadsTheVariantItIsHandedNotTheEngines) {
    // The identity matrix in 16.16, which leaves the dab round.
    const int32_t f[4] = {65536, 0, 0, 65536};
    const auto fill = [&](const Brush::pen_fill_inputs& inputs) {
        int32_t bytes = 0;
        Brush::aa_pen* p = Allocate(0, 10, 1, 1, 1, bytes);
        EXPECT_NE(p, nullptr);
        // A fatal assertion cannot be used in a lambda that returns a value, so a null pen is
        // reported, skipped and passed back for the caller to assert on.
        if (p)
            make_aa_pen(&p, nullptr, 10 * 65536, 0, 65536, 65536, 1, nullptr, 65536, f, f, false,
                        inputs);
        return p;
    };
    // Copies the coverage out, rows packed without padding, so that pens are compared by content
    // and not by address.
    const auto bytes_of = [](Brush::aa_pen* p) {
        const Brush::pen_header h = Head(p, 0);
        return std::vector<unsigned char>(Brush::dab_bytes(p->dab[0]),
                                          Brush::dab_bytes(p->dab[0]) + h.height * h.width);
    };
    active_brush().bdef.profile = 1;
    Brush::aa_pen* engines =
        fill(current_pen_fill_inputs(Brush::ActiveBrushOwner::get().engine(), active_brush().bdef));
    ASSERT_NE(engines, nullptr);
    BrushDef::BrushDefinition handed = active_brush().bdef;
    handed.profile = 3;
    Brush::pen_fill_inputs inputs =
        current_pen_fill_inputs(Brush::ActiveBrushOwner::get().engine(), active_brush().bdef);
    // Only the variant is swapped; the other inputs still come from the engine. The pointer refers
    // to a local, which has to live until the fill is done.
    inputs.variant = &handed;
    Brush::aa_pen* from_handed = fill(inputs);
    // Changed only after the handed pen is filled. Until then the engine still says profile 1, so
    // a 3 in that pen can have come only from the copy.
    active_brush().bdef.profile = 3;
    Brush::aa_pen* from_engine =
        fill(current_pen_fill_inputs(Brush::ActiveBrushOwner::get().engine(), active_brush().bdef));
    ASSERT_NE(from_handed, nullptr);
    ASSERT_NE(from_engine, nullptr);
    EXPECT_EQ(from_handed->profile, 3);
    EXPECT_EQ(bytes_of(from_handed), bytes_of(from_engine));
    // Shows that the two profiles really give different bytes; without this the equality above
    // would prove nothing.
    EXPECT_NE(bytes_of(from_handed), bytes_of(engines));
    // Without a variant or a point set nothing is filled.
    Brush::aa_pen* unfilled = fill(Brush::pen_fill_inputs{});
    ASSERT_NE(unfilled, nullptr);
    // The engine's profile is 3 by now, so a 0 here means it was not consulted.
    EXPECT_EQ(unfilled->profile, 0);
    const std::vector<unsigned char> zeros = bytes_of(unfilled);
    EXPECT_TRUE(std::all_of(zeros.begin(), zeros.end(), [](unsigned char b) { return b == 0; }));
}

TEST_F(AaPenTest, LinearCircularDabFallsFromTheCentreToTheRadius) {
    active_brush().bdef.profile = 3; // "Linear"
    int32_t bytes = 0;
    Brush::aa_pen* p = Allocate(0, 10, 1, 1, 2, bytes);
    ASSERT_NE(p, nullptr);
    const int32_t f[4] = {65536, 0, 0, 65536};
    make_aa_pen(
        &p, nullptr, 10 * 65536, 0, 65536, 65536, 2, nullptr, 65536, f, f, false,
        current_pen_fill_inputs(Brush::ActiveBrushOwner::get().engine(), active_brush().bdef));
    EXPECT_EQ(p->radius, 10 * 65536);
    EXPECT_EQ(p->profile, 3);
    const Brush::pen_header h = Head(p, 0);
    const unsigned char* d = Brush::dab_bytes(p->dab[0]);
    auto at = [&](int row, int col) { return int(d[row * h.width + col]); };
    const int c = h.hot_spot_v;
    EXPECT_EQ(at(c, c), 255);
    // Halfway out along a radius of 10, linear fall gives 255 * 0.5 = 127.5.
    EXPECT_NEAR(at(c, c + 5), 128, 2);
    EXPECT_EQ(at(c, c + 10), 0);
    EXPECT_EQ(at(0, 0), 0);
    for (int k = 1; k < 10; ++k) {
        EXPECT_EQ(at(c, c + k), at(c + k, c)) << k; // round
        EXPECT_NEAR(at(c, c + k), at(c, c - k), 1) << k; // truncation toward zero
        EXPECT_GT(at(c, c + k - 1), at(c, c + k)) << k; // falling
    }
    // Half a pixel to the right: the two middle columns are alike.
    const unsigned char* shifted = Brush::dab_bytes(p->dab[1]);
    // The centre now lies between columns c and c + 1, half a pixel from both, so they match and
    // neither reaches 255. Indexing with phase 0's width relies on both dabs being equally wide.
    EXPECT_EQ(shifted[c * h.width + c], shifted[c * h.width + c + 1]);
    EXPECT_LT(shifted[c * h.width + c], 255);
}

TEST_F(AaPenTest, ThinnessSquashesTheCircularDab) {
    active_brush().bdef.profile = 3;
    active_brush().bdef.thinness = 0.5f;
    int32_t bytes = 0;
    Brush::aa_pen* p = Allocate(0, 10, 1, 1, 1, bytes);
    ASSERT_NE(p, nullptr);
    // The last entry is 1 / 0.5 = 2 in 16.16, so distances down the column count double. Four rows
    // down measures as 8, inside the radius of 10; seven rows down measures as 14, outside it.
    const int32_t f[4] = {65536, 0, 0, 131072};
    make_aa_pen(
        &p, nullptr, 10 * 65536, 0, 65536, 65536, 1, nullptr, 65536, f, f, false,
        current_pen_fill_inputs(Brush::ActiveBrushOwner::get().engine(), active_brush().bdef));
    const Brush::pen_header h = Head(p, 0);
    const unsigned char* d = Brush::dab_bytes(p->dab[0]);
    const int c = h.hot_spot_v;
    EXPECT_GT(d[c * h.width + c + 7], 0);     // across: the full radius
    EXPECT_EQ(d[(c + 7) * h.width + c], 0);   // along: half of it
    EXPECT_GT(d[(c + 4) * h.width + c], 0);
}

TEST_F(AaPenTest, HardComputedEllipticDabIsItsCore) {
    active_brush().bdef.hardness = 1.0f;
    active_brush().bdef.dab_opacity = 1.0f;
    int32_t bytes = 0;
    Brush::aa_pen* p = Allocate(1, 5, 1, 1, 1, bytes);
    ASSERT_NE(p, nullptr);
    make_aa_pen(
        &p, nullptr, 5 * 65536, 0, 65536, 65536, 1, nullptr, 65536, nullptr, nullptr, false,
        current_pen_fill_inputs(Brush::ActiveBrushOwner::get().engine(), active_brush().bdef));
    const Brush::pen_header h = Head(p, 0);
    const unsigned char* d = Brush::dab_bytes(p->dab[0]);
    // With an odd width such as 11, the division gives 5, the middle column, and c - 5 is then the
    // first column.
    const int c = h.width / 2;
    EXPECT_EQ(d[c * h.width + c], 255);
    EXPECT_EQ(d[c * h.width + c - 5], 255); // on the core's edge
    // The corner is about 7 pixels from the centre, beyond the radius of 5.
    EXPECT_EQ(d[0], 0);
}

TEST_F(AaPenTest, ThickDiscs) {
    int32_t bytes = 0;
    Brush::aa_pen* p = Allocate(49, 0.5, 1, 1, 1, bytes);
    ASSERT_NE(p, nullptr);
    // 32768 is 0.5 in 16.16, matching the radius given to the allocation.
    make_aa_pen(
        &p, nullptr, 32768, 255 * 65536, 65536, 65536, 1, nullptr, 65536, nullptr, nullptr, false,
        current_pen_fill_inputs(Brush::ActiveBrushOwner::get().engine(), active_brush().bdef));
    Brush::pen_header h = Head(p, 0);
    const unsigned char* d = Brush::dab_bytes(p->dab[0]);
    EXPECT_EQ(d[h.hot_spot_v * h.width + h.hot_spot_h], 127);
    EXPECT_EQ(d[h.hot_spot_v * h.width + h.hot_spot_h + 1], 0); // a one-pixel radius
    // Turned on between the two pens, so the first is filled without it and only the second with
    // it.
    active_brush().bdef.dynamic_stamp_speckle_hard_edge = true;
    Brush::aa_pen* q = Allocate(50, 5, 1, 1, 1, bytes);
    ASSERT_NE(q, nullptr);
    make_aa_pen(
        &q, nullptr, 5 * 65536, 255 * 65536, 65536, 65536, 1, nullptr, 65536, nullptr, nullptr,
        false,
        current_pen_fill_inputs(Brush::ActiveBrushOwner::get().engine(), active_brush().bdef));
    // Header and coverage pointer must both be taken again, since the larger dab has another width
    // and hot spot.
    h = Head(q, 0);
    d = Brush::dab_bytes(q->dab[0]);
    // Full coverage holds from the centre through offset 4 and has dropped by offset 5, the radius
    // itself.
    for (int k = 0; k <= 4; ++k) EXPECT_EQ(d[h.hot_spot_v * h.width + h.hot_spot_h + k], 255) << k;
    EXPECT_LT(d[h.hot_spot_v * h.width + h.hot_spot_h + 5], 255);
}

} // namespace
