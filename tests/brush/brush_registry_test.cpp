// The registry of media tool instances: made through the registered
// factories, one instance per painting thread and kind; selection by dab
// type; set-up of the selected tools; the colour change reaching them; the
// check that a stroke's clone and grain buffers exist.
#include <gtest/gtest.h>

#include <vector>

#include "brush/engine/be_random_data.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/drop_stores.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/method_table.h"
#include "brush/engine/pen_set.h"
#include "brush/engine/store_procs.h"
#include "platform/classic/memory.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"
#include "utility/memory_blocks.h"
#include "utility/random.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace {

// A tool that counts its set-ups and answers with a chosen result.
class CountingTool : public Brush::CBrush {
public:
    // The counters are static because the registry makes the tools through factories and the test
    // never creates one itself. SetUp must therefore clear them before each test.
    CountingTool(Brush::CBrushType t, Brush::CBrushGlobals* g) : CBrush(t, g) { ++made; }
    ~CountingTool() override { ++deleted; }
    int SetUpTool() override {
        // The tool is noted before the result is returned, so a tool that reports a failure also
        // appears in the order.
        order.push_back(this);
        return result;
    }
    void SetUpToolStroke(Picture::picture* p, Picture::canvas* c, mask_entry* m) override {
        target = p;
        target_canvas = c;
        mask = m;
    }
    void PaintVector(int, Brush::BrushTrackingState*, Brush::BrushTrackingState*, bool,
                     Brush::BlendMode, bool, Brush::BrushTrackingState*,
                     Brush::PaintVectorArgs&) override {}
    void EndStroke(Utility::CRect&) override {}
    // The colour is read from the shared globals and not kept in the tool, so a test can see
    // through any instance whether a colour change arrived.
    CPixel GetColor() override { return CPixel(globals->color); }
    void SetColor(CPixel) override {}
    void Reset(int s) override { reset_seed = s; }

    // SetUpTool returns this value: 0 counts as success, and any other value stops
    // SetUpAllBrushes.
    int result = 0;
    // Stays 0 until Reset is called. Stroke seeds are at least 1, so 0 can only mean that the tool
    // was not reseeded.
    int reset_seed = 0;
    static inline int made = 0, deleted = 0;
    static inline std::vector<Brush::CBrush*> order;
};

Brush::CBrush* make_counting(Brush::CBrushType t, Brush::CBrushGlobals* g) {
    // The registry takes ownership: rebuilding or disposing it deletes the instance, which the
    // deleted counter confirms.
    return new CountingTool(t, g);
}

// The same tool declaring that its Reset has nothing to reseed.
class QuietTool : public CountingTool {
public:
    using CountingTool::CountingTool;
    // Returning false makes the start of a stroke pass this tool by, so its Reset is not called.
    bool KeepsRandomState() const override { return false; }
};

Brush::CBrush* make_quiet(Brush::CBrushType t, Brush::CBrushGlobals* g) { return new QuietTool(t, g); }

class BrushRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        CountingTool::made = CountingTool::deleted = 0;
        // The list holds plain pointers to tools that an earlier test has already had deleted, so
        // it is emptied before they could be compared again.
        CountingTool::order.clear();
    }
    void TearDown() override {
        // The tools go first, while the engine state that their globals point to is still in
        // place. The factories, buffers and engine state follow, so that nothing registered here
        // serves the next test.
        Brush::CBrushDispose();
        for (int k = 0; k < Brush::kBrushTypeCount; ++k)
            register_brush_factory(Brush::ActiveBrushOwner::get().engine(), Brush::CBrushType(k),
                                   nullptr);
        Brush::deallocate_brush_buffers(engine());
        // The binding may still hold one of the store procedures a test put there, so it is
        // emptied along with the buffers.
        engine().stroke.binding.store = nullptr;
        orvella_test::ResetEngineAndBrush();
        Brush::pen_set() = Brush::built_pen_set{};
    }
};

