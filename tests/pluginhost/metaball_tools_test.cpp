// The metal layer's editing tools over a layer held in memory: the circle,
// the brush's spacing and least radius, select and move (Shift, Option
// duplicating, one reading in five), the sliders scaling the selection or
// setting the brush, Reset, Delete and rain; after every edit the field is
// what the list of metaballs makes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plugins/builtin/liquid_lens_field.h"
#include "plugins/builtin/metaball_draw.h"
#include "plugins/builtin/metaball_field.h"
#include "plugins/builtin/metaball_tools.h"

namespace metaball_tools_test {

void* Allocate(void*, int64_t bytes) { return std::malloc(size_t(bytes)); }
void Release(void*, void* block) { std::free(block); }

struct Edit {
    int16_t rows = 120, columns = 160;
    std::vector<uint32_t> field, pixels;
    std::vector<uint32_t> rows3;
    LiquidMemoryPicture base{}, result{};
    MetaballLinks balls{};
    MetaballCanvas canvas{};
    MetaballPool* pool = nullptr;
    MetaballSettings s = metaball_initial_settings();
    MetaballEdit e{};

    Edit()
        : field(size_t(rows) * size_t(columns)), pixels(field.size(), kMetaballClearPixel),
          rows3(3 * (size_t(columns) + 1)) {
        metaball_list_init(&balls);
        metaball_bind_memory(&canvas, &base, &result, field.data(), pixels.data(), rows, columns, rows3.data(), &balls);
        EXPECT_EQ(metaball_clear_field(&canvas.field, canvas.rowval1), 0);
        pool = metaball_pool_new(int32_t(sizeof(Metaball)), 16, Allocate, Release, nullptr);
        s.brush_radius = 10.0f;
        s.brush_smoothness = 1.0f;
        s.brush_amount = 1.0f;
        s.global_spacing = 32768; // half a radius
        metaball_edit_open(&e, &canvas, &balls, pool, &s);
    }
    ~Edit() { metaball_pool_free(pool); }
    std::vector<Metaball*> List() {
        std::vector<Metaball*> out;
        for (MetaballLinks* l = balls.next; l != &balls; l = l->next) out.push_back(METABALL_OF(l));
        return out;
    }
    // The field matches the list's sum at every pixel.
    void ExpectFieldFollowsTheList() {
        std::vector<float> want(static_cast<size_t>(columns));
        for (int v = 0; v < rows; ++v) {
            metaball_vector(&balls, 0, v, columns, want.data());
            for (int h = 0; h < columns; ++h) {
                float got;
                std::memcpy(&got, &field[size_t(v) * size_t(columns) + size_t(h)], 4);
                ASSERT_NEAR(got, want[size_t(h)], 1e-4f) << h << "," << v;
            }
        }
    }
    void DragTo(int16_t tool, std::vector<std::pair<float, float>> points, uint16_t modifiers = 0,
                float pressure = 1.0f) {
        ASSERT_EQ(metaball_edit_press(&e, tool, points[0].first, points[0].second, pressure, modifiers), 0);
        for (size_t i = 1; i < points.size(); ++i)
            ASSERT_EQ(metaball_edit_drag(&e, points[i].first, points[i].second, pressure), 0);
        ASSERT_EQ(metaball_edit_release(&e, points.back().first, points.back().second), 0);
    }
};

TEST(MetaballTools, TheCircleNeedsADragAndKeepsTheLastRadiusAwayFromItsCentre) {
    Edit t;
    t.DragTo(kMetaballCircle, {{50, 50}});
    EXPECT_TRUE(t.List().empty()) << "a click makes none";
    EXPECT_FALSE(t.e.changed_any);
    t.DragTo(kMetaballCircle, {{50, 50}, {62, 50}, {50, 50}});
    ASSERT_EQ(t.List().size(), 1u);
    const Metaball* b = t.List()[0];
    EXPECT_FLOAT_EQ(b->radius, 12.0f);
    EXPECT_FLOAT_EQ(b->smoothness, 1.0f);
    EXPECT_TRUE(b->selected);
    EXPECT_EQ(t.e.outline_shape, 0);
    EXPECT_EQ(t.s.global_size, 12 * 65536) << "the size shows the selection";
    t.DragTo(kMetaballCircle, {{100, 60}, {100, 66}}, kMetaballOptionKey);
    ASSERT_EQ(t.List().size(), 2u);
    EXPECT_TRUE(t.List()[1]->invert);
    EXPECT_FALSE(t.List()[0]->selected) << "a new circle is the only one selected";
    t.ExpectFieldFollowsTheList();
}

TEST(MetaballTools, TheBrushSpacesMetaballsByTheirOwnRadiusWithALeastRadius) {
    Edit t;
    // Pressure 0.05 with a brush of 10: the least radius and a first step
    // of 10 x 0.05 x the spacing.
    ASSERT_EQ(metaball_edit_press(&t.e, kMetaballBrush, 20, 20, 0.05f, 0), 0);
    ASSERT_EQ(t.List().size(), 1u);
    EXPECT_FLOAT_EQ(t.List()[0]->radius, kMetaballLeastBrushRadius);
    EXPECT_FLOAT_EQ(t.e.left_to_go, 0.25f);
    ASSERT_EQ(metaball_edit_release(&t.e, 20, 20), 0);
    // Full pressure along 40 pixels: one every 5 pixels after the first,
    // none at the end itself (only farther than the step lays one).
    t.DragTo(kMetaballBrush, {{20, 60}, {60, 60}});
    std::vector<Metaball*> list = t.List();
    ASSERT_EQ(list.size(), 1u + 1u + 7u);
    EXPECT_FLOAT_EQ(list.back()->center_x, 55.0f);
    for (size_t i = 2; i < list.size(); ++i) EXPECT_NEAR(list[i]->center_x - list[i - 1]->center_x, 5.0f, 1e-4f);
    EXPECT_FALSE(list[0]->selected) << "each stroke selects its own trail";
    EXPECT_TRUE(list.back()->selected);
    // A long jump lays at most the most per step.
    t.s.global_spacing = 0;
    ASSERT_EQ(metaball_edit_press(&t.e, kMetaballEraser, 0, 100, 1.0f, 0), 0);
    ASSERT_EQ(metaball_edit_drag(&t.e, 150, 100, 1.0f), 0);
    EXPECT_EQ(t.List().size(), list.size() + 1 + kMetaballMostPerStep);
    EXPECT_TRUE(t.List().back()->invert) << "the eraser lays inverted metaballs";
    ASSERT_EQ(metaball_edit_release(&t.e, 150, 100), 0);
    t.ExpectFieldFollowsTheList();
}

TEST(MetaballTools, SelectAndMoveWithShiftOptionAndOneReadingInFive) {
    Edit t;
    t.DragTo(kMetaballCircle, {{30, 30}, {38, 30}});
    t.DragTo(kMetaballCircle, {{80, 30}, {88, 30}});
    t.DragTo(kMetaballCircle, {{130, 30}, {138, 30}});
    // A rectangle over the first two selects them (the third's click
    // deselected the others).
    t.DragTo(kMetaballSelect, {{20, 20}, {90, 40}});
    std::vector<Metaball*> list = t.List();
    EXPECT_TRUE(list[0]->selected && list[1]->selected && !list[2]->selected);
    // Shift with the move tool deselects the first selected only.
    t.DragTo(kMetaballMove, {{0, 0}, {50, 50}}, kMetaballShiftKey);
    EXPECT_FALSE(list[0]->selected);
    EXPECT_TRUE(list[1]->selected);
    EXPECT_FLOAT_EQ(list[1]->center_x, 80.0f) << "and moves nothing";
    // Moves come on readings 0, 5, 10 ...; the release lands where the
    // pointer did.
    ASSERT_EQ(metaball_edit_press(&t.e, kMetaballMove, 80, 30, 1, 0), 0);
    for (int k = 1; k <= 6; ++k) ASSERT_EQ(metaball_edit_drag(&t.e, 80.0f + float(k), 30.0f, 1.0f), 0);
    EXPECT_FLOAT_EQ(list[1]->center_x, 86.0f) << "the sixth reading moved by all since the first";
    ASSERT_EQ(metaball_edit_drag(&t.e, 88.0f, 30.0f, 1.0f), 0);
    EXPECT_FLOAT_EQ(list[1]->center_x, 86.0f);
    ASSERT_EQ(metaball_edit_release(&t.e, 90.0f, 40.0f), 0);
    EXPECT_FLOAT_EQ(list[1]->center_x, 90.0f);
    EXPECT_FLOAT_EQ(list[1]->center_y, 40.0f);
    // Option duplicates: the original stays, its twin (before it) moves.
    t.DragTo(kMetaballMove, {{90, 40}, {90, 80}}, kMetaballOptionKey);
    list = t.List();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_FLOAT_EQ(list[1]->center_y, 80.0f);
    EXPECT_TRUE(list[1]->selected);
    EXPECT_FLOAT_EQ(list[2]->center_y, 40.0f);
    EXPECT_FALSE(list[2]->selected);
    t.ExpectFieldFollowsTheList();
    // Delete with nothing selected changes nothing; with a selection it
    // removes it.
    metaball_edit_deselect_all(&t.e);
    t.e.changed_any = 0;
    ASSERT_EQ(metaball_edit_delete_selected(&t.e), 0);
    EXPECT_FALSE(t.e.changed_any);
    list[3]->selected = 1;
    ASSERT_EQ(metaball_edit_delete_selected(&t.e), 0);
    EXPECT_EQ(t.List().size(), 3u);
    t.ExpectFieldFollowsTheList();
}

TEST(MetaballTools, TheSlidersScaleTheSelectionOrSetTheBrushAndResetScalesBack) {
    Edit t;
    const MetaballSettings opened = t.s;
    // No selection: the brush only; 0 is ignored.
    t.s.global_size = 7 * 65536;
    ASSERT_EQ(metaball_edit_scale(&t.e, 0), 0);
    EXPECT_FLOAT_EQ(t.s.brush_radius, 7.0f);
    t.s.global_size = 0;
    ASSERT_EQ(metaball_edit_scale(&t.e, 0), 0);
    EXPECT_FLOAT_EQ(t.s.brush_radius, 7.0f);
    t.DragTo(kMetaballCircle, {{60, 60}, {80, 60}});
    t.DragTo(kMetaballCircle, {{20, 20}, {30, 20}});
    t.DragTo(kMetaballSelect, {{0, 0}, {159, 119}});
    EXPECT_EQ(t.s.global_size, 20 * 65536) << "the largest selected radius";
    t.s.global_size = 30 * 65536;
    ASSERT_EQ(metaball_edit_scale(&t.e, 0), 0);
    EXPECT_FLOAT_EQ(t.List()[0]->radius, 30.0f);
    EXPECT_FLOAT_EQ(t.List()[1]->radius, 15.0f);
    EXPECT_FLOAT_EQ(t.s.brush_radius, 7.0f) << "the brush keeps its size";
    t.s.global_amount = 2 * 65536;
    ASSERT_EQ(metaball_edit_scale(&t.e, 2), 0);
    EXPECT_FLOAT_EQ(t.List()[1]->amount, 2.0f);
    t.ExpectFieldFollowsTheList();
    // Reset: back through the sliders, scaling the selection by saved / shown.
    MetaballSettings saved = opened;
    saved.global_size = 20 * 65536;
    saved.global_amount = 65536;
    saved.metal_type = 3;
    ASSERT_EQ(metaball_edit_reset(&t.e, &saved), 0);
    EXPECT_FLOAT_EQ(t.List()[0]->radius, 20.0f);
    EXPECT_FLOAT_EQ(t.List()[1]->radius, 10.0f);
    EXPECT_FLOAT_EQ(t.List()[1]->amount, 1.0f);
    EXPECT_EQ(t.s.metal_type, 3);
    t.ExpectFieldFollowsTheList();
}

TEST(MetaballTools, RainFallsFromItsSeedAndClearLeavesNothing) {
    uint32_t state = 1;
    EXPECT_FLOAT_EQ(metaball_random(&state), float(16807.0 / 2147483647.0));
    EXPECT_EQ(state, 16807u);
    state = 0;
    EXPECT_GT(metaball_random(&state), 0.0f) << "a zero seed still moves on";
    std::vector<float> places[2];
    for (auto& place : places) {
        Edit t;
        uint32_t seed = 12345;
        for (int i = 0; i < 20; ++i) ASSERT_EQ(metaball_edit_rain_drop(&t.e, &seed, 0), 0);
        for (Metaball* b : t.List()) {
            EXPECT_GE(b->center_x, 0.0f);
            EXPECT_LE(b->center_x, 160.0f);
            EXPECT_GE(b->radius, 10.0f);
            EXPECT_LE(b->radius, 16.0f);
            EXPECT_FALSE(b->selected);
            place.push_back(b->center_x);
            place.push_back(b->center_y);
        }
        t.ExpectFieldFollowsTheList();
        ASSERT_EQ(metaball_edit_clear(&t.e), 0);
        EXPECT_TRUE(t.List().empty());
        t.ExpectFieldFollowsTheList();
        EXPECT_EQ(t.pixels, std::vector<uint32_t>(t.pixels.size(), kMetaballClearPixel));
    }
    EXPECT_EQ(places[0], places[1]);
}

} // namespace metaball_tools_test
