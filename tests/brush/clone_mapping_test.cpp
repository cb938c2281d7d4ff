// The clone mapping: the maps of the warp library, the control points
// turned into offsets, affine maps and quad maps, the point mappings, and
// the span fetchers and warp procedures sampling a real source picture.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "brush/engine/aa_pen.h"
#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_host.h"
#include "brush/engine/brush_state.h"
#include "brush/engine/clone_mapping.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/pen_set.h"
#include "brush/engine/pen_store.h"
#include "brush/engine/rect_transfer.h"
#include "brush/engine/store_procs.h"
#include "brush/engine/warp_lib.h"
#include "picture/undo_fixture.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;

namespace clone_mapping_tests {

// Three point pairs fix the six unknowns of an affine map. The destination points go in first and
// the source points second, so the matrix takes a destination position to its source position. The
// sources come from the formula itself: (0, 0) gives (5, -7), (10, 0) gives (25, 3) and (3, 8)
// gives (3, 20).
TEST(WarpMapsTest, AffineMapSolvedFromThreePairs) {
    // u = 2x - y + 5, v = x + 3y - 7.
    const double dst[6] = {0, 0, 10, 0, 3, 8};
    double src[6];
    for (int i = 0; i < 3; ++i) {
        const double x = dst[2 * i], y = dst[2 * i + 1];
        src[2 * i] = 2 * x - y + 5;
        src[2 * i + 1] = x + 3 * y - 7;
    }
    double m[3][3] = {};
    Brush::find_affine_map(dst[0], dst[1], dst[2], dst[3], dst[4], dst[5], src[0], src[1], src[2],
                           src[3], src[4], src[5], m);
    // The matrix is laid out for row vectors: the first row holds what x adds to u and v, the
    // second what y adds, the third the translation. So u = 2x - y + 5 is read down the first
    // column, and the last column stays 0, 0, 1.
    const double expected[9] = {2, 1, 0, -1, 3, 0, 5, -7, 1};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i / 3][i % 3], expected[i], 1e-12) << i;
}

// The six-element form drops the constant column: x' = m[0]x + m[2]y + m[4] and y' = m[1]x + m[3]y
// + m[5]. The fixed form takes 16.16 positions, so only the translation has to be scaled by 65536;
// the short form works in whole pixels.
TEST(WarpMapsTest, AffinePointFormsTruncateAndClamp) {
    const double m[6] = {1.5, 0.25, -0.5, 2.0, 3.25, -1.0};
    struct Case {
        int x, y;
        int fx, fy;
    };
    // The small inputs leave a fraction below one 16.16 unit, which shows the direction of
    // rounding. For (1, 3) the y result is 0.25 + 6 - 65536 = -65529.75, and truncation toward
    // zero gives -65529 where a floor would give -65530.
    const Case fixed[] = {
        {65536, 65536, int(1.5 * 65536 - 0.5 * 65536 + 3.25 * 65536), int(0.25 * 65536 + 2 * 65536 - 65536)},
        {1, 3, int(std::trunc(1.5 - 1.5 + 3.25 * 65536)), int(std::trunc(0.25 + 6 - 65536))},
        {-3, 0, int(std::trunc(-4.5 + 3.25 * 65536)), int(std::trunc(-0.75 - 65536))},
    };
    for (const Case& k : fixed) {
        EXPECT_EQ(Brush::lxf_x(k.x, k.y, m), k.fx) << k.x << "," << k.y;
        EXPECT_EQ(Brush::lxf_y(k.x, k.y, m), k.fy) << k.x << "," << k.y;
    }
    struct Short {
        short h, v;
        short sh, sv;
    };
    // The last two rows leave the 16-bit range in x only: 1.5 * 30000 + 3.25 is 45003.25 and is
    // held at 32767, while y is 0.25 * 30000 - 1 = 7499 and passes unchanged. Each coordinate is
    // clamped by itself.
    const Short whole[] = {
        {1, 1, 4, 1},           // 4.25 and 1.25
        {-3, 0, -1, -1},        // -1.25 and -1.75 toward zero
        {30000, 0, 32767, 7499},
        {-30000, 0, -32768, -7501},
    };
    for (const Short& k : whole) {
        EXPECT_EQ(Brush::lxf_x_short(k.h, k.v, m), k.sh) << k.h << "," << k.v;
        EXPECT_EQ(Brush::lxf_y_short(k.h, k.v, m), k.sv) << k.h << "," << k.v;
    }
}

