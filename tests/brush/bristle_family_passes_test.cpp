// The depth pass and the clone-source colours of every brush of the bristle
// family that paints bristle lines: the bristle brush, the spray, the
// palette knife and the blending bristle brush.
#include <memory>

#include <omp.h>

#include "bristle_fixture.h"
#include "brush/engine/be_stroke.h"
#include "brush/media/blend_bristle_brush.h"
#include "brush/media/knife_brush.h"
#include "brush/media/spray_brush.h"
#include "picture/tile_store.h"
#include "support/current_brush.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;
namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace bristle_testing {

namespace {

// Runs the same checks over four brush kinds by driving each through the fixture's Stroke and
// reading the planes back. One test paints over a flat depth plane and compares depth, colour and
// the reported rectangle across thread counts; the other swaps the clone host and counts red and
// blue pixels. Both follow the same order: make the document, set the brush record and engine
// flags, create the tool, call its SetUp, then stroke. The engine flags, the clone host and the
// thread count are shared state, so each run sets what it needs and puts it back.
struct FamilyKind {
    const char* name;
    Brush::CBrushType kind;
};

const FamilyKind kFamily[] = {{"bristle", 0}, {"spray", 7}, {"knife", 6}, {"blend", 19}};

// The kind both selects the class and is passed on to Create. A kind without its own case, such as
// 0, becomes a plain bristle brush, so a new family member needs a case here as well as a row in
// kFamily.
std::unique_ptr<Brush::CBristleBrush> MakeFamily(Brush::CBrushType kind, Brush::CBrushGlobals* globals) {
    switch (kind) {
    case 7: return std::unique_ptr<Brush::CBristleBrush>(Brush::CSprayBrush::Create(kind, globals));
    case 6: return std::unique_ptr<Brush::CBristleBrush>(Brush::CKnifeBrush::Create(kind, globals));
    case 19: return std::unique_ptr<Brush::CBristleBrush>(Brush::CBristleBlendBrush::Create(kind, globals));
    default: return std::unique_ptr<Brush::CBristleBrush>(Brush::CBristleBrush::Create(kind, globals));
    }
}

// Returns void because ASSERT_TRUE leaves through a bare return. The level 32768 is the baseline
// that the depth test compares each pixel with.
void FlatDepthPlane(Picture::canvas* c) {
    ASSERT_TRUE(Picture::picture_database::new_database(c->depth_db, c, c->width, c->height, 0, RIP::tile_data_pixels, true, 0,
                                               0));
    const std::vector<uint32_t> flat(size_t(c->width), 32768u);
    for (int y = 0; y < c->height; ++y) ASSERT_TRUE(tile_store::put_row(c->depth_db.get(), y, 0, c->width, flat.data()));
}

// The result is row-major, so pixel (x, y) is at y * width + x. The reads use EXPECT_TRUE because
// a fatal assertion cannot be used in a function that returns a value.
std::vector<uint32_t> DepthOf(Picture::canvas* c) {
    std::vector<uint32_t> d(size_t(c->width) * size_t(c->height));
    for (int y = 0; y < c->height; ++y)
        EXPECT_TRUE(tile_store::get_row(c->depth_db.get(), y, 0, c->width, &d[size_t(y) * size_t(c->width)]));
    return d;
}

// A clone source red on its left half and blue on its right.
class HalvesCloneHost : public Brush::IBrushDynamicsHost {
public:
    bool has_clone_source() override { return true; }
    // The seam at 48 is the middle of the 96-pixel-wide documents used here; change both together.
    uint32_t clone_pixel(short h, short, bool) override { return h < 48 ? 0x00FF0000u : 0x000000FFu; }
};

} // namespace

// With depth painted, each brush raises the depth plane along its bristles,
// only inside the rectangle it reports, alike on one and four threads; with
// colour off the colours stay.
TEST_F(BristleTest, FamilyDepthPassRaisesThePlaneInsideTheRectangle) {
    const int threads = omp_get_max_threads();
    for (const FamilyKind& k : kFamily) {
        for (bool colour : {true, false}) {
            SCOPED_TRACE(std::string(k.name) + (colour ? ", colour and depth" : ", depth only"));
            // Declared inside the colour loop, so the four-thread plane is compared with the
            // one-thread plane of the same brush and mode.
            std::vector<uint32_t> first;
            for (int n : {1, 4}) {
                omp_set_num_threads(n);
                Picture::canvas* c = Document(64, 96, 0x00FFFFFFu);
                FlatDepthPlane(c);
                // Reseeded before each run. Otherwise the second run would carry on from where the
                // first left the random streams, and the planes could differ for reasons other
                // than threading.
                Seed(5);
                active_brush().bdef.depth = 0.5f;
                active_brush().bdef.jitter = 0.4f;
                active_brush().bdef.feature_size = k.kind == 6 ? 1.0f : 0.3f;
                g_engine_stroke().do_depth = true;
                g_engine_stroke().do_color = colour;
                std::unique_ptr<Brush::CBristleBrush> b = MakeFamily(k.kind, &globals);
                ASSERT_NE(b, nullptr);
                b->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
                // Taken after the tool's SetUp and just before the stroke, so a later difference
                // comes from the stroke alone.
                const Image colours = ReadAll(c);
                const Utility::CRect r = Stroke(*b, c, 12, 30, 84, 34, 10);
                // Put back before the assertions below, which return from the test at once when
                // they fail.
                g_engine_stroke().do_depth = false;
                g_engine_stroke().do_color = true;
                ASSERT_FALSE(r.IsEmpty());
                const std::vector<uint32_t> depth = DepthOf(c);
                int raised = 0, outside = 0;
                for (int y = 0; y < c->height; ++y)
                    for (int x = 0; x < c->width; ++x) {
                        const uint32_t d = depth[size_t(y) * size_t(c->width) + size_t(x)];
                        ASSERT_GE(d, 32768u);
                        if (d == 32768) continue;
                        ++raised;
                        // The right and bottom edges count as inside, so a raised pixel at x ==
                        // r.right is accepted.
                        if (x < r.left || x > r.right || y < r.top || y > r.bottom) ++outside;
                    }
                EXPECT_GT(raised, 0);
                EXPECT_EQ(outside, 0);
                // Covers both modes at once: the colours must change when colour is on and must
                // stay equal when it is off.
                EXPECT_EQ(ReadAll(c) != colours, colour);
                if (first.empty())
                    first = depth;
                else
                    EXPECT_TRUE(depth == first) << n << " threads";
            }
        }
    }
    omp_set_num_threads(threads);
}

// With "clone-sample" and a clone source every brush paints the source's
// colours where it goes (red on the left, blue on the right); without
// either it never paints blue.
TEST_F(BristleTest, FamilyCloneColoursFollowTheSource) {
    HalvesCloneHost host;
    struct Case {
        const char* name;
        bool clone_sample, source;
    };
    const Case cases[] = {{"clone", true, true}, {"no clone sample", false, true}, {"no source", true, false}};
    for (const FamilyKind& k : kFamily) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(k.name) + ", " + c.name);
            Brush::BrushDynamicsHost::set(c.source ? &host : nullptr);
            Picture::canvas* doc = Document(48, 96, 0x00FFFFFFu);
            active_brush().bdef.clone_sample = c.clone_sample;
            std::unique_ptr<Brush::CBristleBrush> b = MakeFamily(k.kind, &globals);
            ASSERT_NE(b, nullptr);
            b->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
            Stroke(*b, doc, 8, 24, 88, 24, 32);
            // Cleared before the counting, because the host is a local object and the registration
            // must not outlive it.
            Brush::BrushDynamicsHost::set(nullptr);
            int reddish = 0, bluish = 0;
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 96; ++x) {
                    const uint32_t v = PixelAt(doc, x, y) & 0xFFFFFFu;
                    const int r = int(v >> 16) & 0xFF, bl = int(v) & 0xFF;
                    // The margin of 40 skips white, where both channels are 255, and faint tints.
                    // Columns 40 to 56 are ignored because bristles near the seam at 48 may mix
                    // both halves.
                    if (r > bl + 40 && x < 40) ++reddish;
                    if (bl > r + 40 && x > 56) ++bluish;
                }
            const bool cloned = c.clone_sample && c.source;
            // Blue decides whether cloning happened. The fixture's own colour, 0x00C03010, has red
            // 192 and blue 16, so a reddish count alone would not tell a cloned stroke from a
            // plain one.
            EXPECT_EQ(bluish > 0, cloned);
            if (cloned) {
                EXPECT_GT(reddish, 0);
            }
        }
    }
}

} // namespace bristle_testing
