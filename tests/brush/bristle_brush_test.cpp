// The bristle brush: which kinds it is made for, how its bristles are laid
// out and placed at a sample, and real strokes on a picture: they stay
// inside the rectangle they report, keep to the selection, and paint the
// same pixels for one seed whatever the thread count.
#include <cmath>
#include <memory>
#include <set>

#include <omp.h>

#include "bristle_fixture.h"
#include "brush/engine/be_stroke.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/engine_state.h"
#include "brush/media/knife_brush.h"
#include "picture/tile_store.h"
#include "support/current_brush.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace RIP = Zantiq::Orvella::RIP;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace bristle_testing {

TEST_F(BristleTest, CreateServesOnlyItsKinds) {
    for (int k = 0; k < Brush::kBrushTypeCount; ++k) {
        const bool served = k == 0 || k == 1 || k == 9 || k == 10 || k == 14 || k == 15 || k == 34;
        std::unique_ptr<Brush::CBristleBrush> b(Brush::CBristleBrush::Create(Brush::CBrushType(k), &globals));
        EXPECT_EQ(b != nullptr, served) << "kind " << k;
    }
    // Without the point set there is no template to lay bristles out from.
    engine().speckles.points = nullptr;
    engine().speckles.count = 0;
    EXPECT_EQ(Brush::CBristleBrush::Create(0, &globals), nullptr);
}

TEST_F(BristleTest, LayoutCountsAndLimits) {
    struct Case {
        const char* name;
        float radius, feature;
        int min_count, max_count;
    };
    const Case cases[] = {
        // 0.16 pixels per template cell: e = 75 cells, far beyond 10,000 bristles.
        {"large disc is capped", 12.0f, 0.01f, 9000, 10000},
        // A disc far smaller than one template point still gets one bristle.
        {"tiny disc gets one bristle", 0.001f, 50.0f, 1, 1},
        // Feature size 0 counts as 0.1: g = 1.6 pixels per cell, e = 2.5.
        {"feature 0 is 0.1", 4.0f, 0.0f, 1000, 1400},
    };
    for (const Case& c : cases) {
        active_brush().bdef.radius = c.radius;
        active_brush().bdef.feature_size = c.feature;
        Brush::bristle_bdef.bristle_random_size = 1.0f;
        std::unique_ptr<Brush::CBristleBrush> b(Brush::CBristleBrush::Create(0, &globals));
        ASSERT_NE(b, nullptr);
        const Utility::CRandom before = *globals.random;
        const int seed_before = Utility::seed;
        EXPECT_EQ(b->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush()), 0);
        EXPECT_GE(b->bristle_count(), c.min_count) << c.name;
        EXPECT_LE(b->bristle_count(), c.max_count) << c.name;
        for (int i = 0; i < b->bristle_count(); ++i) {
            EXPECT_GE(b->bristles()[i].size, 0.1f);
            EXPECT_GE(b->bristles()[i].opacity, 0.0f);
            EXPECT_LE(b->bristles()[i].centreDistance, 1.0f);
        }
        // Set-up leaves the painting streams where they were.
        EXPECT_EQ(globals.random->seed, before.seed) << c.name;
        EXPECT_EQ(Utility::seed, seed_before) << c.name;
    }
    // The tiny disc's bristle sits at the centre.
    active_brush().bdef.radius = 0.001f;
    active_brush().bdef.feature_size = 50.0f;
    std::unique_ptr<Brush::CBristleBrush> b(Brush::CBristleBrush::Create(0, &globals));
    b->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
    EXPECT_EQ(b->bristles()[0].offsetX, 0.0f);
    EXPECT_EQ(b->bristles()[0].offsetY, 0.0f);
    EXPECT_NEAR(b->GetSpeckleRelativeRadius(), 1.0f, 1e-6f);
}

