// Feathering: the blur matches the line passes read and written one line at
// a time through the store, edge pixels replicate, the touched rectangle, and
// a cancelled or failed feather leaves the mask as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "masks/feather.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "picture/undo_masks.h"
#include "platform/core/registered.h"
#include "resources/common_routines.h"
#include "resources/event_clock.h"
#include "support/tile_store_scratch.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Masks = Zantiq::Orvella::Masks;

namespace feather_test {

using Masks::FeatherResult;

// A mask held in memory; the first write of one row can be made to fail.
class MemoryPlane : public Masks::MaskPlane {
public:
    // Planes start at 255, which is unselected; 0 is fully selected. Values lie row after row
    // without padding.
    MemoryPlane(int w, int h, uint8_t fill = 255) : w(w), h(h), v(size_t(w) * size_t(h), fill) {}
    int width() const override { return w; }
    int height() const override { return h; }
    // Copies straight from the row's storage with no range check, so the feather must keep row,
    // column and count inside the plane.
    bool read_row(int row, int column, int count, uint8_t* out) override {
        std::copy_n(&at(column, row), count, out);
        return true;
    }
    // Fails once, before anything is copied, and then disarms itself. The writes that put the mask
    // back after the failure have to succeed, or the restore could not be tested.
    bool write_row(int row, int column, int count, const uint8_t* values) override {
        if (row == fail_row) {
            fail_row = -1;
            return false;
        }
        std::copy_n(values, count, &at(column, row));
        return true;
    }
    // Takes the column first, while read_row and write_row take the row first.
    uint8_t& at(int x, int y) { return v[size_t(y) * size_t(w) + size_t(x)]; }

    int w, h;
    std::vector<uint8_t> v;
    int fail_row = -1; // -1: every write succeeds
};

// The passes as they run over a store one line at a time: read the line
// (rows and columns clamped into the plane), slide the window, write back the
// part inside the plane.
void line_pass(std::vector<uint8_t>& m, int w, int h, bool rows, int index, int p0, int n, int r) {
    // The line runs along size, and index chooses it across the other direction.
    const int size = rows ? w : h, across = rows ? h : w;
    // A line outside the plane reads the nearest edge line, which is how the edge pixels repeat
    // across the line's direction.
    const int fixed = std::clamp(index, 0, across - 1);
    std::vector<int> in(static_cast<size_t>(n)), out;
    for (int j = 0; j < n; ++j) {
        const int p = std::clamp(p0 + j, 0, size - 1);
        in[size_t(j)] = rows ? m[size_t(fixed) * w + p] : m[size_t(p) * w + fixed];
    }
    // Starting from a copy leaves the first and last r positions unblurred, as no full window fits
    // around them.
    out = in;
    int s = 0;
    // The first window holds the 2r + 1 values centred on position r.
    for (int j = 0; j <= 2 * r && j < n; ++j) s += in[size_t(j)];
    for (int k = r; k < n - r; ++k) {
        // Whole-number division drops the fraction. With r 1 and the values 0, 255, 255 the sum is
        // 510 and the result 170; rounding it differently would no longer match the feather.
        out[size_t(k)] = s / (2 * r + 1);
        // Slides the window by one, adding the value that enters and taking off the one that
        // leaves. With r 1 at position 1, value 3 comes in and value 0 goes out. The check stops
        // the last step from reading past the line.
        if (k + r + 1 < n) s += in[size_t(k + r + 1)] - in[size_t(k - r)];
    }
    // Lines outside the plane are computed but have nowhere to be written.
    if (index < 0 || index >= across) return;
    for (int j = 0; j < n; ++j) {
        const int p = p0 + j;
        if (p < 0 || p >= size) continue;
        (rows ? m[size_t(index) * w + p] : m[size_t(p) * w + index]) = uint8_t(out[size_t(j)]);
    }
}

// Works out the expected mask slowly and plainly, for comparison with the feather. The mask is
// taken by value, so the caller's copy stays as it was.
std::vector<uint8_t> reference_feather(std::vector<uint8_t> m, int w, int h, Rect rect, int32_t radius) {
    const Masks::FeatherRadii q = Masks::feather_radii(radius);
    // Three nested rectangles: the given one grown by the feather width, then by the first pass
    // radius, then by the second. For radius 3 the amounts are 3, 2 and 2, so a top edge of 8
    // moves to 5, then 3, then 1.
    const int at = rect.top - q.w, al = rect.left - q.w, ab = rect.bottom + q.w, ar = rect.right + q.w;
    const int bt = at - q.r1, bl = al - q.r1, bb = ab + q.r1, br = ar + q.r1;
    const int ct = bt - q.r2, cl = bl - q.r2, cb = bb + q.r2, cr = br + q.r2;
    // Rows go before columns, and the columns read what the rows wrote. Each line spans the next
    // larger rectangle because its outer r1 positions are only read, so the blurred part is
    // exactly the inner one.
    for (int y = at; y < ab; ++y) line_pass(m, w, h, true, y, bl, br - bl, q.r1);
    for (int x = bl; x < br; ++x) line_pass(m, w, h, false, x, bt, bb - bt, q.r1);
    // Small radii have no second pair; the table in PassRadiiFollowTheWholePixels gives 0 for it
    // at 1 and 2.5 pixels.
    if (q.r2 > 0) {
        for (int y = bt; y < bb; ++y) line_pass(m, w, h, true, y, cl, cr - cl, q.r2);
        for (int x = cl; x < cr; ++x) line_pass(m, w, h, false, x, ct, cb - ct, q.r2);
    }
    return m;
}

MemoryPlane random_plane(int w, int h, unsigned seed) {
    MemoryPlane p(w, h);
    // This generator's sequence is fixed by the C++ standard, so a seed gives the same plane on
    // every platform.
    std::mt19937 random(seed);
    // Blocks of selected and unselected values with some partial ones, so
    // the blur has edges to soften.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Blocks are 7 columns by 5 rows and every third one along a row or column is
            // selected. Those hold 0 to 39 and the others 215 to 255, the top of the byte range.
            const bool inside = ((x / 7) + (y / 5)) % 3 == 0;
            p.at(x, y) = uint8_t(inside ? random() % 40 : 215 + random() % 41);
        }
    return p;
}