TEST_F(BrushRegistryTest, EachKindServesItsMediaDabType) {
    // The index is the tool kind and the value its dab type. The order is not ascending: kind 5
    // serves type 18 while kind 6 serves type 10, so the kind can't be found by counting dab
    // types.
    const int dab_of_kind[Brush::kBrushTypeCount] = {8,  9,  13, 14, 16, 18, 10, 11, 15, 20, 21, 22,
                                                     23, 24, 26, 27, 28, 29, 30, 32, 33, 34, 36, 37,
                                                     38, 40, 41, 42, 44, 45, 46, 48, 49, 50, 52};
    for (int k = 0; k < Brush::kBrushTypeCount; ++k)
        EXPECT_EQ(Brush::brush_type_for_dab_type(dab_of_kind[k]), k);
    // Types between and beyond the media ones answer -1, which callers must test for before using
    // the result as an index.
    for (int dab : {0, 1, 3, 7, 12, 17, 19, 25, 31, 35, 39, 43, 47, 51, 53, -1})
        EXPECT_EQ(Brush::brush_type_for_dab_type(dab), -1) << dab;
}

TEST_F(BrushRegistryTest, WithoutFactoriesEveryEntryIsEmptyAndNothingIsSetUp) {
    // Having no factory is not a failure: the registry and its globals are still built, and only
    // the entries for tools stay null.
    ASSERT_TRUE(CBrushInit(Brush::ActiveBrushOwner::get().engine()));
    ASSERT_NE(Brush::glbCBrush, nullptr);
    // glbCBrush is a pointer to the globals pointer, so one dereference must lead to the same
    // object as pfBrushGlobals.
    ASSERT_EQ(*Brush::glbCBrush, Brush::pfBrushGlobals);
    EXPECT_EQ(Brush::pfBrushGlobals->color, 0u);
    EXPECT_NE(Brush::pfBrushGlobals->random, nullptr);
    // The tools are made with the point set of the engine they serve.
    EXPECT_EQ(Brush::pfBrushGlobals->speckles, &engine().speckles);
    // The table is indexed by painting thread first and by tool kind second.
    for (int slot = 0; slot < Brush::kBrushThreadSlots; ++slot)
        for (int k = 0; k < Brush::kBrushTypeCount; ++k)
            ASSERT_EQ(Brush::pfBrushes[slot][k], nullptr);
    Brush::ActiveBrushOwner::get().engine().brushes.rendered_brush_update(
        Brush::ActiveBrushOwner::get().brush(), 8, 0);
    for (Brush::CBrush* b : Brush::pfBrushGlobals->brushes)
        EXPECT_EQ(b, nullptr);
    // Empty slots are skipped rather than reported, so a selection without any tool counts as
    // success.
    EXPECT_EQ(Brush::ActiveBrushOwner::get().engine().brushes.SetUpAllBrushes(
                  Brush::ActiveBrushOwner::get().brush()),
              0);
    // A media variant's colour change copes with the empty registry.
    active_brush().bdef.dab_type = 8;
    // Type 8 takes the path that also sets the tools up again, which has to skip the null entries
    // and still store the colour.
    active_brush().BSR.cur_color = 0x00102030u;
    brush_color_change(engine(), active_brush());
    EXPECT_EQ(Brush::pfBrushGlobals->color, 0x00102030u);
}