TEST_F(BristleTest, PlacementFollowsThePenAndTheFlatWidth) {
    active_brush().bdef.radius = 6.0f;
    std::unique_ptr<Brush::CBristleBrush> round(Brush::CBristleBrush::Create(0, &globals));
    round->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
    Brush::OwnedTrackingState s;
    s.pnt.x = 50 << 16;
    s.pnt.y = 40 << 16;
    s.pnt.pressure = 0x10000;
    round->ComputeBristles(nullptr, &s, false);
    // No angle expression and an unrotated view: a half turn.
    for (int i = 0; i < round->bristle_count(); ++i) {
        const Brush::TBristlePoint& p = round->bristles()[i];
        EXPECT_NEAR(p.x, 50 - p.offsetX, 1e-3f);
        EXPECT_NEAR(p.y, 40 + p.offsetY, 1e-3f);
    }
    // A flat brush keeps its width across by the smallest radius fraction
    // whatever the size expression gives.
    active_brush().bdef.min_radius_fraction = 0.5f;
    active_brush().bdef.radius_animator = Brush::kAnimatorPressure;
    s.pnt.pressure = 0;
    std::unique_ptr<Brush::CBristleBrush> flat(Brush::CBristleBrush::Create(1, &globals));
    flat->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
    flat->ComputeBristles(nullptr, &s, false);
    for (int i = 0; i < flat->bristle_count(); ++i) {
        const Brush::TBristlePoint& p = flat->bristles()[i];
        EXPECT_NEAR(p.x, 50 - 0.5f * p.offsetX, 1e-3f);
        EXPECT_NEAR(p.y, 40 + 0.5f * p.offsetY, 1e-3f);
    }
}

std::vector<short> g_bristle_alerts;

TEST_F(BristleTest, SmallQueries) {
    std::unique_ptr<Brush::CBristleBrush> b(Brush::CBristleBrush::Create(0, &globals));
    EXPECT_EQ(b->GetColor().value, 0u); // no bristles yet
    // A stroke set up without bristles says so, and paints nothing.
    g_bristle_alerts.clear();
    struct Alerts : Brush::IEngineStrokeHost {
        void stop_alert(short n) override { g_bristle_alerts.push_back(n); }
    } alerts;
    Brush::EngineStrokeHost::set(&alerts);
    Picture::canvas* c = Document(16, 16);
    b->SetUpStroke(g_engine_stroke(), c, nullptr, nullptr);
    EXPECT_EQ(g_bristle_alerts, std::vector<short>{11});
    Brush::clear_engine_hosts();
    active_brush().bdef.feature_size = 2.0f;
    EXPECT_EQ(b->SetUpFeature(active_brush().bdef, 3.0f, 0.0f), 2.0f);
    EXPECT_EQ(b->SetUpFeature(active_brush().bdef, 3.0f, 3.5f), 2.0f);
    b->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
    EXPECT_LE(b->SetUpFeature(active_brush().bdef, 40.0f, 2.0f), 100.0f);
    EXPECT_GT(b->SetUpFeature(active_brush().bdef, 40.0f, 2.0f), 0.0f);
    EXPECT_EQ(b->GetColor().value, 0x00C03010u);
}

// A tool loads its bristles, and re-loads them, with the current colour of
// the engine it was set up in, whichever engine the program registered.
TEST_F(BristleTest, ToolsLoadTheCurrentColourOfTheEngineTheySetUpIn) {
    auto other = std::make_unique<Brush::brush_engine>(active_brush());
    uint32_t other_rgb = 0x00204060u;
    other->context.current_rgb = &other_rgb;
    struct Case {
        const char* name;
        Brush::CBrushType kind;
        bool knife;
    };
    const Case cases[] = {{"bristles", 0, false}, {"knife", 6, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        other_rgb = 0x00204060u;
        std::unique_ptr<Brush::CBristleBrush> tool(c.knife ? Brush::CKnifeBrush::Create(c.kind, &globals)
                                                    : Brush::CBristleBrush::Create(c.kind, &globals));
        ASSERT_NE(tool, nullptr);
        const auto colours = [&] {
            std::set<uint32_t> seen;
            for (int i = 0; i < tool->bristle_count(); ++i) seen.insert(tool->bristles()[i].colour & 0x00FFFFFFu);
            return seen;
        };
        ASSERT_EQ(tool->SetUp(*other, active_brush()), 0);
        ASSERT_GT(tool->bristle_count(), 0);
        EXPECT_EQ(colours(), std::set<uint32_t>{0x00204060u});
        other_rgb = 0x00506070u;
        tool->SetColor(CPixel(0u));
        EXPECT_EQ(colours(), std::set<uint32_t>{0x00506070u});
        // Set up again in the registered owner's engine: its colour.
        ASSERT_EQ(tool->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush()), 0);
        EXPECT_EQ(colours(), std::set<uint32_t>{0x00C03010u});
    }
}

