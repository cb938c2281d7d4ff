#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/neutral/neutral_cairo.h"
#include "document/neutral/neutral_pens.h"
#include "surface_fixture.h"

namespace neutral_test {
namespace {

constexpr uint32_t A = 0xFF0000AAu;
constexpr uint32_t B = 0xFF0000BBu;

// The pattern as rows of '#' (c1) and '.' (c0).
std::string Rows(const CNBrushPattern& p, uint32_t c1) {
    std::string out;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) out += p.Fetch(x, y) == c1 ? '#' : '.';
        out += '/';
    }
    return out;
}

TEST(NeutralPatternTest, PatternsCheckersAndRotation) {
    CNBrushPattern p;
    p.Checkered(A, B, 3);
    EXPECT_EQ(Rows(p, B), "...###../...###../...###../###...##/###...##/###...##/...###../...###../");
    // Phase -1 rotates row 0 by 7: its bit lands in column 1; row 1 in column 0.
    p.Pattern(A, B, 0x80, -1, 1);
    EXPECT_EQ(p.Fetch(1, 0), B);
    EXPECT_EQ(p.Fetch(0, 0), A);
    EXPECT_EQ(p.Fetch(0, 1), B);
    EXPECT_EQ(CNBrushPattern::rot(0x81, -1), CNBrushPattern::rot(0x81, 7));
    EXPECT_EQ(CNBrushPattern::rot(0x81, 1), 0x03);
    EXPECT_EQ(CNBrushPattern::rot(0x81, -9), 0xC0);
}

TEST(NeutralPatternTest, SetIgnoresOutsideAndFetchWraps) {
    CNBrushPattern p;
    p.WipeTo(A);
    p.Set(8, 0, B);
    p.Set(0, -1, B);
    p.Set(-1, 3, B);
    EXPECT_EQ(Rows(p, B), "......../......../......../......../......../......../......../......../");
    p.Set(1, 7, B);
    EXPECT_EQ(p.Fetch(9, -1), B);
    EXPECT_EQ(p.Fetch(1, 7), B);
    EXPECT_EQ(p.Fetch(-7, 15), B);
}

TEST(NeutralPatternTest, StockPatternsHaveTheirDocumentedRows) {
    // Drawn with the stock brushes, every pixel of a filled square shows the
    // pattern word at its own surface position.
    struct Case {
        const char* name;
        const CNBrush* brush;
        const char* rows;
    };
    const Case cases[] = {
        {"zebra", CNBrush::ZebraBrush(),
         "####..../###....#/##....##/#....###/....####/...####./..####../.####.../"},
        {"tight zebra", CNBrush::TightZebraBrush(),
         "##..##../#..##..#/..##..##/.##..##./##..##../#..##..#/..##..##/.##..##./"},
        {"checkered 1", CNBrush::Checkered1Brush(),
         ".#.#.#.#/#.#.#.#./.#.#.#.#/#.#.#.#./.#.#.#.#/#.#.#.#./.#.#.#.#/#.#.#.#./"},
        {"checkered 2", CNBrush::Checkered2Brush(),
         "..##..##/..##..##/##..##../##..##../..##..##/..##..##/##..##../##..##../"},
        {"checkered 4", CNBrush::Checkered4Brush(),
         "....####/....####/....####/....####/####..../####..../####..../####..../"},
        {"odd", CNBrush::OddBrush(),
         ".##..##./.##..##./##..##../##..##../..##..##/..##..##/#..##..#/#..##..#/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.brush, nullptr);
        EXPECT_TRUE(c.brush->IsPattern());
        EXPECT_EQ(c.brush->Colour(), 0u);
        Surface s(16, 16);
        s.ctx().SetBrush(c.brush);
        s.ctx().FillRect(CNRect(0, 0, 16, 16));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const char want = c.rows[(y & 7) * 9 + (x & 7)];
                ASSERT_EQ(s.At(x, y), want == '#' ? kBlack : kWhite) << x << ", " << y;
            }
    }
}

TEST(NeutralPenTest, StockObjectsAreSharedAndHaveTheirColours) {
    EXPECT_EQ(CNPen::BlackPen(), CNPen::BlackPen());
    EXPECT_EQ(CNBrush::ZebraBrush(), CNBrush::ZebraBrush());
    struct Case {
        const CNPen* pen;
        uint32_t colour;
    };
    for (const Case& c : {Case{CNPen::BlackPen(), kBlack}, Case{CNPen::WhitePen(), kWhite},
                          Case{CNPen::TransparentPen(), 0x00FFFFFFu}}) {
        EXPECT_EQ(c.pen->Colour(), c.colour);
        EXPECT_EQ(c.pen->Width(), 1.0f);
        EXPECT_TRUE(c.pen->GetDashStyle().IsSolid());
    }
    EXPECT_EQ(CNBrush::MidGrayBrush()->Colour(), 0x40000000u);
    EXPECT_EQ(CNBrush::TransparentBrush()->Colour(), 0x00FFFFFFu);
    EXPECT_FALSE(CNBrush::BlackBrush()->IsPattern());
    // Pattern pens stroke with their brush's pattern and carry no colour word.
    EXPECT_EQ(CNPen::ZebraPen()->Colour(), 0u);
    EXPECT_NE(CNPen::ZebraPen(), CNPen::TightZebraPen());
}