TEST_F(BrushRegistryTest, RegisteredKindsGetOneInstancePerThreadSlot) {
    register_brush_factory(Brush::ActiveBrushOwner::get().engine(), 0, make_counting);
    register_brush_factory(Brush::ActiveBrushOwner::get().engine(), 5, make_counting);
    ASSERT_TRUE(CBrushInit(Brush::ActiveBrushOwner::get().engine()));
    // Two registered kinds with one instance for each thread slot. Kinds without a factory add
    // nothing to the count.
    EXPECT_EQ(CountingTool::made, 2 * Brush::kBrushThreadSlots);
    for (int slot = 0; slot < Brush::kBrushThreadSlots; ++slot) {
        ASSERT_NE(Brush::pfBrushes[slot][0], nullptr);
        EXPECT_EQ(Brush::pfBrushes[slot][0]->type, 0);
        EXPECT_EQ(Brush::pfBrushes[slot][5]->type, 5);
        EXPECT_EQ(Brush::pfBrushes[slot][0]->globals, Brush::pfBrushGlobals);
        EXPECT_EQ(Brush::pfBrushes[slot][1], nullptr);
        if (slot > 0) {
            // Threads paint at the same time, so two slots must not share a tool and its state.
            EXPECT_NE(Brush::pfBrushes[slot][0], Brush::pfBrushes[slot - 1][0]);
        }
    }
    // Selection follows the dab type in every slot; dab types without a
    // tool select none.
    Brush::ActiveBrushOwner::get().engine().brushes.rendered_brush_update(
        Brush::ActiveBrushOwner::get().brush(), 18, 0);
    for (int slot = 0; slot < Brush::kBrushThreadSlots; ++slot)
        EXPECT_EQ(Brush::pfBrushGlobals->brushes[slot], Brush::pfBrushes[slot][5]);
    // Type 9 belongs to kind 1, which has no factory here. The selection must become null and not
    // keep the kind 5 tools chosen just before.
    Brush::ActiveBrushOwner::get().engine().brushes.rendered_brush_update(
        Brush::ActiveBrushOwner::get().brush(), 9, 0);
    for (Brush::CBrush* b : Brush::pfBrushGlobals->brushes)
        EXPECT_EQ(b, nullptr);
    Brush::ActiveBrushOwner::get().engine().brushes.rendered_brush_update(
        Brush::ActiveBrushOwner::get().brush(), 8, 0);
    EXPECT_EQ(Brush::pfBrushGlobals->brushes[3], Brush::pfBrushes[3][0]);

    // Building again replaces every instance.
    ASSERT_TRUE(CBrushInit(Brush::ActiveBrushOwner::get().engine()));
    // Only the first set has been deleted at this point. The selection pointed into that set, so
    // it must be cleared too or it would be left dangling.
    EXPECT_EQ(CountingTool::deleted, 2 * Brush::kBrushThreadSlots);
    EXPECT_EQ(Brush::pfBrushGlobals->brushes[3], nullptr);
    Brush::CBrushDispose();
    // The second build made as many tools as the first, so both sets together give four times the
    // slot count. TearDown disposes once more, so a call on an already disposed registry has to be
    // harmless.
    EXPECT_EQ(CountingTool::deleted, 4 * Brush::kBrushThreadSlots);
    EXPECT_EQ(Brush::glbCBrush, nullptr);
    EXPECT_EQ(Brush::pfBrushes, nullptr);
}

TEST_F(BrushRegistryTest, SetUpOfAllToolsStopsAtTheFirstFailure) {
    register_brush_factory(Brush::ActiveBrushOwner::get().engine(), 0, make_counting);
    ASSERT_TRUE(CBrushInit(Brush::ActiveBrushOwner::get().engine()));
    Brush::ActiveBrushOwner::get().engine().brushes.rendered_brush_update(
        Brush::ActiveBrushOwner::get().brush(), 8, 0);
    CountingTool::order.clear(); // the selection set each tool up once
    // Only the selection loses this entry. The instance stays in pfBrushes[1][0] and is still
    // deleted with the registry.
    Brush::pfBrushGlobals->brushes[1] = nullptr; // an empty slot is skipped
    // The cast holds because make_counting is the only factory registered in this test.
    static_cast<CountingTool*>(Brush::pfBrushGlobals->brushes[4])->result = 7;
    EXPECT_EQ(Brush::ActiveBrushOwner::get().engine().brushes.SetUpAllBrushes(
                  Brush::ActiveBrushOwner::get().brush()),
              7);
    // Slots 0, 2, 3 and 4 are set up in that order. Slot 1 is empty, and slot 4 answers 7, which
    // ends the run and becomes the result, so later slots are not reached.
    ASSERT_EQ(CountingTool::order.size(), 4u);
    EXPECT_EQ(CountingTool::order[0], Brush::pfBrushes[0][0]);
    EXPECT_EQ(CountingTool::order[1], Brush::pfBrushes[2][0]);
    EXPECT_EQ(CountingTool::order[3], Brush::pfBrushes[4][0]);
}

TEST_F(BrushRegistryTest, ColourChangeReachesTheToolsOfMediaVariantsOnly) {
    register_brush_factory(Brush::ActiveBrushOwner::get().engine(), 0, make_counting);
    ASSERT_TRUE(CBrushInit(Brush::ActiveBrushOwner::get().engine()));
    Brush::ActiveBrushOwner::get().engine().brushes.rendered_brush_update(
        Brush::ActiveBrushOwner::get().brush(), 8, 0);
    // Selecting the tools has already set each of them up, and those entries would hide whether
    // the colour change does so.
    CountingTool::order.clear();
    active_brush().BSR.cur_color = 0x00AABBCCu;
    active_brush().bdef.dab_type = 0; // a classic dab: the tools take the colour only
    // The kind 0 tools stay selected although the dab type is now 0, since only
    // rendered_brush_update changes the selection. An empty order therefore shows that the tools
    // were left alone, not that there were none.
    brush_color_change(engine(), active_brush());
    EXPECT_EQ(Brush::pfBrushGlobals->color, 0x00AABBCCu);
    EXPECT_EQ(Brush::pfBrushGlobals->brushes[0]->GetColor(), CPixel(0x00AABBCCu));
    EXPECT_TRUE(CountingTool::order.empty());
    active_brush().bdef.dab_type = 8;
    active_brush().BSR.cur_color = 0x00010203u;
    brush_color_change(engine(), active_brush());
    EXPECT_EQ(Brush::pfBrushGlobals->color, 0x00010203u);
    // For a media dab type the tool in every slot is set up again once, because its set-up may
    // depend on the colour.
    EXPECT_EQ(CountingTool::order.size(), size_t(Brush::kBrushThreadSlots));
}