TEST_F(BristleTest, StrokeStaysInsideItsRectangle) {
    Picture::canvas* c = Document(96, 128);
    active_brush().bdef.jitter = 0.5f;
    Brush::bristle_bdef.damping = 1.0f; // used as 0.99: the bristles still move
    std::unique_ptr<Brush::CBristleBrush> b(Brush::CBristleBrush::Create(0, &globals));
    b->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
    const Image before = ReadAll(c);
    const Utility::CRect r = Stroke(*b, c, 20, 20, 110, 70);
    ASSERT_FALSE(r.IsEmpty());
    ExpectChangesInside(before, c, r);
}

TEST_F(BristleTest, SelectionKeepsPaintInside) {
    // The top byte of a pixel is its selection weight: only the left half
    // of the picture is selected.
    Picture::canvas* c = Document(64, 96, 0x00FFFFFFu);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 48; ++x) SetPixel(c, x, y, 0xFFFFFFFFu);
    active_brush().BSR.span_mode = 2;
    std::unique_ptr<Brush::CBristleBrush> b(Brush::CBristleBrush::Create(0, &globals));
    b->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
    Stroke(*b, c, 10, 32, 90, 32);
    int inside = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x) {
            const uint32_t v = PixelAt(c, x, y);
            if (x >= 48) {
                ASSERT_EQ(v, 0x00FFFFFFu) << x << "," << y;
            } else if (v != 0xFFFFFFFFu) {
                ++inside;
            }
        }
    EXPECT_GT(inside, 0);
}

TEST_F(BristleTest, SameSeedSamePixelsForAnyThreadCount) {
    active_brush().bdef.jitter = 1.0f;
    Brush::bristle_bdef.damping = 0.3f;
    active_brush().bdef.resat = 0.5f;
    active_brush().bdef.feature_size = 0.3f; // about 1,250 bristles: worked out on several threads
    const int threads = omp_get_max_threads();
    Image first;
    for (int n : {1, 4, 1}) {
        omp_set_num_threads(n);
        Picture::canvas* c = Document(80, 120, 0x00406080u);
        Seed(99);
        std::unique_ptr<Brush::CBristleBrush> b(Brush::CBristleBrush::Create(0, &globals));
        b->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
        ASSERT_GE(b->bristle_count(), Brush::CBristleBrush::kParallelBristles);
        Stroke(*b, c, 15, 15, 100, 60, 12);
        const Image img = ReadAll(c);
        if (first.empty())
            first = img;
        else
            EXPECT_TRUE(img == first) << n << " threads";
    }
    omp_set_num_threads(threads);
}

TEST_F(BristleTest, GoldenStrokes) {
    struct Case {
        const char* name;
        Brush::CBrushType kind;
        float jitter;
    };
    const Case cases[] = {{"bristle_round", 0, 0.0f}, {"bristle_flat_jitter", 1, 0.6f}};
    for (const Case& k : cases) {
        Picture::canvas* c = Document(64, 96);
        Seed(7);
        active_brush().bdef.jitter = k.jitter;
        active_brush().bdef.min_radius_fraction = 0.4f;
        std::unique_ptr<Brush::CBristleBrush> b(Brush::CBristleBrush::Create(k.kind, &globals));
        b->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
        Stroke(*b, c, 12, 12, 84, 50);
        ExpectGolden(c, k.name);
    }
}

} // namespace bristle_testing

