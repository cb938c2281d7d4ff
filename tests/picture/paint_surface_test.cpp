// The picture model's paint surface: rows and cells served with a status,
// failures counted for the stroke and for the open atomic region, and the
// rectangle each region changed.
#include <vector>

#include "picture/paint_surface.h"
#include "picture_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

// A rectangle as (top, left, bottom, right), for comparing in one expectation.
std::vector<int> Sides(const Rect& r) { return {r.top, r.left, r.bottom, r.right}; }

// Drives a paint surface over one real tile-store plane and checks what it reports. The base
// fixture starts the store before the plane is made, and the plane is disposed of before the base
// ends the store. Reads, writes and held cells go through the surface, which answers each with a
// status and adds failures to the stroke's counts. Regions opened with begin_atomic and closed
// with end_atomic report the changed rectangle and whether anything was lost.
class PaintSurfaceTest : public PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        plane = tile_store::create(500, 300, 0x00FFFFFFu, RIP::tile_data_pixels, 0, 0);
        ASSERT_TRUE(tile_store::live(plane));
        surface.begin_stroke();
    }
    void TearDown() override {
        tile_store::dispose(plane);
        PictureTest::TearDown();
    }
    Picture::IPaintSurface surface;
    RIP::IPictureDatabase* plane = nullptr;
};

TEST_F(PaintSurfaceTest, RowsAndCellsAnswerWithAStatusAndFailuresAreCounted) {
    const std::vector<uint32_t> row = {1, 2, 3, 4};
    std::vector<uint32_t> back(4, 0);
    // Columns 238 to 241 straddle the cell edge at 240, so two pixels land in each cell.
    EXPECT_TRUE(surface.write_row(plane, 10, 238, 4, row.data())); // across two cells
    EXPECT_TRUE(surface.read_row(plane, 10, 238, 4, back.data()));
    EXPECT_EQ(back, row);
    std::vector<uint32_t> outside(3, 0);
    // Row -5 is above the plane, so the extended read succeeds with the plane's background value
    // and counts no loss.
    EXPECT_TRUE(surface.read_row_extended(plane, -5, 0, 3, outside.data()));
    EXPECT_EQ(outside, std::vector<uint32_t>(3, 0x00FFFFFFu));
    EXPECT_FALSE(surface.stroke_losses().any());

    // A plane the store never set up serves nothing.
    struct Case {
        const char* name;
        Picture::pixel_status status;
        Picture::pixel_status::code expected;
    };
    // Starts as a non-null dummy that must not be dereferenced; finding null later proves that a
    // failed hold clears it.
    uint32_t* words = reinterpret_cast<uint32_t*>(1);
    // The calls run while the array is being built. Two reads and the hold make the three failed
    // reads counted below, and the write makes the one failed write.
    const Case cases[] = {
        {"read", surface.read_row(nullptr, 0, 0, 4, back.data()), Picture::pixel_status::unreadable},
        {"extended read", surface.read_row_extended(nullptr, 0, 0, 4, back.data()), Picture::pixel_status::unreadable},
        {"write", surface.write_row(nullptr, 0, 0, 4, row.data()), Picture::pixel_status::unwritable},
        {"hold", surface.hold_cell(nullptr, 0, 0, words), Picture::pixel_status::unreadable},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.status) << c.name;
        EXPECT_EQ(c.status.value(), c.expected) << c.name;
    }
    EXPECT_EQ(words, nullptr);
    const Picture::paint_losses losses = surface.stroke_losses();
    EXPECT_EQ(losses.failed_reads, 3u);
    EXPECT_EQ(losses.failed_writes, 1u);
    EXPECT_EQ(losses.lost_dabs, 0u); // outside any region
    surface.begin_stroke();
    EXPECT_FALSE(surface.stroke_losses().any());
}

TEST_F(PaintSurfaceTest, HeldCellsAreTheStoresWordsAndWrittenCellsAreDirty) {
    uint32_t* words = nullptr;
    bool was_held = true;
    // The flag starts true and the next one false, so each expectation proves that the call wrote
    // it.
    ASSERT_TRUE(surface.hold_cell(plane, 1, 0, words, &was_held));
    EXPECT_FALSE(was_held);
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(surface.held_cell(plane, 1, 0), words);
    bool again = false;
    uint32_t* same = nullptr;
    ASSERT_TRUE(surface.hold_cell(plane, 1, 0, same, &again));
    EXPECT_TRUE(again);
    EXPECT_EQ(same, words);

    surface.begin_atomic();
    // The index is row times cell size plus column. Row 5, column 7 of the cell starting at column
    // 240 is plane column 247, read back below.
    words[5 * Picture::kPaintCellSize + 7] = 0xFF123456u;
    // A direct write through the pointer doesn't pass through write_row, so it is announced here.
    // The whole cell then counts as changed, not just the one pixel.
    surface.cell_written(plane, 1, 0);
    const Picture::paint_region region = surface.end_atomic();
    surface.release_cell(plane, 1, 0);
    EXPECT_FALSE(region.lost);
    EXPECT_EQ(Sides(region.dirty), (std::vector<int>{0, 240, 240, 480}));
    uint32_t v = 0;
    ASSERT_TRUE(tile_store::get_row(plane, 5, 247, 1, &v));
    EXPECT_EQ(v, 0xFF123456u);
}

TEST_F(PaintSurfaceTest, RegionsNestAndALossyOuterRegionCountsOneLostDab) {
    const uint32_t word = 9;
    uint32_t back = 0;
    surface.begin_atomic();
    EXPECT_TRUE(surface.write_row(plane, 3, 4, 1, &word));
    surface.begin_atomic();
    EXPECT_TRUE(surface.write_row(plane, 50, 60, 1, &word));
    // The failure happens inside the inner region, yet it marks both regions as lost, and the
    // nested pair adds only one lost dab.
    EXPECT_FALSE(surface.read_row(nullptr, 0, 0, 1, &back));
    const Picture::paint_region inner = surface.end_atomic();
    EXPECT_TRUE(inner.lost);
    EXPECT_EQ(Sides(inner.dirty), (std::vector<int>{50, 60, 51, 61}));
    const Picture::paint_region outer = surface.end_atomic();
    EXPECT_TRUE(outer.lost);
    // The outer region changed what the inner one did too.
    EXPECT_EQ(Sides(outer.dirty), (std::vector<int>{3, 4, 51, 61}));
    EXPECT_EQ(surface.stroke_losses().lost_dabs, 1u);

    // A region that loses nothing and changes nothing answers so.
    surface.begin_atomic();
    const Picture::paint_region quiet = surface.end_atomic();
    EXPECT_FALSE(quiet.lost);
    EXPECT_EQ(quiet.dirty.bottom - quiet.dirty.top, 0);
    EXPECT_EQ(surface.stroke_losses().lost_dabs, 1u);
    // An end without a begin is harmless.
    EXPECT_FALSE(surface.end_atomic().lost);
}

} // namespace
