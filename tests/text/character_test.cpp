// Text characters: glyphs built from outline callbacks (holes nested whichever
// contour comes first, closing edges, quadratic controls, appended builds),
// the carriage return, bounds after the placement with the shadow's offset
// and blur, the hit test and rendering a real glyph.
#include "text/character.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/font/kvo_font.h"
#include "shapekernel/font_cache.h"
#include "shapekernel/outline_font_list.h"
#include "shapekernel/scan_converter.h"
#include "text/object_placement.h"

#include "placement_fixture.h"

namespace character_cases {

using text_fixture::Placement;

// A font that delivers scripted contours in font units (y up) at size 10.
class ScriptedFont final : public TKvoFont {
public:
    using Script = std::function<void(const TKvoOutlineCallBacks&, void*)>;
    explicit ScriptedFont(Script s) : script(std::move(s)) { SetSize(10.0f); }
    UInt32 BuildOutline(KvoOutlineMoveToProc moveTo, KvoOutlineLineToProc lineTo, KvoOutlineQuadToProc quadTo,
                        KvoOutlineCubicToProc cubicTo, KvoOutlineCloseProc closePath, unsigned short,
                        TKvoCharacterMetrics& metrics, void* data) override {
        TKvoOutlineCallBacks cb{moveTo, lineTo, quadTo, cubicTo, closePath};
        script(cb, data);
        metrics.advanceWidth = 5.0f;
        return 0;
    }
    Script script;
};

void Square(const TKvoOutlineCallBacks& cb, void* data, float l, float b, float size) {
    cb.moveTo({l, b}, false, data);
    cb.lineTo({l + size, b}, data);
    cb.lineTo({l + size, b + size}, data);
    cb.lineTo({l, b + size}, data);
    cb.closePath(data);
}

// Font units to placement units one to one, y flipped as glyphs are.
DTAffine2D OneToOne() {
    DTAffine2D t;
    t.Init(10.0f, 0.0f, 0.0f, 10.0f, 0.0f, 0.0f);
    return t;
}

struct Fixture {
    DTCurveTransformation curve;
    Placement placement{curve};
    CCharacter character{&placement};
};

TEST(Character, HolesNestWhicheverContourComesFirst) {
    for (bool outer_first : {true, false}) {
        ScriptedFont face([&](const TKvoOutlineCallBacks& cb, void* data) {
            if (outer_first) Square(cb, data, 0, 0, 10);
            Square(cb, data, 3, 3, 4);
            if (!outer_first) Square(cb, data, 0, 0, 10);
        });
        CFont font(&face, the_scan_converter(), nullptr);
        Fixture f;
        const DTAffine2D t = OneToOne();
        ASSERT_TRUE(f.character.GetCharacter('O', &t, &font));
        ASSERT_EQ(f.character.shapes.size(), 1u) << (outer_first ? "outer first" : "hole first");
        DTShape* outer = f.character.shapes[0].get();
        ASSERT_EQ(outer->subshapes.size(), 1u);
        EXPECT_EQ(outer->BoundaryOrientation(), 0);
        EXPECT_EQ(outer->subshapes[0]->BoundaryOrientation(), 1);
        EXPECT_EQ(outer->status, 1) << "finished";
        EXPECT_EQ(f.character.advance.x, 5 * 65536) << "advance through the transform";
        EXPECT_FALSE(outer->PtInside({5, -5})) << "the counter is a hole (y flipped)";
        EXPECT_TRUE(outer->PtInside({1, -5}));
    }
}

TEST(Character, ClosingEdgesQuadraticControlsAndAppendedBuilds) {
    ScriptedFont face([](const TKvoOutlineCallBacks& cb, void* data) {
        cb.moveTo({0, 0}, false, data);
        cb.quadTo({3, 6}, {6, 0}, data);
        cb.lineTo({0, 0}, data); // repeats the first point: dropped
        cb.closePath(data);
        cb.moveTo({20, 0}, false, data);
        cb.lineTo({30, 0}, data);
        cb.lineTo({30, 10}, data); // differs from the first: a straight closing edge
        cb.closePath(data);
    });
    CFont font(&face, the_scan_converter(), nullptr);
    Fixture f;
    const DTAffine2D t = OneToOne();
    ASSERT_TRUE(f.character.GetCharacter('A', &t, &font));
    ASSERT_EQ(f.character.shapes.size(), 2u);
    const DTShape& lens = *f.character.shapes[0];
    ASSERT_EQ(lens.count, 2);
    EXPECT_NEAR(lens.points[0].c1.x, 2.0f, 1e-5);
    EXPECT_NEAR(lens.points[0].c1.y, -4.0f, 1e-5) << "(L + 2Q) / 3, y flipped";
    EXPECT_NEAR(lens.points[0].c2.x, 4.0f, 1e-5);
    EXPECT_EQ(lens.points[2].anchor.x, lens.points[0].anchor.x) << "the closing copy";
    const DTShape& corner = *f.character.shapes[1];
    ASSERT_EQ(corner.count, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(corner.points[i].SegmentKind(), TShapePoint::kCubicSegment) << "a straight closing edge, " << i;
    EXPECT_EQ(corner.points[3].anchor.x, corner.points[0].anchor.x);

    DTAffine2D further = t;
    further.Translate(Vector2D{100.0f, 0.0f});
    ASSERT_TRUE(f.character.GetCharacter('A', &further, &font));
    EXPECT_EQ(f.character.shapes.size(), 4u) << "a second build appends";
}

TEST(Character, ACarriageReturnHasNothingAndRendersNothing) {
    Fixture f;
    f.character.code = CCharacter::kCarriageReturn;
    EXPECT_TRUE(f.character.BuildGlyph());
    EXPECT_TRUE(f.character.BoundsAfterCurveTransform().Null());
    EXPECT_FALSE(f.character.PtInCharacter({0, 0}));
    CRect r(0, 0, 8, 8);
    CPicture picture(&r);
    EXPECT_TRUE(f.character.RenderIntoPicture(&picture, r, DTAffine2D(), 0, false, false));
}

class DejaVu : public ::testing::Test {
protected:
    void SetUp() override {
        list = std::make_unique<CFontList>(TFontList::GetFontList(), the_scan_converter());
        font = list->LoadFont(TKvoStringUTF8("DejaVu Sans"));
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override {
        list.reset();
        TFontList::ShutDown();
    }
    std::unique_ptr<CFontList> list;
    CFont* font = nullptr;
};

TEST_F(DejaVu, ARealGlyphRendersHitsAndCastsItsShadowBounds) {
    Fixture f;
    f.character.code = 'O';
    f.character.SetFont(font);
    f.character.SetCharPoint({4, 40});
    ASSERT_TRUE(f.character.BuildGlyph());
    ASSERT_EQ(f.character.shapes.size(), 1u);
    EXPECT_EQ(f.character.shapes[0]->subshapes.size(), 1u) << "the O's counter";
    const DTBounds b = f.character.BoundsAfterCurveTransform();
    EXPECT_GT(b.Width(), 15.0f);
    EXPECT_LT(b.bottom, 41.0f) << "above the baseline";
    EXPECT_GT(f.character.GetWidth(), b.Width() * 0.9f);

    const Vector2D middle{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    EXPECT_FALSE(f.character.PtInCharacter(middle)) << "the counter";
    EXPECT_TRUE(f.character.PtInCharacter({b.left + 1.0f, middle.y})) << "the ring";

    f.placement.SetShadowFocus(36);
    f.placement.SetShadowOffset({5, 7});
    f.placement.shadowRequested = true;
    DTBounds text, shadow, both;
    f.character.GetCharacterTextBounds(text);
    f.character.GetCharacterShadowBounds(shadow);
    f.character.GetCharacterTextAndShadowBounds(both);
    const float margin = float(CMask8::DefocusSidebearing(36 * 65536));
    EXPECT_FLOAT_EQ(shadow.left, text.left + 5 - margin);
    EXPECT_FLOAT_EQ(shadow.bottom, text.bottom + 7 + margin);
    EXPECT_FLOAT_EQ(both.left, std::min(text.left, shadow.left));

    CRect r(0, 0, 64, 64);
    CPicture picture(&r);
    picture.Fill(CPixel(0x00FFFFFFu));
    f.character.SetColor(CPixel(0u));
    DTAffine2D view;
    view.InitIdent();
    ASSERT_TRUE(f.character.RenderIntoPicture(&picture, r, view, 0, false, false));
    int inked = 0, outside = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool ink = picture.Row(y)[x].value != 0x00FFFFFFu;
            inked += ink;
            outside += ink && (x < b.left - 1 || x > b.right + 1 || y < b.top - 1 || y > b.bottom + 1);
        }
    EXPECT_GT(inked, 50);
    EXPECT_EQ(outside, 0);
}

} // namespace character_cases
