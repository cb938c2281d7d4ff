// Tests of the composite set-up: the choice of procedure per method, opacity and masks, the
// per-thread slots inside and outside OpenMP regions, rejected method numbers and the
// per-thread dissolve position.
#include "combine_test_support.h"

#include <omp.h>

#include <array>
#include <cstring>
#include <set>
#include <vector>

namespace RIP = Zantiq::Orvella::RIP;

namespace {

using namespace combine_test;
using namespace Umbral::MergeModes;

// Drives the set-up calls with chosen opacities, methods and mask switches, then reads back which
// procedure, opacity and dissolve position each thread slot ended up with. Set-up and the setters
// run mostly on the test's own thread, where they write all slots, while the readers open a region
// of four threads so that each thread reports the slot it owns. The slots are shared state that
// outlives a single call, so the order of set-up, coordinates and reads within a test matters.
// Later tests call the selected procedures on pixel rows, and the last one checks method numbers
// against their text names without using slots.
constexpr int kThreads = 4;

// Four thread slots; helpers read what every slot holds through a region of four threads.
class CombineSetup : public CombineTest {
protected:
    // The thread count is raised to four before the base set-up runs, because the slot count
    // asserted afterwards must be four. The helpers below index arrays of that size by thread
    // number. If the assertion fails, the test body is skipped but TearDown still restores the
    // count.
    void SetUp() override {
        saved_threads_ = omp_get_max_threads();
        omp_set_num_threads(kThreads);
        CombineTest::SetUp();
        ASSERT_EQ(RIP::RIPFloatCombine::FloatCombineSlotCount(), kThreads);
    }
    // Undoes SetUp in reverse order: the base fixture is taken down while four threads are still
    // configured, and only then does the process-wide OpenMP setting return to its old value for
    // tests that run later.
    void TearDown() override {
        CombineTest::TearDown();
        omp_set_num_threads(saved_threads_);
    }

    // Inside the region the getter answers for the calling thread, and each thread writes only its
    // own array element, so no lock is needed. An element whose thread did not run would stay null
    // from the initialiser.
    static std::array<RIP::RIPCombineProc, kThreads> SlotProcs() {
        std::array<RIP::RIPCombineProc, kThreads> procs{};
#pragma omp parallel num_threads(kThreads)
        procs[omp_get_thread_num()] = RIP::RIPFloatCombine::GetFloatCombineProc();
        return procs;
    }
    // Works like SlotProcs. An element that no thread filled would read 0, which is also what a
    // fresh slot holds.
    static std::array<unsigned short, kThreads> SlotOpacities() {
        std::array<unsigned short, kThreads> ops{};
#pragma omp parallel num_threads(kThreads)
        ops[omp_get_thread_num()] = RIP::RIPFloatCombine::GetFloatCombineOpacity();
        return ops;
    }
    static std::array<std::pair<int, int>, kThreads> SlotDissolvePositions() {
        std::array<std::pair<int, int>, kThreads> pos{};
#pragma omp parallel num_threads(kThreads)
        {
            // Declared inside the region so that each thread has its own pair. Declared outside
            // it, x and y would be shared and the threads would overwrite each other's answers.
            int x, y;
            RIP::GetDissolvePosition(x, y);
            pos[omp_get_thread_num()] = {x, y};
        }
        return pos;
    }
    // Uses a non-fatal check, so all four slots are compared even after one differs.
    static void ExpectEverySlot(RIP::RIPCombineProc proc) {
        for (RIP::RIPCombineProc p : SlotProcs())
            EXPECT_EQ(p, proc);
    }

