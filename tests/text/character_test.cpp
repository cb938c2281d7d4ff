// Text characters: glyphs built from outline callbacks (holes nested whichever
// contour comes first, closing edges, quadratic controls, appended builds),
// the carriage return, bounds after the placement with the shadow's offset
// and blur, the hit test and rendering a real glyph.
#include "text/character.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/font/kvo_font.h"
#include "shapekernel/font_cache.h"
#include "shapekernel/outline_font_list.h"
#include "shapekernel/scan_converter.h"
#include "text/object_placement.h"

#include "placement_fixture.h"

namespace Utility = Zantiq::Orvella::Utility;
namespace Text = Zantiq::Orvella::Text;

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace character_cases {

using text_fixture::Placement;

// A font that delivers scripted contours in font units (y up) at size 10.
class ScriptedFont final : public TKvoFont {
public:
    using Script = std::function<void(const TKvoOutlineCallBacks&, void*)>;
    explicit ScriptedFont(Script s) : script(std::move(s)) { SetSize(10.0f); }
    // Hands the callbacks to the script and disregards the character code, so the 'O', 'Q' or 'A'
    // a test asks for doesn't choose the outline; the script alone does.
    UInt32 BuildOutline(KvoOutlineMoveToProc moveTo, KvoOutlineLineToProc lineTo, KvoOutlineQuadToProc quadTo,
                        KvoOutlineCubicToProc cubicTo, KvoOutlineCloseProc closePath, unsigned short,
                        TKvoCharacterMetrics& metrics, void* data) override {
        TKvoOutlineCallBacks cb{moveTo, lineTo, quadTo, cubicTo, closePath};
        script(cb, data);
        // A fixed advance of 5 font units, which the tests can look for after the transform.
        metrics.advanceWidth = 5.0f;
        return 0;
    }
    Script script;
};

// Starts at the lower left corner and runs counter-clockwise with y up. The fourth edge isn't
// drawn but left to closePath. The starting corner matters to the nesting tests, which go by a
// contour's first point.
void Square(const TKvoOutlineCallBacks& cb, void* data, float l, float b, float size) {
    cb.moveTo({l, b}, false, data);
    cb.lineTo({l + size, b}, data);
    cb.lineTo({l + size, b + size}, data);
    cb.lineTo({l, b + size}, data);
    cb.closePath(data);
}

// Font units to placement units one to one, y flipped as glyphs are.
ShapeKernel::DTAffine2D OneToOne() {
    ShapeKernel::DTAffine2D t;
    // The scale of 10 goes with the face's size of 10: a font point (5, 5) is looked for at (5,
    // -5), and an advance of 5 stays 5.
    t.Init(10.0f, 0.0f, 0.0f, 10.0f, 0.0f, 0.0f);
    return t;
}

// Each member is built from the one above it, so the order of declaration must stay: curve,
// placement, character. They are destroyed in reverse.
struct Fixture {
    ShapeKernel::DTCurveTransformation curve;
    Placement placement{curve};
    Text::CCharacter character{&placement};
};

TEST(Character, HolesNestWhicheverContourComesFirst) {
    // The same two squares in both orders: the 0..10 outer must take in the 3..7 hole even when
    // the hole arrived first and no outer was there to hold it.
    for (bool outer_first : {true, false}) {
        ScriptedFont face([&](const TKvoOutlineCallBacks& cb, void* data) {
            if (outer_first) Square(cb, data, 0, 0, 10);
            Square(cb, data, 3, 3, 4);
            if (!outer_first) Square(cb, data, 0, 0, 10);
        });
        ShapeKernel::CFont font(&face, ShapeKernel::the_scan_converter(), nullptr);
        Fixture f;
        const ShapeKernel::DTAffine2D t = OneToOne();
        ASSERT_TRUE(f.character.GetCharacter('O', &t, &font));
        // One top-level shape means the hole was filed under the outer; two would mean it stayed a
        // shape of its own. The assertion also guards the index below.
        ASSERT_EQ(f.character.shapes.size(), 1u) << (outer_first ? "outer first" : "hole first");
        ShapeKernel::DTShape* outer = f.character.shapes[0].get();
        ASSERT_EQ(outer->subshapes.size(), 1u);
        EXPECT_EQ(outer->BoundaryOrientation(), 0);
        EXPECT_EQ(outer->subshapes[0]->BoundaryOrientation(), 1);
        EXPECT_EQ(outer->status, 1) << "finished";
        // The advance is a 16.16 number, so 5 units read 327680.
        EXPECT_EQ(f.character.advance.x, 5 * 65536) << "advance through the transform";
        // (5, -5) is the middle of the 3..7 hole, while (1, -5) below lies in the band between 0
        // and 3. Both have y negated because glyph space runs downwards.
        EXPECT_FALSE(outer->PtInside({5, -5})) << "the counter is a hole (y flipped)";
        EXPECT_TRUE(outer->PtInside({1, -5}));
    }
}

// The same square drawn the other way round.
void SquareBackwards(const TKvoOutlineCallBacks& cb, void* data, float l, float b, float size) {
    // The start corner and the four corners are those of Square, so the direction is the one thing
    // that differs and nesting by first point can't be affected.
    cb.moveTo({l, b}, false, data);
    cb.lineTo({l, b + size}, data);
    cb.lineTo({l + size, b + size}, data);
    cb.lineTo({l + size, b}, data);
    cb.closePath(data);
}

TEST(Character, OutersAndHolesEndOrientedWhicheverWayTheyAreDrawn) {
    // A shape with two holes, each contour drawn either way round and the
    // outer before or after its holes: the outer ends measuring 0 and each
    // hole 1.
    using Draw = void (*)(const TKvoOutlineCallBacks&, void*, float, float, float);
    // The bits of ways turn the contours round: 1 the outer, 2 the first hole, 4 the second. Ways
    // 5, for example, draws the outer and the second hole backwards. With both orders that makes
    // 16 glyphs.
    for (int ways = 0; ways < 8; ++ways)
        for (bool outer_first : {true, false}) {
            const Draw outer_way = ways & 1 ? SquareBackwards : Square;
            const Draw first_way = ways & 2 ? SquareBackwards : Square;
            const Draw second_way = ways & 4 ? SquareBackwards : Square;
            ScriptedFont face([&](const TKvoOutlineCallBacks& cb, void* data) {
                if (outer_first) outer_way(cb, data, 0, 0, 20);
                first_way(cb, data, 2, 2, 5);
                second_way(cb, data, 12, 12, 5);
                if (!outer_first) outer_way(cb, data, 0, 0, 20);
            });
            ShapeKernel::CFont font(&face, ShapeKernel::the_scan_converter(), nullptr);
            Fixture f;
            const ShapeKernel::DTAffine2D t = OneToOne();
            const std::string name = "ways " + std::to_string(ways) + (outer_first ? ", outer first" : ", holes first");
            ASSERT_TRUE(f.character.GetCharacter('8', &t, &font)) << name;
            ASSERT_EQ(f.character.shapes.size(), 1u) << name;
            ShapeKernel::DTShape& outer = *f.character.shapes[0];
            ASSERT_EQ(outer.subshapes.size(), 2u) << name;
            EXPECT_EQ(outer.BoundaryOrientation(), 0) << name;
            EXPECT_EQ(outer.subshapes[0]->BoundaryOrientation(), 1) << name;
            EXPECT_EQ(outer.subshapes[1]->BoundaryOrientation(), 1) << name;
            // The order of the two holes isn't pinned, so their left edges are compared as a pair:
            // the smaller must be 2 and the larger 12, whichever is filed first.
            const float lefts[2] = {outer.subshapes[0]->bounds.left, outer.subshapes[1]->bounds.left};
            EXPECT_EQ(std::min(lefts[0], lefts[1]), 2.0f) << name;
            EXPECT_EQ(std::max(lefts[0], lefts[1]), 12.0f) << name;
        }
}

TEST(Character, AContourIsAHoleOnlyOfTheShapeThatHoldsItsFirstPoint) {
    // A ring (0..10 square with a 3..7 counter) and further squares around
    // it, each delivered after the ring: a contour that starts inside the
    // ring's counter or its band is filed under it, whatever side of the
    // ring's box it lies near; one that starts above, below, left or right
    // of the ring, or on the edge of its box, stays a shape of its own.
    struct Case {
        const char* name;
        float left, bottom, size;
        bool nested;
    };
    // The first point of a square is (left, bottom), and that decides the case. (0.5, 4) lies in
    // the ring's band, so that square nests; (10, 4) lies exactly on the box's edge, which counts
    // as outside, so it stays separate.
    const Case cases[] = {
        {"in the band near the left", 0.5f, 4, 1, true},
        {"in the band near the right", 8.5f, 4, 1, true},
        {"in the band near the top", 4, 8.5f, 1, true},
        {"in the band near the bottom", 4, 0.5f, 1, true},
        {"above", 4, 12, 2, false},
        {"below", 4, -5, 2, false},
        {"to the right", 12, 4, 2, false},
        {"to the left", -5, 4, 2, false},
        {"on the right edge of its box", 10, 4, 2, false},
        {"on the top edge of its box", 4, 10, 2, false},
    };
    for (const Case& c : cases) {
        ScriptedFont face([&](const TKvoOutlineCallBacks& cb, void* data) {
            Square(cb, data, 0, 0, 10);
            Square(cb, data, 3, 3, 4);
            // Drawn last, so that the ring already has its counter when this square is filed. The
            // indices below rely on it.
            Square(cb, data, c.left, c.bottom, c.size);
        });
        ShapeKernel::CFont font(&face, ShapeKernel::the_scan_converter(), nullptr);
        Fixture f;
        const ShapeKernel::DTAffine2D t = OneToOne();
        ASSERT_TRUE(f.character.GetCharacter('Q', &t, &font)) << c.name;
        ASSERT_EQ(f.character.shapes.size(), c.nested ? 1u : 2u) << c.name;
        ShapeKernel::DTShape& ring = *f.character.shapes[0];
        ASSERT_EQ(ring.subshapes.size(), c.nested ? 2u : 1u) << c.name;
        // The square under test is either the ring's second subshape, after the counter, or the
        // second top-level shape. The size checks above make both indices valid.
        ShapeKernel::DTShape& last = c.nested ? *ring.subshapes[1] : *f.character.shapes[1];
        // The left coordinate shows that the right contour was picked; x can be compared directly
        // because the y axis alone is flipped.
        EXPECT_EQ(last.points[0].anchor.x, c.left) << c.name;
        EXPECT_EQ(last.BoundaryOrientation(), c.nested ? 1 : 0) << c.name << ": oriented as a hole or an outer";
    }
}

// The union of every anchor and control of the character's contours as the
// placement maps them: the bounds the character must give.
ShapeKernel::DTBounds EveryMappedPoint(Fixture& f) {
    // Control points count as well as anchors, so the box can be larger than the curve itself.
    // With no shapes the result is a default-constructed box.
    ShapeKernel::DTBounds all;
    // The mapping needs the character's middle as a reference. It is taken once, so all the points
    // are mapped against the same one.
    const Utility::Vector2D middle = f.placement.MappedReference(f.character.GetMiddlePoint());
    // Top-level shapes alone are walked; holes lie inside them. The inner loop stops before
    // points[count], the closing copy of the first point, which would add nothing.
    for (const auto& s : f.character.shapes)
        for (int i = 0; i < s->count; ++i)
            for (const Utility::Vector2D& p : {s->points[i].anchor, s->points[i].c1, s->points[i].c2}) {
                Utility::Vector2D q;
                f.placement.TransformPointMapped(p, q, middle);
                // A box of no width or height stands for the one point, so that Add can widen the
                // union by it.
                all.Add(ShapeKernel::DTBounds(q.x, q.y, q.x, q.y));
            }
    return all;
}

TEST(Character, BoundsAfterThePlacementAreTheUnionOfEveryMappedPoint) {
    // The bounds of a glyph with curved and straight edges, for placements
    // that scale, mirror, turn, slant and move it: each equals the union of
    // its points and control points mapped one at a time, bit for bit,
    // including where an edge lands on zero.
    ScriptedFont face([](const TKvoOutlineCallBacks& cb, void* data) {
        cb.moveTo({0, 0}, false, data);
        cb.quadTo({3, 9}, {6, 0}, data);
        cb.cubicTo({5, -2}, {1, -3}, {0.5f, -1}, data);
        cb.closePath(data);
        // The square starts at (2, 1), under a curve that is 4 high at x 2, so it nests as a hole
        // and its points stay out of the expected union.
        Square(cb, data, 2, 1, 1.5f);
    });
    ShapeKernel::CFont font(&face, ShapeKernel::the_scan_converter(), nullptr);
    struct Case {
        const char* name;
        bool flip_h, flip_v;
        double scale, angle, slant, x, y;
        uint8_t curve_mode;
    };
    // One property changes at a time where possible, so a failure names its cause. In the case of
    // the left edge on zero, the char point's x of 4 and the offset of -4 cancel, which puts the
    // glyph's x of 0 at zero.
    const Case cases[] = {
        {"plain", false, false, 1.0, 0.0, 0.0, 0.0, 0.0, 0},
        {"scaled and moved", false, false, 0.37, 0.0, 0.0, 12.25, -7.5, 0},
        {"mirrored", true, false, 1.5, 0.0, 0.0, 3.0, 2.0, 0},
        {"upside down", false, true, 2.0, 0.0, 0.0, -1.0, 40.0, 0},
        {"both flips", true, true, 0.8, 0.0, 0.0, 0.0, 0.0, 0},
        {"turned", false, false, 1.0, 0.3, 0.0, 5.0, 5.0, 0},
        {"half turn", false, false, 1.0, 3.14159265358979, 0.0, 0.0, 0.0, 0},
        {"slanted", false, false, 1.0, 0.0, 0.25, 0.0, 0.0, 0},
        {"left edge on zero", false, false, 1.0, 0.0, 0.0, -4.0, 0.0, 0},
        {"a curve without samples", false, false, 1.25, 0.0, 0.0, 1.0, 1.0, 1},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.placement.master.flip_horizontal = c.flip_h;
        f.placement.master.flip_vertical = c.flip_v;
        f.placement.master.scale = c.scale;
        f.placement.master.angle = c.angle;
        f.placement.master.slant = c.slant;
        f.placement.master.offset[0] = c.x;
        f.placement.master.offset[1] = c.y;
        // The master's fields were written directly, so the placement has to be told before
        // anything is mapped through it.
        f.placement.MasterChanged();
        f.curve.curve_mode = c.curve_mode;
        f.character.SetFont(&font);
        f.character.code = 'Q';
        f.character.SetCharPoint({4.0f, 0.5f});
        // The font, code and char point are set beforehand because this call takes no arguments
        // and has to find them in the character.
        ASSERT_TRUE(f.character.BuildGlyph()) << c.name;
        // Worked out from the shapes just built, so it has to follow BuildGlyph. The expected box
        // comes from mapping the points one by one, the other from the character's own method.
        const ShapeKernel::DTBounds expected = EveryMappedPoint(f);
        const ShapeKernel::DTBounds& b = f.character.BoundsAfterCurveTransform();
        const float got[4] = {b.left, b.top, b.right, b.bottom};
        const float want[4] = {expected.left, expected.top, expected.right, expected.bottom};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(got[k], want[k]) << c.name << ", side " << k;
            // EXPECT_EQ takes -0 and 0 as equal, so the sign is compared separately; without this
            // an edge on zero could differ in its bits unnoticed. Sides 0 to 3 are left, top,
            // right and bottom.
            EXPECT_EQ(std::signbit(got[k]), std::signbit(want[k])) << c.name << ", side " << k;
        }
    }
}

