// A text drawn on the fly: the coverage of one pixel weighted by the body's
// and the shadow's opacities, nothing drawn below the visible opacity (not
// even the shadow), the outside shadow drawn under the body, the same pixels
// whatever bands the target is drawn in, and no layers for an empty text.
#include "text/text_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "picture/picture.h"
#include "platform/strings/kvo_string.h"
#include "shapekernel/float_affine.h"
#include "shapekernel/scan_converter.h"
#include "text/text_placement.h"
#include "text_layer_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Text = Zantiq::Orvella::Text;

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace text_render_cases {

using text_fixture::Layer;

// A pixel still equal to this value counts as untouched in Changed, so the tests draw in other
// colours.
constexpr uint32_t kPaper = 0x00FFFFFFu;
constexpr int kSide = 200;

// Replaces the whole text rather than adding to it: the band test types over the "M" its fixture
// starts with. Bounds are not updated here, so callers follow with UpdateFloaterBounds.
void Type(Text::CText& t, const char* utf8) {
    TKvoStringUTF8 s;
    s.FromUTF8(utf8);
    t.ChangeText(s);
}

// InitIdent fills the matrix in; it is called before any Translate so that moves start from the
// identity.
ShapeKernel::DTAffine2D Identity() {
    ShapeKernel::DTAffine2D m;
    m.InitIdent();
    return m;
}

// The map that brings picture pixel (x, y) to (0, 0).
ShapeKernel::DTAffine2D At(int x, int y) {
    ShapeKernel::DTAffine2D m = Identity();
    // The move is negative because the picture is shifted, not the target: At(40, 20) adds (-40,
    // -20), so picture pixel (40, 20) lands on (0, 0), the pixel a one-pixel render looks at.
    m.Translate(Utility::Vector2D{float(-x), float(-y)});
    return m;
}

// A heavy letter at 60 points about (40, 20): some pixel is wholly inside it.
struct HeavyLetter : Layer {
    HeavyLetter() {
        text().SetPointSize(60.0f);
        text().ColorChange(CPixel(0x00C01010u));
        Type(text(), "M");
        // Comes last, once size and text are set, so that the bounds match what will be drawn.
        text().UpdateFloaterBounds();
    }
    // A pixel the body covers fully, found at full opacity.
    bool Inside(int& x, int& y) {
        bool flag = false;
        // Scans row by row and stops at the first full pixel, leaving x and y on it. If none is
        // found both end at kSide, outside the picture, which is why callers assert the result
        // before using them. It must run while the text is still at full opacity, or no pixel
        // reaches 255.
        for (y = 0; y < kSide; ++y)
            for (x = 0; x < kSide; ++x) {
                unsigned char body = 0, shadow = 0;
                text().RenderMasksOnePixel(At(x, y), &body, &shadow, flag);
                if (body == 255) return true;
            }
        return false;
    }
    // Each call starts from fresh paper, so renders before and after a setting change can be
    // compared. Pixel (x, y) is at index y * kSide + x.
    std::vector<uint32_t> Rendered() {
        std::vector<uint32_t> px(size_t(kSide) * kSide, kPaper);
        const Rect all{0, 0, kSide, kSide};
        text().Render(Identity(), px.data(), kSide, kSide, &all, false);
        return px;
    }
};

size_t Changed(const std::vector<uint32_t>& px) {
    size_t n = 0;
    // The whole 32-bit value is compared, so a change in the top byte alone also counts.
    for (uint32_t p : px) n += p != kPaper ? 1 : 0;
    return n;
}

TEST(TextRender, OnePixelsCoverageIsWeightedByTheOpacities) {
    HeavyLetter l;
    int x = 0, y = 0;
    ASSERT_TRUE(l.Inside(x, y));
    bool flag = false;
    // Starting from 7, a value no case expects, shows up a call that leaves its outputs unwritten.
    unsigned char body = 7, shadow = 7;
    // The expected values are 255 times the opacity, rounded to nearest: 0.5 gives 127.5 and so
    // 128, 0.25 gives 63.75 and so 64.
    struct Case {
        float opacity;
        unsigned char expected;
    } cases[] = {{1.0f, 255}, {0.5f, 128}, {0.25f, 64}, {0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opacity);
        l.text().SetOpacity(c.opacity);
        l.text().RenderMasksOnePixel(At(x, y), &body, &shadow, flag);
        EXPECT_EQ(body, c.expected);
        EXPECT_EQ(shadow, 0) << "no shadow without a shadow kind";
    }
    // Far from the letter nothing is covered.
    l.text().SetOpacity(1.0f);
    l.text().RenderMasksOnePixel(At(kSide + 200, kSide + 200), &body, &shadow, flag);
    EXPECT_EQ(body, 0);
}

TEST(TextRender, TheShadowsCoverageLiesAtItsOffset) {
    HeavyLetter l;
    int x = 0, y = 0;
    ASSERT_TRUE(l.Inside(x, y));
    l.text().SetShadowMethod(1);
    l.text().SetShadowOffset(Utility::Vector2D{100.0f, 0.0f});
    l.text().SetShadowOpacity(0.5f);
    bool flag = false;
    unsigned char body = 0, shadow = 0;
    // With an offset of 100 to the right, the shadow at x + 100 comes from the body at x, which is
    // fully covered. Half opacity then makes 128 of 255. The body must be 0 there, so the letter
    // has to be narrower than the offset.
    l.text().RenderMasksOnePixel(At(x + 100, y), &body, &shadow, flag);
    EXPECT_EQ(shadow, 128);
    EXPECT_EQ(body, 0);
}

TEST(TextRender, NothingIsDrawnBelowTheVisibleOpacityNotEvenTheShadow) {
    HeavyLetter l;
    l.text().SetShadowMethod(1);
    l.text().ShadowColorChange(CPixel(0x001010C0u));
    // Shows that body and shadow do draw at the starting opacity; without this the zero counts
    // below would prove nothing.
    EXPECT_GT(Changed(l.Rendered()), 100u);
    // Small but not zero, so the cut-off itself is tested. Only the text's opacity is lowered; the
    // shadow has its own and must vanish all the same.
    l.text().SetOpacity(0.0005f);
    EXPECT_EQ(Changed(l.Rendered()), 0u);
    // The separate shadow and text calls share one buffer, so a pixel drawn by either one fails
    // the check.
    std::vector<uint32_t> px(size_t(kSide) * kSide, kPaper);
    const Rect all{0, 0, kSide, kSide};
    l.text().RenderShadowOnly(Identity(), px.data(), kSide, kSide, &all);
    l.text().RenderTextOnly(Identity(), px.data(), kSide, kSide, &all);
    EXPECT_EQ(Changed(px), 0u);
}

TEST(TextRender, TheOutsideShadowIsDrawnUnderTheBody) {
    HeavyLetter l;
    int x = 0, y = 0;
    ASSERT_TRUE(l.Inside(x, y));
    // Taken before any shadow is set, at a fully covered pixel, so nothing beneath the body may
    // alter it later.
    const uint32_t body = l.Rendered()[size_t(y) * kSide + size_t(x)];
    // The shadow lies right over the body: the body still shows on top.
    l.text().SetShadowMethod(1);
    l.text().ShadowColorChange(CPixel(0x001010C0u));
    l.text().SetShadowOffset(Utility::Vector2D{0.0f, 0.0f});
    EXPECT_EQ(l.Rendered()[size_t(y) * kSide + size_t(x)], body);
    // Moved aside it shows beside the body.
    l.text().SetShadowOffset(Utility::Vector2D{100.0f, 0.0f});
    const std::vector<uint32_t> px = l.Rendered();
    // The mask leaves the top byte out of the comparison. The index relies on x + 100 staying
    // below kSide; beyond that it would fall on the next row.
    EXPECT_EQ(px[size_t(y) * kSide + size_t(x + 100)] & 0xFFFFFFu, 0x1010C0u);
}

// The window draws a text in blocks, the composite row by row: a coloured
// text over its shadow, away from the picture's corner, gives the same pixels
// either way, at any size.
TEST(TextRender, ATargetDrawnInBandsGetsThePixelsOfOneWholeRender) {
    constexpr int kWidth = 640, kHeight = 320;
    for (const float size : {23.0f, 30.0f, 37.5f}) {
        SCOPED_TRACE("size " + std::to_string(size));
        // A new letter for each size keeps settings from carrying over between rounds.
        HeavyLetter l;
        l.text().SetPointSize(size);
        l.text().ColorChange(CPixel(0x002A63B5u));
        Type(l.text(), "Wave ag Ab");
        l.text().SetPosition(Point{230, 259});
        l.text().SetShadowMethod(1);
        l.text().UpdateFloaterBounds();
        std::vector<uint32_t> whole(size_t(kWidth) * kHeight, kPaper);
        const Rect all{0, 0, kHeight, kWidth};
        l.text().Render(Identity(), whole.data(), kHeight, kWidth, &all, false);
        ASSERT_GT(Changed(whole), 100u);
        // One row at a time, then seven. Seven does not divide 320, so the last band starts at row
        // 315 and has only 5 rows, which covers a short final block.
        for (const int band : {1, 7}) {
            std::vector<uint32_t> px(whole.size(), kPaper);
            for (int top = 0; top < kHeight; top += band) {
                const int rows = std::min(band, kHeight - top);
                // The area is in the band's own coordinates and so starts at row 0. At(0, top)
                // brings picture row top to that row, and the pixel pointer is advanced by the
                // same number of rows; the two must agree.
                const Rect part{0, 0, int16_t(rows), int16_t(kWidth)};
                l.text().Render(At(0, top), px.data() + size_t(top) * kWidth, rows, kWidth, &part, false);
            }
            for (size_t k = 0; k < px.size(); ++k)
                if (px[k] != whole[k]) {
                    // The coordinates are written before std::hex and so print in decimal. Only
                    // the first difference is reported for each band height, and the other height
                    // is still tried.
                    ADD_FAILURE() << "bands of " << band << " rows: pixel (" << k % kWidth << ", " << k / kWidth
                                  << ") is " << std::hex << px[k] << " where one render gives " << whole[k];
                    break;
                }
        }
    }
}

// Everything a composite of a text layer follows from, set on a text and
// drawn: its text and parameters, the view, the area and the block's size.
struct Scene {
    const char* typed = "Wave ag Ab\rfij";
    const char* font = "DejaVu Sans";
    float size = 30.0f, opacity = 1.0f, angle = 0.0f, tracking = 0.0f;
    uint32_t colour = 0x002A63B5u;
    int16_t method = 0;
    Point position{60, 40};
    float dx = 0.0f, dy = 0.0f; // the view's move
    // Ordered top, left, bottom, right, and covering the whole block; a change to rows or columns
    // has to change it too.
    Rect area{0, 0, 200, 320};
    int rows = 200, columns = 320;

    // Returns void because ASSERT_EQ needs that. A failed assertion leaves only this function, so
    // the remaining settings are not made but the calling test goes on.
    void Apply(Text::CText& t) const {
        ASSERT_EQ(t.TryToChangeFont(TKvoStringUTF8(font)), 1) << font;
        t.SetPointSize(size);
        t.SetOpacity(opacity);
        t.SetAngle(angle);
        t.SetTracking(tracking);
        t.ColorChange(CPixel(colour));
        t.SetCompositeMethod(method);
        t.SetPosition(position);
        Type(t, typed);
        t.UpdateFloaterBounds();
    }
    std::vector<uint32_t> Draw(Text::CText& t) const {
        std::vector<uint32_t> px(size_t(rows) * size_t(columns), kPaper);
        ShapeKernel::DTAffine2D view = Identity();
        view.Translate(Utility::Vector2D{dx, dy});
        t.Render(view, px.data(), rows, columns, &area, false);
        return px;
    }
};

// The first pixel where two renders differ, or none.
std::string FirstDifference(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want, int columns) {
    // Checked first because the loop indexes both buffers by the length of the first.
    if (got.size() != want.size()) return "sizes differ";
    for (size_t k = 0; k < got.size(); ++k)
        if (got[k] != want[k]) {
            std::ostringstream out;
            out << "pixel (" << k % size_t(columns) << ", " << k / size_t(columns) << ") is " << std::hex << got[k]
                << " where a fresh render gives " << want[k];
            return out.str();
        }
    // An empty string means equal; comparing against "" makes a failing test print the pixel.
    return "";
}

TEST(TextRender, ATextDrawnAgainAfterAChangeGetsThePixelsOfAFreshRender) {
    // A text drawn until its glyphs are remembered, then changed in one
    // thing and drawn twice more, must give the pixels a new text set so
    // gives with nothing remembered.
    struct Change {
        const char* what;
        std::function<void(Scene&)> change;
    };
    // Each entry alters one thing in a default Scene. "nothing" is the control, and "block size"
    // sets rows, columns and area together to keep them consistent.
    const Change changes[] = {
        {"nothing", [](Scene&) {}},
        {"text", [](Scene& s) { s.typed = "Wave ag Ab\rfjj"; }},
        {"font", [](Scene& s) { s.font = "DejaVu Sans Mono"; }},
        {"size", [](Scene& s) { s.size = 30.5f; }},
        {"colour", [](Scene& s) { s.colour = 0x00000000u; }},
        {"opacity", [](Scene& s) { s.opacity = 0.5f; }},
        {"angle", [](Scene& s) { s.angle = 0.25f; }},
        {"tracking", [](Scene& s) { s.tracking = 0.1f; }},
        {"composite method", [](Scene& s) { s.method = 6; }},
        {"position", [](Scene& s) { s.position = Point{61, 40}; }},
        {"view by whole pixels", [](Scene& s) { s.dx = 3.0f, s.dy = -2.0f; }},
        {"view by part of a pixel", [](Scene& s) { s.dx = 0.25f; }},
        {"area", [](Scene& s) { s.area = Rect{20, 40, 60, 170}; }},
        {"block size", [](Scene& s) { s.rows = 120, s.columns = 150, s.area = Rect{0, 0, 120, 150}; }},
    };
    auto* converter = dynamic_cast<ShapeKernel::CScanConverter*>(ShapeKernel::the_scan_converter());
    ASSERT_NE(converter, nullptr);
    // The destructor puts the memory setting back even when an ASSERT leaves the test early, so
    // later users of the same converter are not left with a size of 0.
    struct RestoreMemory {
        ShapeKernel::CScanConverter* c;
        ~RestoreMemory() { c->SetCoverageMemory(size_t(16) << 20); }
    } restore{converter};
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        const Scene before;
        Scene after;
        c.change(after);
        converter->SetCoverageMemory(size_t(16) << 20);
        Layer drawn;
        before.Apply(drawn.text());
        const std::vector<uint32_t> first = before.Draw(drawn.text());
        ASSERT_GT(Changed(first), 500u);
        // Together with the first render this makes four draws of the unchanged scene, each of
        // which must match the first.
        for (int pass = 0; pass < 3; ++pass)
            ASSERT_EQ(FirstDifference(before.Draw(drawn.text()), first, before.columns), "") << "pass " << pass;
        after.Apply(drawn.text());
        // The initialisers run left to right, so the first render after the change is made before
        // the second, which can also draw on what the first left remembered.
        const std::vector<uint32_t> again = after.Draw(drawn.text()), steady = after.Draw(drawn.text());
        // A size of 0 makes the reference render work with nothing remembered; it must be set
        // before the fresh text is drawn.
        converter->SetCoverageMemory(0);
        Layer fresh;
        after.Apply(fresh.text());
        const std::vector<uint32_t> want = after.Draw(fresh.text());
        converter->SetCoverageMemory(size_t(16) << 20);
        EXPECT_EQ(FirstDifference(again, want, after.columns), "") << "the first render after the change";
        EXPECT_EQ(FirstDifference(steady, want, after.columns), "") << "the second render after the change";
    }
}

