// Shapes drawn, edited and attributed by a played script in the started
// program keep their points, attributes and composite pixels, bit for bit,
// through a native document saved and opened again; the opened document
// saves to the same bytes, and the same script played twice paints the same
// pixels.
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/picture.h"
#include "program_fixture.h"
#include "shapes/shape_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace program_shape_round_trip_test {

// Pen points close a triangle on its first point; a rectangle is made over
// it; a point is added and moved on the triangle, a segment of the rectangle
// is moved, and each shape gets its own attributes while it is current.
const char* const kScript =
    "is_orvella_3\nscript_version_number version 15\n"
    "new width 120 height 90 resolution 72.00000 width_unit 1 height_unit 1 resolution_unit 1 "
    "paper_color red 255 green 255 blue 255\n"
    "pen_point p1x 10 p1y 10 p2x 10 p2y 10\n"
    "pen_point p1x 70 p1y 14 p2x 70 p2y 14\n"
    "pen_point p1x 40 p1y 70 p2x 40 p2y 70\n"
    "pen_point p1x 10 p1y 10 p2x 10 p2y 10\n"
    "control_point_add x 55 y 42\n"
    "control_point_move delta_x 6 delta_y 3\n"
    "set_shape_attr recordlist 1 1 1 0 0 0 0 1 1 0 0 0 0\n"
    "stroke 1\n"
    "stroke_color red 0 green 0 blue 200\n"
    "stroke_width 3.0\n"
    "fill 1\n"
    "fill_color red 250 green 200 blue 20\n"
    "end_shape_attributes\n"
    "make_shape type 101 top 30 left 50 bottom 80 right 110 flags 0\n"
    "curve_move fromx 80.00000 fromy 80.00000 tox 84.00000 toy 86.00000\n"
    "set_shape_attr recordlist 1 1 1 1 1 1 0 1 1 1 0 0 1\n"
    "stroke 1\n"
    "stroke_color red 20 green 120 blue 40\n"
    "stroke_width 2.5\n"
    "stroke_opacity 0.750\n"
    "cap 1\n"
    "join 1\n"
    "fill 1\n"
    "fill_color red 90 green 30 blue 160\n"
    "fill_opacity 0.500\n"
    "shape_name \"Slab\"\n"
    "end_shape_attributes\n";

std::vector<Picture::shape*> Shapes(Picture::canvas* c) {
    std::vector<Picture::shape*> out;
    for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
        if (auto* s = dynamic_cast<Picture::shape*>(Picture::cruiser::FromLink(q))) out.push_back(s);
    return out;
}

std::vector<uint8_t> PointBytes(Picture::shape* s) {
    int count = 0;
    const Shapes::control_point* p = Shapes::shape_points(s, count);
    if (p == nullptr) return {};
    const auto* bytes = reinterpret_cast<const uint8_t*>(p);
    return std::vector<uint8_t>(bytes, bytes + size_t(count + 1) * sizeof *p);
}

std::vector<uint32_t> Composite(Picture::canvas* c) { return app_test::CompositeOf(c); }

// What a shape is made of, as a reader of the document sees it.
struct ShapeRecord {
    std::string name;
    int16_t kind;
    uint32_t flags;
    uint32_t fill, stroke;
    int32_t strokeWidth;
    int fillOpacity, strokeOpacity;
    int cap_join;
    std::vector<uint8_t> points;
    bool operator==(const ShapeRecord& o) const {
        return name == o.name && kind == o.kind && flags == o.flags && fill == o.fill && stroke == o.stroke &&
               strokeWidth == o.strokeWidth && fillOpacity == o.fillOpacity && strokeOpacity == o.strokeOpacity &&
               cap_join == o.cap_join && points == o.points;
    }
};

std::vector<ShapeRecord> Records(Picture::canvas* c) {
    std::vector<ShapeRecord> out;
    for (Picture::shape* s : Shapes(c))
        out.push_back({s->name.GetUTF8(), s->shape_kind, s->flags & 0xFu, s->fill_color, s->stroke_color,
                       s->stroke_width, int(s->fill_opacity), int(s->stroke_opacity), int(s->cap_join),
                       PointBytes(s)});
    return out;
}

