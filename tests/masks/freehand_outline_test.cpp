// Outlines drawn by hand and ovals being dragged: the entry path selection
// filled point by point (bounds, pressures, line flags, the 5,000-point
// limit, the window invalidated behind the pointer) and the points of an
// ellipse inscribed in a rectangle, in each output form.
#include "masks/freehand_entry.h"
#include "masks/oval_outline.h"

#include "document/edit_area.h"
#include "frisket_fixture.h"
#include "masks/frisket_queue_ops.h"

#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Masks = Zantiq::Orvella::Masks;

namespace {

using Zantiq::Orvella::Document::EditArea;

// An edit area showing a 64 x 64 canvas at 100 %, window pixels on picture
// pixels, that keeps the overlay rectangles it is asked to redraw.
class RecordingArea : public EditArea {
public:
    explicit RecordingArea(Picture::canvas& c) : EditArea(Frame(c), c, nullptr) {}
    void invalidateOverlayRect(const Rect& r) override { invalidated.push_back(r); }
    std::vector<Rect> invalidated;

private:
    static Zantiq::Orvella::Platform::Rect Frame(Picture::canvas& c) {
        c.width = 64;
        c.height = 64;
        Zantiq::Orvella::Platform::Rect frame;
        frame.width = 64;
        frame.height = 64;
        return frame;
    }
};

class FreehandOutline : public masks_test::PathsTest {
protected:
    void SetUp() override {
        PathsTest::SetUp();
        area = std::make_unique<RecordingArea>(*Canvas());
        Masks::entry_frisket_init();
    }
    void TearDown() override {
        area.reset();
        PathsTest::TearDown();
    }
    static frisket* Entry() { return Masks::entry_friskets().entry; }
    static int32_t Pressure(int i) { return reinterpret_cast<int32_t*>(*Masks::entry_friskets().pressure)[i]; }
    static int Line(int i) { return reinterpret_cast<uint8_t*>(*Masks::entry_friskets().lines)[i]; }
    void First(double x, double y, int32_t pressure = 0) {
        const int32_t p[2] = {masks_test::fx(x), masks_test::fx(y)};
        Masks::frisket_first_point_pressure(area.get(), p, pressure, 0);
    }
    void Next(double x, double y, int32_t pressure = 0, uint8_t line = 0) {
        const int32_t p[2] = {masks_test::fx(x), masks_test::fx(y)};
        Masks::frisket_next_point_pressure(area.get(), p, pressure, line);
    }
    std::unique_ptr<RecordingArea> area;
};

bool SameOverlayRect(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

TEST_F(FreehandOutline, PointsPressuresAndBoundsFollowThePointer) {
    Next(5, 5);
    EXPECT_EQ(Entry()->point_count, 0) << "a next point before any first point does nothing";
    First(10.25, 20.5, 700);
    ASSERT_EQ(area->invalidated.size(), 1u);
    EXPECT_TRUE(SameOverlayRect(area->invalidated[0], Rect{21, 10, 22, 11}));
    Next(4, 30, 800, 1);
    Next(12, 2, 900);
    ASSERT_EQ(Entry()->point_count, 3);
    const frisket_point* p = Entry()->point_array();
    EXPECT_EQ(p[0].x, masks_test::fx(10.25));
    EXPECT_EQ(p[1].y, masks_test::fx(30));
    EXPECT_EQ(Pressure(0), 700);
    EXPECT_EQ(Pressure(2), 900);
    EXPECT_EQ(Line(0), 0);
    EXPECT_EQ(Line(1), 1);
    const int32_t bounds[4] = {masks_test::fx(4), masks_test::fx(2), masks_test::fx(12), masks_test::fx(30)};
    EXPECT_EQ(std::vector<int32_t>(Entry()->bounds, Entry()->bounds + 4), std::vector<int32_t>(bounds, bounds + 4));
    // From the previous window point to the new one, grown on every side.
    ASSERT_EQ(area->invalidated.size(), 3u);
    EXPECT_TRUE(SameOverlayRect(area->invalidated[1], Rect{19, 2, 33, 13}));
}

TEST_F(FreehandOutline, TheOutlineStopsAtFiveThousandPoints) {
    First(0, 0);
    for (int i = 1; i <= Masks::kMostEntryPoints + 10; ++i) Next(i % 60, i / 100, i);
    ASSERT_EQ(Entry()->point_count, Masks::kMostEntryPoints);
    EXPECT_EQ(Pressure(Masks::kMostEntryPoints - 1), Masks::kMostEntryPoints - 1);
    // Marking a line on a full outline stays inside the line buffer.
    Masks::frisket_last_point_mark_line();
    EXPECT_EQ(Line(Masks::kMostEntryPoints - 1), 1);
    EXPECT_EQ(Line(Masks::kMostEntryPoints - 2), 1);
}

TEST_F(FreehandOutline, MarkingALineSetsTheLastSlotsAndTheNextOne) {
    Masks::frisket_last_point_mark_line();
    EXPECT_EQ(Line(0), 0) << "nothing before a first point";
    First(1, 1);
    Masks::frisket_last_point_mark_line();
    EXPECT_EQ(Line(0), 1);
    EXPECT_EQ(Line(1), 1);
    Next(2, 2);
    Next(3, 3);
    Next(4, 4);
    EXPECT_EQ(Line(2), 0);
    // Four points written: the last two (2 and 3) and the next slot (4).
    Masks::frisket_last_point_mark_line();
    EXPECT_EQ(Line(1), 0);
    EXPECT_EQ(Line(2), 1);
    EXPECT_EQ(Line(3), 1);
    EXPECT_EQ(Line(4), 1);
}

TEST_F(FreehandOutline, OvalPointsLieOnTheInscribedEllipse) {
    // 101 x 51 pixels at the origin, one window pixel a picture pixel.
    const Rect r{0, 0, 51, 101};
    const std::vector<frisket_point> fixed = Masks::oval_points(r, 4, 65536);
    ASSERT_EQ(fixed.size(), 4u);
    EXPECT_EQ(fixed[0].x, masks_test::fx(100));
    EXPECT_EQ(fixed[0].y, masks_test::fx(25));

    const struct {
        short space;
        int count;
        int written;
    } cases[] = {{Masks::kOvalPicturePixels, 4, 4}, {Masks::kOvalWindowPoints, 4, 4}, {Masks::kOvalWindowFloats, 50, 50},
                 {Masks::kOvalPicturePixels, 0, 0}, {2, 4, 0},                           {5, 4, 0}};
    for (const auto& c : cases) {
        std::vector<float> out(2 * 64, -1.0f);
        EXPECT_EQ(Masks::generate_oval_points(area.get(), r, c.count, c.space, out.data()), c.written) << c.space;
        if (c.written == 0) {
            EXPECT_EQ(out[0], -1.0f) << "nothing written";
        } else if (c.space == Masks::kOvalWindowFloats) {
            // Clockwise on the screen from the rightmost point; the last just before the first.
            EXPECT_FLOAT_EQ(out[0], 100.0f);
            EXPECT_FLOAT_EQ(out[1], 25.0f);
            EXPECT_GT(out[3], 25.0f);
            EXPECT_LT(out[2 * 49 + 1], 25.0f);
            EXPECT_GE(out[2 * 49], 99.0f);
        } else {
            const Point* p = reinterpret_cast<const Point*>(out.data());
            const int expected[4][2] = {{25, 100}, {50, 50}, {25, 0}, {0, 50}};
            // Picture pixels are rounded; the window conversion may truncate.
            const int slack = c.space == Masks::kOvalPicturePixels ? 0 : 1;
            for (int k = 0; k < 4; ++k) {
                EXPECT_NEAR(p[k].v, expected[k][0], slack) << c.space << " point " << k;
                EXPECT_NEAR(p[k].h, expected[k][1], slack) << c.space << " point " << k;
            }
        }
    }
    EXPECT_EQ(Masks::generate_oval_points(nullptr, r, 4, Masks::kOvalPicturePixels, nullptr), 0);
}

} // namespace
