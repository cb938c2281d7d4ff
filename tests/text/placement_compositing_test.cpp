// Drawing a placed text with blur and shadows: a render cut into bands gives
// the pixels of one whole render; a text outside the target makes no mask;
// the blur margins follow the view scale; the inner shadow's mask is the body
// less its moved copy; a body of opacity 0 still shows its shadow; the layer
// renders write only mask bytes; glyph shapes become shape layers named
// with their characters.
#include "text/text_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "picture/cruiser.h"
#include "picture/layers_neighbour.h"
#include "picture/picture.h"
#include "platform/core/registered.h"
#include "platform/font/kvo_font.h"
#include "shapekernel/font_cache.h"
#include "shapekernel/scan_converter.h"
#include "shapes/shape_walk.h"
#include "support/test_support.h"
#include "utility/queues.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Text = Zantiq::Orvella::Text;

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace placement_compositing_cases {

// Every glyph but the space a filled square of side 5 at size 10 (18 placement
// units), advancing 7.
class SquareFont final : public TKvoFont {
public:
    SquareFont() { SetSize(10.0f); }
    UInt32 BuildOutline(KvoOutlineMoveToProc moveTo, KvoOutlineLineToProc lineTo, KvoOutlineQuadToProc,
                        KvoOutlineCubicToProc, KvoOutlineCloseProc closePath, unsigned short c,
                        TKvoCharacterMetrics& metrics, void* data) override {
        // The advance is set before the test for a space, so a space still moves the next glyph
        // along although it has no outline.
        metrics.advanceWidth = 7.0f;
        if (c == ' ') return 0;
        moveTo({0, 0}, false, data);
        lineTo({5, 0}, data);
        lineTo({5, 5}, data);
        lineTo({0, 5}, data);
        closePath(data);
        return 0;
    }
};

// The colours leave the top byte 0, since that byte is the mask. Body, shadow and paper all
// differ, so the colour of a pixel tells which layer painted it.
constexpr CPixel kWhite = 0x00FFFFFFu;
constexpr CPixel kBody = 0x00C02010u;
constexpr CPixel kShadow = 0x00103080u;

// Holds one placed text and the font and curve it is built on, and gives the tests helpers to type
// into it, shade it and draw it. A test calls Type first, then sets blurs or shadows, then draws;
// settings stay on the placement until they are written again.
class Compositing : public ::testing::Test {
protected:
    Compositing() : placement(nullptr, &font, kBody, curve) {}
    // Dispose runs in the destructor body, while the font and the curve that the placement was
    // given are still alive.
    ~Compositing() override { placement.Dispose(); }

    // The text typed and placed with its base point at (x, y) of the document.
    void Type(const std::string& text, float x = 40.0f, float y = 60.0f) {
        for (char ch : text) {
            auto c = std::make_unique<Text::CCharacter>(&placement);
            // The cast through unsigned char stops a byte above 127 from being sign-extended: 0xE9
            // has to become 0x00E9, not 0xFFE9.
            c->code = uint16_t(static_cast<unsigned char>(ch));
            c->SetFont(&font);
            placement.characters.push_back(std::move(c));
        }
        ASSERT_TRUE(placement.UpdateProperties());
        placement.Translate({x, y});
        placement.TransformUpdate();
        ASSERT_FALSE(placement.textBounds.Null());
    }
    void Shadow(bool outside, float dx, float dy) {
        placement.shadowRequested = true;
        placement.shadowOutside = outside;
        // Has to follow the two request fields, which it turns into the kind of shadow in force.
        placement.ResetShadow();
        placement.SetShadowColor(kShadow);
        placement.SetShadowOffset({dx, dy});
    }
    static ShapeKernel::DTAffine2D Identity() {
        ShapeKernel::DTAffine2D a;
        a.InitIdent();
        return a;
    }
    // The document's top-left w x h pixels drawn in one render, or in bands
    // of `band` rows, each into a buffer of its own as the display draws.
    std::vector<CPixel> Draw(int w, int h, int band = 0) {
        std::vector<CPixel> out(size_t(w) * size_t(h), kWhite);
        // A band of 0 makes the step the full height, so the loop runs once. Otherwise the last
        // band may be shorter: 100 rows in bands of 7 are 14 bands and one of 2 rows.
        const int step = band > 0 ? band : h;
        for (int top = 0; top < h; top += step) {
            const int rows = std::min(step, h - top);
            Utility::CRect r(0, 0, rows, w);
            Utility::CPicture picture(&r);
            EXPECT_TRUE(picture.valid);
            picture.Fill(kWhite);
            ShapeKernel::DTAffine2D map = Identity();
            // Shifts the document up so that its row `top` lands on row 0 of the band's buffer;
            // with top = 56, document row 60 is drawn on row 4.
            map.ty = -float(top);
            EXPECT_TRUE(placement.RenderIntoPicture(&picture, r, map, false));
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < w; ++x) out[size_t(top + y) * size_t(w) + size_t(x)] = picture.Row(y)[x];
        }
        return out;
    }

    // The order of these members matters: the font is built on the face, and the placement on the
    // font and the curve. Members are constructed from the top down and destroyed from the bottom
    // up, so the placement is built last and goes first.
    SquareFont face;
    ShapeKernel::CFont font{&face, ShapeKernel::the_scan_converter(), nullptr};
    ShapeKernel::DTCurveTransformation curve;
    Text::CTextPlacement placement;
};