class ProgramShapeRoundTrip : public app_test::ShellProgramTest {
protected:
    void SetUp() override {
        ShellProgramTest::SetUp();
        ASSERT_TRUE(shell->launch({}));
    }
    std::string Play() { return shell->handle({"play", scratch.write("shapes.txt", kScript)}); }
};

TEST_F(ProgramShapeRoundTrip, EditedShapesKeepPointsAttributesAndPixelsThroughTheNativeDocument) {
    ASSERT_EQ(Play(), "");
    Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->width, 120);
    const std::vector<Picture::shape*> made = Shapes(doc);
    ASSERT_EQ(made.size(), 2u);

    // The script's edits and attributes reached the shapes.
    int n = 0;
    Shapes::control_point* r = Shapes::shape_points(made[0], n);
    ASSERT_EQ(n, 4) << "the added point";
    EXPECT_EQ(made[0]->flags & Shapes::kShapePathOpen, 0u);
    EXPECT_EQ(made[0]->stroke_color, 0x0000C8u);
    EXPECT_EQ(made[0]->fill_color, 0xFAC814u);
    EXPECT_EQ(made[0]->stroke_width, 3 << 16);
    bool moved = false;
    for (int i = 0; i < n; ++i) moved |= ((r[i].point.x + 0x8000) >> 16) == 61 && ((r[i].point.y + 0x8000) >> 16) == 45;
    EXPECT_TRUE(moved) << "the added point moved by (6, 3)";
    EXPECT_STREQ(made[1]->name.GetUTF8(), "Slab");
    EXPECT_EQ(made[1]->shape_kind, 101);
    EXPECT_EQ(made[1]->fill_color, 0x5A1EA0u);
    EXPECT_EQ(made[1]->stroke_width, 5 << 15);
    r = Shapes::shape_points(made[1], n);
    ASSERT_EQ(n, 4);
    // A straight segment dragged by its middle moves whole: the bottom edge
    // and both its anchors by (4, 6).
    std::vector<std::pair<int, int>> anchors;
    for (int i = 0; i < n; ++i) anchors.emplace_back((r[i].point.x + 0x8000) >> 16, (r[i].point.y + 0x8000) >> 16);
    std::sort(anchors.begin(), anchors.end());
    EXPECT_EQ(anchors, (std::vector<std::pair<int, int>>{{50, 30}, {54, 86}, {110, 30}, {114, 86}}));

    const std::vector<ShapeRecord> records = Records(doc);
    const std::vector<uint32_t> pixels = Composite(doc);
    // The shapes show: some pixel of the composite is not the paper.
    bool inked = false;
    for (uint32_t p : pixels) inked |= (p & 0xFFFFFFu) != 0xFFFFFFu;
    EXPECT_TRUE(inked);

    const std::string path = scratch.path() + "/edited.rif";
    ASSERT_EQ(shell->handleRemote({"save", path}), "");
    ASSERT_EQ(shell->handle({"open", path}), "");
    Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(opened, doc);
    EXPECT_TRUE(Records(opened) == records) << "points and attributes, bit for bit";
    EXPECT_EQ(Composite(opened), pixels) << "the composite, bit for bit";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();

    const std::string again = scratch.path() + "/again.rif";
    ASSERT_EQ(shell->handleRemote({"save", again}), "");
    EXPECT_EQ(orvella_test::ScratchFolder::read(again), orvella_test::ScratchFolder::read(path));
}

TEST_F(ProgramShapeRoundTrip, TheSameScriptPlayedTwicePaintsTheSamePixels) {
    ASSERT_EQ(Play(), "");
    Picture::canvas* first = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(first, nullptr);
    const std::vector<ShapeRecord> records = Records(first);
    const std::vector<uint32_t> pixels = Composite(first);
    ASSERT_EQ(records.size(), 2u);
    ASSERT_EQ(Play(), "");
    Picture::canvas* second = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(second, first) << "the script's new document";
    EXPECT_TRUE(Records(second) == records);
    EXPECT_EQ(Composite(second), pixels);
}

} // namespace program_shape_round_trip_test