// The radius is cut to whole pixels, so 0.9 gives no feather and 2.5 acts as 2; a negative radius
// gives none. In the table one pass radius equals the width below 3 pixels, and from 3 on there
// are two equal ones, such as 7 and 7 for 10.
TEST(FeatherRadii, PassRadiiFollowTheWholePixels) {
    struct Case {
        double pixels;
        int w, r1, r2;
    } cases[] = {{0.0, 0, 0, 0}, {0.9, 0, 0, 0}, {1.0, 1, 1, 0}, {2.5, 2, 2, 0},
                 {3.0, 3, 2, 2}, {10.0, 10, 7, 7}, {64.0, 64, 45, 45}, {-2.0, 0, 0, 0}};
    for (const Case& c : cases) {
        const Masks::FeatherRadii q = Masks::feather_radii(int32_t(c.pixels * 65536));
        EXPECT_EQ(q.w, c.w) << c.pixels;
        EXPECT_EQ(q.r1, c.r1) << c.pixels;
        EXPECT_EQ(q.r2, c.r2) << c.pixels;
    }
}

TEST(FeatherMaskPlane, MatchesTheLinePassesAndReportsTheTouchedRectangle) {
    struct Case {
        int w, h;
        Rect rect;
        double radius;
    } cases[] = {
        {40, 30, {10, 12, 20, 25}, 1.0},  // inside, one pair of passes
        {40, 30, {10, 12, 20, 25}, 2.0},
        {40, 30, {8, 8, 22, 30}, 3.0},    // four passes of radius 2
        {40, 30, {0, 0, 30, 40}, 10.0},   // the whole plane, reach beyond every side
        {40, 30, {-5, 30, 4, 60}, 6.0},   // partly outside, top right corner
        {9, 50, {20, 0, 30, 9}, 12.0},    // a narrow plane, reach wider than it
        {60, 7, {2, 10, 5, 50}, 4.0},
    };
    unsigned seed = 1;
    for (const Case& c : cases) {
        MemoryPlane plane = random_plane(c.w, c.h, seed++);
        const int32_t radius = int32_t(c.radius * 65536);
        // Computed before the feather runs, since that call changes both the plane and the
        // rectangle passed to it.
        const std::vector<uint8_t> want = reference_feather(plane.v, c.w, c.h, c.rect, radius);
        Rect r = c.rect;
        ASSERT_EQ(Masks::feather_mask_plane(plane, r, radius), FeatherResult::done);
        EXPECT_EQ(plane.v, want) << c.w << "x" << c.h << " radius " << c.radius;
        const Masks::FeatherRadii q = Masks::feather_radii(radius);
        // The touched rectangle is the given one grown by all three amounts and clipped to the
        // plane. In the third case the reach is 3 + 2 + 2 = 7, so rows 8 to 22 become 1 to 29 and
        // columns 8 to 30 become 1 to 37.
        const int reach = q.w + q.r1 + q.r2;
        EXPECT_EQ(r.top, std::max(0, c.rect.top - reach));
        EXPECT_EQ(r.left, std::max(0, c.rect.left - reach));
        EXPECT_EQ(r.bottom, std::min(c.h, c.rect.bottom + reach));
        EXPECT_EQ(r.right, std::min(c.w, c.rect.right + reach));
    }
}