// Compares the whole pixel, mask byte included, so a pixel counts as changed even if only its top
// byte was written.
size_t Changed(const std::vector<CPixel>& pixels) {
    size_t n = 0;
    for (CPixel p : pixels) n += p != kWhite;
    return n;
}

// Leaves the mask byte out and counts exact matches only. Pixels blended at an edge or by a blur
// have a mixed colour and are not counted.
size_t Coloured(const std::vector<CPixel>& pixels, CPixel colour) {
    size_t n = 0;
    for (CPixel p : pixels) n += (p & 0xFFFFFFu) == (colour & 0xFFFFFFu);
    return n;
}

TEST_F(Compositing, BandsGiveThePixelsOfOneWholeRender) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing; each gets
        // the placement as its argument.
        void (*set)(Text::CTextPlacement&);
    };
    const Case cases[] = {
        {"plain", [](Text::CTextPlacement&) {}},
        {"defocused body", [](Text::CTextPlacement& p) { p.SetFocus(6.0f); }},
        {"motion-blurred body",
         [](Text::CTextPlacement& p) {
             p.SetMBAmount(9.0f);
             p.SetMBAngle(0.6f);
         }},
        {"defocused outer shadow",
         [](Text::CTextPlacement& p) {
             p.shadowRequested = p.shadowOutside = true;
             p.ResetShadow();
             p.SetShadowFocus(5.0f);
             p.SetShadowColor(kShadow);
             p.SetShadowOffset({9, 7});
         }},
        {"plain outer shadow",
         [](Text::CTextPlacement& p) {
             p.shadowRequested = p.shadowOutside = true;
             p.ResetShadow();
             p.SetShadowColor(kShadow);
             p.SetShadowOffset({3, 2});
         }},
        {"plain inner shadow",
         [](Text::CTextPlacement& p) {
             p.shadowRequested = true;
             p.shadowOutside = false;
             p.ResetShadow();
             p.SetShadowColor(kShadow);
             p.SetShadowOffset({2, 3});
         }},
        {"motion-blurred outer shadow",
         [](Text::CTextPlacement& p) {
             p.shadowRequested = p.shadowOutside = true;
             p.ResetShadow();
             p.SetShadowMBAmount(12.0f);
             p.SetShadowMBAngle(2.1f);
             p.SetShadowColor(kShadow);
             p.SetShadowOffset({5, 9});
         }},
        {"inner shadow under a defocused body",
         [](Text::CTextPlacement& p) {
             p.shadowRequested = true;
             p.shadowOutside = false;
             p.ResetShadow();
             p.SetShadowColor(kShadow);
             p.SetShadowOffset({2, 2});
             p.SetFocus(4.0f);
         }},
    };
    // The text is typed once and the cases share it, so each case has to be undone at the end of
    // the loop before the next one is set.
    Type("AB CD");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(placement);
        const std::vector<CPixel> whole = Draw(120, 100);
        // Guards the two comparisons below, which blank renders would also pass.
        EXPECT_GT(Changed(whole), 50u) << "the text is drawn";
        // A band of one row is thinner than the blurs reach, so a blurred row is right only if its
        // mask takes in coverage from rows outside the band. The placement also lives on from band
        // to band, so a mask kept from one must not spoil the next.
        EXPECT_EQ(Draw(120, 100, 1), whole) << "row by row, as the composited rows draw";
        EXPECT_EQ(Draw(120, 100, 7), whole) << "in bands of seven rows, as the window draws";
        // Back to the plain text for the next case.
        placement.SetFocus(0.0f);
        // The blur angles, shadow colour and shadow offset are left as they are; with the amounts
        // at 0 and the shadow off they have nothing to act on.
        placement.SetMBAmount(0.0f);
        placement.SetShadowFocus(0.0f);
        placement.SetShadowMBAmount(0.0f);
        placement.shadowRequested = false;
        placement.ResetShadow();
    }
}