TEST(NeutralPenTest, PensFromBrushesNeedALayerBrush) {
    EXPECT_EQ(CNPen::Create(static_cast<const CNBrush*>(nullptr), 1.0f), nullptr);
    CNBrush foreign(0xFF123456u); // not made by the layer: no platform colour
    EXPECT_EQ(CNPen::Create(&foreign, 1.0f), nullptr);

    // The pen keeps its own reference: it still strokes after the brush went.
    CNBrushPattern p;
    p.Checkered(kWhite, kBlack, 1);
    std::unique_ptr<CNBrush> brush(CNBrush::Create(p));
    std::unique_ptr<CNPen> pen(CNPen::Create(brush.get(), 1.0f));
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(pen->Colour(), 0u);
    brush.reset();
    Surface s(6, 2);
    s.ctx().SetPen(pen.get());
    s.ctx().DrawLine(CNPoint(-1, 1), CNPoint(6, 1));
    EXPECT_EQ(s.Picture(), "......\n#.#.#.\n");
}

class ShapeColours : public INeutralDrawHost {
public:
    uint32_t shapeOutlinePathColour() override { return path; }
    uint32_t shapeSelectedAnchorColour() override { return anchor; }
    uint32_t shapeWingColour() override { return wing; }
    uint32_t path = 0x112233, anchor = 0x445566, wing = 0x778899;
};

TEST(NeutralPenTest, ShapePensFollowThePreferenceColours) {
    ShapeColours prefs;
    INeutralDrawHost* before = NeutralDrawHost::set(&prefs);
    const CNPen* path = CNPen::ShapePathPen();
    EXPECT_EQ(path->Colour(), 0xFF112233u);
    EXPECT_EQ(CNPen::ShapePathPen(), path);
    EXPECT_EQ(CNPen::ShapeWingPen()->Colour(), 0xFF778899u);
    EXPECT_EQ(CNBrush::ShapeControlPointSelectedBrush()->Colour(), 0xFF445566u);

    prefs.path = 0xAB000000u | 0x010203; // the preference's top byte never shows
    prefs.anchor = 0x010101;
    EXPECT_EQ(CNPen::ShapePathPen()->Colour(), 0xFF010203u);
    EXPECT_EQ(CNBrush::ShapeControlPointSelectedBrush()->Colour(), 0xFF010101u);
    // The new pen draws in the new colour.
    Surface s(4, 1);
    s.ctx().SetPen(CNPen::ShapePathPen());
    s.ctx().DrawLine(CNPoint(0, 0), CNPoint(4, 0));
    EXPECT_EQ(s.At(2, 0), 0xFF010203u);
    NeutralDrawHost::set(before);
}

TEST(NeutralPenTest, DashStyles) {
    const double dashes[] = {2, 1};
    CNDashStyle dashed(dashes, 2, 0);
    EXPECT_TRUE(dashed.IsDashed());
    EXPECT_EQ(dashed.Dashes(), (std::vector<double>{2, 1}));
    CNDashStyle copy;
    EXPECT_TRUE(copy.IsSolid());
    copy = dashed;
    EXPECT_EQ(copy.Dashes().size(), 2u);
    EXPECT_TRUE(CNDashStyle(nullptr, 3, 0).IsSolid());

    // A dashed pen: two drawn, one skipped, from the line's start.
    std::unique_ptr<CNPen> pen(CNPen::Create(kBlack, 1.0f));
    pen->SetDashStyle(dashed);
    Surface s(9, 1);
    s.ctx().SetPen(pen.get());
    // The dashes start at the first pixel's centre, so their ends fall on
    // half pixels: on over 0.5 ... 2.5, off to 3.5, on to 5.5 ...
    s.ctx().DrawLine(CNPoint(0, 0), CNPoint(9, 0));
    EXPECT_EQ(s.Picture(), "?#??#??#?\n");
    // An offset of one starts one pixel into the pattern.
    pen->SetDashStyle(CNDashStyle(dashes, 2, 1));
    s.Fill(kWhite);
    s.ctx().DrawLine(CNPoint(0, 0), CNPoint(9, 0));
    EXPECT_EQ(s.Picture(), "???#??#??\n");
}

} // namespace
} // namespace neutral_test