// Feathers of a large plane of discs at radii from one pair of passes to
// wide ones, over the whole plane and over rectangles that reach past its
// edges, give the values the line passes gave (their hashes).
TEST(FeatherMaskPlane, LargePlanesKeepTheirValuesAtEveryRadius) {
    const int w = 701, h = 433;
    MemoryPlane start(w, h);
    std::mt19937 random(77);
    for (int k = 0; k < 60; ++k) {
        // Each disc has its centre inside the plane and a radius of 5 to 64. The hashes depend on
        // the order of these draws, so adding, removing or moving one changes every expected
        // value.
        const int cx = int(random() % w), cy = int(random() % h), r = 5 + int(random() % 60);
        // About three discs in four are fully selected; the rest get a value from the whole byte
        // range, which gives later discs partial values to overlap.
        const uint8_t value = uint8_t(random() % 4 == 0 ? random() % 256 : 0);
        for (int y = std::max(0, cy - r); y < std::min(h, cy + r); ++y)
            for (int x = std::max(0, cx - r); x < std::min(w, cx + r); ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r) start.at(x, y) = value;
    }
    const struct {
        Rect rect;
        double radius;
        uint64_t hash;
    } cases[] = {
        {{0, 0, 433, 701}, 1.0, 0xee9744a75a2d7c93ull},   {{0, 0, 433, 701}, 2.0, 0x788bdd7201d8e28dull},   {{0, 0, 433, 701}, 5.0, 0xe1b4fc071ace7487ull},
        {{0, 0, 433, 701}, 8.0, 0xc8dd927692668282ull},   {{0, 0, 433, 701}, 30.0, 0x4535f28c3745df59ull},  {{50, 60, 300, 400}, 64.0, 0xafb2a9a266610fc8ull},
        {{-20, 650, 100, 760}, 13.5, 0x1aba38afc6669c14ull}, {{400, -9, 450, 30}, 5.0, 0xb270fc31f2e50d44ull},
    };
    for (const auto& c : cases) {
        // Each case starts from an untouched copy, so no feather builds on the one before.
        MemoryPlane plane = start;
        Rect r = c.rect;
        ASSERT_EQ(Masks::feather_mask_plane(plane, r, int32_t(c.radius * 65536)), FeatherResult::done);
        // Each byte is mixed in by exclusive or and then a multiplication, so the order of the
        // values counts as well as the values. Changing the start or the multiplier means working
        // out all eight hashes again.
        uint64_t hash = 1469598103934665603ull;
        for (uint8_t v : plane.v) hash = (hash ^ v) * 1099511628211ull;
        // The hash is printed in hexadecimal, the form used in the table, so the two can be
        // compared directly.
        EXPECT_EQ(hash, c.hash) << "0x" << std::hex << hash << std::dec << " radius " << c.radius;
    }
}

TEST(FeatherMaskPlane, UniformMasksAndRadiusZeroStayAsTheyAre) {
    for (uint8_t fill : {uint8_t(0), uint8_t(255)})
        for (double radius : {0.0, 2.0, 9.0}) {
            MemoryPlane plane(30, 20, fill);
            // The rectangle reaches past all four sides. Even at radius 0 it must come back
            // clipped to the plane, as 0, 0, 20, 30.
            Rect r{-3, -3, 25, 40};
            ASSERT_EQ(Masks::feather_mask_plane(plane, r, int32_t(radius * 65536)), FeatherResult::done);
            EXPECT_TRUE(std::all_of(plane.v.begin(), plane.v.end(), [&](uint8_t v) { return v == fill; }));
            EXPECT_EQ(r.top, 0);
            EXPECT_EQ(r.left, 0);
            EXPECT_EQ(r.bottom, 20);
            EXPECT_EQ(r.right, 30);
        }
    // A uniform mask would hide a blur, so radius 0 is also tried on varied values, which must not
    // change at all.
    MemoryPlane plane = random_plane(30, 20, 7);
    const std::vector<uint8_t> before = plane.v;
    Rect r{2, 2, 10, 10};
    ASSERT_EQ(Masks::feather_mask_plane(plane, r, 0), FeatherResult::done);
    EXPECT_EQ(plane.v, before);
}

