#include "resample/rotate_picture.h"

#include "resample_fixture.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "picture/pixel_handles.h"
#include "resources/common_routines.h"
#include "resources/event_clock.h"
#include "resources/progress.h"
#include "rip/picture_database.h"
#include "support/word_hashes.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace Resample = Zantiq::Orvella::Resample;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr unsigned int kClearLayer = 0xFF000000u;

class RotatePictureTest : public SamplingTest {
protected:
    void TearDown() override {
        for (Picture::picture* p : mResults) dispose_picture(p);
        SamplingTest::TearDown();
    }

    // A clear layer of distinct opaque words (row * 256 + column + 1),
    // placed at (0, 0).
    Picture::picture* Source(int height, int width) {
        Picture::layer* p = Picture::make_picture_scrap(short(height), short(width), kClearLayer, false);
        EXPECT_NE(p, nullptr);
        mPictures.push_back(p);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned int word = unsigned(y * 256 + x + 1);
                EXPECT_EQ(p->pixel_db->pb_put(short(y), short(x), 1, &word), RIP::PixelStatus::done);
            }
        p->bounds = Rect{0, 0, int16_t(height), int16_t(width)};
        return p;
    }

    Picture::picture* Rotate(Picture::picture* source, double angle, Resample::RotationGeometry* g = nullptr) {
        Picture::picture* r = Resample::rotate_picture(source, angle, true, g);
        if (r) mResults.push_back(r);
        return r;
    }

    // A word of the result's pixel area.
    static unsigned int At(Picture::picture* r, int x, int y) { return Word(r, r->frame_h + x, r->frame_v + y); }

    // Every word of a plane over the result's pixel area, row by row, hashed.
    static uint64_t PlaneHash(Picture::picture* r, RIP::IPictureDatabase* plane) {
        const int width = r->selection_rect.right - r->selection_rect.left;
        std::vector<uint32_t> row(static_cast<size_t>(width));
        uint64_t h = orvella_test::kFnvOffset;
        for (int y = r->selection_rect.top; y < r->selection_rect.bottom; ++y) {
            EXPECT_EQ(plane->pb_get(short(y), r->selection_rect.left, short(width), row.data()), RIP::PixelStatus::done);
            h = orvella_test::fnv_words(h, row);
        }
        return h;
    }

    // Words over several tiles: colour in every byte, transparency varied,
    // a few fully clear runs.
    static void FillMany(RIP::IPictureDatabase* db, int height, int width) {
        std::vector<unsigned int> row(static_cast<size_t>(width));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const unsigned int t = (x / 37 + y / 29) % 5 == 0 ? 0xFFu : unsigned(x * 7 + y * 3) & 0xFFu;
                row[size_t(x)] = t << 24 | unsigned(x * 255 / width) << 16 | unsigned(y * 255 / height) << 8 |
                                 (unsigned(x ^ y) & 0xFFu) | 1u;
            }
            ASSERT_EQ(db->pb_put(short(y), 0, short(width), row.data()), RIP::PixelStatus::done);
        }
    }

    std::vector<Picture::picture*> mResults;
};

TEST(RotatePlan, SizesAndOffsetsOfTheThreeShears) {
    struct Case {
        double angle;
        int width, height;
        bool flip;
        int m, h2, w2;
    };
    const Case cases[] = {
        {0.0, 7, 5, false, 7, 5, 7},
        {kPi, 7, 5, true, 7, 5, 7},          // all by the half turn
        {kPi / 2, 7, 5, false, 12, 7, 5},    // t = 1: M = W + H
        {-kPi / 2, 7, 5, false, 12, 7, 5},
        {kPi / 4, 10, 10, false, 14, 14, 14}, // 10 + 4.14, 14.14
        {3 * kPi / 4, 10, 10, true, 14, 14, 14},
    };
    for (const Case& c : cases) {
        Resample::ShearPlan plan;
        ASSERT_TRUE(Resample::plan_shears(c.width, c.height, c.angle, plan)) << c.angle;
        EXPECT_EQ(plan.flip, c.flip) << c.angle;
        EXPECT_EQ(plan.sheared_width, c.m) << c.angle;
        EXPECT_EQ(plan.height, c.h2) << c.angle;
        EXPECT_EQ(plan.width, c.w2) << c.angle;
        if (c.angle == 0.0 || c.angle == kPi)
            EXPECT_EQ(plan.first_offset + plan.second_offset + std::fabs(plan.third_offset), 0.0);
    }
    Resample::ShearPlan plan;
    EXPECT_FALSE(Resample::plan_shears(30000, 30000, kPi / 2, plan)); // M would pass 16 bits
}