TEST_F(Compositing, BlurAndAnOuterShadowReachBeyondTheGlyphs) {
    Type("AB");
    const std::vector<CPixel> plain = Draw(120, 100);
    placement.SetFocus(6.0f);
    const std::vector<CPixel> blurred = Draw(120, 100);
    EXPECT_GT(Changed(blurred), Changed(plain)) << "the defocus spreads the coverage";
    EXPECT_EQ(Coloured(plain, kShadow), 0u);
    // The blur goes off again so that the body colour counts can be compared with the plain
    // render; blurred edges would blend and drop out of the count.
    placement.SetFocus(0.0f);
    Shadow(true, 20.0f, 15.0f);
    const std::vector<CPixel> shadowed = Draw(120, 100);
    EXPECT_GT(Coloured(shadowed, kShadow), 20u) << "the moved copy shows in the shadow colour";
    EXPECT_EQ(Coloured(shadowed, kBody), Coloured(plain, kBody)) << "the body covers the shadow";
}

// Both blurs are on, so masks would be made if the text came near the target. The text is placed
// at (300, 300), and margins and offset of a few pixels do not bring it back to the 100 x 100
// target.
TEST_F(Compositing, ATextOutsideTheTargetMakesNoMaskAndDrawsNothing) {
    Type("AB", 300.0f, 300.0f);
    placement.SetFocus(6.0f);
    Shadow(true, 4.0f, 4.0f);
    placement.SetShadowFocus(3.0f);
    EXPECT_EQ(Changed(Draw(100, 100)), 0u);
    EXPECT_EQ(placement.bodyMask, nullptr);
    EXPECT_EQ(placement.shadowMask, nullptr);
}

TEST_F(Compositing, TheBlurMarginFollowsTheViewScale) {
    Type("AB");
    placement.SetFocus(10.0f);
    ShapeKernel::DTAffine2D twice;
    twice.Init(2.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f);
    Utility::CRect target(0, 0, 400, 400);
    Utility::CPicture picture(&target);
    picture.Fill(kWhite);
    ASSERT_TRUE(placement.RenderIntoPicture(&picture, target, twice, false));
    ASSERT_NE(placement.bodyMask, nullptr);
    // The expected rectangle is built apart from the renderer: the text's bounds go through the
    // same view map and are then turned into whole pixels, to which the blur margin is added.
    ShapeKernel::DTBounds mapped = placement.textBounds;
    twice.TransformBounds(&mapped);
    Utility::CRect expected;
    mapped.ConvertToRect(expected);
    // r = 20 x 65536: (r + r / 4) / 65536 + 1 = 26 pixels each side.
    EXPECT_EQ(placement.bodyMaskRect.left, expected.left - 26);
    EXPECT_EQ(placement.bodyMaskRect.top, expected.top - 26);
    EXPECT_EQ(placement.bodyMaskRect.right, expected.right + 26);
    EXPECT_EQ(placement.bodyMaskRect.bottom, expected.bottom + 26);
    EXPECT_FALSE(placement.bodyMaskClipped);

    // Cut by the target: the mask covers the cut part and the margin, and is clipped.
    Utility::CRect band(expected.top + 3, 0, expected.top + 4, 400);
    ASSERT_TRUE(placement.RenderIntoPicture(&picture, band, twice, false));
    ASSERT_NE(placement.bodyMask, nullptr);
    EXPECT_TRUE(placement.bodyMaskClipped);
    EXPECT_EQ(placement.bodyMaskRect.top, band.top - 26);
    EXPECT_EQ(placement.bodyMaskRect.bottom, band.bottom + 26);
    EXPECT_EQ(placement.bodyMask->height, 53);
}