TEST(FeatherMaskPlane, SelectionTouchingTheEdgeStaysSelectedThere) {
    // Selected over the left 30 columns; the reach of 8 pixels is 8 + 5 + 5.
    MemoryPlane plane(60, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) plane.at(x, y) = 0;
    Rect r{0, 0, 20, 30};
    ASSERT_EQ(Masks::feather_mask_plane(plane, r, 8 << 16), FeatherResult::done);
    // Beyond the plane the edge pixels repeat, so everything around column 0 is selected. If the
    // outside counted as unselected, the selection would fade along its own edge.
    for (int y = 0; y < 20; ++y) EXPECT_EQ(plane.at(0, y), 0) << y;
    // Columns 29 and 30 lie on either side of the selection's border, and both must have become
    // partly selected.
    EXPECT_GT(plane.at(29, 10), 0);
    EXPECT_LT(plane.at(30, 10), 255);
}

// The user's cancel, after a number of progress reports.
class CancelAfterReports : public IEventClock {
public:
    explicit CancelAfterReports(int reports) : left(reports) {}
    // Answers no for the given number of questions and yes from then on. With 0 the first question
    // cancels; with 3 the fourth does.
    bool user_cancelled() override { return left-- <= 0; }
    int left;
};

TEST(FeatherMaskPlane, CancelledFeatherLeavesTheMaskAsItWas) {
    // Different counts stop the feather at different points of its work, and the mask must be
    // whole after each.
    for (int reports : {0, 1, 3}) {
        MemoryPlane plane = random_plane(300, 200, 11);
        const std::vector<uint8_t> before = plane.v;
        CancelAfterReports clock(reports);
        // The clock is a local object, so the earlier one is put back before the loop body ends.
        IEventClock* before_clock = EventClock::set(&clock);
        Rect r{0, 0, 200, 300};
        const FeatherResult result = Masks::feather_mask_plane(plane, r, 5 << 16);
        EventClock::set(before_clock);
        // This flag is shared with the rest of the program; cleared here so that the cancel does
        // not carry over into later work.
        aborted = false;
        EXPECT_EQ(result, FeatherResult::cancelled) << reports;
        EXPECT_EQ(plane.v, before) << "cancelled after " << reports << " reports";
    }
}

TEST(FeatherMaskPlane, FailedWritePutsTheMaskBack) {
    MemoryPlane plane = random_plane(50, 40, 5);
    const std::vector<uint8_t> before = plane.v;
    // Row 20 lies inside the rectangle, so the feather has to write it and meets the failure.
    plane.fail_row = 20;
    Rect r{5, 5, 30, 30};
    EXPECT_EQ(Masks::feather_mask_plane(plane, r, 3 << 16), FeatherResult::store_failed);
    EXPECT_EQ(plane.v, before);
}

// Gives tests real pictures whose pixels live in a scratch tile store.
class FeatherStore : public ::testing::Test {
protected:
    void SetUp() override { mStore.start(); }
    // The order matters: the pictures are disposed of and the main buffer is cleared while the
    // store they use is still running, and only then does the store end.
    void TearDown() override {
        for (Picture::picture* p : mPictures) dispose_picture(p);
        Picture::canvas::SetCanvasMainBuffer(nullptr);
        mStore.end();
    }
    Picture::canvas* Document(int height, int width) {
        Picture::canvas* c = Picture::make_picture(short(height), short(width), TKvoStringUTF8(), 0xFF000000u, false, false);
        // Recorded so that TearDown can dispose of it; tests do not free their documents.
        mPictures.push_back(c);
        return c;
    }
    orvella_test::TileStoreScratch mStore;
    std::vector<Picture::picture*> mPictures;
};