namespace bristle_testing {

// The liquid-ink kinds hand each bristle's step to the liquid-ink layer, on
// the calling thread, with the record set up at the stroke's first point and
// a tracking state at the bristle's place with the sample's pen readings.
struct InkCalls {
    int calls = 0;
    int off_thread = 0;
    float first_distance = -1;
    int off_pen = 0;
    int other_engine = 0; // calls not handed the stroke's engine
};
InkCalls g_ink;

TEST_F(BristleTest, LiquidInkKindsRenderThroughTheLayer) {
    Picture::canvas* c = Document(48, 64);
    g_ink = InkCalls{};
    struct RecordedInk : Brush::IBristleInk {
        bool is_liquid_ink_layer(Picture::picture*) override { return true; }
        void render_liquid_ink_vector(Brush::brush_engine& e, const Brush::ActiveBrush&,
                                      Picture::picture*, Brush::TVectorizationState* v,
                                      Brush::BrushTrackingState* s, Brush::TBristlePoint* p, float,
                                      uint32_t, Utility::CRect& changed) override {
            if (g_ink.calls++ == 0) g_ink.first_distance = v->distance;
            if (&e != &engine()) ++g_ink.other_engine;
            const Utility::BrushSavePnt& at = *s->point;
            g_ink.off_pen += at.pressure != 0x10000 || at.tilt != 7 || std::abs(at.x - int32_t(p->x * 65536)) > 1 ||
                             std::abs(at.y - int32_t(p->y * 65536)) > 1;
            if (omp_get_thread_num() != 0 || omp_in_parallel()) ++g_ink.off_thread;
            changed = Utility::CRect(5, 5, 6, 6);
        }
    } recorded_ink;
    Brush::BristleInk::set(&recorded_ink);
    active_brush().bdef.feature_size = 0.3f; // enough bristles to work in parallel
    active_brush().bdef.advance = 0.5f;
    std::unique_ptr<Brush::CBristleBrush> b(Brush::CBristleBrush::Create(9, &globals));
    b->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
    ASSERT_GE(b->bristle_count(), Brush::CBristleBrush::kParallelBristles);
    const Image before = ReadAll(c);
    const Utility::CRect r = Stroke(*b, c, 10, 10, 50, 30, 4, 7);
    EXPECT_EQ(g_ink.calls, 3 * b->bristle_count());
    EXPECT_EQ(g_ink.off_thread, 0);
    EXPECT_EQ(g_ink.other_engine, 0);
    EXPECT_EQ(g_ink.off_pen, 0) << "the ink meets the pen's pressure and tilt at the bristle";
    // The first metaball lies size x radius x advance along (size 1 here).
    EXPECT_FLOAT_EQ(g_ink.first_distance, 12.0f * 0.5f);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.bottom, 6);
    // The bristle lines themselves are not drawn for liquid ink.
    EXPECT_TRUE(ReadAll(c) == before);
}

} // namespace bristle_testing