// Body and moved-copy coverage as the mask renders give them.
struct Coverages {
    std::vector<unsigned char> body, moved;
};

// Uses only the size of r: the masks start at (0, 0) and the map is the identity. The bytes
// therefore line up with a render of r only if r itself starts at the origin, as the caller's
// does.
Coverages Cover(Text::CTextPlacement& p, const Utility::CRect& r) {
    Utility::CRect at(0, 0, r.bottom - r.top, r.right - r.left);
    Utility::CMask8 body(&at), moved(&at);
    // Starting from 0 makes a byte that the renders leave alone count as no coverage.
    body.Fill(0);
    moved.Fill(0);
    ShapeKernel::DTAffine2D a;
    a.InitIdent();
    p.RenderBodyMask(&body, at, a);
    p.RenderShadowMask(&moved, at, a);
    Coverages out;
    for (int y = 0; y < at.bottom; ++y)
        for (int x = 0; x < at.right; ++x) {
            out.body.push_back(body.Row(y)[x]);
            out.moved.push_back(moved.Row(y)[x]);
        }
    return out;
}

// Reads through Row, so any padding at the end of a row stays out, and lists the bytes row by row
// as Cover does, which lets the two be compared directly.
std::vector<unsigned char> Values(Utility::CMask8& m) {
    std::vector<unsigned char> out;
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) out.push_back(m.Row(y)[x]);
    return out;
}

TEST_F(Compositing, TheInnerShadowMaskIsTheBodyLessItsMovedCopy) {
    Type("AB");
    Utility::CRect r(0, 0, 100, 120);
    // The first offset overlaps the body and has a fractional part; the second is wider than the
    // 120 pixel target, so the moved copy has no coverage in it.
    for (const Utility::Vector2D offset : {Utility::Vector2D{2.0f, 1.5f}, Utility::Vector2D{500.0f, 0.0f}}) {
        SCOPED_TRACE(offset.x);
        Shadow(false, offset.x, offset.y);
        const Coverages cover = Cover(placement, r);
        Utility::CMask8 body(&r), inner(&r);
        // Starts as true so that the false checked below must have been written by the call.
        bool visible = true;
        ASSERT_TRUE(placement.RenderIntoMask8s(&body, &inner, r, Identity(), &visible));
        EXPECT_FALSE(visible) << "an inner shadow is not shown on its own";
        EXPECT_EQ(Values(body), cover.body);
        std::vector<unsigned char> expected;
        for (size_t i = 0; i < cover.body.size(); ++i)
            expected.push_back(
                static_cast<unsigned char>((int(cover.body[i]) * (255 - int(cover.moved[i])) + 127) / 255));
        if (offset.x > 100.0f) EXPECT_EQ(expected, cover.body) << "moved wholly away, the shadow is the body";
        EXPECT_EQ(Values(inner), expected);
        size_t set = 0;
        for (unsigned char v : expected) set += v != 0;
        // Keeps the comparison from passing on two empty masks.
        EXPECT_GT(set, 0u);
    }
}

