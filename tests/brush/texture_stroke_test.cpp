// The texture-mapped stroke ribbon on real pictures: segments, bends and
// their fans, radius clamps, the cross-profile, and the same pixels whether
// rows run on worker threads or not.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brush/engine/engine_context.h"
#include "brush/media/texture_stroke.h"
#include "picture/undo_fixture.h"

namespace {

class MappedStrokeTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        saved_def = glbOrvella.bdef;
        glbOrvella.bdef.brush_source = 0;
        glbOrvella.bdef.profile = 3;
    }
    void TearDown() override {
        glbOrvella.bdef = saved_def;
        UndoTest::TearDown();
    }

    // A stroke through `points` at one radius, black and opaque, drawn as
    // one undo step; the union of what it reported changed.
    CRect Stroke(canvas* c, const std::vector<CPoint2D>& points, float radius, bool multicore = true,
                 int* fans = nullptr) {
        std::unique_ptr<CMappedStroke> s(CMappedStroke::Create(c, c, nullptr, CPixel{0}));
        s->warp()->SetMulticore(multicore);
        canvas::SetCanvasMainBuffer(c); // tiles are saved into the current document's entry
        EXPECT_TRUE(init_undo(c, false, 1, nullptr));
        CRect all;
        all.Nullify();
        auto join = [&](const CRect& r) {
            if (r.IsEmpty()) return;
            if (all.IsEmpty())
                all = r;
            else
                all.Add(r);
        };
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            CRect r;
            s->RenderLine(points[i], points[i + 1], radius, radius, 1.0f, 1.0f, CPixel{0}, CPixel{0}, r,
                          false);
            join(r);
        }
        CRect r;
        s->RenderLineEnd(r, false);
        join(r);
        done_with_undo();
        if (fans) *fans = s->fans_drawn();
        return all;
    }

    static unsigned Pixel(picture* p, int x, int y) {
        unsigned v = 0;
        EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), y, x, 1, &v));
        return v;
    }

    brush_def_record saved_def;
};

TEST_F(MappedStrokeTest, StraightSegmentIsDrawnAtItsEndWithTheCrossProfile) {
    canvas* c = Document(120, 200);
    const auto before = Rows(c);
    std::unique_ptr<CMappedStroke> s(CMappedStroke::Create(c, c, nullptr, CPixel{0}));
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    CRect r;
    s->RenderLine({40, 60}, {40, 60}, 10, 10, 1, 1, CPixel{0}, CPixel{0}, r, false);
    EXPECT_TRUE(s->state().first); // a zero-length segment changes nothing
    s->RenderLine({40, 60}, {160, 60}, 10, 10, 1, 1, CPixel{0}, CPixel{0}, r, false);
    EXPECT_TRUE(r.IsEmpty()); // the first segment waits for the next
    EXPECT_EQ(Rows(c), before);
    s->RenderLineEnd(r, false);
    done_with_undo();
    EXPECT_TRUE(s->state().first);
    EXPECT_EQ(s->fans_drawn(), 0);
    ASSERT_FALSE(r.IsEmpty());
    // Darkest on the centre line, fading to the edges, nothing beyond them.
    const int centre = int(Pixel(c, 100, 60) & 0xFF), near = int(Pixel(c, 100, 56) & 0xFF),
              edge = int(Pixel(c, 100, 51) & 0xFF);
    EXPECT_LT(centre, 40);
    EXPECT_LT(centre, near);
    EXPECT_LT(near, edge);
    EXPECT_EQ(Pixel(c, 100, 48), 0x00FFFFFFu);
    EXPECT_EQ(Pixel(c, 100, 72), 0x00FFFFFFu);
    EXPECT_EQ(Pixel(c, 30, 60), 0x00FFFFFFu);
    // Everything painted lies inside the reported rectangle.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x)
            if (Pixel(c, x, y) != 0x00FFFFFFu) {
                ASSERT_TRUE(x >= r.left && x < r.right && y >= r.top && y < r.bottom) << x << "," << y;
            }
    undo(false);
    EXPECT_EQ(Rows(c), before);
}

