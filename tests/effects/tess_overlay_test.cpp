// The tessellation's overlay in the edit area: the pen for each tile kind,
// one line per Delaunay edge or per cell side carried into window
// coordinates, the pen cleared afterwards, nothing without a subdivision.
#include "effects_fixture.h"

#include <set>
#include <tuple>
#include <vector>

#include "document/edit_area.h"
#include "document/overlay.h"
#include "effects/esoterica/tess_cells.h"
#include "effects/esoterica/tess_overlay.h"
#include "effects/esoterica/tess_panel.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

namespace Doc = Zantiq::Orvella::Document;
namespace Tess = Zantiq::Orvella::Effects::Tessellation;

// Stands in for the window's drawing context and keeps just pens and lines, the two things these
// tests compare; other drawing calls are ignored.
class TessLineRecorder : public Doc::IOverlayContext {
public:
    void SetPen(uint32_t argb, int width) override {
        // Storing the number of lines so far fixes the order of calls between the two lists: a pen
        // set first records 0, and one set after n lines records n.
        pens.emplace_back(argb, width, int(lines.size()));
    }
    void SetBrush(uint32_t) override {}
    void DrawLine(int x1, int y1, int x2, int y2) override { lines.push_back({x1, y1, x2, y2}); }
    void FillRect(const Rect&) override {}
    void DrawPoly(const int*, int, bool) override {}
    void DrawText(const std::wstring&, int, int) override {}
    // (colour, width, lines drawn before it)
    std::vector<std::tuple<uint32_t, int, int>> pens;
    std::vector<std::array<int, 4>> lines;
};

class TessOverlayTest : public EffectsTest {
protected:
    // init_data takes the width first, so the panel is 80 by 60, while Shown gets the same numbers
    // the other way round. The sites must fit that canvas; the furthest is at x = 70.
    void SetUp() override {
        EffectsTest::SetUp();
        doc = Shown(60, 80);
        area = new Doc::EditArea(Zantiq::Orvella::Platform::Rect{0, 0, 200, 200}, *doc, nullptr);
        panel.init_data(80, 60);
        const Tess::TessPoint sites[] = {{10, 10}, {70, 12}, {40, 30}, {15, 50}, {66, 48}};
        for (Tess::TessPoint p : sites)
            ASSERT_TRUE(panel.insert_point(p));
    }
    // The edit area was built on *doc, so it goes before the base fixture is torn down. It starts
    // as null, so a set-up that stops early can still be torn down.
    void TearDown() override {
        delete area;
        EffectsTest::TearDown();
    }
    // Where a picture pixel lands in the window, rounded.
    std::array<int, 2> Window(Tess::TessPoint p) {
        // Works out the expected end independently of the drawing code: picture pixel to 16.16,
        // through the area's view, then to the nearest whole pixel. Adding 0x8000 before the shift
        // rounds halves up, so 10.5 becomes 11.
        int in[2] = {Tess::tess_fixed(p.x), Tess::tess_fixed(p.y)};
        int out[2];
        area->picture_fixed_to_window_fixed(in, out);
        return {(out[0] + 0x8000) >> 16, (out[1] + 0x8000) >> 16};
    }

    Picture::canvas* doc = nullptr;
    Doc::EditArea* area = nullptr;
    Tess::TessellationPanel panel;
};

TEST_F(TessOverlayTest, TrianglesDrawEveryEdgeInRedAndCellsTheirSidesInBlue) {
    struct Case {
        short kind;
        uint32_t pen;
    };
    for (Case c :
         {Case{Tess::kTessTriangles, 0xFF800000u}, Case{Tess::kTessCentroidCells, 0xFF000080u},
          Case{Tess::kTessVoronoiCells, 0xFF000080u}}) {
        SCOPED_TRACE(c.kind);
        TessLineRecorder rec;
        Tess::draw_sub_div(*area, rec, panel.subdivision(), c.kind);
        // Two pens per drawing: the coloured one, 1 wide, before the first line, and the cleared
        // one, 0 and 0, after the last.
        ASSERT_EQ(rec.pens.size(), 2u);
        EXPECT_EQ(rec.pens[0], std::make_tuple(c.pen, 1, 0));
        EXPECT_EQ(rec.pens[1], std::make_tuple(0u, 0, int(rec.lines.size())));
        std::vector<Tess::TessSegment> segments =
            Tess::tess_overlay_segments(*panel.subdivision(), c.kind);
        // Asserted before the loop, which indexes both lists together and so also checks that
        // lines come out in segment order.
        ASSERT_EQ(rec.lines.size(), segments.size());
        if (c.kind == Tess::kTessTriangles)
            EXPECT_EQ(segments.size(), panel.subdivision()->quad_edge_count());
        for (size_t i = 0; i < segments.size(); ++i) {
            auto a = Window(segments[i].from);
            auto b = Window(segments[i].to);
            EXPECT_EQ(rec.lines[i], (std::array<int, 4>{a[0], a[1], b[0], b[1]}));
        }
    }
}

TEST_F(TessOverlayTest, TheLinesFollowTheViewAndNothingIsDrawnWithoutASubdivision) {
    // Two sites one pixel apart in the picture are one window pixel apart at
    // 100 %.
    auto a = Window({10, 10});
    // The panel's canvas and the view are independent here: the two points are just positions and
    // need not be sites.
    auto b = Window({11, 10});
    EXPECT_EQ(b[0] - a[0], 1);
    EXPECT_EQ(b[1], a[1]);
    TessLineRecorder rec;
    // A set, because a site is an end of several edges and would otherwise be listed repeatedly.
    std::set<std::array<int, 2>> ends;
    Tess::draw_sub_div(*area, rec, panel.subdivision(), Tess::kTessTriangles);
    for (const auto& l : rec.lines) {
        ends.insert({l[0], l[1]});
        ends.insert({l[2], l[3]});
    }
    EXPECT_TRUE(ends.count(Window({40, 30})));
    EXPECT_TRUE(ends.count(Window({66, 48})));

    TessLineRecorder none;
    // Without a subdivision even the pen stays untouched, so there is nothing to clear afterwards.
    Tess::draw_sub_div(*area, none, nullptr, Tess::kTessTriangles);
    EXPECT_TRUE(none.lines.empty());
    EXPECT_TRUE(none.pens.empty());
}

} // namespace
} // namespace effects_test