TEST(Character, BoundsFollowTheGlyphMovedEditedOrBuiltAgain) {
    // A body with a hole (whose points the bounds leave out) and a second
    // body; after each change the bounds are again the union of the top-level
    // contours' points mapped one at a time, bit for bit.
    ScriptedFont face([](const TKvoOutlineCallBacks& cb, void* data) {
        cb.moveTo({0, 0}, false, data);
        cb.quadTo({4, 12}, {8, 0}, data);
        cb.closePath(data);
        // At x 3 the curve above is 5.625 high, so a square starting at (3, 1) becomes its hole.
        // The next one starts at x 20, beyond the curve's end at 8, and is the second body.
        Square(cb, data, 3, 1, 2);
        Square(cb, data, 20, -5, 3);
    });
    ShapeKernel::CFont font(&face, ShapeKernel::the_scan_converter(), nullptr);
    struct Case {
        const char* name;
        std::function<void(Text::CCharacter&)> change;
    };
    const Case cases[] = {
        {"as built", [](Text::CCharacter&) {}},
        {"moved",
         [](Text::CCharacter& c) {
             c.Translate({2.5f, -1.25f});
         }},
        {"moved far and back",
         [](Text::CCharacter& c) {
             // Floats near a million are 0.0625 apart, so points taken there and back may return
             // rounded. Bounds remembered from before the moves would then no longer fit them.
             c.Translate({1e6f, 3e5f}), c.Translate({-1e6f, -3e5f});
         }},
        {"a control point edited in place",
         [](Text::CCharacter& c) {
             // The point is written behind the character's back, so ShapesChanged() has to report
             // it. An x of 90 lies far beyond the second body's right edge at 23, so the right
             // bound must move.
             c.shapes[0]->points[0].c1.x = 90.0f;
             c.ShapesChanged();
         }},
        {"a second build appended",
         [&font](Text::CCharacter& c) {
             ShapeKernel::DTAffine2D t = OneToOne();
             // Shifted by -40 so that the appended contours fall left of the first build and the
             // bounds must widen to take them in.
             t.Translate(Utility::Vector2D{-40.0f, 7.0f});
             c.GetCharacter('A', &t, &font);
         }},
        {"built again after a move",
         [&font](Text::CCharacter& c) {
             c.Translate({5.0f, 5.0f});
             // Without Dispose the new build would be appended to the moved one, and the old
             // contours would still count in the bounds.
             c.Dispose();
             const ShapeKernel::DTAffine2D t = OneToOne();
             c.GetCharacter('A', &t, &font);
         }},
    };
    for (const Case& k : cases) {
        Fixture f;
        f.placement.master.scale = 1.5;
        f.placement.master.offset[0] = 3.25;
        f.placement.MasterChanged();
        const ShapeKernel::DTAffine2D t = OneToOne();
        ASSERT_TRUE(f.character.GetCharacter('A', &t, &font)) << k.name;
        ASSERT_EQ(f.character.shapes.size(), 2u) << k.name;
        ASSERT_EQ(f.character.shapes[0]->subshapes.size(), 1u) << k.name;
        // Asked once before the change and the answer dropped, so that any bounds the character
        // remembers are in place and a stale one would show up below.
        f.character.BoundsAfterCurveTransform();
        k.change(f.character);
        f.character.InvalidateBounds();
        // Computed after the change, from the contours as they now stand. The references into the
        // character are taken again too, as a rebuild replaces its shapes.
        const ShapeKernel::DTBounds expected = EveryMappedPoint(f);
        const ShapeKernel::DTBounds& b = f.character.BoundsAfterCurveTransform();
        EXPECT_EQ(b.left, expected.left) << k.name;
        EXPECT_EQ(b.top, expected.top) << k.name;
        EXPECT_EQ(b.right, expected.right) << k.name;
        EXPECT_EQ(b.bottom, expected.bottom) << k.name;
    }
}