// A quad is turned into eight coefficients, four for x and four for y, of the form c0 + c1*s +
// c2*t + c3*s*t, with s and t running from 0 to 1 across it. The map finds s and t in the first
// quad and evaluates the second quad there. With the unit square as the second quad, the output is
// s and t themselves.
TEST(WarpMapsTest, BilinearQuadsMapThroughTheSquareInBothWindings) {
    struct Case {
        const char* name;
        double quad[8];
        int ccw;
    };
    // The third quad has the corners of the second in reverse order from the same starting corner.
    // That flips the winding flag to 1, and the map has to be given the flag that belongs to its
    // first quad.
    const Case cases[] = {
        {"square", {0, 0, 100, 0, 100, 100, 0, 100}, 0},
        {"irregular", {0, 0, 100, 10, 120, 120, 5, 90}, 0},
        {"irregular, wound the other way", {0, 0, 5, 90, 120, 120, 100, 10}, 1},
    };
    const double unit[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    double to_unit[8];
    Brush::setup_bilinear_quad_mapping(unit, to_unit);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(Brush::is_bilinear_ccw(k.quad), k.ccw);
        double c[8];
        Brush::setup_bilinear_quad_mapping(k.quad, c);
        // Corners and an inner point come back to their square coordinates.
        const double st[][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.3, 0.6}, {0.9, 0.15}};
        for (const auto& p : st) {
            // The input is built by evaluating the coefficients forward, so the map has to undo
            // exactly this formula. The s*t term vanishes for the plain square and is what makes
            // the irregular quads more than affine.
            const double in[2] = {c[0] + c[1] * p[0] + c[2] * p[1] + c[3] * p[0] * p[1],
                                  c[4] + c[5] * p[0] + c[6] * p[1] + c[7] * p[0] * p[1]};
            double out[2] = {};
            Brush::bilinear_quad_map(c, to_unit, in, out, k.ccw);
            EXPECT_NEAR(out[0], p[0], 1e-9);
            EXPECT_NEAR(out[1], p[1], 1e-9);
        }
    }
    // The wrap form tiles: a point one quad width to the right lands where
    // the point inside does.
    double dest[8], source[8];
    const double dq[8] = {0, 0, 100, 0, 100, 100, 0, 100};
    const double sq[8] = {200, 200, 300, 200, 300, 300, 200, 300};
    Brush::setup_bilinear_quad_mapping(dq, dest);
    Brush::setup_bilinear_quad_mapping(sq, source);
    // In the 100-pixel destination square the inner point has s = 0.4, t = 0.7. The other has s =
    // 1.4, t = -0.3, which wrap to the same 0.4 and 0.7 and so give (240, 270). The plain map
    // keeps going past the edge: 200 + 140 = 340 and 200 - 30 = 170.
    const double inside[2] = {40, 70}, beyond[2] = {140, -30};
    double a[2], b[2], plain[2];
    Brush::bilinear_quad_wrap_map(dest, source, inside, a, 0);
    Brush::bilinear_quad_wrap_map(dest, source, beyond, b, 0);
    Brush::bilinear_quad_map(dest, source, beyond, plain, 0);
    EXPECT_NEAR(a[0], 240, 1e-9);
    EXPECT_NEAR(a[1], 270, 1e-9);
    EXPECT_NEAR(b[0], 240, 1e-9);
    EXPECT_NEAR(b[1], 270, 1e-9);
    EXPECT_NEAR(plain[0], 340, 1e-9);
    EXPECT_NEAR(plain[1], 170, 1e-9);
}

