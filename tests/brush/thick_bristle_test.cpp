// The thick bristle kind: its bristles become the speckles of stamps laid
// along each step. Real strokes must paint, stay inside the rectangle they
// report, keep to the selection and give the same pixels for one seed
// whatever the thread count.
#include <memory>

#include <omp.h>

#include "bristle_fixture.h"
#include "brush/engine/brush_def_extras.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_tool_host.h"
#include "brush/engine/pen_set.h"

namespace bristle_testing {

namespace {

class SmallStampHost : public IBrushToolHost {
public:
    float max_brush_radius() override { return 8.0f; }
};

} // namespace

class ThickBristleTest : public BristleTest {
protected:
    void SetUp() override {
        BristleTest::SetUp();
        BrushToolHost::set(&host);
        bdef_extras = built_bdef_extras = brush_def_extras{};
        bdef_extras.speckle_min_thickness = 0.5f;
        glbOrvella.bdef.dab_type = 48;
    }
    void TearDown() override {
        dispose_brush();
        deallocate_brush_buffers();
        bdef_extras = built_bdef_extras = brush_def_extras{};
        BrushToolHost::set(nullptr);
        BristleTest::TearDown();
    }
    std::unique_ptr<CBristleBrush> Thick() {
        std::unique_ptr<CBristleBrush> b(CBristleBrush::Create(34, &globals));
        EXPECT_NE(b, nullptr);
        if (b) {
            EXPECT_EQ(b->SetUp(), 0);
        }
        EXPECT_NE(glbOrvella.pen_vector, nullptr);
        return b;
    }
    SmallStampHost host;
};

TEST_F(ThickBristleTest, StrokePaintsInsideItsRectangle) {
    canvas* c = Document(80, 112);
    glbOrvella.bdef.jitter = 0.4f;
    std::unique_ptr<CBristleBrush> b = Thick();
    ASSERT_NE(b, nullptr);
    const Image before = ReadAll(c);
    const CRect r = Stroke(*b, c, 20, 20, 90, 60);
    ASSERT_FALSE(r.IsEmpty());
    ExpectChangesInside(before, c, r);
    // The stroke's start is stamped too, not only the later steps.
    EXPECT_NE(PixelAt(c, 20, 20), before[size_t(20) * 112 + 20]);
}

TEST_F(ThickBristleTest, SelectionKeepsPaintInside) {
    canvas* c = Document(64, 96, 0x00FFFFFFu);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 48; ++x) SetPixel(c, x, y, 0xFFFFFFFFu);
    glbOrvella.BSR.span_mode = 2;
    std::unique_ptr<CBristleBrush> b = Thick();
    ASSERT_NE(b, nullptr);
    Stroke(*b, c, 10, 32, 90, 32);
    int inside = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x) {
            const uint32_t v = PixelAt(c, x, y);
            if (x >= 48)
                ASSERT_EQ(v, 0x00FFFFFFu) << x << "," << y;
            else if (v != 0xFFFFFFFFu)
                ++inside;
        }
    EXPECT_GT(inside, 0);
}

TEST_F(ThickBristleTest, SameSeedSamePixelsForAnyThreadCount) {
    glbOrvella.bdef.jitter = 1.0f;
    bristle_bdef.damping = 0.3f;
    glbOrvella.bdef.feature_size = 0.3f; // enough bristles to be worked out on several threads
    const int threads = omp_get_max_threads();
    Image first;
    for (int n : {1, 4, 1}) {
        omp_set_num_threads(n);
        canvas* c = Document(80, 120, 0x00406080u);
        Seed(99);
        std::unique_ptr<CBristleBrush> b = Thick();
        ASSERT_NE(b, nullptr);
        ASSERT_GE(b->bristle_count(), CBristleBrush::kParallelBristles);
        Stroke(*b, c, 15, 15, 100, 60, 16);
        const Image img = ReadAll(c);
        if (first.empty())
            first = img;
        else
            EXPECT_TRUE(img == first) << n << " threads";
    }
    omp_set_num_threads(threads);
}

TEST_F(ThickBristleTest, WithoutTheStampSlotTheBristlesOnlyMove) {
    canvas* c = Document(48, 64);
    g_bristle_services.stamp_coverage = nullptr;
    std::unique_ptr<CBristleBrush> b = Thick();
    ASSERT_NE(b, nullptr);
    const Image before = ReadAll(c);
    const CRect r = Stroke(*b, c, 10, 10, 50, 30);
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_TRUE(ReadAll(c) == before);
}

TEST_F(ThickBristleTest, GoldenStroke) {
    canvas* c = Document(64, 96);
    Seed(7);
    glbOrvella.bdef.min_radius_fraction = 0.4f;
    std::unique_ptr<CBristleBrush> b = Thick();
    ASSERT_NE(b, nullptr);
    Stroke(*b, c, 14, 14, 82, 48);
    ExpectGolden(c, "bristle_thick");
}

} // namespace bristle_testing