TEST_F(Compositing, ABodyOfOpacityZeroStillShowsItsShadow) {
    Type("AB");
    Shadow(true, 6.0f, 6.0f);
    placement.body.opacity = 0.0f;
    // Both the sharp and the blurred shadow are tried, as neither may be skipped along with the
    // invisible body.
    for (float blur : {0.0f, 3.0f}) {
        SCOPED_TRACE(blur);
        placement.SetShadowFocus(blur);
        const std::vector<CPixel> pixels = Draw(120, 100);
        EXPECT_GT(Changed(pixels), 20u);
        EXPECT_EQ(Coloured(pixels, kBody), 0u);
    }
}

TEST_F(Compositing, LayerRendersWriteOnlyMaskBytes) {
    Type("AB");
    Shadow(true, 5.0f, 5.0f);
    Utility::CRect r(0, 0, 100, 120);
    // The colour is one that neither layer draws in, so a render that wrote colour as well as
    // coverage would show in the low 24 bits.
    const CPixel filled = 0xFF336699u; // colour 336699, wholly transparent
    for (float blur : {0.0f, 4.0f}) {
        SCOPED_TRACE(blur);
        placement.SetFocus(blur);
        placement.SetShadowFocus(blur);
        Utility::CPicture body(&r), shadow(&r);
        body.Fill(filled);
        shadow.Fill(filled);
        placement.RenderBodyIntoLayer(body, r, Identity());
        placement.RenderShadowIntoLayer(shadow, r, Identity());
        for (Utility::CPicture* layer : {&body, &shadow}) {
            size_t opaque = 0;
            for (int y = 0; y < r.bottom; ++y)
                for (int x = 0; x < r.right; ++x) {
                    const CPixel p = layer->Row(y)[x];
                    EXPECT_EQ(p & 0xFFFFFFu, filled & 0xFFFFFFu) << x << ", " << y;
                    // The top byte counts transparency, so coverage lowers it from 0xFF. Pixels
                    // with any coverage are counted here, not just the fully covered ones.
                    opaque += (p >> 24) != 0xFFu;
                }
            EXPECT_GT(opaque, 20u) << "the coverage is in the mask bytes";
        }
    }
}

// Blurs from a damaged record: a huge one draws at the largest blur with a
// mask of bounded size, a non-finite one leaves that layer out.
TEST_F(Compositing, HugeAndNonFiniteBlursStayBounded) {
    Type("AB");
    placement.SetFocus(25000.0f);
    // The target is the single document row 50. The picture's own rows count from its top, so that
    // row is read below as Row(0).
    Utility::CRect row(50, 0, 51, 120);
    Utility::CPicture picture(&row);
    picture.Fill(kWhite);
    ShapeKernel::DTAffine2D map = Identity();
    ASSERT_TRUE(placement.RenderIntoPicture(&picture, row, map, false));
    ASSERT_NE(placement.bodyMask, nullptr);
    // 1024 pixels: (r + r / 4) / 65536 + 1 = 1281 each side of the row.
    EXPECT_EQ(placement.bodyMask->height, 1 + 2 * 1281);

    for (const float bad : {std::nanf(""), INFINITY}) {
        // Written straight to the field and not through SetFocus, so the value reaches the render
        // as it is.
        placement.body.focus = bad;
        // The earlier render drew on this picture, so it is filled again; otherwise the check for
        // white would see the old pixels.
        picture.Fill(kWhite);
        ASSERT_TRUE(placement.RenderIntoPicture(&picture, row, map, false));
        // The large mask of the render before must be gone too, not merely unused. The render
        // still returns true, since leaving a layer out is not a failure.
        EXPECT_EQ(placement.bodyMask, nullptr);
        for (int x = 0; x < 120; ++x) EXPECT_EQ(picture.Row(0)[x], kWhite);
    }
}

// The layers panel's side as the shape generation tells it of new layers.
struct CreatedLayers final : Picture::ILayersModel {
    std::vector<Picture::cruiser*> made;
    void RunCreateRawLayer(Picture::canvas*, Picture::cruiser* item) override { made.push_back(item); }
};