// The perspective map applies its first matrix and then its second. Passing the identity for one
// of them tests the other alone: square to quad in the first half of the loop, quad back to square
// in the second.
TEST(WarpMapsTest, PerspectiveQuadsMapCornersAndDegenerateQuadsGiveTheIdentity) {
    const double quad[8] = {10, 20, 110, 0, 130, 140, 0, 100};
    double to_quad[9], to_square[9];
    Brush::setup_perspective_square_to_quad_mapping(quad, to_quad);
    Brush::setup_perspective_quad_to_square_mapping(quad, to_square);
    const double square[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    double id[9];
    // All four corners lie on one diagonal, so the quad has no area and no perspective map exists.
    // The setup then has to fill in the identity, and the comparison is exact because no
    // arithmetic should touch these values.
    const double flat[8] = {0, 0, 10, 10, 20, 20, 30, 30};
    Brush::setup_perspective_square_to_quad_mapping(flat, id);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(id[i], identity[i]);
    for (int i = 0; i < 4; ++i) {
        double out[2];
        Brush::perspective_quad_map(identity, to_quad, square[i], out);
        EXPECT_NEAR(out[0], quad[2 * i], 1e-9) << i;
        EXPECT_NEAR(out[1], quad[2 * i + 1], 1e-9) << i;
        double back[2];
        const double corner[2] = {quad[2 * i], quad[2 * i + 1]};
        Brush::perspective_quad_map(to_square, identity, corner, back);
        EXPECT_NEAR(back[0], square[i][0], 1e-9) << i;
        EXPECT_NEAR(back[1], square[i][1], 1e-9) << i;
    }
    // The wrap form takes the square coordinates modulo 1.
    const double outside[2] = {1.25, -0.5};
    double wrapped[2], direct[2];
    const double inner[2] = {0.25, 0.5};
    Brush::perspective_quad_wrap_map(identity, to_quad, outside, wrapped);
    Brush::perspective_quad_map(identity, to_quad, inner, direct);
    EXPECT_NEAR(wrapped[0], direct[0], 1e-9);
    EXPECT_NEAR(wrapped[1], direct[1], 1e-9);
}

// Control points and the mapping they give.
class CloneMappingTest : public testing::Test {
protected:
    void SetUp() override {
        saved = engine().clone_control;
        engine().clone_control = &control;
        const double id[6] = {1, 0, 0, 1, 0, 0};
        std::copy(id, id + 6, engine().clone_mapping.affine);
    }
    void TearDown() override {
        // The saved pointer has to go back before the fixture is destroyed, or the engine would be
        // left pointing at a dead member.
        engine().clone_control = saved;
        const double id[6] = {1, 0, 0, 1, 0, 0};
        std::copy(id, id + 6, engine().clone_mapping.affine);
    }
    // Each pair is destination h, v and then source h, v. The state is replaced first, so flags
    // and a pending placement from an earlier step do not carry over. This only fills in the
    // control points: the mapping stays as it was until refigure_clone_mapping runs.
    void Pairs(int type, int max, std::initializer_list<std::array<int, 4>> pairs) {
        control = Brush::clone_control_state{};
        control.clone_type = int16_t(type);
        control.clone_max = int16_t(max);
        int i = 0;
        for (const auto& p : pairs) {
            control.clone_dest_h[i] = int16_t(p[0]);
            control.clone_dest_v[i] = int16_t(p[1]);
            control.clone_org_h[i] = int16_t(p[2]);
            control.clone_org_v[i] = int16_t(p[3]);
            ++i;
        }
        control.clone_cnt = int16_t(i);
    }
    Brush::clone_control_state control;
    Brush::clone_control_state* saved = nullptr;
};

// Every case goes through the three point forms (shorts, Point and 16.16), which have to agree on
// one mapping. Refiguring turns the control points into an offset or an affine map, and the point
// calls then use that derived result.
TEST_F(CloneMappingTest, ControlPointsGiveTheirMappings) {
    struct Mapped {
        short h, v, sh, sv;
    };
    struct Case {
        const char* name;
        int type, max;
        std::vector<std::array<int, 4>> pairs; // destination h, v; source h, v
        std::vector<Mapped> points;
    };
    // Worked through for "rotate and scale": the destination pair runs (10, 0) and the source pair
    // (0, 20), so lengths double and the right-hand direction turns downward. Then (0, 10) becomes
    // (-20, 0), and adding the first source point (5, 5) gives (-15, 5). For "no affine map" the
    // offset is 10 - 4 = 6 and 20 - 4 = 16.
    const std::vector<Case> cases = {
        {"offset", 1, 1, {{10, 10, 50, 40}}, {{0, 0, 40, 30}, {-50, 7, -10, 37}}},
        // Twice as long a source pair: scale 2 and a quarter turn.
        {"rotate and scale", 2, 2, {{0, 0, 5, 5}, {10, 0, 5, 25}}, {{0, 0, 5, 5}, {10, 0, 5, 25}, {0, 10, -15, 5}}},
        // Scale only: the direction of the source pair is not used.
        {"scale", 3, 2, {{0, 0, 100, 100}, {10, 0, 100, 120}}, {{10, 0, 120, 100}, {0, 5, 100, 110}}},
        // Rotation only: one destination pixel is one source pixel.
        {"rotate", 4, 2, {{0, 0, 100, 100}, {10, 0, 100, 120}}, {{1, 0, 100, 101}, {10, 0, 100, 110}, {0, 10, 90, 100}}},
        {"rotate and mirror", 5, 2, {{0, 0, 0, 0}, {10, 0, 10, 0}}, {{3, 4, 3, -4}, {-6, 2, -6, -2}}},
        {"three pairs", 6, 3, {{0, 0, 5, -7}, {10, 0, 25, 3}, {3, 8, 3, 20}}, {{0, 0, 5, -7}, {10, 0, 25, 3}, {3, 8, 3, 20}, {1, 1, 6, -3}}},
        // A source pair of no length counts as length 1: scale 1/10.
        {"scale from a point", 3, 2, {{0, 0, 50, 50}, {10, 0, 50, 50}}, {{10, 0, 51, 50}, {0, 20, 50, 52}}},
        // Two destination points in one place: the first pair's offset.
        {"no affine map", 2, 2, {{4, 4, 10, 20}, {4, 4, 30, 20}}, {{0, 0, 6, 16}}},
        {"no offset", 0, 0, {}, {{12, -3, 12, -3}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        control = Brush::clone_control_state{};
        control.clone_type = int16_t(k.type);
        control.clone_max = int16_t(k.max);
        for (size_t i = 0; i < k.pairs.size(); ++i) {
            control.clone_dest_h[i] = int16_t(k.pairs[i][0]);
            control.clone_dest_v[i] = int16_t(k.pairs[i][1]);
            control.clone_org_h[i] = int16_t(k.pairs[i][2]);
            control.clone_org_v[i] = int16_t(k.pairs[i][3]);
        }
        control.clone_cnt = int16_t(k.pairs.size());
        // This has to follow the last change to the control points, the count included, because
        // the mapping calls below do not solve the pairs themselves.
        Brush::refigure_clone_mapping(engine());
        for (const Mapped& p : k.points) {
            short h = 0, v = 0;
            Brush::map_clone_short_short(engine(), p.h, p.v, &h, &v);
            EXPECT_EQ(h, p.sh) << p.h << "," << p.v;
            EXPECT_EQ(v, p.sv) << p.h << "," << p.v;
            Point out{0, 0};
            // Point holds v before h, so the initialiser is the reverse of the h, v order used by
            // the short form.
            const Point in{p.v, p.h};
            Brush::map_clone_point(engine(), &in, &out);
            EXPECT_EQ(out.h, p.sh);
            EXPECT_EQ(out.v, p.sv);
            // The 16.16 form lands within a rounding step of the same point.
            const int fixed_in[2] = {p.h * 65536, p.v * 65536};
            int fixed_out[2] = {};
            Brush::map_clone_fixed(engine(), fixed_in, fixed_out);
            // The tolerance of 1/1024 pixel is 64 units of 16.16, room for the rounding of rotated
            // and scaled results but far less than a pixel.
            EXPECT_NEAR(fixed_out[0] / 65536.0, p.sh, 1.0 / 1024);
            EXPECT_NEAR(fixed_out[1] / 65536.0, p.sv, 1.0 / 1024);
        }
    }
    // The offset type keeps its offset twice; a type beyond 8 clears both.
    Pairs(1, 1, {{10, 10, 50, 40}});
    Brush::refigure_clone_mapping(engine());
    EXPECT_EQ(control.master_clone_delta_h, 40);
    EXPECT_EQ(control.master_clone_delta_v, 30);
    // The pair and its count stay valid here, so it is the type alone that makes the next refigure
    // drop the offset of (40, 30).
    control.clone_type = 9;
    Brush::refigure_clone_mapping(engine());
    EXPECT_EQ(control.clone_delta_h, 0);
    EXPECT_EQ(control.master_clone_delta_v, 0);
}

// Each step first refigures a complete set and then makes it incomplete. The second refigure
// therefore has to replace a mapping that was really in force, not just leave an initial one
// alone.
TEST_F(CloneMappingTest, IncompletePointsCloneWithoutMoving) {
    // Two-pair types with one pair placed: the identity.
    Pairs(2, 2, {{0, 0, 5, 5}, {10, 0, 5, 25}});
    Brush::refigure_clone_mapping(engine());
    control.clone_cnt = 1;
    Brush::refigure_clone_mapping(engine());
    // Both values have fractional parts in 16.16, so the exact comparison also shows that the
    // identity does not round to whole pixels.
    const int in[2] = {123456, -654321};
    int out[2] = {};
    Brush::map_clone_fixed(engine(), in, out);
    EXPECT_EQ(out[0], in[0]);
    EXPECT_EQ(out[1], in[1]);
    // An offset while points are still being placed: none.
    Pairs(1, 1, {{10, 10, 50, 40}});
    Brush::refigure_clone_mapping(engine());
    control.clone_awaiting = 1;
    Brush::refigure_clone_mapping(engine());
    EXPECT_EQ(control.clone_delta_h, 0);
    EXPECT_EQ(control.clone_delta_v, 0);
    // The offset form wraps in 16 and 32 bits.
    Pairs(1, 1, {{0, 0, 32767, -32768}});
    Brush::refigure_clone_mapping(engine());
    short h = 0, v = 0;
    Brush::map_clone_short_short(engine(), 1, -1, &h, &v);
    EXPECT_EQ(h, -32768);
    EXPECT_EQ(v, 32767);
}

// Four-point types read their quads from clone_dest and clone_src, as corner lists of doubles, not
// from the h and v arrays of the pair types. Both quads are 100-pixel squares here, so inside them
// the mapping is a plain shift by 200.
TEST_F(CloneMappingTest, FourPointMapsWithAndWithoutTiling) {
    struct Case {
        const char* name;
        int type;
        bool tiling;
        short h, v, sh, sv;
    };
    // At h = 150 the point lies 1.5 squares across. Tiling takes that back to 0.5 and gives 250,
    // while the plain map carries on to 350. On the other side, -75 is -0.75 of a square, which
    // wraps to 0.25 and gives 225.
    const Case cases[] = {
        {"bilinear", 7, false, 50, 50, 250, 250},
        {"bilinear tiling", 7, true, 150, 50, 250, 250},
        {"bilinear without tiling goes on", 7, false, 150, 50, 350, 250},
        {"perspective", 8, false, 25, 75, 225, 275},
        {"perspective tiling", 8, true, -75, 75, 225, 275},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        control = Brush::clone_control_state{};
        control.clone_type = int16_t(k.type);
        control.clone_max = 4;
        control.clone_cnt = 4;
        control.clone_flags = k.tiling ? Brush::kClone4PtTiling : 0;
        const double dest[8] = {0, 0, 100, 0, 100, 100, 0, 100};
        const double src[8] = {200, 200, 300, 200, 300, 300, 200, 300};
        std::copy(dest, dest + 8, control.clone_dest);
        std::copy(src, src + 8, control.clone_src);
        Brush::refigure_clone_mapping(engine());
        short h = 0, v = 0;
        Brush::map_clone_short_short(engine(), k.h, k.v, &h, &v);
        EXPECT_EQ(h, k.sh);
        EXPECT_EQ(v, k.sv);
        // The added 32768 is half a pixel in h. It has to come out unchanged, so the quad maps
        // keep the fraction of a 16.16 position.
        const int in[2] = {k.h * 65536 + 32768, k.v * 65536};
        int out[2] = {};
        Brush::map_clone_fixed(engine(), in, out);
        EXPECT_EQ(out[0], k.sh * 65536 + 32768);
        EXPECT_EQ(out[1], k.sv * 65536);
    }
    // Points still being placed keep the quad; a type without a quad map
    // leaves the output alone.
    control.clone_awaiting = 1;
    Brush::refigure_clone_mapping(engine());
    short h = 0, v = 0;
    Brush::map_clone_short_short(engine(), 25, 75, &h, &v);
    EXPECT_EQ(h, 225);
    control.clone_type = 2;
    // The value 77 only marks the outputs: no mapping in this test could give it for both, so
    // finding it again means nothing was written.
    h = v = 77;
    Brush::map_clone_short_short(engine(), 25, 75, &h, &v);
    EXPECT_EQ(h, 77);
    EXPECT_EQ(v, 77);
}

// A host whose clone source is a given picture.
class SourceHost : public Brush::IBrushHost {
public:
    Brush::clone_source_info get_clone_info() override { return {source, 0, 0}; }
    bool main_drawing_undo() override { return false; }
    Picture::picture* source = nullptr;
};

// The base fixture supplies the documents and has to be set up first and torn down last. The host
// and the control state are members of the fixture, so both are detached from the program before
// they go away.
class CloneWarpTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        saved = engine().clone_control;
        engine().clone_control = &control;
        Brush::BrushHost::set(&host);
        source = Document(100, 100);
        Paint(source, Rect{0, 0, 100, 100}, 13);
        host.source = source;
    }
    void TearDown() override {
        Brush::BrushHost::set(nullptr);
        engine().clone_control = saved;
        const double id[6] = {1, 0, 0, 1, 0, 0};
        std::copy(id, id + 6, engine().clone_mapping.affine);
        UndoTest::TearDown();
    }
    // The affine map u = x + dh, v = y + dv.
    void Offset(double dh, double dv) {
        control = Brush::clone_control_state{};
        control.clone_max = 2;
        control.clone_cnt = 2;
        const double lxf[6] = {1, 0, 0, 1, dh, dv};
        std::copy(lxf, lxf + 6, engine().clone_mapping.affine);
    }
    // A clone span over `dest` at document (h, v) whose clone row is
    // `clone`, handed `span_engine`.
    static Brush::VectorBrushMessage Span(std::vector<uint32_t>& dest, std::vector<uint32_t>& clone,
                                          int h, int v, const Brush::brush_engine* span_engine) {
        Brush::VectorBrushMessage msg(Brush::current_span_target());
        msg.count = int32_t(dest.size());
        msg.dst = dest.data();
        msg.clone_src = clone.data();
        msg.h = h;
        msg.v = v;
        msg.engine = span_engine;
        return msg;
    }
    Brush::clone_control_state control;
    Brush::clone_control_state* saved = nullptr;
    SourceHost host;
    Picture::canvas* source = nullptr;
};

// A span starting left of the source keeps the destination colour with mask
// byte 255 there; a pattern source is sampled throughout.
TEST_F(CloneWarpTest, AffineWarpMarksPositionsOutsideTheSourceUnlessItIsAPattern) {
    Offset(-5, 3);
    std::vector<uint32_t> dest(12), clone(12, 0xDEADBEEFu);
    // Every destination pixel gets its own value with a zero top byte, so both a shifted copy and
    // the added mask byte would show.
    for (int i = 0; i < 12; ++i) dest[size_t(i)] = 0x00100000u + uint32_t(i);
    for (bool pattern : {false, true}) {
        SCOPED_TRACE(pattern);
        source->is_pattern = pattern;
        Brush::VectorBrushMessage msg = Span(dest, clone, 0, 40, &engine());
        affine_warpproc(&msg, nullptr);
        for (int i = 0; i < 12; ++i) {
            const int sx = i - 5;
            // A pattern repeats with the picture's width of 100, so source x = -5 reads column 95.
            // The second pass writes over the row left by the first.
            if (sx < 0 && !pattern)
                EXPECT_EQ(clone[size_t(i)], dest[size_t(i)] | 0xFF000000u) << i;
            else
                EXPECT_EQ(clone[size_t(i)], PixelAt(source, (sx + 100) % 100, 43)) << i;
        }
    }
    // Without a clone source the destination is copied and nothing sampled.
    host.source = nullptr;
    std::fill(clone.begin(), clone.end(), 0u);
    Brush::VectorBrushMessage msg = Span(dest, clone, 0, 0, &engine());
    affine_warpproc(&msg, nullptr);
    // Here the copy carries no mask byte: the 255 marks a position that was mapped and fell
    // outside a source, and without a source nothing is mapped.
    EXPECT_EQ(clone, dest);
}

// The warp maps through the clone mapping of the engine the span names (the
// stroke's that stored the dab), not the registered owner's; a span naming
// no engine keeps the copy of its destination.
TEST_F(CloneWarpTest, AffineWarpMapsThroughTheSpansEngine) {
    Offset(0, 0);
    Brush::ActiveBrush brush;
    auto other = std::make_unique<Brush::brush_engine>(brush);
    Brush::clone_control_state other_control;
    other_control.clone_max = 2;
    other_control.clone_cnt = 2;
    other->clone_control = &other_control;
    const double shifted[6] = {1, 0, 0, 1, 30, 7};
    std::copy(shifted, shifted + 6, other->clone_mapping.affine);
    std::vector<uint32_t> dest(8, 0x00123456u), clone(8);
    struct row_case {
        const Brush::brush_engine* engine;
        int dh, dv; // where the span's pixels come from, or none
        bool mapped;
    };
    const row_case cases[] = {
        {&engine(), 0, 0, true}, {other.get(), 30, 7, true}, {nullptr, 0, 0, false}};
    for (const row_case& c : cases) {
        SCOPED_TRACE(c.dh);
        // The first and last cases both have an offset of 0, so the trace needs this flag to tell
        // them apart.
        SCOPED_TRACE(c.mapped);
        std::fill(clone.begin(), clone.end(), 0xDEADBEEFu);
        Brush::VectorBrushMessage msg = Span(dest, clone, 10, 20, c.engine);
        affine_warpproc(&msg, nullptr);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(clone[size_t(i)],
                      c.mapped ? PixelAt(source, 10 + i + c.dh, 20 + c.dv) : dest[size_t(i)])
                << i;
    }
}

// The span starts 10 pixels before the right edge of the destination square at 300. Its first half
// maps to source columns 90 to 99 on row 50, and the rest runs past column 99, where the
// destination colour returns with mask byte 255. Both quad warps have to draw that edge at the
// same pixel.
TEST_F(CloneWarpTest, QuadWarpsSampleTheSourceQuad) {
    for (int type : {7, 8}) {
        SCOPED_TRACE(type);
        control = Brush::clone_control_state{};
        control.clone_type = int16_t(type);
        control.clone_max = 4;
        control.clone_cnt = 4;
        // Destination square 200..300 onto the source's 0..100.
        const double dest[8] = {200, 200, 300, 200, 300, 300, 200, 300};
        const double src[8] = {0, 0, 100, 0, 100, 100, 0, 100};
        std::copy(dest, dest + 8, control.clone_dest);
        std::copy(src, src + 8, control.clone_src);
        Brush::refigure_clone_mapping(engine());
        std::vector<uint32_t> row(20, 0x00ABCDEFu), clone(20);
        Brush::VectorBrushMessage msg = Span(row, clone, 290, 250, &engine());
        (type == 7 ? Brush::bilinear_warpproc : Brush::perspective_warpproc)(&msg, nullptr);
        for (int i = 0; i < 20; ++i) {
            if (i < 10)
                EXPECT_EQ(clone[size_t(i)], PixelAt(source, 90 + i, 50)) << i;
            else
                EXPECT_EQ(clone[size_t(i)], 0xFFABCDEFu) << i;
        }
    }
}

// A span kernel without blending: wherever the dab's mask is not zero, the clone pixel replaces
// the destination whole. The test can then compare the painted picture with the source pixel by
// pixel, soft edges included. Without a clone row it leaves the destination alone.
void copy_clone_kernel(Brush::VectorBrushMessage* m, Brush::brush_state_record*) {
    auto* dest = static_cast<uint32_t*>(m->dst);
    for (int i = 0; i < m->count; ++i)
        if (m->mask[i] != 0 && m->clone_src != nullptr) dest[i] = m->clone_src[i];
}

// The clone store with the affine warp installed: a quarter-turn mapping
// lands in a real picture across tile borders.
TEST_F(CloneWarpTest, CloneStoreThroughTheAffineWarpPaintsTheRotatedSource) {
    orvella_test::ResetEngineAndBrush();
    Brush::pen_set() = Brush::built_pen_set{};
    active_brush().bdef.profile = 3;
    active_brush().bdef.radius = 20.0f;
    ASSERT_EQ(build_brush(Brush::ActiveBrushOwner::get().engine(),
                          Brush::ActiveBrushOwner::get().brush(), nullptr, nullptr),
              Brush::kBuildDone);
    Brush::pen_header* dab = Brush::dab_header(Brush::pen_set().pen_vector[0]->dab[0]);
    Picture::canvas* target = Document(720, 720, 0x00FFFFFFu);
    Picture::main_drawing_buffer = target;
    Picture::main_drawing_picture = target;
    control = Brush::clone_control_state{};
    control.clone_type = Brush::kCloneRotate;
    control.clone_max = 2;
    control.clone_cnt = 2;
    // A quarter turn about (240, 240) onto the source's (50, 50).
    const int16_t dh[2] = {240, 250}, dv[2] = {240, 240}, sh[2] = {50, 50}, sv[2] = {50, 60};
    std::copy(dh, dh + 2, control.clone_dest_h);
    std::copy(dv, dv + 2, control.clone_dest_v);
    std::copy(sh, sh + 2, control.clone_org_h);
    std::copy(sv, sv + 2, control.clone_org_v);
    Brush::refigure_clone_mapping(engine());
    // The store works through these three bindings: the warp fetches source pixels, the tile
    // procedure runs over the picture, and the span procedure writes. They belong to the engine's
    // stroke and not to this test, which is why they are cleared at the end.
    engine().stroke.binding.span = copy_clone_kernel;
    engine().stroke.binding.tile = Brush::regular_clone_tile;
    engine().stroke.binding.warp = Brush::affine_warpproc;
    Brush::brush_state_record state;
    Brush::reset_store_report(engine());
    const Point at = {240, 240};
    clone_store(g_engine_stroke(), dab, at, nullptr, target, &state);
    EXPECT_EQ(engine().report.stored, 1u);
    Rect r;
    get_pen_rect(dab, at, &r);
    // The mask bytes follow directly after the dab's header, row by row and dab->width bytes to a
    // row, so the mask can be read without asking the store.
    const unsigned char* cov =
        reinterpret_cast<const unsigned char*>(dab) + sizeof(Brush::pen_header);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            // (x, y) -> (50 - (y - 240), 50 + (x - 240)).
            const uint32_t expected = cov[(y - r.top) * dab->width + (x - r.left)]
                                          ? PixelAt(source, 50 - (y - 240) - 1, 50 + (x - 240))
                                          : 0x00FFFFFFu;
            ASSERT_EQ(PixelAt(target, x, y), expected) << x << "," << y;
        }
    engine().stroke.binding.span = nullptr;
    engine().stroke.binding.tile = nullptr;
    engine().stroke.binding.warp = nullptr;
    engine().clone_source.colour = nullptr;
    Picture::main_drawing_buffer = nullptr;
    Picture::main_drawing_picture = nullptr;
    Brush::dispose_brush(engine().pens);
    Brush::deallocate_brush_buffers(engine());
    orvella_test::ResetEngineAndBrush();
    Brush::pen_set() = Brush::built_pen_set{};
}

