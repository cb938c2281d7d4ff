// The rendered brush on real pictures: a stroke drawn as a ribbon through
// the tool itself and through the engine's stroke entry points, its reports,
// the selection, the colour and depth passes, the well and the clone colour,
// undo, and the same pixels on one thread and on four.
#include <omp.h>

#include <vector>

#include "bristle_fixture.h"
#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_host.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/brush_tool_host.h"
#include "brush/engine/clone_mapping.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/engine_state.h"
#include "brush/media/media_services.h"
#include "brush/media/rendered_brush.h"
#include "support/current_brush.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace bristle_testing {
namespace {

// The top byte is the canvas's mask, zero here for unselected, so tests compare colours through
// 0xFFFFFF.
constexpr uint32_t kPaper = 0x00F0F0F0u;
// Each channel lies at least 48 from the paper's 0xF0, so a tolerance of 40 around the paint
// cannot accept bare paper.
constexpr uint32_t kPaint = 0x00C03010u;

// A host whose strokes keep no undo.
class RenderedNoUndoHost : public IBrushHost {
public:
    // With this host installed a stroke can run without init_undo, as the test of the colour and
    // depth passes does.
    bool main_drawing_undo() override { return false; }
};

// Collects the rectangles the engine reports while it paints. InsideReports searches them to tell
// whether a changed pixel was announced.
class RenderedReportingToolHost : public IBrushToolHost {
public:
    void output_point_update(const Rect& r, short, bool) override { updates.push_back(r); }
    std::vector<Rect> updates;
};

// The undo callback takes no arguments, so the canvas reaches it through this pointer.
// EngineStroke must set it before the stroke starts.
Picture::canvas* g_document = nullptr;
void open_undo() { init_undo(g_document, false, 1, nullptr); }
// Strokes open their undo entry on the test document.
class RenderedUndoHost : public IEngineStrokeHost {
public:
    void start_undo_stroke_start() override { open_undo(); }
};

class RenderedBrushTest : public BristleTest {
protected:
    void SetUp() override {
        BristleTest::SetUp();
        brush_def_record& b = active_brush().bdef;
        // Dab type 18 is the one that maps to kRenderedBrushType.
        b.dab_type = 18;
        // The centre-line test relies on this radius: it expects bare paper 12 pixels to either
        // side of the line.
        b.radius = 8.0f;
        b.min_radius_fraction = 1.0f;
        b.opacity = 1.0f;
        b.profile = 3;
        b.brush_source = 0;
        // Mode 1 paints selected and unselected pixels alike; the selection test overrides it.
        active_brush().BSR.draw_mode = 1;
        g_engine_stroke().do_color = true;
        g_engine_stroke().do_depth = false;
        globals.color = kPaint;
        BrushToolHost::set(&tools);
    }
    void TearDown() override {
        // The host set in SetUp is a member of this fixture and BrushHost may point at a test's
        // local, so both pointers are cleared before another test can reach them.
        BrushToolHost::set(nullptr);
        BrushHost::set(nullptr);
        CBrushDispose();
        // EngineStroke registers a factory for the rendered brush; clearing each type keeps it
        // from carrying over into the next test.
        for (int k = 0; k < kBrushTypeCount; ++k)
            register_brush_factory(ActiveBrushOwner::get().engine(), CBrushType(k), nullptr);
        clear_engine_hosts();
        g_engine_stroke().do_color = true;
        g_engine_stroke().do_depth = false;
        BristleTest::TearDown();
    }