namespace bristle_testing {

// Depth: a stroke raises the depth plane along the bristles, inside the
// rectangle it reports; with colour switched off it leaves the colours, and
// a picture without a depth plane takes colour only.
TEST_F(BristleTest, DepthPassRaisesThePlaneInsideTheRectangle) {
    struct Case {
        const char* name;
        bool colour;
    };
    const Case cases[] = {{"depth and colour", true}, {"depth only", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Picture::canvas* c = Document(64, 96, 0x00FFFFFFu);
        ASSERT_TRUE(Picture::picture_database::new_database(c->depth_db, c, c->width, c->height, 0,
                                                   RIP::tile_data_pixels, true, 0, 0));
        for (int y = 0; y < c->height; ++y)
            for (int x = 0; x < c->width; ++x) {
                const uint32_t d = 32768;
                ASSERT_TRUE(tile_store::put_row(c->depth_db.get(), y, x, 1, &d));
            }
        active_brush().bdef.depth = 0.5f;
        g_engine_stroke().do_depth = true;
        g_engine_stroke().do_color = k.colour;
        std::unique_ptr<Brush::CBristleBrush> b(Brush::CBristleBrush::Create(0, &globals));
        b->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
        const Image colours = ReadAll(c);
        const Utility::CRect r = Stroke(*b, c, 12, 30, 84, 34);
        g_engine_stroke().do_depth = false;
        g_engine_stroke().do_color = true;
        ASSERT_FALSE(r.IsEmpty());
        int raised = 0, outside = 0;
        for (int y = 0; y < c->height; ++y)
            for (int x = 0; x < c->width; ++x) {
                uint32_t d = 0;
                ASSERT_TRUE(tile_store::get_row(c->depth_db.get(), y, x, 1, &d));
                ASSERT_GE(d, 32768u);
                if (d == 32768) continue;
                ++raised;
                if (x < r.left || x > r.right || y < r.top || y > r.bottom) ++outside;
            }
        EXPECT_GT(raised, 0);
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(ReadAll(c) != colours, k.colour);
    }
}

TEST_F(BristleTest, DepthWithoutADepthPlanePaintsColourOnly) {
    Picture::canvas* c = Document(48, 64, 0x00FFFFFFu);
    g_engine_stroke().do_depth = true;
    g_engine_stroke().do_color = false;
    active_brush().bdef.depth = 0.5f;
    std::unique_ptr<Brush::CBristleBrush> b(Brush::CBristleBrush::Create(0, &globals));
    b->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
    const Image before = ReadAll(c);
    const Utility::CRect r = Stroke(*b, c, 8, 20, 56, 24);
    g_engine_stroke().do_depth = false;
    g_engine_stroke().do_color = true;
    ExpectChangesInside(before, c, r);
}

} // namespace bristle_testing

namespace bristle_testing {

namespace {

// A clone source red on its left half and blue on its right.
class SplitCloneHost : public Brush::IBrushDynamicsHost {
public:
    bool has_clone_source() override { return true; }
    uint32_t clone_pixel(short h, short, bool) override { return h < 48 ? 0x00FF0000u : 0x000000FFu; }
};

} // namespace

// With "clone-sample" each bristle takes its colour from the clone source
// under it, step by step; without a source the brush colour stays.
TEST_F(BristleTest, CloneSampleColoursFollowTheSource) {
    SplitCloneHost host;
    struct Case {
        const char* name;
        bool clone_sample;
        bool source;
    };
    const Case cases[] = {{"clone", true, true}, {"no clone sample", false, true},
                          {"no source", true, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Brush::BrushDynamicsHost::set(k.source ? &host : nullptr);
        Picture::canvas* c = Document(48, 96, 0x00FFFFFFu);
        active_brush().bdef.clone_sample = k.clone_sample;
        std::unique_ptr<Brush::CBristleBrush> b(Brush::CBristleBrush::Create(0, &globals));
        b->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
        Stroke(*b, c, 8, 24, 88, 24, 32);
        Brush::BrushDynamicsHost::set(nullptr);
        int reddish = 0, bluish = 0, brush = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 96; ++x) {
                const uint32_t v = PixelAt(c, x, y) & 0xFFFFFFu;
                if (v == 0xFFFFFFu) continue;
                const int r = int(v >> 16) & 0xFF, g = int(v >> 8) & 0xFF, bl = int(v) & 0xFF;
                if (r > bl + 40 && g > 150 && x < 40) ++reddish;   // white toward red
                if (bl > r + 40 && x > 56) ++bluish;               // white toward blue
                if (r > bl + 40 && g < 150 && x > 56) ++brush;     // the brush colour
            }
        const bool cloned = k.clone_sample && k.source;
        EXPECT_EQ(bluish > 0, cloned);
        EXPECT_EQ(brush > 0, !cloned);
        if (cloned) {
            EXPECT_GT(reddish, 0);
        }
    }
}

// Alpha wells: paint whose transparency is full lays nothing down; the same
// paint without alpha wells does.
TEST_F(BristleTest, AlphaWellsScaleTheBristlesOpacity) {
    for (bool alpha : {true, false}) {
        SCOPED_TRACE(alpha ? "alpha wells" : "plain wells");
        Picture::canvas* c = Document(48, 64, 0x00FFFFFFu);
        *engine_context().current_rgb = 0xFF103050u;
        active_brush().bdef.use_alpha_wells = alpha;
        active_brush().bdef.dab_type = 0;
        active_brush().bdef.pen_type = 1;
        std::unique_ptr<Brush::CBristleBrush> b(Brush::CBristleBrush::Create(0, &globals));
        b->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
        const Image before = ReadAll(c);
        Stroke(*b, c, 8, 20, 56, 26);
        EXPECT_EQ(ReadAll(c) == before, alpha);
    }
}

} // namespace bristle_testing

namespace bristle_testing {

namespace {

// Reaches the brush's pick-up reads without painting a stroke.
class PickProbe : public Brush::CBristleBrush {
public:
    using Brush::CBristleBrush::CBristleBrush;
    using Brush::CBristleBrush::PickedAveragedAlpha;
};

// Makes `layer` a layer over another canvas for the length of a test.
struct OnLayer {
    explicit OnLayer(Picture::canvas* whole) : saved(Picture::main_drawing_buffer) { Picture::main_drawing_buffer = whole; }
    ~OnLayer() { Picture::main_drawing_buffer = saved; }
    Picture::canvas* saved;
};

} // namespace

// Alpha-well pick-up averages the pixel and its four neighbours by their
// opacity and keeps the least opacity as the transparency; the canvas
// counts as opaque and positions beyond the edge read the edge.
TEST_F(BristleTest, AveragedAlphaPickUp) {
    Picture::canvas* whole = Document(8, 8, 0x00FFFFFFu);
    Picture::canvas* c = Document(8, 8, 0x00000000u);
    // A red cross around (3, 3) whose right arm is half transparent; the
    // top left corner is blue; (6, 6) and its neighbours are clear.
    SetPixel(c, 3, 3, 0x00FF0000u);
    SetPixel(c, 2, 3, 0x00FF0000u);
    SetPixel(c, 4, 3, 0x800000FFu);
    SetPixel(c, 3, 2, 0x00FF0000u);
    SetPixel(c, 3, 4, 0x00FF0000u);
    SetPixel(c, 0, 0, 0x000000FFu);
    for (auto [x, y] : {std::pair{6, 6}, {5, 6}, {7, 6}, {6, 5}, {6, 7}}) SetPixel(c, x, y, 0xFF123456u);
    struct Case {
        const char* name;
        bool layer;
        int x, y;
        uint32_t expected;
    };
    const Case cases[] = {
        // Canvas: five equal weights, 4 red and 1 blue.
        {"canvas cross", false, 3, 3, 0x00CC0033u},
        // Layer: the blue arm weighs 127 against 255 and is the least opacity.
        {"layer cross", true, 3, 3, 0x80E3001Cu},
        // The corner reads itself for its left and upper neighbours.
        {"corner clamps", false, 0, 0, 0x00000099u},
        {"all clear", true, 6, 6, 0xFF000000u},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        OnLayer layer(k.layer ? whole : c);
        PickProbe b(0, &globals);
        ASSERT_TRUE(b.Init());
        b.SetUpStroke(g_engine_stroke(), c, nullptr, nullptr);
        EXPECT_EQ(b.PickedAveragedAlpha(k.x, k.y), k.expected);
    }
}

// On a layer with alpha wells, paint is picked up by its opacity: a brush
// dragged from opaque red into a clear part whose hidden colour is green
// picks none of the green up and paints red on; plain wells take the
// hidden green.
TEST_F(BristleTest, AlphaWellsPickUpByOpacity) {
    for (bool alpha : {true, false}) {
        SCOPED_TRACE(alpha ? "alpha wells" : "plain wells");
        Picture::canvas* whole = Document(48, 96, 0x00FFFFFFu);
        Picture::canvas* c = Document(48, 96, 0xFF00FF00u);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 32; ++x) SetPixel(c, x, y, 0x00FF0000u);
        OnLayer layer(whole);
        active_brush().bdef.use_alpha_wells = alpha;
        active_brush().bdef.dab_type = 0;
        active_brush().bdef.pen_type = 1;
        active_brush().bdef.resat = 0.0f;
        active_brush().bdef.bleed = 1.0f;
        std::unique_ptr<Brush::CBristleBrush> b(Brush::CBristleBrush::Create(0, &globals));
        b->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
        const Image before = ReadAll(c);
        const Utility::CRect r = Stroke(*b, c, 12, 24, 88, 24, 40);
        ExpectChangesInside(before, c, r);
        int reddest = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 56; x < 96; ++x) reddest = std::max(reddest, int(PixelAt(c, x, y) >> 16 & 0xFF));
        if (alpha)
            EXPECT_GT(reddest, 200);
        else
            EXPECT_LT(reddest, 60);
    }
}