TEST(RotatePlan, AnglesReduceIntoOneTurnAndNonNumbersAreRefused) {
    struct Case {
        double in, out;
    };
    for (const Case& c : {Case{3 * kPi, kPi}, Case{-kPi, kPi}, Case{kPi / 3 + 4 * kPi, kPi / 3},
                          Case{-kPi / 3, -kPi / 3}}) {
        double a = c.in;
        ASSERT_TRUE(Resample::normalize_angle(a));
        EXPECT_NEAR(a, c.out, 1e-9) << c.in;
    }
    double huge = 1e300; // reduced at once, not by adding turns one at a time
    EXPECT_TRUE(Resample::normalize_angle(huge));
    EXPECT_LE(std::fabs(huge), kPi);
    for (double bad : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        double a = bad;
        EXPECT_FALSE(Resample::normalize_angle(a));
    }
}

TEST_F(RotatePictureTest, ZeroHalfAndQuarterTurnsArePixelExact) {
    Document(40, 40);
    Picture::picture* source = Source(5, 7);
    struct Case {
        double angle;
        int width, height;
        // Where source pixel (x, y) lands.
        int (*to_x)(int x, int y);
        int (*to_y)(int x, int y);
    };
    const Case cases[] = {
        {0.0, 7, 5, [](int x, int) { return x; }, [](int, int y) { return y; }},
        {kPi, 7, 5, [](int x, int) { return 6 - x; }, [](int, int y) { return 4 - y; }},
        {-kPi, 7, 5, [](int x, int) { return 6 - x; }, [](int, int y) { return 4 - y; }},
        // Counter-clockwise on screen: the right edge goes to the top.
        {kPi / 2, 5, 7, [](int, int y) { return y; }, [](int x, int) { return 6 - x; }},
        {-kPi / 2, 5, 7, [](int, int y) { return 4 - y; }, [](int x, int) { return x; }},
    };
    for (const Case& c : cases) {
        Resample::RotationGeometry g;
        Picture::picture* r = Rotate(source, c.angle, &g);
        ASSERT_NE(r, nullptr) << c.angle;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                ASSERT_EQ(At(r, c.to_x(x, y), c.to_y(x, y)), unsigned(y * 256 + x + 1))
                    << c.angle << " at " << x << "," << y;
        EXPECT_EQ(r->selection_rect.bottom - r->selection_rect.top, c.height) << c.angle;
        EXPECT_EQ(r->selection_rect.right - r->selection_rect.left, c.width) << c.angle;
        EXPECT_EQ(g.old_center_x, 7 * 32768);
        EXPECT_EQ(g.center_x, r->frame_h * 65536 + c.width * 32768);
        // The content's bounds on the canvas stay centred on the source's.
        EXPECT_EQ(r->bounds.bottom - r->bounds.top, c.height) << c.angle;
        EXPECT_EQ((r->bounds.left + r->bounds.right) / 2, 3) << c.angle;
    }
}

TEST_F(RotatePictureTest, ImpastoDepthTurnsInRegisterWithTheColour) {
    Document(40, 40);
    Picture::picture* source = Source(3, 4);
    Picture::picture_database::new_database(source->depth_db, source, 4, 3, 32768, RIP::tile_data_int32, true, 0, 65535);
    ASSERT_TRUE(source->depth_db.valid());
    const unsigned int depth_row[4] = {1, 2, 3, 40000};
    ASSERT_EQ(source->depth_db->pb_put(0, 0, 4, depth_row), RIP::PixelStatus::done);
    Picture::picture* r = Rotate(source, kPi / 2);
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->depth_db.valid());
    // Source row 0 becomes the result's column 0, read upwards.
    unsigned int column[4] = {};
    ASSERT_EQ(r->depth_db->pb_get_column(r->frame_v, r->frame_h, 4, column), RIP::PixelStatus::done);
    EXPECT_EQ(column[0], 40000u);
    EXPECT_EQ(column[3], 1u);
    EXPECT_EQ(At(r, 0, 0), 4u); // the colour word of source (3, 0)
}