    // Samples of the tool itself along a straight line; the union of what
    // it reported, the end of the stroke included.
    Utility::CRect ToolStroke(CRenderedBrush& tool, Picture::canvas* c, float x0, float y0, float x1, float y1, int count) {
        tool.SetUpStroke(g_engine_stroke(), c, c, nullptr);
        Utility::CRect all;
        all.Nullify();
        // The first rectangle that is not empty replaces the union instead of being added, so the
        // coordinates of an empty one never stretch the result.
        auto join = [&](const Utility::CRect& r) {
            if (r.IsEmpty()) return;
            if (all.IsEmpty())
                all = r;
            else
                all.Add(r);
        };
        OwnedTrackingState prev, cur;
        for (int i = 0; i < count; ++i) {
            // Runs from 0 at the first sample to 1 at the last. A stroke of one sample would
            // divide by zero, so it stays at the start point.
            const float t = count > 1 ? float(i) / float(count - 1) : 0.0f;
            // Positions are 16.16 fixed point: x = 10 becomes 655360. The pressure 0x10000 is 1.0
            // in the same format.
            cur.pnt.x = int32_t((x0 + (x1 - x0) * t) * 65536);
            cur.pnt.y = int32_t((y0 + (y1 - y0) * t) * 65536);
            cur.pnt.pressure = 0x10000;
            cur.pnt.time = i;
            if (i == 0) {
                // The first sample has no predecessor and returns no rectangle, so nothing is
                // joined for it.
                tool.PaintFirstPoint(nullptr, &cur);
            } else {
                Utility::CRect r;
                r.Nullify();
                tool.PaintNextPoint(&prev, &cur, kBlendCover, r);
                join(r);
            }
            // Copied only after the segment is painted, because PaintNextPoint needs both of its
            // ends.
            prev = cur;
        }
        Utility::CRect end;
        tool.EndStroke(end);
        join(end);
        return all;
    }

    // A seeded stroke of `count` points through the engine's entry points
    // with dab type 18, in one undo step.
    void EngineStroke(Picture::canvas* c, int seed, int count = 20) {
        // The context receives the addresses of these two fixture members, not the canvas itself,
        // so they have to stay valid for as long as the engine uses them.
        drawing_picture = c;
        drawing_buffer = c;
        EngineContext context = engine_context();
        // A copy of the current settings, so whatever a test changed beforehand, such as the
        // jitter, goes into BEInit.
        ActiveBrush start = active_brush();
        context.main_drawing_picture = &drawing_picture;
        context.main_drawing_buffer = &drawing_buffer;
        // Static because the pointer stays registered after this method returns, until TearDown
        // clears the engine's hosts.
        static RenderedUndoHost undo_host;
        EngineStrokeHost::set(&undo_host);
        g_document = c;
        BEInit(ActiveBrushOwner::get(), context, start);
        // The factory and the media services are registered before CBrushInit, so that they are in
        // place when it sets up the brushes. pfBrushGlobals is used only after that call has
        // succeeded.
        register_rendered_brush(ActiveBrushOwner::get().engine());
        install_media_services(ActiveBrushOwner::get().engine());
        // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
        ASSERT_TRUE(CBrushInit(ActiveBrushOwner::get().engine()));
        // Two random sources are set from the same seed. Missing either could make two strokes
        // with equal settings differ, and the thread comparison depends on them being equal.
        Seed(seed);
        pfBrushGlobals->random->Reset(seed);
        ActiveBrushOwner::get().engine().brushes.rendered_brush_update(ActiveBrushOwner::get().brush(), 18, kPaint);
        // Checks that the brush in slot 0 really is the rendered one, since another kind could
        // also change pixels and let the tests pass.
        ASSERT_NE(dynamic_cast<CRenderedBrush*>(pfBrushGlobals->brushes[0]), nullptr);
        // Drops the reports of an earlier stroke, so InsideReports answers for this one alone.
        tools.updates.clear();
        StrokeParams params;
        StructuredCloneParams clone;
        const double centre[2] = {c->width / 2.0, c->height / 2.0};
        const double angles[1] = {0.0};
        stroke_context& stroke = ActiveBrushOwner::get().start_stroke();
        for (int i = 0; i < count; ++i) {
            // Needs a count of at least 2, as a single point would divide zero by zero.
            const double t = i / double(count - 1);
            Utility::BrushSavePnt p;
            // The path bends: x runs evenly from 14 to 74 while y follows the square of t from 14
            // to 48. Halfway the point is at 44, 22.5.
            p.x = int32_t((14 + 60 * t) * 65536);
            p.y = int32_t((14 + 34 * t * t) * 65536);
            p.pressure = 0x10000;
            p.time = i;
            if (i == 0)
                BrushEngine_brush_first_point(stroke, &p, params, clone, false, 0, angles, 0.0, centre);
            else
                BrushEngine_brush_next_point(stroke, &p, params, clone, false, 0, angles, 0.0, centre);
        }
        BrushEngine_brush_draw_end(stroke, 0);
        // The undo entry is opened by the host's callback at the start of the stroke, so it is
        // closed only if one is there.
        if (c->get_latest_active_undo()) Picture::done_with_undo();
    }

