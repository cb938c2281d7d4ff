// Shapes as layers of a document: the union rectangle of the selected
// layers, the redraw area of a shape with its handles, the per-layer redraw
// procedures that walk groups, and the shape marquee's switch.
#include "shapes/shape_layers.h"

#include <gtest/gtest.h>

#include <vector>

#include "picture/canvas.h"
#include "polygon_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace shape_layers_cases {

constexpr int32_t kOne = 0x10000;

Picture::shape* Polygon(std::initializer_list<std::pair<double, double>> corners) {
    return shape_tests::StraightPolygon(corners, true, [](Shapes::control_point&, int) {});
}

bool SameRect(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

std::string Text(const Rect& r) {
    return "{" + std::to_string(r.top) + ", " + std::to_string(r.left) + ", " + std::to_string(r.bottom) + ", " +
           std::to_string(r.right) + "}";
}

class ShapeLayers : public ::testing::Test {
protected:
    void SetUp() override {
        document = new Picture::canvas(false);
        Picture::canvas::SetCanvasMainBuffer(document);
    }
    void TearDown() override {
        Picture::canvas::SetCanvasMainBuffer(nullptr);
        document->Dispose();
    }
    template <class T>
    T* Add(Picture::cruiser_group* parent, T* item, bool selected) {
        item->selected = selected;
        append_cruiser(&parent->children, item);
        return item;
    }
    Picture::cruiser_group* Group(Picture::cruiser_group* parent, bool selected) {
        auto* g = new Picture::cruiser_group;
        g->kind = Picture::kCruiserGroup;
        return Add(parent, g, selected);
    }
    Picture::canvas* document = nullptr;
};

TEST_F(ShapeLayers, UnionOfSelectedLayersRoundsShapeBoundsOutward) {
    // A shape from (1.5, 2.25) to (10.5, 7.75), re-bounded: its rectangle
    // covers the partial pixels on every side.
    Picture::shape* s = Add(document, Polygon({{1.5, 2.25}, {10.5, 2.25}, {10.5, 7.75}}), true);
    Shapes::shape_bounds(s);
    s->bounds = Rect{0, 0, 0, 0}; // only the 16.16 bounds count for a shape
    auto* text = Add(document, new Picture::text_cruiser, false);
    text->bounds = Rect{40, 40, 50, 50};
    auto* empty = Add(document, new Picture::shape, true); // no points: covers nothing
    Shapes::shape_bounds(empty);

    Rect r{1, 1, 1, 1};
    ASSERT_TRUE(Shapes::calculate_union_floater_rect(&r));
    EXPECT_TRUE(SameRect(r, Rect{2, 1, 8, 11})) << Text(r);

    // A selected layer of another kind adds its rectangle; a closed group
    // its own rectangle.
    text->selected = true;
    Picture::cruiser_group* g = Group(document, true);
    g->bounds = Rect{-3, 20, 4, 30};
    ASSERT_TRUE(Shapes::calculate_union_floater_rect(&r));
    EXPECT_TRUE(SameRect(r, Rect{-3, 1, 50, 50})) << Text(r);

    for (Picture::cruiser* item : {static_cast<Picture::cruiser*>(s), static_cast<Picture::cruiser*>(text), static_cast<Picture::cruiser*>(g),
                          static_cast<Picture::cruiser*>(empty)})
        item->selected = false;
    EXPECT_FALSE(Shapes::calculate_union_floater_rect(&r));
    EXPECT_TRUE(SameRect(r, Rect{0, 0, 0, 0})) << Text(r);
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    EXPECT_FALSE(Shapes::calculate_union_floater_rect(&r));
}

TEST_F(ShapeLayers, WingAreaCoversPointsHandlesAndTheShape) {
    Picture::shape* s = Polygon({{10, 10}, {20, 10}, {20, 20}});
    auto* records = shape_tests::Records(s);
    records[0].wing = Utility::CFixedPoint2(4 * kOne + kOne / 2, 12 * kOne); // a handle left of the outline
    records[2].handle = Utility::CFixedPoint2(15 * kOne, 27 * kOne);         // and one below it
    s->bounds = Rect{10, 10, 20, 20};
    const Rect area = Shapes::shape_wing_area(s);
    // Handles reach x = 4.5 and y = 27, the shape (10, 10)-(20, 20); five
    // pixels of handle drawing around that.
    EXPECT_TRUE(SameRect(area, Rect{5, -1, 32, 25})) << Text(area);
    EXPECT_TRUE(SameRect(Shapes::shape_wing_area(nullptr), Rect{0, 0, 0, 0}));
    s->Dispose();
}

TEST_F(ShapeLayers, BoundsProcedureReachesShapesInNestedGroupsOnly) {
    Picture::cruiser_group* outer = Group(document, false);
    Picture::cruiser_group* inner = Group(outer, false);
    Picture::shape* deep = Add(inner, Polygon({{0, 0}, {8, 0}, {8, 4}}), false);
    Picture::shape* near = Add(outer, Polygon({{1, 1}, {3, 1}, {3, 3}}), false);
    Picture::shape* alone = Add(document, Polygon({{5, 5}, {6, 5}, {6, 6}}), false);
    auto* text = Add(outer, new Picture::text_cruiser, false);
    text->bounds = Rect{1, 2, 3, 4};

    Shapes::shape_inval_bounds_proc(outer);
    EXPECT_TRUE(SameRect(deep->bounds, Rect{0, 0, 4, 8})) << Text(deep->bounds);
    EXPECT_TRUE(SameRect(near->bounds, Rect{1, 1, 3, 3})) << Text(near->bounds);
    EXPECT_TRUE(SameRect(alone->bounds, Rect{0, 0, 0, 0})) << "outside the group";
    EXPECT_TRUE(SameRect(text->bounds, Rect{1, 2, 3, 4})) << "other kinds are left alone";

    // The redraw alone changes no bounds; null and other kinds are ignored.
    near->bounds = Rect{0, 0, 0, 0};
    Shapes::shape_inval_proc(outer);
    EXPECT_TRUE(SameRect(near->bounds, Rect{0, 0, 0, 0}));
    Shapes::shape_inval_proc(nullptr);
    Shapes::shape_inval_bounds_proc(nullptr);
    Shapes::shape_inval_bounds_proc(text);
    Shapes::shape_inval_bounds_proc(alone);
    EXPECT_TRUE(SameRect(alone->bounds, Rect{5, 5, 6, 6})) << Text(alone->bounds);
}

class RecordedSwitch : public Shapes::IShapeMarqueeViews {
public:
    void shape_marquee_switched(bool shown) override { told.push_back(shown); }
    std::vector<bool> told;
};

TEST_F(ShapeLayers, MarqueeSwitchStartsShownAndTellsEachFlip) {
    RecordedSwitch views;
    Shapes::ShapeMarqueeViews::set(&views);
    EXPECT_TRUE(Shapes::display_shape_marquee());
    Shapes::toggle_display_shape_marquee();
    EXPECT_FALSE(Shapes::display_shape_marquee());
    // With a current layer the selected layers are redrawn as well.
    Picture::shape* s = Add(document, Polygon({{0, 0}, {4, 0}, {4, 4}}), true);
    document->selected_cruiser = s;
    Shapes::toggle_display_shape_marquee();
    EXPECT_TRUE(Shapes::display_shape_marquee());
    EXPECT_EQ(views.told, (std::vector<bool>{false, true}));
    document->selected_cruiser = nullptr;
    Shapes::ShapeMarqueeViews::set(nullptr);
}

} // namespace shape_layers_cases