    // Set-up of a layer with no masks.
    static bool Setup(unsigned short opacity, short method) {
        // The arguments after the opacity are the view mask, the method, use and invert for the
        // source mask, use and invert for the destination mask, destinationAlpha and noViewMask.
        // With all the switches off, a valid method at non-zero opacity gets its unmask_flat
        // procedure.
        return RIP::RIPFloatCombine::float_combine_setup(opacity, false, method, false, false, false,
                                                    false, false, false);
    }

private:
    int saved_threads_ = 1;
};

// Pins the starting state that the other tests rely on: null procedure, opacity 0 and dissolve
// position (1, 1) in each slot.
TEST_F(CombineSetup, FreshSlotsHoldNothing) {
    ExpectEverySlot(nullptr);
    for (unsigned short op : SlotOpacities())
        EXPECT_EQ(op, 0);
    for (auto pos : SlotDissolvePositions())
        EXPECT_EQ(pos, std::make_pair(1, 1));
    // After finalising, the getters must still answer with the same empty values. They are called
    // directly here, on the test's own thread, and not through the four-thread helpers.
    RIP::RIPFloatCombine::FinalizeFloatCombine();
    EXPECT_EQ(RIP::RIPFloatCombine::GetFloatCombineProc(), nullptr);
    EXPECT_EQ(RIP::RIPFloatCombine::GetFloatCombineOpacity(), 0);
}

TEST_F(CombineSetup, OpacityZeroWinsOverEverything) {
    // Turns on the view mask, all four mask switches and destinationAlpha together with dissolve,
    // so several other choices compete with the zero opacity. The call still counts as a success
    // because the method is valid.
    EXPECT_TRUE(RIP::RIPFloatCombine::float_combine_setup(0, true, alg_dissolve, true, true, true, true,
                                                     true, false));
    ExpectEverySlot(RIP::RIP_fc_zero_opacity);
    for (unsigned short op : SlotOpacities())
        EXPECT_EQ(op, 0);
}

// The view mask procedure replaces the method's own only while both destinationAlpha and
// noViewMask are off. Multiply is passed throughout, so a mul procedure in the slots shows that
// the view mask was passed over.
TEST_F(CombineSetup, ViewMask) {
    // The view mask alone: outright at full opacity, mixed below it.
    RIP::RIPFloatCombine::float_combine_setup(0xFFFF, true, alg_multiply, true, false, false, false,
                                         false, false);
    ExpectEverySlot(RIP::RIP_fc_max_viewmask_flat);
    RIP::RIPFloatCombine::float_combine_setup(0x8000, true, alg_multiply, true, false, false, false,
                                         false, false);
    ExpectEverySlot(RIP::RIP_fc_viewmask_flat);
    // destinationAlpha or noViewMask give the method's own procedure.
    RIP::RIPFloatCombine::float_combine_setup(0xFFFF, true, alg_multiply, true, false, false, false,
                                         true, false);
    ExpectEverySlot(RIP::RIP_fc_mul_mask_flat_alpha);
    // Half opacity would select viewmask_flat, but noViewMask sends the choice back to multiply.
    // With the source mask in use and no destination mask, that is mul_mask_flat.
    RIP::RIPFloatCombine::float_combine_setup(0x8000, true, alg_multiply, true, false, false, false,
                                         false, true);
    ExpectEverySlot(RIP::RIP_fc_mul_mask_flat);
}

// Only the exact value 0xFFFF moves the normal methods from the opacity family to max; 0xFFFE, one
// step lower, stays with opacity.
TEST_F(CombineSetup, NormalAtFullOpacity) {
    // Full opacity with destinationAlpha still gives an opacity procedure, because the max family
    // has no mask_flat_alpha of its own and borrows this one.
    RIP::RIPFloatCombine::float_combine_setup(0xFFFF, false, alg_opacity, true, false, false, false,
                                         true, false);
    ExpectEverySlot(RIP::RIP_fc_opacity_mask_flat_alpha);
    RIP::RIPFloatCombine::float_combine_setup(0xFFFF, false, alg_opacity, true, false, false, false,
                                         false, false);
    ExpectEverySlot(RIP::RIP_fc_max_mask_flat);
    RIP::RIPFloatCombine::float_combine_setup(0xFFFE, false, alg_normal, true, false, false, false,
                                         false, false);
    ExpectEverySlot(RIP::RIP_fc_opacity_mask_flat);
    // Both masks are used and inverted, which gives invmask_inv, and full opacity takes it from
    // max.
    RIP::RIPFloatCombine::float_combine_setup(0xFFFF, false, alg_normal, true, true, true, true, false,
                                         false);
    ExpectEverySlot(RIP::RIP_fc_max_invmask_inv);
}

// Every valid method number, below and at full opacity, and the family it selects.
TEST_F(CombineSetup, FamilyOfEveryMethod) {
    using F = RIP::CombineFamily;
    // The family expected at opacity 0x8000 is in below, the one expected at 0xFFFF in full.
    struct Row {
        short method;
        F below, full;
    };
    // The methods are written as plain numbers, so renumbering a named constant cannot slip
    // through. The numbers 7, 10, 16 and 20 are absent because set-up rejects them. Methods 0 and
    // 8 share a family, as do 4 and 11, and only 0 and 8 change family at full opacity.
    const Row rows[] = {
        {0, F::opacity, F::max},
        {1, F::dye, F::dye},
        {2, F::colorize, F::colorize},
        {3, F::rev, F::rev},
        {4, F::mul, F::mul},
        {5, F::zb, F::zb},
        {6, F::psc, F::psc},
        {8, F::opacity, F::max},
        {9, F::dissolve, F::dissolve},
        {11, F::mul, F::mul},
        {12, F::screen, F::screen},
        {13, F::overlay, F::overlay},
        {14, F::soft_light, F::soft_light},
        {15, F::hard_light, F::hard_light},
        {17, F::darken, F::darken},
        {18, F::lighten, F::lighten},
        {19, F::difference, F::difference},
        {21, F::hue, F::hue},
        {22, F::saturation, F::saturation},
        {23, F::color, F::color},
        {24, F::luminosity, F::luminosity},
        {25, F::gelcover, F::gelcover},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.method);
        // The casts give both pairs the same type, which the braced list needs for the loop to
        // deduce its element type.
        for (auto [op, family] :
             {std::pair{uint16_t(0x8000), r.below}, std::pair{uint16_t(0xFFFF), r.full}}) {
            // Source and destination masks are both used and neither is inverted, so the expected
            // variant is mask_norm. That entry is distinct in each family, whereas mask_flat_alpha
            // is shared by opacity and max and could not be traced back to one family.
            EXPECT_TRUE(RIP::RIPFloatCombine::float_combine_setup(op, false, r.method, true, false, true,
                                                             false, false, false));
            RIP::CombineFamily f;
            RIP::CombineVariant v;
            // Looks the family and variant up from the procedure's address. The check is fatal
            // because f and v have no initial value to compare if the look-up fails.
            ASSERT_TRUE(CombineProcedureName(RIP::RIPFloatCombine::GetFloatCombineProc(), f, v));
            EXPECT_EQ(f, family);
            EXPECT_EQ(v, V::mask_norm);
        }
    }
    // The named procedures behind a few of them.
    Setup(0x8000, alg_multiply_down);
    ExpectEverySlot(RIP::RIP_fc_mul_unmask_flat);
    Setup(0x8000, alg_multiply);
    ExpectEverySlot(RIP::RIP_fc_mul_unmask_flat);
    Setup(0x8000, alg_normal);
    ExpectEverySlot(RIP::RIP_fc_opacity_unmask_flat);
    Setup(0x8000, alg_opacity);
    ExpectEverySlot(RIP::RIP_fc_opacity_unmask_flat);
    // Gel cover is accepted for a layer, while the set-up for shapes refuses it.
    Setup(0xFFFF, alg_gelcover);
    ExpectEverySlot(RIP::RIP_fc_gelcover_unmask_flat);
}