    // The right and bottom edges count as inside, and one matching rectangle is enough.
    bool InsideReports(int x, int y) const {
        for (const Rect& r : tools.updates)
            if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return true;
        return false;
    }

    // Rows lie one after another, so pixel 48, 30 of a 96 wide picture is entry 30 * 96 + 48 =
    // 2928. The picture supplies only the width; x and y must lie inside it.
    static uint32_t At(const Image& img, const Picture::picture* p, int x, int y) {
        return img[size_t(y) * size_t(p->width) + size_t(x)];
    }

    Picture::picture* drawing_picture = nullptr;
    Picture::canvas* drawing_buffer = nullptr;
    RenderedReportingToolHost tools;
};

TEST_F(RenderedBrushTest, OnlyItsOwnKindMakesATool) {
    std::unique_ptr<CBrush> tool(CRenderedBrush::Create(kRenderedBrushType, &globals));
    EXPECT_NE(dynamic_cast<CRenderedBrush*>(tool.get()), nullptr);
    // A kind that is not its own gives a null pointer rather than a tool of the wrong type.
    for (CBrushType other : {0, 4, 6, 21}) EXPECT_EQ(CRenderedBrush::Create(other, &globals), nullptr) << other;
    EXPECT_EQ(brush_type_for_dab_type(18), kRenderedBrushType);
}

TEST_F(RenderedBrushTest, StrokeLaysTheColourAlongTheLineInsideWhatItReports) {
    Picture::canvas* c = Document(64, 96, kPaper);
    const Image before = ReadAll(c);
    CRenderedBrush tool(kRenderedBrushType, &globals);
    // Driving the tool directly bypasses the engine callback that opens the undo entry, so the
    // test opens and closes it itself.
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    const Utility::CRect r = ToolStroke(tool, c, 10, 30, 85, 30, 12);
    Picture::done_with_undo();
    EXPECT_EQ(tool.mapped_stroke(), nullptr);
    ExpectChangesInside(before, c, r);
    const Image after = ReadAll(c);
    // Close to the paint on the centre line, paper well outside the radius.
    const uint32_t centre = At(after, c, 48, 30);
    // Compares the three colour bytes one by one and leaves out the mask byte. The tolerance
    // allows for paint that does not cover the paper completely.
    for (int sh = 0; sh < 24; sh += 8)
        EXPECT_NEAR(int((centre >> sh) & 0xFF), int((kPaint >> sh) & 0xFF), 40) << sh;
    EXPECT_EQ(At(after, c, 48, 30 + 12) & 0xFFFFFF, kPaper);
    EXPECT_EQ(At(after, c, 48, 30 - 12) & 0xFFFFFF, kPaper);
    EXPECT_EQ(tool.base_color(), CPixel(kPaint)); // no colour variability
}

TEST_F(RenderedBrushTest, EdgeCasesOfTheStroke) {
    Picture::canvas* c = Document(64, 96, kPaper);
    const Image paper = ReadAll(c);
    CRenderedBrush tool(kRenderedBrushType, &globals);
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));

    // A single sample only fills the well.
    EXPECT_TRUE(ToolStroke(tool, c, 30, 30, 30, 30, 1).IsEmpty());
    EXPECT_EQ(ReadAll(c), paper);
    EXPECT_EQ(tool.well_color(), CPixel(kPaint));

    // With neither pass the samples still move the radius and the well on.
    active_brush().bdef.min_radius_fraction = 0.5f;
    active_brush().bdef.radius = 10.0f;
    g_engine_stroke().do_color = false;
    EXPECT_TRUE(ToolStroke(tool, c, 10, 30, 80, 30, 6).IsEmpty());
    EXPECT_EQ(ReadAll(c), paper);
    EXPECT_GT(tool.previous_radius(), 0.0f);
    EXPECT_LE(tool.previous_radius(), 10.0f);
    g_engine_stroke().do_color = true;

    // After the end of a stroke a further sample draws nothing.
    ToolStroke(tool, c, 10, 30, 80, 30, 6);
    const Image painted = ReadAll(c);
    EXPECT_NE(painted, paper);
    OwnedTrackingState a, b;
    // Row 60 is far from the stroke painted on row 30, so any paint from this late sample would
    // land on bare paper and change the picture.
    a.pnt.x = 10 << 16, a.pnt.y = 60 << 16;
    b.pnt.x = 80 << 16, b.pnt.y = 60 << 16;
    Utility::CRect r;
    r.Nullify();
    tool.PaintNextPoint(&a, &b, kBlendCover, r);
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_EQ(ReadAll(c), painted);
    Picture::done_with_undo();
}