TEST_F(RotatePictureTest, CornersTakeTheFillAndOddSizesStayInside) {
    Picture::canvas* doc = Document(9, 9, 0x00102030u);
    const unsigned int background = Picture::GetBackgroundColor() | 0xFF000000u;
    // A document canvas: corners in the background colour, a free picture of
    // the new size with every one of its H2 x W2 pixels written.
    Resample::ShearPlan plan;
    ASSERT_TRUE(Resample::plan_shears(9, 9, kPi / 5, plan));
    Picture::picture* turned = Rotate(doc, kPi / 5);
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(plan.height % 2, 1);
    EXPECT_EQ(turned->bounds.top, 0);
    EXPECT_EQ(turned->bounds.left, 0);
    EXPECT_EQ(turned->bounds.bottom, plan.height);
    EXPECT_EQ(turned->bounds.right, plan.width);
    EXPECT_GE(turned->height, plan.height);
    EXPECT_GE(turned->width, plan.width);
    EXPECT_EQ(At(turned, 0, 0), background);
    EXPECT_EQ(At(turned, plan.width - 1, plan.height - 1), background);
    EXPECT_EQ(At(turned, plan.width / 2, plan.height / 2) & 0x00FFFFFFu, 0x00102030u);
    // A layer: corners clear (its database's fill).
    Picture::picture* source = Source(6, 6);
    Picture::picture* r = Rotate(source, kPi / 4);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(At(r, 0, 0), source->pixel_db->FillValue());
}

// The turns of pictures of many tiles, layers with impasto depth and canvases,
// against the words they have always come to.
TEST_F(RotatePictureTest, TurnsOfManyTilesKeepTheirWords) {
    struct Case {
        bool canvas;
        double degrees;
        uint64_t colour, depth;
    };
    const Case cases[] = {
        {false, 30, 16045019280028469603ull, 2890295486050604871ull},
        {false, -50, 15046473523637000512ull, 9110277566792393650ull},
        {false, 150, 2695570862163480816ull, 16707844156286301743ull},
        {true, 30, 4007667913709612759ull, 0},
        {true, -120, 18414068064017784435ull, 0},
    };
    constexpr int kHeight = 700, kWidth = 1000;
    for (const Case& c : cases) {
        Picture::canvas* doc = Document(kHeight, kWidth, 0x00203040u);
        Picture::picture* source = doc;
        if (!c.canvas) {
            source = Picture::make_picture_scrap(kHeight, kWidth, kClearLayer, false);
            ASSERT_NE(source, nullptr);
            mPictures.push_back(source);
            source->bounds = Rect{0, 0, kHeight, kWidth};
            Picture::picture_database::new_database(source->depth_db, source, kWidth, kHeight, 32768, RIP::tile_data_int32, true,
                                           0, 65535);
            ASSERT_TRUE(source->depth_db.valid());
            std::vector<unsigned int> depth(kWidth);
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) depth[size_t(x)] = unsigned((x * 13 + y * 29) % 65536);
                ASSERT_EQ(source->depth_db->pb_put(short(y), 0, kWidth, depth.data()), RIP::PixelStatus::done);
            }
        }
        FillMany(source->pixel_db.get(), kHeight, kWidth);
        Picture::picture* r = Rotate(source, c.degrees * kPi / 180);
        ASSERT_NE(r, nullptr) << c.degrees;
        EXPECT_EQ(PlaneHash(r, r->pixel_db.get()), c.colour) << c.canvas << " " << c.degrees;
        if (!c.canvas) {
            ASSERT_TRUE(r->depth_db.valid());
            EXPECT_EQ(PlaneHash(r, r->depth_db.get()), c.depth) << c.degrees;
        }
    }
}

// Around the turned image the result holds only its fill: a cell that holds
// no other word stays constant, with no tile memory, for a layer and a canvas.
TEST_F(RotatePictureTest, CellsOutsideTheTurnedImageStayConstant) {
    constexpr int kHeight = 700, kWidth = 1000;
    for (const bool isCanvas : {false, true}) {
        Picture::canvas* doc = Document(kHeight, kWidth, 0x00203040u);
        Picture::picture* source = doc;
        if (!isCanvas) {
            source = Picture::make_picture_scrap(kHeight, kWidth, kClearLayer, false);
            ASSERT_NE(source, nullptr);
            mPictures.push_back(source);
            source->bounds = Rect{0, 0, kHeight, kWidth};
        }
        // No word of the image, nor a blend of two, equals a fill: its low
        // byte is never 0.
        FillMany(source->pixel_db.get(), kHeight, kWidth);
        Picture::picture* r = Rotate(source, 30 * kPi / 180);
        ASSERT_NE(r, nullptr);
        RIP::IPictureDatabase* db = r->pixel_db.get();
        const unsigned int fill = db->FillValue();
        int constant = 0;
        std::vector<unsigned int> words(RIP::kTileSize);
        for (int row = 0; row < db->TilesDown(); ++row)
            for (int column = 0; column < db->TilesAcross(); ++column) {
                bool onlyFill = true;
                const int width = std::min(RIP::kTileSize, int(r->width) - column * RIP::kTileSize);
                for (int y = row * RIP::kTileSize; y < std::min((row + 1) * RIP::kTileSize, int(r->height)); ++y) {
                    ASSERT_EQ(db->pb_get(short(y), short(column * RIP::kTileSize), short(width), words.data()),
                              RIP::PixelStatus::done);
                    for (int x = 0; x < width; ++x) onlyFill = onlyFill && words[size_t(x)] == fill;
                }
                const bool isConstant = (db->Cell(row * db->TilesAcross() + column).Flags() & RIP::CTL_CONST) != 0;
                if (onlyFill) EXPECT_TRUE(isConstant) << isCanvas << " cell " << column << "," << row;
                constant += isConstant;
            }
        // The four corners of a turn by 30 degrees hold whole cells.
        EXPECT_GE(constant, 4) << isCanvas;
    }
}