// The variant from the five mask switches: each "invert" counts only with its "use", and
// destinationAlpha only for mask_flat.
TEST_F(CombineSetup, VariantOfMaskSwitches) {
    struct Row {
        bool useSrc, invSrc, useDst, invDst, dstAlpha;
        V expected;
    };
    // In the second row invSrc has no useSrc and dstAlpha has no source mask to act on, so both
    // are ignored and the result is unmask_flat. In the row with only invSrc off, the destination
    // mask is in use, so dstAlpha drops out and the result is mask_inv.
    const Row rows[] = {
        {false, false, false, false, false, V::unmask_flat},
        {false, true, false, false, true, V::unmask_flat},
        {false, true, true, false, true, V::unmask_norm},
        {false, false, true, true, false, V::unmask_inv},
        {false, false, false, true, false, V::unmask_flat},
        {true, false, false, false, false, V::mask_flat},
        {true, false, false, false, true, V::mask_flat_alpha},
        {true, false, true, false, true, V::mask_norm},
        {true, false, true, true, true, V::mask_inv},
        {true, false, false, true, false, V::mask_flat},
        {true, true, false, false, true, V::invmask_flat},
        {true, true, true, false, false, V::invmask_norm},
        {true, true, true, true, false, V::invmask_inv},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(CombineVariantName(r.expected));
        RIP::RIPFloatCombine::float_combine_setup(0x8000, false, alg_overlay, r.useSrc, r.invSrc,
                                             r.useDst, r.invDst, r.dstAlpha, false);
        EXPECT_EQ(RIP::RIPFloatCombine::GetFloatCombineProc(),
                  CombineProcedure(RIP::CombineFamily::overlay, r.expected));
    }
    // Compares with a procedure given by name, so this result does not depend on the
    // CombineProcedure look-up used in the loop.
    RIP::RIPFloatCombine::float_combine_setup(0x8000, false, alg_hard_light, false, false, true, true,
                                         false, false);
    ExpectEverySlot(RIP::RIP_fc_hard_light_unmask_inv);
}