TEST_F(RenderedBrushTest, CloneSampleTakesTheSourceColourOrKeepsTheBaseColour) {
    constexpr uint32_t kSource = 0x002080E0u;
    // The source has one colour throughout, so the expected sample does not depend on which of its
    // pixels is read.
    Picture::canvas* source = Document(64, 96, kSource);
    set_identity_mapping(engine());
    struct Case {
        const char* name;
        bool clone_sample;
        bool has_source;
        uint32_t expected;
    } const cases[] = {
        {"clone sample from a source", true, true, kSource},
        {"clone sample with no source", true, false, kPaint},
        {"no clone sample", false, true, kPaint},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        active_brush().bdef.clone_sample = k.clone_sample;
        *engine_context().clone_source = k.has_source ? source : nullptr;
        Picture::canvas* c = Document(64, 96, kPaper);
        CRenderedBrush tool(kRenderedBrushType, &globals);
        ASSERT_TRUE(init_undo(c, false, 1, nullptr));
        ToolStroke(tool, c, 10, 30, 85, 30, 12);
        Picture::done_with_undo();
        // The tool's own colour must match exactly, while the painted pixel below is given a
        // tolerance.
        EXPECT_EQ(tool.current_color().value & 0xFFFFFF, k.expected);
        const uint32_t centre = At(ReadAll(c), c, 48, 30);
        for (int sh = 0; sh < 24; sh += 8)
            EXPECT_NEAR(int((centre >> sh) & 0xFF), int((k.expected >> sh) & 0xFF), 40) << sh;
    }
    *engine_context().clone_source = nullptr;
}

TEST_F(RenderedBrushTest, TheSelectionModeDecidesWherePaintLands) {
    // Mode 2 paints only the selected right half and mode 3 only the unselected left half.
    struct Case {
        uint8_t mode;
        bool left, right;
    } const cases[] = {{1, true, true}, {2, false, true}, {3, true, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.mode));
        Picture::canvas* c = Document(64, 96, kPaper);
        // The canvas's mask byte marks the right half selected.
        for (int y = 0; y < 64; ++y)
            for (int x = 48; x < 96; ++x) SetPixel(c, x, y, 0xFF000000u | kPaper);
        active_brush().BSR.draw_mode = k.mode;
        CRenderedBrush tool(kRenderedBrushType, &globals);
        ASSERT_TRUE(init_undo(c, false, 1, nullptr));
        // The line crosses the boundary at x = 48. The pixels checked, at 24 and 72, are 24 away
        // from it, well beyond the radius of 8, so paint near the boundary cannot decide the
        // result.
        ToolStroke(tool, c, 4, 30, 92, 30, 16);
        Picture::done_with_undo();
        const Image img = ReadAll(c);
        EXPECT_EQ((At(img, c, 24, 30) & 0xFFFFFF) != kPaper, k.left);
        EXPECT_EQ((At(img, c, 72, 30) & 0xFFFFFF) != kPaper, k.right);
    }
}