// Rect lists top, left, bottom, right, so the first one is 10 rows of 20 pixels ending exactly at
// the picture's lower right corner. Bottom and right are exclusive: 100 is still inside, and 101
// is not.
TEST_F(CloneWarpTest, RectangleTransfersOnlyWithinTheOwnerPicture) {
    std::vector<uint32_t> pixels(10 * 20, 0x12345678u);
    EXPECT_TRUE(Brush::pb_get_rect(source->pixel_db, Rect{90, 80, 100, 100}, pixels.data()));
    EXPECT_EQ(pixels[0], PixelAt(source, 80, 90));
    EXPECT_EQ(pixels.back(), PixelAt(source, 99, 99));
    std::fill(pixels.begin(), pixels.end(), 0x12345678u);
    EXPECT_FALSE(Brush::pb_get_rect(source->pixel_db, Rect{90, 81, 100, 101}, pixels.data()));
    EXPECT_FALSE(Brush::pb_get_rect(source->pixel_db, Rect{-1, 0, 9, 20}, pixels.data()));
    // Both refused reads overlap the picture for the most part, yet the buffer is unchanged. A
    // rectangle is transferred whole or not at all.
    EXPECT_EQ(pixels[0], 0x12345678u);
    EXPECT_TRUE(Brush::pb_put_rect(source->pixel_db, Rect{0, 0, 10, 20}, pixels.data()));
    EXPECT_EQ(PixelAt(source, 19, 9), 0x12345678u);
    std::fill(pixels.begin(), pixels.end(), 0x0u);
    EXPECT_FALSE(Brush::pb_put_rect(source->pixel_db, Rect{91, 0, 101, 20}, pixels.data()));
    // Rows 91 to 99 of the refused rectangle do lie inside the picture, so a write that merely
    // clipped would have left a zero here.
    EXPECT_NE(PixelAt(source, 0, 99), 0x0u);
}

} // namespace clone_mapping_tests