// A number that names no method (a damaged document) is rejected where it is set: the slots
// get the procedure that changes nothing, never a stale or null one.
TEST_F(CombineSetup, UnknownMethodIsRejected) {
    // Covers the four gaps between valid numbers, the first number past the last method, a
    // negative one and two large ones.
    for (short method : {short(7), short(10), short(16), short(20), short(26), short(-1),
                         short(255), short(32767)}) {
        SCOPED_TRACE(method);
        // The previous pass left zero_opacity in the slots. Starting again from new slots means
        // the procedure found below was put there by this rejected call.
        RIP::RIPFloatCombine::FinalizeFloatCombine();
        RIP::RIPFloatCombine::InitializeFloatCombine();
        // A rejected method still stores the opacity it was given; only the procedure is replaced.
        EXPECT_FALSE(Setup(0x8000, method));
        ExpectEverySlot(RIP::RIP_fc_zero_opacity);
        for (unsigned short op : SlotOpacities())
            EXPECT_EQ(op, 0x8000);

        // After a valid layer, too.
        EXPECT_TRUE(Setup(0x8000, alg_screen));
        // Screen has just been set, so a rejected call that returned without writing would leave
        // its procedure in the slots and fail here.
        EXPECT_FALSE(Setup(0xFFFF, method));
        ExpectEverySlot(RIP::RIP_fc_zero_opacity);
        EXPECT_FALSE(RIP::RIPFloatCombine::float_combine_setup_shapes(0x4000, method));
        ExpectEverySlot(RIP::RIP_fc_zero_opacity);
    }
    // The view mask does not depend on the method and is still shown.
    EXPECT_FALSE(RIP::RIPFloatCombine::float_combine_setup(0xFFFF, true, 7, false, false, false, false,
                                                      false, false));
    ExpectEverySlot(RIP::RIP_fc_max_viewmask_flat);
}

// Set-up for shapes takes only an opacity and a method. The accepted methods tried here at
// non-zero opacity all get mask_flat, with the same step from opacity to max at 0xFFFF as for
// layers.
TEST_F(CombineSetup, Shapes) {
    EXPECT_TRUE(RIP::RIPFloatCombine::float_combine_setup_shapes(0xFFFF, alg_normal));
    ExpectEverySlot(RIP::RIP_fc_max_mask_flat);
    EXPECT_TRUE(RIP::RIPFloatCombine::float_combine_setup_shapes(0x1234, alg_opacity));
    ExpectEverySlot(RIP::RIP_fc_opacity_mask_flat);
    for (unsigned short op : SlotOpacities())
        EXPECT_EQ(op, 0x1234);
    EXPECT_TRUE(RIP::RIPFloatCombine::float_combine_setup_shapes(0xFFFF, alg_soft_light));
    ExpectEverySlot(RIP::RIP_fc_soft_light_mask_flat);
    EXPECT_TRUE(RIP::RIPFloatCombine::float_combine_setup_shapes(0, alg_soft_light));
    ExpectEverySlot(RIP::RIP_fc_zero_opacity);
    // Gel cover is not available to shapes.
    EXPECT_FALSE(RIP::RIPFloatCombine::float_combine_setup_shapes(0x8000, alg_gelcover));
    ExpectEverySlot(RIP::RIP_fc_zero_opacity);
    for (unsigned short op : SlotOpacities())
        EXPECT_EQ(op, 0x8000);
    // A dissolve shape gets no coordinate callback: it works from the position last set.
    RIP::RIPFloatCombine::float_combine_setup_shapes(0x8000, alg_dissolve);
    ExpectEverySlot(RIP::RIP_fc_dissolve_mask_flat);
    // Called outside a region, this sets the position in all four slots. The coordinates (100, 7)
    // that follow have no callback to receive them, so (5, 6) must remain.
    RIP::SetDissolvePosition(5, 6);
    RIP::RIPFloatCombine::SetCombineCoordinates(100, 7);
    for (auto pos : SlotDissolvePositions())
        EXPECT_EQ(pos, std::make_pair(5, 6));
}