// Serves only as an address that differs from those of the clone and grain stores. The test
// compares it and does not paint with it.
void other_store(Brush::stroke_context&, Brush::pen_header*, Point, int*, Picture::picture*,
                 Brush::brush_state_record*) {}

TEST_F(BrushRegistryTest, StrokesNeedingMissingCloneOrGrainBuffersAreRefused) {
    const Brush::store_proc grain_store = &Brush::dirgrain_store;
    const Brush::store_proc clone = &Brush::clone_store;
    const Brush::store_proc clone_depth = &Brush::clone_depth_store;
    struct Case {
        Brush::store_proc store;
        int dab_type, stroke_type;
        bool second_grain_buffer, buffers, expected;
    };
    // A buffer is demanded only when the store procedure reads one and the stroke is neither an
    // image hose stroke nor a media dab. A null store needs none. The clone store therefore
    // appears refused with dab type 0 and accepted with stroke type 3 or dab type 8.
    const Case cases[] = {
        // No buffers at all.
        {clone, 0, 0, false, false, false},
        {clone_depth, 1, 0, false, false, false},
        {grain_store, 3, 0, false, false, false},
        {clone, 0, 3, false, false, true},       // image hose strokes
        {clone, 8, 0, false, false, true},       // media dabs
        {other_store, 0, 0, false, false, true}, // stores without buffers
        {nullptr, 0, 0, false, false, true},
        // Buffers made.
        {clone, 0, 0, false, true, true},
        {grain_store, 0, 0, true, true, true},
    };
    for (const Case& c : cases) {
        engine().stroke.binding.store = c.store;
        active_brush().bdef.dab_type = c.dab_type;
        active_brush().bdef.stroke_type = int16_t(c.stroke_type);
        active_brush().BSR.use_second_grain_buffer = c.second_grain_buffer;
        // The clone buffer size is set before the allocation below, and 8 by 8 keeps it small.
        Brush::pen_set().clone_buf_height = Brush::pen_set().clone_buf_width = 8;
        if (c.buffers)
            ASSERT_TRUE(Brush::allocate_brush_buffers(engine()));
        else
            Brush::deallocate_brush_buffers(engine());
        EXPECT_EQ(test_brush_buffers_allocated(engine(), active_brush()), c.expected)
            << c.dab_type << " " << c.stroke_type << " " << c.buffers;
    }
    // The per-thread buffers exist but the second grain buffer does not.
    ASSERT_TRUE(Brush::allocate_brush_buffers(engine()));
    Utility::DisposeMappedBlock(Brush::g_brush_buffers().clone_buf2);
    // The pointer is cleared after the release, so that the deallocation in TearDown does not meet
    // a block that is already gone.
    Brush::g_brush_buffers().clone_buf2 = nullptr;
    engine().stroke.binding.store = grain_store;
    active_brush().bdef.dab_type = 0;
    active_brush().bdef.stroke_type = 0;
    active_brush().BSR.use_second_grain_buffer = 1;
    // The grain store with its flag set needs clone_buf2, so the buffers that remain are not
    // enough. With the flag cleared, the same store passes without it.
    EXPECT_FALSE(test_brush_buffers_allocated(engine(), active_brush()));
    active_brush().BSR.use_second_grain_buffer = 0;
    EXPECT_TRUE(test_brush_buffers_allocated(engine(), active_brush()));
    engine().stroke.binding.store = clone;
    EXPECT_TRUE(test_brush_buffers_allocated(engine(), active_brush()));
}

} // namespace