TEST_F(FeatherStore, PictureMaskIsFeatheredWithItsColoursKept) {
    const int h = 30, w = 50;
    Picture::canvas* c = Document(h, w);
    MemoryPlane expected(w, h);
    std::vector<unsigned int> row(w);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool inside = x >= 10 && x < 30 && y >= 8 && y < 20;
            expected.at(x, y) = inside ? 0 : 255;
            // The top byte carries the mask and the lower three a number unique to the pixel. The
            // largest is 29 * 1000 + 49 = 29049, which fits in 24 bits, so any disturbed colour is
            // noticed.
            row[size_t(x)] = (unsigned(expected.at(x, y)) << 24) | unsigned(y * 1000 + x);
        }
        ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), y, 0, w, row.data()));
    }
    const Rect given{8, 10, 20, 30};
    const std::vector<uint8_t> want = reference_feather(expected.v, w, h, given, 4 << 16);
    Rect r = given;
    ASSERT_EQ(Masks::feather_frisket_rendering(r, 4 << 16, c, nullptr, false), FeatherResult::done);
    for (int y = 0; y < h; ++y) {
        ASSERT_TRUE(tile_store::get_row(c->pixel_db.get(), y, 0, w, row.data()));
        for (int x = 0; x < w; ++x) {
            // The mask byte must equal the plain line passes over the same values, while the
            // colour below it is exactly what was written.
            EXPECT_EQ(row[size_t(x)] >> 24, want[size_t(y) * w + x]) << x << "," << y;
            EXPECT_EQ(row[size_t(x)] & 0xFFFFFFu, unsigned(y * 1000 + x));
        }
    }
}

// A channel list whose current entry is of a given kind, over one database.
class OneChannel : public Picture::IChannels {
public:
    // The same object acts as the list, the entry and the mask. These overrides ignore their
    // arguments, so the answer depends only on kind and db.
    int mask_entry_kind(mask_entry*) override { return kind; }
    void* mask_entry_mask(mask_entry*) override { return this; }
    Picture::picture_database* mask_database(void*) override { return &db; }
    int kind = 2;
    Picture::picture_database db;
};

TEST_F(FeatherStore, UserMaskFeathersOnlyChannelKinds) {
    const int h = 24, w = 40;
    Picture::canvas* c = Document(h, w);
    OneChannel channel;
    // One 32-bit pixel holds four mask values, so the width is divided by 4 and rounded up: 40
    // columns need 10 pixels and 41 would need 11. The fill of all ones makes every value start at
    // 255.
    ASSERT_TRUE(Picture::picture_database::new_database(channel.db, nullptr, short((w + 3) / 4), short(h), 0xFFFFFFFFu,
                                               RIP::tile_data_pixels, true, 0.0, 0.0));
    MemoryPlane values(w, h);
    for (int y = 6; y < 18; ++y)
        for (int x = 8; x < 30; ++x) values.at(x, y) = 0;
    for (int y = 0; y < h; ++y)
        ASSERT_EQ(channel.db->pb_put_mask_packed(short(y), 0, short(w), &values.at(0, y)), RIP::PixelStatus::done);
    c->current_mask = reinterpret_cast<mask_entry*>(&channel);
    Registered<Picture::IChannels>::set(&channel);
    auto read = [&] {
        std::vector<uint8_t> all(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            EXPECT_EQ(channel.db->pb_get_mask_packed(short(y), 0, short(w), &all[size_t(y) * w], false),
                      RIP::PixelStatus::done);
        return all;
    };
    // Entries of these kinds are not channels to feather. The call still reports done, and both
    // the rectangle and the stored values stay as they were.
    for (int kind : {0, 1}) {
        channel.kind = kind;
        Rect r{6, 8, 18, 30};
        EXPECT_EQ(Masks::feather_user_mask(c, r, 3 << 16), FeatherResult::done);
        EXPECT_EQ(r.top, 6);
        EXPECT_EQ(r.right, 30);
        EXPECT_EQ(read(), values.v) << "kind " << kind;
    }
    // With kind 2 the same call does feather, and the result must match the reference passes over
    // the original values.
    channel.kind = 2;
    Rect r{6, 8, 18, 30};
    EXPECT_EQ(Masks::feather_user_mask(c, r, 3 << 16), FeatherResult::done);
    EXPECT_EQ(read(), reference_feather(values.v, w, h, Rect{6, 8, 18, 30}, 3 << 16));
    // The channel is local to this test, so the registration and the canvas must let go of it
    // before it goes away. Its database is released here too, while the store is still running.
    Registered<Picture::IChannels>::set(nullptr);
    c->current_mask = nullptr;
    channel.db.release();
}

} // namespace feather_test