// A plain canvas, or a layer of one colour, turns into cells constant at its
// colour inside, at the fill outside: only the cells the turned edges cross
// hold tiles, and the layer's bounds are those of its turned pixels.
TEST_F(RotatePictureTest, FlatCellsOfATurnedPictureKeepNoTile) {
    constexpr unsigned int kColour = 0x00203040u;
    for (const bool isCanvas : {true, false}) {
        Picture::canvas* doc = Document(1200, 1500, kColour);
        Picture::picture* source = doc;
        if (!isCanvas) {
            source = Picture::make_picture_scrap(1200, 1500, kClearLayer, false);
            ASSERT_NE(source, nullptr);
            mPictures.push_back(source);
            source->bounds = Rect{0, 0, 1200, 1500};
            const std::vector<unsigned int> row(1500, kColour);
            for (int y = 0; y < 1200; ++y)
                ASSERT_EQ(source->pixel_db->pb_put(short(y), 0, 1500, row.data()), RIP::PixelStatus::done);
        }
        Picture::picture* r = Rotate(source, 20 * kPi / 180);
        ASSERT_NE(r, nullptr);
        RIP::IPictureDatabase* db = r->pixel_db.get();
        int inside = 0, tiles = 0;
        for (int i = 0; i < db->TilesAcross() * db->TilesDown(); ++i) {
            const RIP::ITileControl& cell = db->Cell(i);
            tiles += cell.Tile() != nullptr;
            inside += (cell.Flags() & RIP::CTL_CONST) && cell.ConstValue() == kColour;
        }
        EXPECT_GE(inside, 6) << isCanvas;
        // The edges cross at most about two cells per cell row and column each.
        EXPECT_LE(tiles, 2 * (db->TilesAcross() + db->TilesDown())) << isCanvas;
        EXPECT_EQ(At(r, (r->selection_rect.right - r->selection_rect.left) / 2,
                     (r->selection_rect.bottom - r->selection_rect.top) / 2),
                  kColour)
            << isCanvas;
        if (!isCanvas) {
            EXPECT_EQ(r->bounds.top, -220);
            EXPECT_EQ(r->bounds.left, -160);
            EXPECT_EQ(r->bounds.bottom, 1421);
            EXPECT_EQ(r->bounds.right, 1660);
        }
    }
}

TEST_F(RotatePictureTest, EmptySourcesCancelsAndBadAnglesGiveNoTurnedPixels) {
    Picture::canvas* doc = Document(20, 30);
    Picture::picture* empty = Source(4, 4);
    empty->bounds = Rect{2, 2, 2, 6};
    Picture::picture* r = Rotate(empty, 1.0);
    ASSERT_NE(r, nullptr); // an empty layer the size of the canvas
    EXPECT_GE(r->height, doc->height);
    EXPECT_GE(r->width, doc->width);

    Picture::picture* source = Source(4, 4);
    EXPECT_EQ(Rotate(source, std::numeric_limits<double>::infinity()), nullptr);
    EXPECT_EQ(Rotate(source, std::numeric_limits<double>::quiet_NaN()), nullptr);

    // Cancelling during the first shear gives nothing and leaves the source.
    wk_suppress_progress = false;
    g_abortOperationIsAllowed = true;
    struct Cancelling : IEventClock {
        bool user_cancelled() override { return true; }
    } cancelling;
    EventClock::set(&cancelling);
    EXPECT_EQ(Rotate(source, 0.3), nullptr);
    EventClock::set(nullptr);
    aborted = false;
    EXPECT_EQ(Word(source, 1, 2), unsigned(2 * 256 + 1 + 1));
}

} // namespace