// A stroke's random draws come from a seed made of the document and the
// stroke, never the clock: the same stroke on the same document gets the
// same seeds (its tools reseeded, the engine stream and each dab's seed),
// and another stroke or document other ones.
TEST_F(BrushRegistryTest, AStrokeSeedsItsRandomDrawsFromTheDocumentAndTheStroke) {
    // Kinds 0 and 34 are the ends of the range, so a reseeding loop that stops one short is
    // noticed. Kind 7 lies between them and must be passed over.
    register_brush_factory(Brush::ActiveBrushOwner::get().engine(), 0, make_counting);
    register_brush_factory(Brush::ActiveBrushOwner::get().engine(), 7, make_quiet);
    register_brush_factory(Brush::ActiveBrushOwner::get().engine(), 34, make_counting);
    ASSERT_TRUE(CBrushInit(Brush::ActiveBrushOwner::get().engine()));
    struct Stroke {
        int program_seed, width, height;
        int32_t x, y;
    };
    // Everything random that a stroke depends on. The defaulted comparison covers all four
    // members, including each dab seed in order.
    struct Seeds {
        int32_t stroke, engine, shared;
        std::vector<int32_t> dabs;
        bool operator==(const Seeds&) const = default;
    };
    Brush::IStrokeMotionHost host; // the headless default
    auto begin = [&](const Stroke& s) {
        // The order matters: the program seed is set, the streams restart from it, and only then
        // does the stroke derive its own seed from both the document and the first point.
        Utility::seed = s.program_seed;
        Utility::random_going = true;
        Brush::restart_brush_random_streams(engine()); // as a start_random line does
        Brush::strokeRandomSeeds().begin_stroke(s.width, s.height, s.x, s.y);
        // The engine seed is copied before any dab seed is requested, so that it shows the state
        // at the start of the stroke.
        Seeds out{Brush::strokeRandomSeeds().stroke_seed(),
                  Utility::eng_seed,
                  Brush::pfBrushGlobals->random->seed,
                  {}};
        // Every slot's tools with random state of their own, of the first
        // and the last kind; a tool with none is left alone.
        for (int slot = 0; slot < Brush::kBrushThreadSlots; ++slot) {
            EXPECT_EQ(static_cast<CountingTool*>(Brush::pfBrushes[slot][0])->reset_seed, out.stroke)
                << slot;
            EXPECT_EQ(static_cast<CountingTool*>(Brush::pfBrushes[slot][34])->reset_seed, out.stroke)
                << slot;
            EXPECT_EQ(static_cast<CountingTool*>(Brush::pfBrushes[slot][7])->reset_seed, 0) << slot;
        }
        // The dab seeds are taken last. Each request gives a new value, so the four must be drawn
        // in the same order for two strokes to compare equal.
        for (int i = 0; i < 4; ++i)
            out.dabs.push_back(host.dab_seed(engine()));
        return out;
    };
    // The point is in 16.16, here pixel (10, 20) in a document of 64 by 48.
    const Stroke base{99, 64, 48, 10 << 16, 20 << 16};
    const Seeds first = begin(base);
    EXPECT_GE(first.stroke, 1);
    EXPECT_EQ(first.engine, first.stroke);
    for (int32_t d : first.dabs) {
        EXPECT_GE(d, 1);
        // The bound is 2^31 - 2, so both 0 and the largest int32_t are excluded.
        EXPECT_LE(d, 2147483646);
    }
    EXPECT_NE(first.dabs[0], first.dabs[1]) << "each dab has a seed of its own";
    // Another stroke in between changes nothing for the same stroke again.
    begin(Stroke{99, 64, 48, 30 << 16, 20 << 16});
    // Equality after a different stroke shows that no seed carries over from the stroke before, so
    // repainting a stroke doesn't depend on what was painted earlier.
    EXPECT_EQ(begin(base), first);
    const struct {
        const char* what;
        Stroke stroke;
    } others[] = {
        {"another start_random seed", {100, 64, 48, 10 << 16, 20 << 16}},
        {"another document width", {99, 65, 48, 10 << 16, 20 << 16}},
        {"another document height", {99, 64, 49, 10 << 16, 20 << 16}},
        {"another first point", {99, 64, 48, 10 << 16, (20 << 16) + 1}},
    };
    // Each entry changes one input by the least step, down to 1/65536 of a pixel in y, and that
    // alone must give new seeds. The dab lists are compared whole, so one differing seed is
    // enough.
    for (const auto& c : others) {
        const Seeds other = begin(c.stroke);
        EXPECT_NE(other.stroke, first.stroke) << c.what;
        EXPECT_NE(other.dabs, first.dabs) << c.what;
    }
}