TEST_F(MappedStrokeTest, OuterBendsGetFansUnlessRadiusChangesFastOnAShallowBend) {
    struct Case {
        const char* name;
        std::vector<CPoint2D> points;
        float r0, r1;
        int fans;
    };
    const Case cases[] = {
        {"straight: no fans", {{20, 50}, {60, 50}, {100, 50}}, 8, 8, 0},
        // One bend: its fan is drawn in two halves, one with each segment.
        {"right-angle bend", {{20, 50}, {80, 50}, {80, 110}}, 8, 8, 2},
        {"shallow bend, fast radius change", {{20, 50}, {80, 50}, {120, 60}}, 4, 16, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        canvas* c = Document(160, 160);
        std::unique_ptr<CMappedStroke> s(CMappedStroke::Create(c, c, nullptr, CPixel{0}));
        ASSERT_TRUE(init_undo(c, false, 1, nullptr));
        CRect r;
        for (size_t i = 0; i + 1 < k.points.size(); ++i)
            s->RenderLine(k.points[i], k.points[i + 1], k.r0, i + 2 == k.points.size() ? k.r1 : k.r0,
                          1, 1, CPixel{0}, CPixel{0}, r, false);
        s->RenderLineEnd(r, false);
        done_with_undo();
        EXPECT_EQ(s->fans_drawn(), k.fans);
    }
}

TEST_F(MappedStrokeTest, SharpBendKeepsTheMitreWithinBothSegments) {
    canvas* c = Document(200, 200);
    std::unique_ptr<CMappedStroke> s(CMappedStroke::Create(c, c, nullptr, CPixel{0}));
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    CRect r;
    const CPoint2D from = {100, 100};
    s->RenderLine({94, 100}, from, 20, 20, 1, 1, CPixel{0}, CPixel{0}, r, false);
    s->RenderLine(from, {95, 103}, 20, 20, 1, 1, CPixel{0}, CPixel{0}, r, false);
    done_with_undo();
    const TMappedStrokeState& st = s->state();
    for (const TMappedCorners& corners : st.corners) {
        if (corners.count != 1) continue; // the outer side's round bend
        const float dx = corners.point[0].x - from.x, dy = corners.point[0].y - from.y;
        EXPECT_LE(std::sqrt(dx * dx + dy * dy), std::sqrt(25.0f + 9.0f) + 1e-3f);
    }
}

TEST_F(MappedStrokeTest, RadiiAreClampedAndProfileSixWidens) {
    struct Case {
        int profile;
        float radius, expected;
    };
    for (Case k : {Case{3, 0.1f, 0.5f}, Case{3, 2.0f, 2.0f}, Case{6, 0.1f, 0.6f}, Case{6, 2.0f, 2.5f}}) {
        SCOPED_TRACE(k.profile);
        glbOrvella.bdef.profile = int16_t(k.profile);
        canvas* c = Document(40, 40);
        std::unique_ptr<CMappedStroke> s(CMappedStroke::Create(c, c, nullptr, CPixel{0}));
        CRect r;
        s->RenderLine({5, 5}, {30, 5}, k.radius, k.radius, 1, 1, CPixel{0}, CPixel{0}, r, false);
        EXPECT_FLOAT_EQ(s->state().start_radius, k.expected);
        EXPECT_FLOAT_EQ(s->state().end_radius, k.expected);
    }
}

TEST_F(MappedStrokeTest, WorkerThreadsPaintTheSamePixels) {
    const std::vector<CPoint2D> path = {{30, 40}, {120, 60}, {200, 30}, {260, 150}, {140, 220}, {60, 180}};
    canvas* a = Document(300, 300);
    canvas* b = Document(300, 300);
    int fansA = 0, fansB = 0;
    const CRect ra = Stroke(a, path, 14, false, &fansA);
    const CRect rb = Stroke(b, path, 14, true, &fansB);
    EXPECT_GT(fansA, 0);
    EXPECT_EQ(fansA, fansB);
    EXPECT_EQ(Rows(a), Rows(b));
    EXPECT_EQ(ra.left, rb.left);
    EXPECT_EQ(ra.bottom, rb.bottom);
    EXPECT_NE(Rows(a), Rows(Document(300, 300)));
}

TEST_F(MappedStrokeTest, SavedStateReplaysTheSameGeometry) {
    canvas* c = Document(100, 100);
    std::unique_ptr<CMappedStroke> s(CMappedStroke::Create(c, c, nullptr, CPixel{0}));
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    CRect r;
    s->RenderLine({10, 10}, {50, 20}, 5, 5, 1, 1, CPixel{0}, CPixel{0}, r, false);
    TMappedStrokeState saved;
    s->SaveState(saved);
    CRect first, second;
    s->RenderLine({50, 20}, {60, 70}, 5, 5, 1, 1, CPixel{0}, CPixel{0}, first, false);
    const TMappedStrokeState after = s->state();
    s->RestoreState(saved);
    s->RenderLine({50, 20}, {60, 70}, 5, 5, 1, 1, CPixel{0}, CPixel{0}, second, false);
    done_with_undo();
    EXPECT_EQ(first.left, second.left);
    EXPECT_EQ(first.top, second.top);
    EXPECT_EQ(first.right, second.right);
    EXPECT_EQ(first.bottom, second.bottom);
    EXPECT_FLOAT_EQ(after.turn, s->state().turn);
    EXPECT_FLOAT_EQ(after.end_texture, s->state().end_texture);
}

} // namespace