TEST(Character, ClosingEdgesQuadraticControlsAndAppendedBuilds) {
    ScriptedFont face([](const TKvoOutlineCallBacks& cb, void* data) {
        cb.moveTo({0, 0}, false, data);
        // With a start of (0, 0) and a control of (3, 6), the first cubic control is 2/3 of the
        // way to it: (2, 4), or (2, -4) flipped. The second is (6 + 2 * 3) / 3 = 4 across.
        cb.quadTo({3, 6}, {6, 0}, data);
        cb.lineTo({0, 0}, data); // repeats the first point: dropped
        cb.closePath(data);
        cb.moveTo({20, 0}, false, data);
        cb.lineTo({30, 0}, data);
        cb.lineTo({30, 10}, data); // differs from the first: a straight closing edge
        cb.closePath(data);
    });
    ShapeKernel::CFont font(&face, ShapeKernel::the_scan_converter(), nullptr);
    Fixture f;
    const ShapeKernel::DTAffine2D t = OneToOne();
    ASSERT_TRUE(f.character.GetCharacter('A', &t, &font));
    ASSERT_EQ(f.character.shapes.size(), 2u);
    const ShapeKernel::DTShape& lens = *f.character.shapes[0];
    // Two points remain, (0, 0) and (6, 0): the repeated first point isn't counted, and the edge
    // back is carried by the second point.
    ASSERT_EQ(lens.count, 2);
    EXPECT_NEAR(lens.points[0].c1.x, 2.0f, 1e-5);
    EXPECT_NEAR(lens.points[0].c1.y, -4.0f, 1e-5) << "(L + 2Q) / 3, y flipped";
    EXPECT_NEAR(lens.points[0].c2.x, 4.0f, 1e-5);
    EXPECT_EQ(lens.points[2].anchor.x, lens.points[0].anchor.x) << "the closing copy";
    const ShapeKernel::DTShape& corner = *f.character.shapes[1];
    // Three corners were drawn and three are counted. The closing edge from (30, 10) to (20, 0)
    // adds no counted point, just the copy at index 3 checked below.
    ASSERT_EQ(corner.count, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(corner.points[i].SegmentKind(), ShapeKernel::TShapePoint::kCubicSegment)
            << "a straight closing edge, " << i;
    EXPECT_EQ(corner.points[3].anchor.x, corner.points[0].anchor.x);

    ShapeKernel::DTAffine2D further = t;
    // The same outline 100 units to the right, built into a character that already holds two
    // shapes.
    further.Translate(Utility::Vector2D{100.0f, 0.0f});
    ASSERT_TRUE(f.character.GetCharacter('A', &further, &font));
    EXPECT_EQ(f.character.shapes.size(), 4u) << "a second build appends";
}

// A glyph built from its font's kept build at the origin is, bit for bit,
// the glyph traced through the font at its char point: where a moved point
// rounds onto the first (the close drops it then), where a hole's first
// point lies a rounding away from its outer's edge, where a contour is one
// point, and at char points of every fraction, far out and just below zero.
TEST(Character, AGlyphBuiltFromItsKeptBuildIsTheTracedGlyph) {
    struct Glyph {
        const char* name;
        ScriptedFont::Script script;
    };
    const Glyph glyphs[] = {
        {"a last point a millionth from the first",
         [](const TKvoOutlineCallBacks& cb, void* data) {
             cb.moveTo({0, 0}, false, data);
             cb.lineTo({5, 0}, data);
             cb.lineTo({5, 5}, data);
             // Distinct from the first point at the origin, but at (-2048.3, 777.7) floats are
             // about 0.00024 and 0.00006 apart, so the millionth is lost and the two points
             // coincide.
             cb.lineTo({1e-6f, -1e-6f}, data);
             cb.closePath(data);
         }},
        {"curves with holes before and after their outers",
         [](const TKvoOutlineCallBacks& cb, void* data) {
             // This hole comes before its outer, while the square at (22, 2) further down comes
             // after its own, so both filing orders are compared.
             Square(cb, data, 1, 1, 2);
             cb.moveTo({0, 0}, false, data);
             cb.quadTo({4, 12}, {8, 0}, data);
             cb.cubicTo({6, -3}, {2, -3.5f}, {0.25f, -0.125f}, data);
             cb.closePath(data);
             Square(cb, data, 20, 0, 6);
             Square(cb, data, 22, 2, 1.5f);
         }},
        {"a hole starting a rounding inside its outer's edge",
         [](const TKvoOutlineCallBacks& cb, void* data) {
             Square(cb, data, 0, 0, 10);
             // Floats just below 10 are about 0.00000095 apart, so this is the next one down from
             // 10. Moved to a char point further out, it can round onto the edge, which would
             // change whether it is inside.
             cb.moveTo({10 - 1e-6f, 5}, false, data);
             cb.lineTo({6, 4}, data);
             cb.lineTo({6, 6}, data);
             cb.closePath(data);
         }},
        {"a contour of one point and one of two",
         [](const TKvoOutlineCallBacks& cb, void* data) {
             // A moveTo followed directly by a close gives a contour without a segment. The one
             // after it has a lineTo that repeats its start.
             cb.moveTo({3, 3}, false, data);
             cb.closePath(data);
             cb.moveTo({1, 1}, false, data);
             cb.lineTo({1, 1}, data);
             cb.closePath(data);
             Square(cb, data, -2, 0, 1); // its first point maps to y -0 at the origin
         }},
    };
    // -0.6 / 65536 is more than half a 16.16 step below zero and -1e-30 far less than one, so
    // rounding treats them differently. The large values leave few bits for the fraction.
    std::vector<Utility::Vector2D> points = {{0.25f, 0.5f},       {1000.0f, -3.0f},      {-2048.3f, 777.7f},
                                    {100000.1f, 1e-3f},  {-0.6f / 65536, 0.0f}, {0.0f, -0.6f / 65536},
                                    {0.0f, 0.0f},        {-1e-30f, 1e-30f}};
    // Forty more, with x running from -200 to about 321 and y from 0 to about 30. The k / 65536
    // adds a different count of 16.16 steps for each k.
    for (int k = 0; k < 40; ++k) points.push_back({float(k) * 13.37f - 200.0f + float(k) / 65536, float(k) * 0.77f});
    for (const Glyph& glyph : glyphs) {
        ScriptedFont face(glyph.script);
        ShapeKernel::CFont kept(&face, ShapeKernel::the_scan_converter(), nullptr),
            traced(&face, ShapeKernel::the_scan_converter(), nullptr);
        // A limit of 0 keeps no builds in this font, so its glyphs are traced at their char
        // points. The other font has its usual limit and serves as the one under test.
        traced.TextTraces().SetLimit(0);
        for (const Utility::Vector2D& at : points) {
            const std::string name = std::string(glyph.name) + " at " + std::to_string(at.x) + ", " +
                                     std::to_string(at.y);
            // Fresh characters for each point, since a further build into the same one could leave
            // earlier state to compare.
            Fixture a, b;
            a.character.SetFont(&kept);
            b.character.SetFont(&traced);
            for (Fixture* f : {&a, &b}) {
                f->character.code = 'A';
                f->character.SetCharPoint(at);
                ASSERT_TRUE(f->character.BuildGlyph()) << name;
            }
            EXPECT_EQ(a.character.advance.x, b.character.advance.x) << name;
            EXPECT_EQ(a.character.advance.y, b.character.advance.y) << name;
            EXPECT_EQ(a.character.metricOffset.x, b.character.metricOffset.x) << name;
            const ShapeKernel::DTBounds ba = a.character.BoundsAfterCurveTransform(),
                                        bb = b.character.BoundsAfterCurveTransform();
            // memcmp compares the raw bits, so a zero of the other sign fails here although ==
            // would accept it.
            EXPECT_EQ(std::memcmp(&ba, &bb, sizeof ba), 0) << name;
            ASSERT_EQ(a.character.shapes.size(), b.character.shapes.size()) << name;
            for (size_t k = 0; k < a.character.shapes.size(); ++k)
                text_fixture::ExpectSameShape(*a.character.shapes[k], *b.character.shapes[k], name);
        }
        // The 48 char points must have shared one kept build. A count of 48 would mean that the
        // position had become part of what is looked up; 0 would mean nothing was kept and the
        // comparison proved little.
        EXPECT_EQ(kept.TextTraces().Count(), 1u) << glyph.name;
    }
}

// A size, angle, slant or base point that is no number, or one so small
// that the advance leaves the 16.16 numbers, lays out no glyph.
TEST(Character, AGlyphAtNoNumberIsRefused) {
    const float nan = std::nanf("");
    ScriptedFont face([](const TKvoOutlineCallBacks& cb, void* data) { Square(cb, data, 0, 0, 4); });
    ShapeKernel::CFont font(&face, ShapeKernel::the_scan_converter(), nullptr);
    struct Case {
        const char* what;
        // A pointer to member lets the table name which entry of the matrix to spoil, while the
        // others keep their OneToOne values.
        float ShapeKernel::DTAffine2D::*field;
        float value;
    };
    // The last case is finite, but scales the advance to 5 * 1e30 / 10 = 5e29, far beyond the
    // 32768 at which 16.16 numbers end.
    const Case cases[] = {
        {"size", &ShapeKernel::DTAffine2D::a, nan},      {"angle", &ShapeKernel::DTAffine2D::b, nan},
        {"slant", &ShapeKernel::DTAffine2D::c, nan},     {"size", &ShapeKernel::DTAffine2D::d, nan},
        {"base x", &ShapeKernel::DTAffine2D::tx, nan},   {"base y", &ShapeKernel::DTAffine2D::ty, -INFINITY},
        {"size", &ShapeKernel::DTAffine2D::a, 1e30f},
    };
    for (const Case& c : cases) {
        Fixture f;
        ShapeKernel::DTAffine2D t = OneToOne();
        t.*c.field = c.value;
        EXPECT_FALSE(f.character.GetCharacter('A', &t, &font)) << c.what;
        // A refusal must leave no partly built contours behind, as a caller could otherwise draw
        // or measure them.
        EXPECT_TRUE(f.character.shapes.empty()) << c.what;
    }
    // The same check by the other route: here the bad number comes in as the char point and
    // BuildGlyph has to refuse it, with no matrix given by the test.
    for (const float at : {nan, INFINITY}) {
        Fixture f;
        f.character.SetFont(&font);
        f.character.code = 'A';
        f.character.SetCharPoint({at, 3.0f});
        EXPECT_FALSE(f.character.BuildGlyph()) << "a base point of " << at;
    }
    for (const float size : {nan, INFINITY}) {
        // The face is shared by the whole test, so the bad size stays in force until it is set
        // back to 10 after the loop.
        face.SetSize(size);
        Fixture f;
        const ShapeKernel::DTAffine2D t = OneToOne();
        EXPECT_FALSE(f.character.GetCharacter('A', &t, &font)) << "a font size of " << size;
    }
    face.SetSize(10.0f);
    Fixture f;
    const ShapeKernel::DTAffine2D t = OneToOne();
    // The same font and face still work after all the refusals, which shows that the earlier
    // failures came from the numbers and left nothing broken in the font.
    EXPECT_TRUE(f.character.GetCharacter('A', &t, &font)) << "a finite glyph lays out";
}

TEST(Character, ACarriageReturnHasNothingAndRendersNothing) {
    Fixture f;
    // No font is set on purpose: a carriage return must build without one.
    f.character.code = Text::CCharacter::kCarriageReturn;
    EXPECT_TRUE(f.character.BuildGlyph());
    EXPECT_TRUE(f.character.BoundsAfterCurveTransform().Null());
    EXPECT_FALSE(f.character.PtInCharacter({0, 0}));
    Utility::CRect r(0, 0, 8, 8);
    Utility::CPicture picture(&r);
    // Having nothing to draw counts as success, so rendering answers true even though the bounds
    // are null.
    EXPECT_TRUE(
        f.character.RenderIntoPicture(&picture, r, ShapeKernel::DTAffine2D(), 0, false, false));
}

class DejaVu : public ::testing::Test {
protected:
    void SetUp() override {
        list = std::make_unique<ShapeKernel::CFontList>(TFontList::GetFontList(),
                                                        ShapeKernel::the_scan_converter());
        font = list->LoadFont(TKvoStringUTF8("DejaVu Sans"));
        // The test body uses font without a check. A fatal failure in SetUp makes GoogleTest skip
        // the body, so a machine without this font fails here instead of dereferencing null.
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override {
        // Our list was made from the one TFontList hands out, so it goes first, while that still
        // exists. The font pointer must not be used after this.
        list.reset();
        TFontList::ShutDown();
    }
    std::unique_ptr<ShapeKernel::CFontList> list;
    ShapeKernel::CFont* font = nullptr;
};

TEST_F(DejaVu, ARealGlyphRendersHitsAndCastsItsShadowBounds) {
    Fixture f;
    f.character.code = 'O';
    f.character.SetFont(font);
    // The baseline is at y 40 and y runs downwards, so the letter's ink has smaller y values. The
    // bound of 41 below leaves room for a round letter dipping slightly under the baseline.
    f.character.SetCharPoint({4, 40});
    ASSERT_TRUE(f.character.BuildGlyph());
    ASSERT_EQ(f.character.shapes.size(), 1u);
    EXPECT_EQ(f.character.shapes[0]->subshapes.size(), 1u) << "the O's counter";
    const ShapeKernel::DTBounds b = f.character.BoundsAfterCurveTransform();
    EXPECT_GT(b.Width(), 15.0f);
    EXPECT_LT(b.bottom, 41.0f) << "above the baseline";
    EXPECT_GT(f.character.GetWidth(), b.Width() * 0.9f);

    // The middle of an O falls in its counter and must miss, while a point one unit in from the
    // left edge, at the same height, falls on the stroke.
    const Utility::Vector2D middle{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    EXPECT_FALSE(f.character.PtInCharacter(middle)) << "the counter";
    EXPECT_TRUE(f.character.PtInCharacter({b.left + 1.0f, middle.y})) << "the ring";

    f.placement.SetShadowFocus(36);
    f.placement.SetShadowOffset({5, 7});
    f.placement.shadowRequested = true;
    ShapeKernel::DTBounds text, shadow, both;
    f.character.GetCharacterTextBounds(text);
    f.character.GetCharacterShadowBounds(shadow);
    f.character.GetCharacterTextAndShadowBounds(both);
    // The focus of 36 set above is passed here as a 16.16 number, hence the factor of 65536. The
    // result is how far the blur spreads on a side.
    const float margin = float(Utility::CMask8::DefocusSidebearing(36 * 65536));
    // The shadow's box is the text's moved by (5, 7) and widened by the margin: the left edge goes
    // 5 right and a margin left, the bottom edge 7 down and a margin further down.
    EXPECT_FLOAT_EQ(shadow.left, text.left + 5 - margin);
    EXPECT_FLOAT_EQ(shadow.bottom, text.bottom + 7 + margin);
    EXPECT_FLOAT_EQ(both.left, std::min(text.left, shadow.left));

    Utility::CRect r(0, 0, 64, 64);
    Utility::CPicture picture(&r);
    // The picture starts in one known colour and the glyph is drawn in another, so any pixel that
    // differs from the fill counts as ink.
    picture.Fill(CPixel(0x00FFFFFFu));
    f.character.SetColor(CPixel(0u));
    ShapeKernel::DTAffine2D view;
    // With an identity view the picture's pixels and the glyph's bounds share one coordinate
    // system, so the two can be compared directly below.
    view.InitIdent();
    ASSERT_TRUE(f.character.RenderIntoPicture(&picture, r, view, 0, false, false));
    int inked = 0, outside = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool ink = picture.Row(y)[x].value != 0x00FFFFFFu;
            inked += ink;
            // One pixel of slack on each side allows for partly covered edge pixels. Ink further
            // out than that would mean the bounds are too small.
            outside += ink && (x < b.left - 1 || x > b.right + 1 || y < b.top - 1 || y > b.bottom + 1);
        }
    // A lower limit is needed too: a picture left blank would pass the check for ink outside.
    EXPECT_GT(inked, 50);
    EXPECT_EQ(outside, 0);
}

} // namespace character_cases
namespace character_cases {

// A contour holds as many points as its 16-bit count says: one of 32767
// points is kept whole; one of 32768 is refused (its count would turn
// negative) and the glyph is still built.
TEST(Character, AContourOfMorePointsThanItsCountHoldsIsRefused) {
    for (int n : {32767, 32768}) {
        ScriptedFont face([&](const TKvoOutlineCallBacks& cb, void* data) {
            cb.moveTo({0, 0}, false, data);
            // The points zigzag between x 0 and 1 while y climbs by 0.001, so no two coincide. The
            // last one differs from the first, so the close drops nothing and the count is exactly
            // n.
            for (int i = 1; i < n; ++i) cb.lineTo({float(i % 2), float(i) / 1000.0f}, data);
            cb.closePath(data);
            // Begins at x 20, clear of the zigzag, so it can't be filed as a hole and appears as a
            // shape of its own with 4 points.
            Square(cb, data, 20, 0, 5);
        });
        ShapeKernel::CFont font(&face, ShapeKernel::the_scan_converter(), nullptr);
        Fixture f;
        const ShapeKernel::DTAffine2D t = OneToOne();
        ASSERT_TRUE(f.character.GetCharacter('O', &t, &font)) << n;
        std::vector<int> counts;
        for (const auto& shape : f.character.shapes) counts.push_back(shape->count);
        // Sorted so that the check doesn't depend on the order in which the shapes are held.
        std::sort(counts.begin(), counts.end());
        if (n == 32767) {
            EXPECT_EQ(counts, (std::vector<int>{4, 32767}));
        } else {
            // The square may go with it (a font stops at a contour refused).
            for (int count : counts) EXPECT_EQ(count, 4) << "the long contour kept";
        }
    }
}

} // namespace character_cases