// Setting up a dissolve layer installs the callback through which SetCombineCoordinates moves the
// position. Outside a region it moves all four slots, and ResetDissolveSeed returns them to (1,
// 1).
TEST_F(CombineSetup, DissolveCoordinates) {
    Setup(0x8000, alg_dissolve);
    ExpectEverySlot(RIP::RIP_fc_dissolve_unmask_flat);
    RIP::RIPFloatCombine::SetCombineCoordinates(100, 7);
    for (auto pos : SlotDissolvePositions())
        EXPECT_EQ(pos, std::make_pair(100, 7));
    RIP::RIPFloatCombine::ResetDissolveSeed();
    for (auto pos : SlotDissolvePositions())
        EXPECT_EQ(pos, std::make_pair(1, 1));

    // Another method clears the callback.
    Setup(0x8000, alg_darken);
    // If the dissolve callback had survived the change of method, the positions would now be (100,
    // 7) and not the (1, 1) left by the reset.
    RIP::RIPFloatCombine::SetCombineCoordinates(100, 7);
    for (auto pos : SlotDissolvePositions())
        EXPECT_EQ(pos, std::make_pair(1, 1));
}

// Inside a region each thread sets up, reads and sets only its own slot; outside, the setters
// write every slot.
TEST_F(CombineSetup, SlotsInsideAndOutsideParallelRegions) {
    // Indexed by thread number; only thread 1 gets dissolve.
    const short methods[kThreads] = {alg_screen, alg_dissolve, alg_hue, alg_difference};
    std::array<int, kThreads> threads{};
#pragma omp parallel num_threads(kThreads)
    {
        int t = omp_get_thread_num();
        // The team size is recorded here and asserted after the region, because ASSERT_EQ returns
        // from the function on failure and a parallel region may not be left that way.
        threads[t] = omp_get_num_threads();
        // Each thread passes its own opacity, from 0x1000 for thread 0 to 0x4000 for thread 3, so
        // a write to the wrong slot shows up as a wrong value.
        Setup(uint16_t(0x1000 * (t + 1)), methods[t]);
        RIP::RIPFloatCombine::SetCombineCoordinates(10 * t, t);
    }
    for (int n : threads)
        ASSERT_EQ(n, kThreads);
    // Slots go by thread number, so a later region with the same team size reads back what this
    // one stored.
    auto procs = SlotProcs();
    EXPECT_EQ(procs[0], RIP::RIP_fc_screen_unmask_flat);
    EXPECT_EQ(procs[1], RIP::RIP_fc_dissolve_unmask_flat);
    EXPECT_EQ(procs[2], RIP::RIP_fc_hue_unmask_flat);
    EXPECT_EQ(procs[3], RIP::RIP_fc_difference_unmask_flat);
    auto ops = SlotOpacities();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(ops[t], 0x1000 * (t + 1));
    // Only the dissolve slot had a callback, and it moved only its own position.
    auto pos = SlotDissolvePositions();
    EXPECT_EQ(pos[0], std::make_pair(1, 1));
    // Thread 1 passed (10 * 1, 1), and its callback stored exactly that.
    EXPECT_EQ(pos[1], std::make_pair(10, 1));
    EXPECT_EQ(pos[2], std::make_pair(1, 1));

#pragma omp parallel num_threads(kThreads)
    {
        int t = omp_get_thread_num();
        RIP::RIPFloatCombine::SetFloatCombineOpacity(uint16_t(t + 1));
        // The setter takes null as it stands, so thread 3's difference procedure must be gone
        // afterwards, while thread 2 ends with zero_opacity.
        RIP::RIPFloatCombine::SetFloatCombineProc(t == 2 ? RIP::RIP_fc_zero_opacity : nullptr);
    }
    ops = SlotOpacities();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(ops[t], t + 1);
    procs = SlotProcs();
    EXPECT_EQ(procs[2], RIP::RIP_fc_zero_opacity);
    EXPECT_EQ(procs[3], nullptr);

    // The same two setters, now called outside a region, must overwrite the differing values that
    // the threads left in their slots.
    RIP::RIPFloatCombine::SetFloatCombineOpacity(0x4242);
    RIP::RIPFloatCombine::SetFloatCombineProc(RIP::RIP_fc_lighten_mask_inv);
    for (unsigned short op : SlotOpacities())
        EXPECT_EQ(op, 0x4242);
    ExpectEverySlot(RIP::RIP_fc_lighten_mask_inv);
}