TEST(TextRender, AnAreaOutsideTheBlockDrawsNothing) {
    HeavyLetter l;
    std::vector<uint32_t> px(size_t(kSide) * kSide, kPaper);
    // Begins at row 200, just past the last row, 199, so drawing it unclipped would write beyond
    // the buffer.
    const Rect outside{int16_t(kSide), 0, int16_t(kSide + 40), int16_t(kSide)};
    // Top 50 lies below bottom 10, and left 50 is right of right 10, so the area is empty.
    const Rect inverted{50, 50, 10, 10};
    l.text().Render(Identity(), px.data(), kSide, kSide, &outside, false);
    l.text().Render(Identity(), px.data(), kSide, kSide, &inverted, false);
    // A null area is expected to draw nothing, not to stand for the whole block.
    l.text().Render(Identity(), px.data(), kSide, kSide, nullptr, false);
    l.text().Render(Identity(), px.data(), 0, kSide, &outside, false);
    EXPECT_EQ(Changed(px), 0u);
}

TEST(TextRender, AnEmptyTextMakesNoLayers) {
    Layer l;
    // Non-null markers that are never dereferenced: they show that the call itself sets both
    // pointers to null. It still returns true, so an empty text counts as success and callers must
    // check the layers.
    Picture::layer* body = reinterpret_cast<Picture::layer*>(1);
    Picture::layer* shadow = reinterpret_cast<Picture::layer*>(1);
    bool separate = false;
    l.text().SetShadowMethod(2);
    EXPECT_TRUE(l.text().RasterizeTextIntoLayers(body, shadow, separate, TKvoStringUTF8()));
    EXPECT_EQ(body, nullptr);
    EXPECT_EQ(shadow, nullptr);
    EXPECT_FALSE(separate) << "the inside shadow is no separate layer";
}

} // namespace text_render_cases