// The list is a ring with the group's own node as its head, so the walk ends on coming back to it,
// and an empty group gives no members. The cast is unchecked and holds only for groups filled with
// shapes alone.
std::vector<Picture::shape*> Members(Picture::cruiser_group& group) {
    std::vector<Picture::shape*> out;
    for (Utility::queue* q = group.children.next; q != &group.children; q = q->next)
        out.push_back(static_cast<Picture::shape*>(Picture::cruiser::FromLink(q)));
    return out;
}

void DisposeMembers(Picture::cruiser_group& group) {
    // Takes the first item anew on each pass and unlinks it before disposing of it, so no link is
    // read from an item that is already gone.
    while (!emptyqueue(&group.children)) {
        Picture::cruiser* item = Picture::cruiser::FromLink(group.children.next);
        Utility::remqueue(&item->link);
        item->Dispose();
    }
}

TEST_F(Compositing, EveryGlyphShapeBecomesAShapeLayerNamedWithItsCharacter) {
    Type("Hi");
    auto cr = std::make_unique<Text::CCharacter>(&placement);
    cr->code = Text::CCharacter::kCarriageReturn;
    cr->SetFont(&font);
    placement.characters.push_back(std::move(cr));
    // The carriage return was added by hand after Type had laid the text out, so the properties
    // are updated again before the shapes are used.
    ASSERT_TRUE(placement.UpdateProperties());
    Shadow(true, 10.0f, 20.0f);
    // Two different methods, so that the check at the end can tell which one the glyphs hold: 7,
    // the shadow's, and not 3.
    placement.SetCompositeMethod(3);
    placement.SetShadowCompositeMethod(7);
    placement.SetShadowOpacity(0.5f);
    CreatedLayers panel;
    // Has to be in place before the shapes are generated, or the panel would not hear of them. It
    // is declared after the panel and so is destroyed before it.
    orvella_test::ScopedSlot<Registered<Picture::ILayersModel>> told(&panel);

    Picture::cruiser_group body_group, shadow_group;
    placement.GenerateShapesBody(nullptr, &body_group);
    placement.GenerateShapesShadow(nullptr, &shadow_group);
    const std::vector<Picture::shape*> body = Members(body_group), shadow = Members(shadow_group);
    ASSERT_EQ(body.size(), 2u) << "one layer per glyph shape; the carriage return has none";
    ASSERT_EQ(shadow.size(), 2u);
    EXPECT_EQ(panel.made.size(), 4u) << "each is told to the layers panel";
    // Each goes in at the front of the list: the last character first.
    EXPECT_EQ(std::string(body[0]->name.GetUTF8()).back(), 'i');
    EXPECT_EQ(std::string(body[1]->name.GetUTF8()).back(), 'H');
    EXPECT_EQ(body[0]->fill_color, kBody.value);
    EXPECT_EQ(shadow[0]->fill_color, kShadow.value) << "the shadow's layers in its colour";
    // Half opacity is 0x8000 on the 16-bit scale. The cast keeps the low 16 bits, so the
    // comparison holds whether or not the field is signed.
    EXPECT_EQ(uint16_t(shadow[0]->fill_opacity), 0x8000u);
    // Entry 0 is the same glyph in both groups, so the difference between the bounds is the
    // shadow's offset alone.
    EXPECT_EQ(shadow[0]->bounds.left - body[0]->bounds.left, 10);
    EXPECT_EQ(shadow[0]->bounds.top - body[0]->bounds.top, 20) << "moved by the shadow's offset";
    // The shadow's layers took another colour and an opacity of 0.5, so this checks that making
    // them left neither on the glyphs that both groups are made from.
    for (const auto& c : placement.characters)
        for (const auto& s : c->shapes) {
            EXPECT_EQ(s->fill_colour, kBody) << "the glyphs keep their own colour";
            EXPECT_EQ(s->fill_opacity, 1.0f);
            EXPECT_EQ((s->flags >> 20) & 0x3Fu, 7u) << "and the last method written";
        }
    // Comes last because body and shadow hold bare pointers to the layers, which the checks above
    // still read.
    DisposeMembers(body_group);
    DisposeMembers(shadow_group);
}

} // namespace placement_compositing_cases