// Rows of a dissolve layer composited by OpenMP workers at once give the same picture as one
// thread: each thread keeps its own dissolve position.
TEST_F(CombineSetup, DissolveOnManyThreads) {
    constexpr int kWidth = 700, kHeight = 96;
    std::vector<unsigned int> layer(kWidth * kHeight), serial(kWidth * kHeight);
    for (int i = 0; i < kWidth * kHeight; ++i) {
        // Since 7 and 256 have no common factor, the top byte runs through all 256 values before
        // repeating, over a constant white.
        layer[i] = (unsigned(i * 7) & 0xFF) << 24 | 0x00FFFFFFu;
        serial[i] = 0x00000000u;
    }
    std::vector<unsigned int> parallel = serial;
    // Called before any region so that all four slots receive the procedure and the callback; the
    // workers below only read them.
    ASSERT_TRUE(RIP::RIPFloatCombine::float_combine_setup(0xC000, false, alg_dissolve, true, false,
                                                     false, false, false, false));
    // The reference picture: one thread draws each row as a single span, after placing the
    // position at its start.
    for (int row = 0; row < kHeight; ++row) {
        RIP::RIPFloatCombine::SetCombineCoordinates(0, row);
        RIP::RIPFloatCombine::GetFloatCombineProc()(&serial[row * kWidth], &layer[row * kWidth], kWidth);
    }
    for (int round = 0; round < 4; ++round) {
        std::fill(parallel.begin(), parallel.end(), 0u);
#pragma omp parallel for num_threads(kThreads) schedule(static, 1)
        // With a static schedule and a chunk of one, row r goes to thread r % 4, so neighbouring
        // rows are drawn by different threads. Rows do not overlap in the buffer, which leaves the
        // slots as the state that must be kept apart.
        for (int row = 0; row < kHeight; ++row) {
            RIP::RIPCombineProc proc = RIP::RIPFloatCombine::GetFloatCombineProc();
            // Two spans per row, cut in the middle.
            RIP::RIPFloatCombine::SetCombineCoordinates(0, row);
            proc(&parallel[row * kWidth], &layer[row * kWidth], 300);
            // The second span covers the remaining 400 pixels and must be told that it starts at x
            // = 300. The result has to equal the undivided serial row, so the pattern may depend
            // on the position but not on where a row is cut.
            RIP::RIPFloatCombine::SetCombineCoordinates(300, row);
            proc(&parallel[row * kWidth + 300], &layer[row * kWidth + 300], kWidth - 300);
        }
        ASSERT_EQ(parallel, serial) << "round " << round;
    }
}