// Bleed takes up black paint like any other: on a black canvas a white
// bristle that bleeds fully carries grey; one that does not stays white.
TEST_F(BristleTest, BleedPicksUpBlack) {
    struct Case {
        float bleed;
        bool bright;
    };
    for (const Case& k : {Case{1.0f, false}, Case{0.0f, true}}) {
        SCOPED_TRACE(k.bleed);
        Picture::canvas* c = Document(48, 96, 0x00000000u);
        *engine_context().current_rgb = 0x00FFFFFFu;
        active_brush().bdef.resat = 0.5f;
        active_brush().bdef.bleed = k.bleed;
        // One bristle at full opacity, drawn along the middle of row 24.
        active_brush().bdef.radius = 0.001f;
        active_brush().bdef.feature_size = 50.0f;
        std::unique_ptr<Brush::CBristleBrush> b(Brush::CBristleBrush::Create(0, &globals));
        b->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
        ASSERT_EQ(b->bristle_count(), 1);
        b->bristles()[0].opacity = 1.0f;
        Stroke(*b, c, 12, 24.5f, 88, 24.5f, 30);
        int brightest = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 56; x < 96; ++x) brightest = std::max(brightest, int(PixelAt(c, x, y) & 0xFF));
        if (k.bright)
            EXPECT_GT(brightest, 200);
        else
            EXPECT_LE(brightest, 130);
    }
}

} // namespace bristle_testing