TEST_F(RenderedBrushTest, PassesFollowTheEngineFlags) {
    struct Case {
        const char* name;
        bool colour, depth;
    } const cases[] = {
        {"colour", true, false}, {"depth", false, true}, {"colour and depth", true, true}, {"neither", false, false}};
    RenderedNoUndoHost host;
    BrushHost::set(&host);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Picture::canvas* c = Document(64, 96, kPaper);
        // The depth pass needs a plane to write to, so each case adds one to its fresh canvas
        // before the first copy of it is read.
        ASSERT_TRUE(Picture::picture_database::new_database(c->depth_db, c, c->width, c->height, 0, RIP::tile_data_pixels, true,
                                                   0, 0));
        // Reads a whole plane row by row into the same layout ReadAll's image has, so before and
        // after compare as plain vectors.
        auto plane = [&](Picture::picture_database& db) {
            Image img(size_t(c->width) * size_t(c->height));
            for (int y = 0; y < c->height; ++y)
                EXPECT_TRUE(tile_store::get_row(db.get(), y, 0, c->width, img.data() + size_t(y) * size_t(c->width)));
            return img;
        };
        const Image colours = ReadAll(c), depth = plane(c->depth_db);
        g_engine_stroke().do_color = k.colour;
        g_engine_stroke().do_depth = k.depth;
        CRenderedBrush tool(kRenderedBrushType, &globals);
        const Utility::CRect r = ToolStroke(tool, c, 10, 30, 85, 40, 12);
        // Each plane must change exactly when its own flag is set, which also shows that one pass
        // does not write into the other's plane.
        EXPECT_EQ(ReadAll(c) != colours, k.colour);
        EXPECT_EQ(plane(c->depth_db) != depth, k.depth);
        // Either pass alone is enough to report an area; only with both off is the union empty.
        EXPECT_EQ(r.IsEmpty(), !k.colour && !k.depth);
    }
}

TEST_F(RenderedBrushTest, EngineStrokePaintsInsideItsReportsAlikeOnOneAndFourThreads) {
    // The thread count is global to the process, so it is saved here and put back at the end for
    // later tests.
    const int threads = omp_get_max_threads();
    active_brush().bdef.h_jitter = 0.2f; // colour variability from the seeded stream
    Image first;
    for (int n : {1, 4}) {
        SCOPED_TRACE(n);
        omp_set_num_threads(n);
        Picture::canvas* c = Document(64, 96, kPaper);
        const Image before = ReadAll(c);
        // Both runs use seed 31 on a fresh canvas, leaving the thread count as the only
        // difference.
        EngineStroke(c, 31);
        const Image after = ReadAll(c);
        int changed = 0, outside = 0;
        for (int y = 0; y < c->height; ++y)
            for (int x = 0; x < c->width; ++x) {
                if (At(before, c, x, y) == At(after, c, x, y)) continue;
                ++changed;
                if (!InsideReports(x, y)) ++outside;
            }
        // Without a minimum of changed pixels, a stroke that painted nothing would pass the check
        // for paint outside the reports.
        EXPECT_GT(changed, 200);
        EXPECT_EQ(outside, 0);
        // The run on one thread comes first and becomes the reference for the run on four.
        if (first.empty())
            first = after;
        else
            EXPECT_TRUE(after == first);
    }
    omp_set_num_threads(threads);
}

TEST_F(RenderedBrushTest, UndoOfAnEngineStrokeRestoresThePicture) {
    Picture::canvas* c = Document(64, 96, kPaper);
    // The stroke crosses this stripe of another colour, so an undo that merely refilled the area
    // with the paper colour would be noticed.
    for (int y = 0; y < 64; ++y)
        for (int x = 40; x < 48; ++x) SetPixel(c, x, y, 0x002040C0u);
    const Image before = ReadAll(c);
    EngineStroke(c, 5);
    EXPECT_NE(ReadAll(c), before);
    Picture::undo(false);
    EXPECT_EQ(ReadAll(c), before);
}

} // namespace
} // namespace bristle_testing
