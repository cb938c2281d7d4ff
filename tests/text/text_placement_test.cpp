// Text layout: the empty text, advances with tracking, leading between
// baselines, kerning (none at a line's start), left, centre and right
// justification, carriage returns and the caret after them, glyphs the
// font cannot outline, and a layout again keeping only glyphs that are as a
// fresh layout traces them.
#include "text/text_placement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/font/kvo_font.h"
#include "shapekernel/font_cache.h"
#include "shapekernel/outline_font_list.h"
#include "shapekernel/scan_converter.h"

namespace Utility = Zantiq::Orvella::Utility;
namespace Text = Zantiq::Orvella::Text;

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace text_placement_cases {

// Every glyph a 4 x 6 box advancing 5 units at size 10 (18 placement units);
// the code '?' cannot be outlined.
class BoxFont final : public TKvoFont {
public:
    BoxFont() { SetSize(10.0f); }
    UInt32 BuildOutline(KvoOutlineMoveToProc moveTo, KvoOutlineLineToProc lineTo, KvoOutlineQuadToProc,
                        KvoOutlineCubicToProc, KvoOutlineCloseProc closePath, unsigned short c,
                        TKvoCharacterMetrics& metrics, void* data) override {
        if (c == '?') return 1;
        moveTo({0, 0}, false, data);
        lineTo({4, 0}, data);
        lineTo({4, 6}, data);
        lineTo({0, 6}, data);
        closePath(data);
        metrics.advanceWidth = 5.0f;
        return 0;
    }
};

struct Layout {
    explicit Layout(ShapeKernel::CFont* f) : font(f), placement(nullptr, f, CPixel(0u), curve) {}
    void Type(const std::string& text) {
        for (char ch : text) {
            auto c = std::make_unique<Text::CCharacter>(&placement);
            c->code = ch == '\n' ? Text::CCharacter::kCarriageReturn
                                 : uint16_t(static_cast<unsigned char>(ch));
            c->SetFont(font);
            placement.characters.push_back(std::move(c));
        }
        placement.selectionStart = placement.selectionEnd = uint32_t(placement.characters.size());
    }
    float X(size_t i) const { return placement.characters[i]->charPoint.x; }
    float Y(size_t i) const { return placement.characters[i]->charPoint.y; }
    ShapeKernel::CFont* font;
    ShapeKernel::DTCurveTransformation curve;
    Text::CTextPlacement placement;
};

class BoxLayout : public ::testing::Test {
protected:
    BoxFont face;
    ShapeKernel::CFont font{&face, ShapeKernel::the_scan_converter(), nullptr};
};

TEST_F(BoxLayout, AnEmptyTextSitsAtTheBasePoint) {
    Layout l(&font);
    l.placement.basePoint = {7, 9};
    ASSERT_TRUE(l.placement.UpdateProperties());
    EXPECT_TRUE(l.placement.textBounds.Null());
    EXPECT_EQ(l.placement.caretPoint.x, 7.0f);
    EXPECT_EQ(l.placement.caretPoint.y, 9.0f);
    EXPECT_EQ(l.placement.selectionStart, 0u);
    EXPECT_TRUE(l.placement.Empty());
}

TEST_F(BoxLayout, TrackingAndLeading) {
    Layout l(&font);
    l.Type("ab\ncd");
    l.placement.tracking = 0.1f;
    ASSERT_TRUE(l.placement.UpdateProperties());
    EXPECT_EQ(l.X(1) - l.X(0), 18.0f + 3.6002197265625f);
    EXPECT_EQ(l.Y(3), 36.0f) << "leading 1 puts baselines 36 apart";
    EXPECT_EQ(l.X(3), 0.0f) << "a new line starts at the base point";
    EXPECT_EQ(l.placement.caretPoint.x, l.X(4) + 18.0f + 36.0f * 0.1f) << "the caret includes the last tracking";
    ASSERT_TRUE(l.placement.SetLeading(2.0f));
    EXPECT_EQ(l.Y(3), 72.0f);
    const ShapeKernel::DTBounds& b = l.placement.characters[0]->BoundsAfterCurveTransform();
    EXPECT_NEAR(b.right - b.left, 4 * 3.6f, 1e-4) << "the glyph at 36 units per em";
    EXPECT_NEAR(b.top, -6 * 3.6f, 1e-4) << "font y up is placement y down";
}

// The tracking advance passes through 16.16 placement units: a tracking
// beyond the range a text keeps to advances as the largest one, in its own
// direction, and no number as none.
TEST_F(BoxLayout, ATrackingBeyondItsRangeAdvancesAsTheLargestOne) {
    const auto step = [&](float tracking) {
        Layout l(&font);
        l.Type("ab");
        l.placement.tracking = tracking;
        EXPECT_TRUE(l.placement.UpdateProperties()) << tracking;
        return l.X(1) - l.X(0);
    };
    const float largest = step(910.0f);
    EXPECT_EQ(largest, 18.0f + 32760.0f);
    EXPECT_EQ(step(1e30f), largest);
    EXPECT_EQ(step(std::numeric_limits<float>::infinity()), largest);
    EXPECT_EQ(step(-1e30f), step(-910.0f));
    EXPECT_LT(step(-1e30f), 0.0f);
    EXPECT_EQ(step(std::numeric_limits<float>::quiet_NaN()), 18.0f);
}

TEST_F(BoxLayout, LinesJustifyAboutTheBasePoint) {
    struct Case {
        int8_t just;
        float first, last_end; // of line one, relative to the base point
    };
    const float width = 18.0f * 3; // three glyphs, no tracking
    const Case cases[] = {{0, 0.0f, width}, {1, -width / 2, width / 2}, {2, -width, 0.0f}};
    for (const Case& c : cases) {
        Layout l(&font);
        l.placement.basePoint = {100, 0};
        l.Type("abc\n\nde\n");
        l.placement.hJust = c.just;
        ASSERT_TRUE(l.placement.UpdateProperties());
        EXPECT_EQ(l.X(0), 100 + c.first) << int(c.just);
        EXPECT_EQ(l.X(2) + 18.0f, 100 + c.last_end) << int(c.just);
        EXPECT_EQ(l.X(3), 100 + c.last_end) << "the carriage return moves with its line";
        EXPECT_EQ(l.X(4), 100.0f) << "an empty line's carriage return stays";
        EXPECT_EQ(l.placement.caretPoint.x, 100.0f) << "after a trailing return the caret is at the base point";
        EXPECT_EQ(l.placement.caretPoint.y, 108.0f);
    }
    Layout again(&font);
    again.Type("ab");
    ASSERT_TRUE(again.placement.UpdateProperties());
    ShapeKernel::DTBounds changed;
    ASSERT_TRUE(again.placement.SetHJust(1));
    EXPECT_EQ(again.X(0), -18.0f);
    ASSERT_TRUE(again.placement.Rejustify(changed));
    EXPECT_TRUE(changed.Null()) << "nothing moves a second time";
}

TEST_F(BoxLayout, AGlyphTheFontCannotOutlineHasNoAdvance) {
    Layout l(&font);
    l.Type("a?b");
    ASSERT_TRUE(l.placement.UpdateProperties());
    EXPECT_EQ(l.X(2) - l.X(1), 0.0f);
    EXPECT_TRUE(l.placement.characters[1]->shapes.empty());
    EXPECT_FALSE(l.placement.displayMessage) << "the alert showed once";
    ASSERT_TRUE(l.placement.SetFont(&font));
    EXPECT_FALSE(l.placement.displayMessage) << "and shows again after a new font";
}

TEST(DejaVuLayout, KerningBetweenCharactersButNotAtALineStart) {
    ShapeKernel::CFontList list(TFontList::GetFontList(), ShapeKernel::the_scan_converter());
    ShapeKernel::CFont* font = list.LoadFont(TKvoStringUTF8("DejaVu Sans"));
    ASSERT_NE(font, nullptr);
    Layout kerned(font);
    kerned.Type("AV");
    ASSERT_TRUE(kerned.placement.UpdateProperties());
    Layout apart(font);
    apart.Type("A\nV");
    ASSERT_TRUE(apart.placement.UpdateProperties());
    const float a_advance = kerned.placement.characters[0]->GetWidth();
    EXPECT_LT(kerned.X(1), a_advance) << "A and V are drawn closer";
    EXPECT_EQ(apart.X(2), 0.0f) << "no kerning after a carriage return";
    kerned.placement.Dispose();
    apart.placement.Dispose();
    TFontList::ShutDown();
}

void ExpectSameLayout(Layout& a, Layout& b, const std::string& name) {
    ASSERT_EQ(a.placement.characters.size(), b.placement.characters.size()) << name;
    for (size_t i = 0; i < a.placement.characters.size(); ++i) {
        Text::CCharacter& x = *a.placement.characters[i];
        Text::CCharacter& y = *b.placement.characters[i];
        const std::string where = name + ", character " + std::to_string(i);
        EXPECT_EQ(x.code, y.code) << where;
        EXPECT_EQ(std::memcmp(&x.charPoint, &y.charPoint, sizeof x.charPoint), 0) << where;
        EXPECT_EQ(x.advance.x, y.advance.x) << where;
        EXPECT_EQ(x.advance.y, y.advance.y) << where;
        EXPECT_EQ(x.metricOffset.x, y.metricOffset.x) << where;
        const ShapeKernel::DTBounds bx = x.BoundsAfterCurveTransform(),
                                    by = y.BoundsAfterCurveTransform();
        EXPECT_EQ(std::memcmp(&bx, &by, sizeof bx), 0) << where << " bounds";
        ASSERT_EQ(x.shapes.size(), y.shapes.size()) << where;
        for (size_t k = 0; k < x.shapes.size(); ++k)
            text_fixture::ExpectSameShape(*x.shapes[k], *y.shapes[k], where + " contour " + std::to_string(k));
    }
    EXPECT_EQ(std::memcmp(&a.placement.textBounds, &b.placement.textBounds,
                          sizeof(ShapeKernel::DTBounds)),
              0)
        << name;
    EXPECT_EQ(std::memcmp(&a.placement.caretPoint, &b.placement.caretPoint, sizeof(Utility::Vector2D)), 0) << name;
}

// A text laid out, changed and laid out again is bit for bit the text laid
// out once in its changed state: glyphs the second layout keeps are the very
// glyphs a fresh trace gives, and glyphs that moved, changed code, font or
// size, or were moved by justification are traced again.
TEST(DejaVuLayout, ALayoutAgainIsTheFreshLayout) {
    ShapeKernel::CFontList list(TFontList::GetFontList(), ShapeKernel::the_scan_converter());
    ShapeKernel::CFont* font = list.LoadFont(TKvoStringUTF8("DejaVu Sans"));
    ASSERT_NE(font, nullptr);
    BoxFont box_face;
    ShapeKernel::CFont box{&box_face, ShapeKernel::the_scan_converter(), nullptr};
    struct Case {
        const char* name;
        std::function<void(Layout&)> change; // on both texts before their last layout
        bool kept;                           // whether the first glyph's contours stay
    };
    const Case cases[] = {
        {"nothing changed", [](Layout&) {}, true},
        {"base point moved by 1/64", [](Layout& l) { l.placement.basePoint.x += 1.0f / 64.0f; }, false},
        {"tracking", [](Layout& l) { l.placement.tracking = 0.25f; }, true},
        {"centre justified", [](Layout& l) { ASSERT_TRUE(l.placement.SetHJust(1)); }, false},
        {"first code changed", [](Layout& l) { l.placement.characters[0]->code = 'Q'; }, false},
        {"first font changed", [&](Layout& l) { l.placement.characters[0]->SetFont(&box); }, false},
    };
    for (const Case& c : cases) {
        Layout again(font), once(font);
        for (Layout* l : {&again, &once}) {
            l->placement.basePoint = {10.25f, 3.0f};
            l->Type("B8ag, AVo\ne%&\n\nWQ");
        }
        ASSERT_TRUE(again.placement.UpdateProperties()) << c.name;
        // A mark no trace leaves tells a kept contour from one traced again.
        const uint8_t traced = again.placement.characters[0]->shapes.at(0)->status;
        again.placement.characters[0]->shapes[0]->status = uint8_t(traced + 1);
        c.change(again);
        ASSERT_TRUE(again.placement.UpdateProperties()) << c.name;
        ASSERT_FALSE(again.placement.characters[0]->shapes.empty()) << c.name;
        ShapeKernel::DTShape& first = *again.placement.characters[0]->shapes[0];
        EXPECT_EQ(first.status != traced, c.kept) << c.name;
        first.status = traced;
        c.change(once);
        ASSERT_TRUE(once.placement.UpdateProperties()) << c.name;
        ExpectSameLayout(again, once, c.name);
        again.placement.Dispose();
        once.placement.Dispose();
    }
    TFontList::ShutDown();
}

// A text built from the glyphs its font keeps is the text traced through the
// font glyph by glyph, bit for bit, wherever its base point lies (fractions
// of every size, far out, the halves of 1/65536 about zero), in several faces
// and sizes, turned, slanted and centred, and when the font lets go of its
// kept glyphs while laying out.
TEST(DejaVuLayout, KeptGlyphsLayOutAsGlyphsTracedThroughTheFont) {
    ShapeKernel::CFontList list(TFontList::GetFontList(), ShapeKernel::the_scan_converter());
    std::vector<Utility::Vector2D> bases = {{10.25f, 3.0f},          {0.0f, 0.0f},           {-0.6f / 65536, 7.3f},
                                   {0.5f / 65536, -0.5f / 65536}, {1.0f / 3, -2.0f / 7}, {1234.567f, 89.0625f},
                                   {-49999.7f, 3333.3333f}};
    for (int k = 0; k < 24; ++k) bases.push_back({-40.0f + float(k) * 7.123f + float(k) / 64, float(k) * -0.3719f});
    struct Placing {
        const char* name;
        double angle, slant;
        int8_t h_just;
    };
    const Placing placings[] = {{"plain", 0, 0, 0}, {"turned", 0.7, 0, 0}, {"slanted and centred", 0, 0.3, 1}};
    for (const char* face : {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"}) {
        ShapeKernel::CFont* loaded = list.LoadFont(TKvoStringUTF8(face));
        ASSERT_NE(loaded, nullptr) << face;
        for (float size : {loaded->PlatformFont()->GetSize(), 13.5f, 100.0f}) {
            TKvoFont* platform = nullptr;
            TKvoFont::Create(*loaded->PlatformFont(), &platform);
            platform->SetSize(size);
            ShapeKernel::CFont kept{platform, ShapeKernel::the_scan_converter(), nullptr},
                traced{platform, ShapeKernel::the_scan_converter(), nullptr},
                forgetting{platform, ShapeKernel::the_scan_converter(), nullptr};
            traced.TextTraces().SetLimit(0);
            forgetting.TextTraces().SetLimit(3);
            for (const Placing& p : placings) {
                // The texts built from kept glyphs are moved from base to base,
                // each layout building its glyphs again; the traced one is new
                // at each.
                Layout a(&kept), c(&forgetting);
                const auto place = [&p](Layout& l) {
                    l.placement.master.angle = p.angle;
                    l.placement.master.slant = p.slant;
                    l.placement.MasterChanged();
                    l.placement.hJust = p.h_just;
                    l.Type("B8ag, AVo\ne%&\xE9\n\nWQij@");
                };
                place(a), place(c);
                for (const Utility::Vector2D& base : bases) {
                    const std::string name = std::string(face) + " at " + std::to_string(size) + ", " + p.name +
                                             ", base " + std::to_string(base.x) + ", " + std::to_string(base.y);
                    Layout b(&traced);
                    place(b);
                    for (Layout* l : {&a, &b, &c}) {
                        l->placement.basePoint = base;
                        ASSERT_TRUE(l->placement.UpdateProperties()) << name;
                    }
                    ExpectSameLayout(a, b, name);
                    ExpectSameLayout(c, b, name + ", forgetting");
                    b.placement.Dispose();
                }
                a.placement.Dispose();
                c.placement.Dispose();
            }
            EXPECT_GT(kept.TextTraces().Count(), 10u) << face;
            EXPECT_EQ(traced.TextTraces().Count(), 0u) << face;
            EXPECT_LE(forgetting.TextTraces().Count(), 3u) << face;
            platform->Release();
        }
    }
    TFontList::ShutDown();
}

// A glyph's size read from its font at each layout: a font made larger in
// place traces its glyphs again at the new size.
TEST_F(BoxLayout, AFontResizedInPlaceTracesItsGlyphsAgain) {
    Layout l(&font);
    l.Type("ab");
    ASSERT_TRUE(l.placement.UpdateProperties());
    face.SetSize(20.0f);
    ASSERT_TRUE(l.placement.UpdateProperties());
    BoxFont large_face;
    large_face.SetSize(20.0f);
    ShapeKernel::CFont large{&large_face, ShapeKernel::the_scan_converter(), nullptr};
    Layout fresh(&large);
    fresh.Type("ab");
    ASSERT_TRUE(fresh.placement.UpdateProperties());
    ExpectSameLayout(l, fresh, "resized");
    EXPECT_NEAR(l.X(1) - l.X(0), 9.0f, 1e-4) << "5 units at size 20: a quarter em";
}

} // namespace text_placement_cases