namespace bristle_testing {

namespace {

// Beneath every layer lies opaque blue.
class BlueBelowHost : public Brush::IBrushDynamicsHost {
public:
    uint32_t load_pixel_composited_below_floater(Picture::picture*, Picture::picture*, short, short) override {
        ++reads;
        return 0x000000FFu;
    }
    int reads = 0;
};

} // namespace

// A stroke on a clear layer that picks up the colour beneath it carries the
// colour it sees (the layer's clear pixels over blue), not the layer's
// hidden colour; without the preference it carries the hidden green.
TEST_F(BristleTest, PickUpUnderlyingSeesTheCompositeBeneathTheLayer) {
    for (bool underlying : {true, false}) {
        SCOPED_TRACE(underlying ? "underlying" : "layer only");
        BlueBelowHost host;
        Brush::BrushDynamicsHost::set(&host);
        Picture::canvas* whole = Document(48, 96, 0x00FFFFFFu);
        Picture::canvas* c = Document(48, 96, 0xFF00FF00u);
        OnLayer layer(whole);
        active_brush().BSR.pick_up_underlying = underlying;
        active_brush().bdef.use_alpha_wells = false;
        active_brush().bdef.resat = 0.0f;
        active_brush().bdef.bleed = 1.0f;
        std::unique_ptr<Brush::CBristleBrush> b(Brush::CBristleBrush::Create(0, &globals));
        b->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
        Stroke(*b, c, 8, 24, 88, 24, 40);
        Brush::BrushDynamicsHost::set(nullptr);
        active_brush().BSR.pick_up_underlying = false;
        int blue = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 48; x < 96; ++x) blue += (PixelAt(c, x, y) & 0xFF) > 150 ? 1 : 0;
        if (underlying) {
            EXPECT_GT(host.reads, 0);
            EXPECT_GT(blue, 20);
        } else {
            EXPECT_EQ(host.reads, 0);
            EXPECT_EQ(blue, 0);
        }
    }
}

// The bristles' reference line mixes with the state of the brush it was
// made for, not the current brush's: a line of a brush painting onto a
// transparent target lays half-covering paint over nothing as that brush
// does, while the current brush paints into opaque pixels.
TEST_F(BristleTest, TheReferenceLineMixesWithItsBrushsState) {
    Brush::IBristleLines& lines = Brush::BristleLines::get();
    auto draw = [&](const Brush::ActiveBrush& brush) {
        Picture::canvas* c = Document(16, 32, 0xFF000000u);
        void* line = lines.new_line(brush, c, c, nullptr, Utility::CRect(0, 0, 15, 31),
                                    g_engine_stroke().binding);
        Utility::CRect changed;
        changed.Nullify();
        EXPECT_TRUE(lines.picture_line_to(line, 4.0f, 8.5f, 0.5f, 0x00FF0000u, 28.0f, 8.5f, 0.5f,
                                          0x00FF0000u, changed, Brush::BlendMode(1), false, false,
                                          false));
        lines.delete_line(line);
        EXPECT_FALSE(changed.IsEmpty());
        return ReadAll(c);
    };
    active_brush().BSR.transparent_target = 1;
    const Image transparent = draw(active_brush());
    const Brush::ActiveBrush handed = active_brush();
    active_brush().BSR.transparent_target = 0;
    EXPECT_NE(draw(active_brush()), transparent) << "the state changes the mix";
    EXPECT_EQ(draw(handed), transparent);
}

} // namespace bristle_testing