// Every procedure of every family changes only the first count pixels, and nothing at a
// count of 0 or less.
TEST_F(CombineSetup, EveryProcedureKeepsToItsCount) {
    // The procedures take no opacity argument, so it is placed in the slots directly; no set-up
    // call is made in this test.
    RIP::RIPFloatCombine::SetFloatCombineOpacity(0xC000);
    std::set<RIP::RIPCombineProc> distinct;
    for (int f = 0; f < RIP::kCombineFamilyCount; ++f) {
        for (int v = 0; v < RIP::kCombineVariantCount; ++v) {
            RIP::RIPCombineProc proc = CombineProcedure(RIP::CombineFamily(f), RIP::CombineVariant(v));
            SCOPED_TRACE(testing::Message() << CombineFamilyName(RIP::CombineFamily(f)) << " "
                                            << CombineVariantName(RIP::CombineVariant(v)));
            ASSERT_NE(proc, nullptr);
            // Collects the addresses so that the count after the loops can show that no two table
            // entries share a procedure, apart from the one that max borrows: 21 * 10 - 1 = 209.
            distinct.insert(proc);
            unsigned int src[8], dst[8], before[8];
            for (int i = 0; i < 8; ++i) {
                // The colour part peaks at 0x00810180 for i = 7, so it never carries into the top
                // byte, which runs from 0 to 210 in steps of 30.
                src[i] = (0x00102030u * unsigned(i + 1)) | (unsigned(i * 30) << 24);
                dst[i] = before[i] =
                    (0x00F0E0D0u - 0x00101010u * unsigned(i)) | (unsigned(255 - i * 20) << 24);
            }
            proc(dst, src, 0);
            proc(dst, src, -3);
            EXPECT_EQ(std::memcmp(dst, before, sizeof dst), 0);
            // Pixels 5 to 7 lie past the count and must keep their values. What happens to the
            // first five is not checked here.
            proc(dst, src, 5);
            for (int i = 5; i < 8; ++i)
                EXPECT_EQ(dst[i], before[i]);
        }
    }
    // 21 families of ten, less the borrowed floating-point entry of `max`.
    EXPECT_EQ(distinct.size(), size_t(RIP::kCombineFamilyCount * RIP::kCombineVariantCount - 1));
    EXPECT_EQ(CombineProcedure(RIP::CombineFamily::max, V::mask_flat_alpha),
              RIP::RIP_fc_opacity_mask_flat_alpha);
    EXPECT_EQ(CombineProcedure(RIP::CombineFamily::soft_light, V::invmask_norm),
              RIP::RIP_fc_soft_light_invmask_norm);
    EXPECT_EQ(CombineProcedure(RIP::CombineFamily::gelcover, V::unmask_inv), RIP::RIP_fc_gelcover_unmask_inv);
}

TEST(CombineMethodTable, TextForms) {
    // The index is the method number, and null marks a number without a method. The loop below
    // reads up to kLastLayerCombine, so a new last method needs an entry here or the read runs
    // past the end.
    const char* const names[] = {"alg_opacity",
                                 "alg_dye_absorption",
                                 "alg_replace_chroma",
                                 "alg_reverse_out",
                                 "alg_multiply_down",
                                 "alg_z_buffer",
                                 "alg_pseudocolor",
                                 nullptr,
                                 "alg_normal",
                                 "alg_dissolve",
                                 nullptr,
                                 "alg_multiply",
                                 "alg_screen",
                                 "alg_overlay",
                                 "alg_soft_light",
                                 "alg_hard_light",
                                 nullptr,
                                 "alg_darken",
                                 "alg_lighten",
                                 "alg_difference",
                                 nullptr,
                                 "alg_hue",
                                 "alg_saturation",
                                 "alg_color",
                                 "alg_luminosity",
                                 "alg_gelcover"};
    for (short m = 0; m <= kLastLayerCombine; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(IsLayerCombine(m), names[m] != nullptr);
        if (names[m] == nullptr) {
            EXPECT_EQ(LayerCombineText(m), nullptr);
            continue;
        }
        EXPECT_STREQ(LayerCombineText(m), names[m]);
        // Starts as the last method, so for the numbers before it a parse that succeeds without
        // writing its result is caught.
        LayerCombine parsed = alg_gelcover;
        EXPECT_TRUE(LayerCombineFromText(names[m], parsed));
        EXPECT_EQ(parsed, m);
    }
    // A failed parse, whether from an unknown name or a null pointer, must return false and leave
    // the caller's value as it was.
    LayerCombine untouched = alg_hue;
    EXPECT_FALSE(LayerCombineFromText("alg_nothing", untouched));
    EXPECT_FALSE(LayerCombineFromText(nullptr, untouched));
    EXPECT_EQ(untouched, alg_hue);
    EXPECT_FALSE(IsLayerCombine(-1));
    EXPECT_FALSE(IsLayerCombine(26));
    EXPECT_EQ(LayerCombineText(26), nullptr);
}

} // namespace
