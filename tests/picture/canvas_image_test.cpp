// The document display's composition: the composed view against a plain
// per-pixel compositor at 100 %, against reference resamplers at other zooms
// and rotations, the view switches and stroke companions, golden images
// of the impasto pass, and the frames a window makes from its kept levels.
#include "support/test_support.h"
#include <gtest/gtest.h>
#include <omp.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "picture/canvas_image.h"
#include "picture/display_pyramid.h"
#include "picture/display_services.h"
#include "picture/impasto_shading.h"
#include "picture/masks_neighbour.h"
#include "picture/memory_info.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "picture_fixture.h"
#include "prefs/performance_prefs.h"
#include "rip/orvella_rip.h"
#include "rip/picture_transfer.h"
#include "utility/color_mix.h"
#include "support/golden_image.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

constexpr uint32_t kBackground = 0x00808080; // the windows stand-in's default

// A deterministic pixel pattern; `alpha` adds transparency (every seventh
// pixel fully transparent, the rest of varied cover).
uint32_t Pattern(int x, int y, int seed, bool alpha) {
    uint32_t v = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(seed) * 83492791u;
    v *= 2654435761u;
    uint32_t colour = (v >> 8) & 0xFFFFFF;
    if (!alpha) return colour;
    if ((x + 3 * y + seed) % 7 == 0) return 0xFF000000u | colour;
    return ((v >> 3) & 0x7F) << 24 | colour;
}

void FillPicture(Picture::picture* p, int seed, bool alpha) {
    std::vector<uint32_t> row(size_t(p->width));
    for (int y = 0; y < p->height; ++y) {
        for (int x = 0; x < p->width; ++x) row[size_t(x)] = Pattern(x, y, seed, alpha);
        ASSERT_TRUE(tile_store::put_row(p->pixel_db.get(), y, 0, p->width, row.data()));
    }
}

uint32_t Pixel(Picture::picture* p, int x, int y) {
    uint32_t v = 0;
    EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), y, x, 1, &v));
    return v;
}

struct view_setup {
    int zoom;       // 16.16
    double degrees; // rotation
    int windowX, windowY;
};

void MakeView(Picture::canvas* c, Picture::CanvasTransforms& view, const view_setup& s) {
    const double r = s.degrees * M_PI / 180.0;
    int matrix[4] = {int(std::lround(std::cos(r) * 65536)), int(std::lround(-std::sin(r) * 65536)),
                     int(std::lround(std::sin(r) * 65536)), int(std::lround(std::cos(r) * 65536))};
    int anchor[2] = {0, 0};
    int window[2] = {s.windowX * 65536, s.windowY * 65536};
    view.Init(anchor, window, s.zoom, matrix);
    c->zoom = s.zoom;
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > tolerance) return false;
    return true;
}

// Golden images live in tests/data/display; ORVELLA_UPDATE_GOLDEN=1 writes them.
void ExpectGolden(const std::string& name, const std::vector<uint32_t>& pixels, int w, int h) {
    // One step of floating-point slack between compilers.
    constexpr int kTolerance = 1;
    EXPECT_TRUE(orvella_test::MatchesGoldenImage(orvella_test::GoldenPath("display/" + name), pixels, w, h,
                                                 kTolerance));
}

// The display services a test sets: the channels and the lighting record.
class TestDisplay : public Picture::ICanvasDisplay {
public:
    Picture::channel_view_flags view_flags(Picture::canvas*) override { return flags; }
    bool is_layer_mask_visible(Picture::canvas*) override { return layerMaskView; }
    bool layer_mask_in_use(Picture::cruiser* c) override { return c == masked; }
    uint8_t* layer_mask_apply_tile(Picture::cruiser* c, int top, int left, Picture::picture*) override {
        if (c != masked) return nullptr;
        requests.emplace_back(top, left);
        return mask.data();
    }
    std::vector<Picture::display_channel> channels(Picture::canvas*) override { return list; }
    const Picture::CEmap* impasto_lighting(Picture::canvas*) override { return &lighting; }
    // Each band sets up its layers' composite: the threads that did so are noted.
    void float_combine_setup(Picture::cruiser* item, bool companion, bool flag) override {
        const int t = omp_get_thread_num();
        if (t < 64) bandThreads.fetch_or(uint64_t(1) << t);
        Picture::ICanvasDisplay::float_combine_setup(item, companion, flag);
    }
    std::atomic<uint64_t> bandThreads{0};
    // From its `autopaintingFrom`-th question on (counted from 0) the display answers that
    // auto-painting runs; -1: never.
    bool autopainting_running() override { return autopaintingFrom >= 0 && asked++ >= autopaintingFrom; }
    int autopaintingFrom = -1;
    std::atomic<int> asked{0};
    Picture::channel_view_flags flags;
    bool layerMaskView = false;
    Picture::cruiser* masked = nullptr;
    std::vector<uint8_t> mask = std::vector<uint8_t>(size_t(RIP::kTileSize) * 4 * RIP::kTileSize, 255);
    std::vector<std::pair<int, int>> requests;
    std::vector<Picture::display_channel> list;
    Picture::CEmap lighting;
};

// Records the layers whose masks were grown to cover the canvas.
class RecordingMasks : public Picture::IMasks {
public:
    void layer_mask_cover_oversize(Picture::cruiser* c, const Rect&, bool) override { grown.push_back(c); }
    std::vector<Picture::cruiser*> grown;
};

} // namespace

class CanvasImageTest : public PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        ASSERT_TRUE(RIP::IRIP::init());
        Registered<Picture::ICanvasDisplay>::set(&display);
        sAreaAveraging.setValue(false, nullptr);
    }
    void TearDown() override {
        if (doc) {
            DisposeMembers(&doc->children);
            Picture::dispose_picture(doc);
        }
        sAreaAveraging.setValue(true, nullptr);
        RIP::RIP_load_transfer_tables(nullptr, nullptr, nullptr, nullptr);
        Registered<Picture::ICanvasDisplay>::set(nullptr);
        RIP::RIPFloatCombine::FinalizeFloatCombine();
        PictureTest::TearDown();
    }

    void MakeDocument(int height, int width) {
        doc = Picture::make_picture(short(height), short(width), "", 0, false, false);
        ASSERT_NE(doc, nullptr);
        FillPicture(doc, 1, false);
    }

    Picture::layer* AddLayer(int top, int left, int height, int width, uint16_t opacity, short method,
                    int seed) {
        Picture::layer* l = Picture::make_picture_scrap(short(height), short(width), 0xFF000000u, false);
        EXPECT_NE(l, nullptr);
        l->h = int16_t(left);
        l->v = int16_t(top);
        l->bounds = Rect{int16_t(top), int16_t(left), int16_t(top + height), int16_t(left + width)};
        l->opacity = opacity;
        l->composite_method = method;
        FillPicture(l, seed, true);
        append_cruiser(&doc->children, l);
        return l;
    }

    // A pixel of a picture as it is after the last composition: the
    // references below look at hundreds of thousands of pixels one by one,
    // so each picture is read whole once, after the display composed.
    uint32_t Stored(Picture::picture* p, int x, int y) {
        if (x < 0 || y < 0 || x >= p->width || y >= p->height) {
            ADD_FAILURE() << "no pixel " << x << "," << y;
            return 0;
        }
        const StoredPlane* plane = nullptr;
        const StoredPlane* planes = stored.data();
        for (size_t i = 0, n = stored.size(); i < n; ++i)
            if (planes[i].p == p) plane = planes + i;
        if (plane == nullptr) {
            std::vector<uint32_t> words(size_t(p->width) * size_t(p->height));
            for (int row = 0; row < p->height; ++row)
                EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), row, 0, p->width,
                                                words.data() + size_t(row) * size_t(p->width)));
            stored.push_back({p, std::move(words)});
            plane = &stored.back();
        }
        return plane->words.data()[size_t(y) * size_t(p->width) + size_t(x)];
    }

    // The plain compositor: the canvas pixel with every layer laid over it
    // in list order, one pixel at a time; the background outside.
    uint32_t Composite(int x, int y) {
        if (x < 0 || y < 0 || x >= doc->width || y >= doc->height) return kBackground;
        uint32_t p = Stored(doc, x, y);
        for (Utility::queue* link = doc->children.next; link != &doc->children; link = link->next) {
            auto* l = static_cast<Picture::layer*>(Picture::cruiser::FromLink(link));
            if (l->flags & Picture::kCruiserHidden) continue;
            const int lx = x - l->h, ly = y - l->v;
            if (lx < 0 || ly < 0 || lx >= l->width || ly >= l->height) continue;
            uint32_t src = Stored(l, lx, ly);
            RIP::IRIP::float_combine_setup(l->opacity, false, l->composite_method, true, false, false,
                                      false, false, false);
            RIP::IRIP::GetFloatCombineProc()(&p, &src, 1);
        }
        return p;
    }

    std::vector<uint32_t> Compose(const view_setup& s, Rect window, bool hq) {
        Picture::CanvasTransforms view;
        MakeView(doc, view, s);
        const int w = window.right - window.left, h = window.bottom - window.top;
        std::vector<uint32_t> out(size_t(w) * h, 0x12345678);
        EXPECT_FALSE(doc->Image(out.data(), window, view, false, doc, hq));
        stored.clear(); // the pixels are read anew after each composition
        return out;
    }

    // The exact picture position (in pixels) of a window pixel's corner.
    static void Exact(const view_setup& s, int X, int Y, double& px, double& py) {
        const double r = s.degrees * M_PI / 180.0, z = s.zoom / 65536.0;
        const double wx = X - s.windowX, wy = Y - s.windowY;
        // window = W + z M picture, M = [cos -sin; sin cos] applied as in Init.
        px = (std::cos(r) * wx + std::sin(r) * wy) / z;
        py = (-std::sin(r) * wx + std::cos(r) * wy) / z;
    }

    TestDisplay display;
    Picture::canvas* doc = nullptr;
    struct StoredPlane {
        const Picture::picture* p;
        std::vector<uint32_t> words;
    };
    std::vector<StoredPlane> stored;
};

TEST_F(CanvasImageTest, AtFullSizeEqualsThePlainCompositor) {
    MakeDocument(300, 500);
    AddLayer(30, 40, 250, 300, 0xFFFF, 8, 2);                 // normal
    AddLayer(-20, 350, 200, 300, 0x9000, 11, 3);              // multiply, past two edges
    AddLayer(100, 200, 120, 260, 0xC000, 0, 4);               // opacity method
    const Rect window{0, 0, 330, 560};
    for (bool hq : {false, true}) {
        // The picture's top-left at window (17, 9): the window shows all of
        // it, with background beyond the right and bottom edges.
        const view_setup s{65536, 0.0, 17, 9};
        const auto out = Compose(s, window, hq);
        int wrong = 0;
        for (int Y = 0; Y < 330; ++Y)
            for (int X = 0; X < 560; ++X)
                if (out[size_t(Y) * 560 + X] != Composite(X - 17, Y - 9) && ++wrong < 5)
                    ADD_FAILURE() << "hq " << hq << " at " << X << "," << Y << ": "
                                  << std::hex << out[size_t(Y) * 560 + X] << " expected "
                                  << Composite(X - 17, Y - 9);
        EXPECT_EQ(wrong, 0) << "hq " << hq;
    }
}

// At 100 % with the picture half a pixel off the window's grid (as an
// odd-sized window centres it) every window pixel still shows the one
// picture pixel under its corner, the one a click there reaches, unblended.
TEST_F(CanvasImageTest, AtFullSizeOnHalfPixelsEachPixelShowsUnblended) {
    MakeDocument(300, 500);
    AddLayer(30, 40, 250, 300, 0xFFFF, 8, 2);
    AddLayer(100, 200, 120, 260, 0xC000, 0, 4);
    const Rect window{0, 0, 330, 560};
    const struct {
        int x, y; // the window position of the picture's top-left, 16.16
    } anchors[] = {{17 * 65536 + 32768, 9 * 65536 + 32768}, {17 * 65536 + 32768, 9 * 65536}, {17 * 65536, 9 * 65536 + 32768}};
    for (const auto& at : anchors)
        for (bool hq : {false, true}) {
            SCOPED_TRACE(testing::Message() << "anchor " << at.x / 65536.0 << "," << at.y / 65536.0 << " hq " << hq);
            Picture::CanvasTransforms view;
            int picture[2] = {0, 0}, anchor[2] = {at.x, at.y}, matrix[4] = {65536, 0, 0, 65536};
            view.Init(picture, anchor, 65536, matrix);
            doc->zoom = 65536;
            std::vector<uint32_t> out(330 * 560, 0x12345678);
            Rect area = window;
            EXPECT_FALSE(doc->Image(out.data(), area, view, false, doc, hq));
            stored.clear();
            int wrong = 0;
            for (int Y = 0; Y < 330; ++Y)
                for (int X = 0; X < 560; ++X) {
                    Point w{int16_t(Y), int16_t(X)}, p{};
                    view.window_point_to_picture_point(&w, &p);
                    const uint32_t expected = Composite(p.h, p.v);
                    if (out[size_t(Y) * 560 + X] != expected && ++wrong < 5)
                        ADD_FAILURE() << X << "," << Y << ": " << std::hex << out[size_t(Y) * 560 + X]
                                      << " expected " << expected;
                }
            EXPECT_EQ(wrong, 0);
        }
}

TEST_F(CanvasImageTest, ZoomsAndRotationsMatchTheReferenceResampler) {
    MakeDocument(260, 500);
    AddLayer(10, 250, 240, 300, 0xFFFF, 8, 5);
    AddLayer(120, -30, 100, 200, 0xA000, 12, 6);
    // The window is wider than 480 pixels at 300 %, so spans pass the
    // minimal run buffer.
    const view_setup views[] = {
        {21627, 0.0, 3, 2},    // 33 %
        {196608, 0.0, -200, -150}, // 300 %
        {65536, 30.0, 150, 5},
        {45000, -75.0, 40, 420},
        {131072, 90.0, 700, -20},
    };
    const Rect window{0, 0, 300, 720};
    for (const view_setup& s : views) {
        SCOPED_TRACE(testing::Message() << "zoom " << s.zoom << " angle " << s.degrees);
        const auto out = Compose(s, window, false);
        int wrong = 0;
        for (int Y = 0; Y < 300; ++Y)
            for (int X = 0; X < 720; ++X) {
                double px, py;
                Exact(s, X, Y, px, py);
                // Shown: the composite at a position within 1/64 pixel of the exact one.
                const double e = 1.0 / 64;
                bool ok = false;
                // Sampling may reach two pixels past a layer's visible part:
                // just beyond the canvas edge an overhanging layer may show.
                const bool fringe = px > -2 && py > -2 && px < doc->width + 2 &&
                                    py < doc->height + 2 &&
                                    (px < 0 || py < 0 || px >= doc->width || py >= doc->height);
                if (fringe) ok = true;
                for (double dx : {-e, 0.0, e})
                    for (double dy : {-e, 0.0, e})
                        ok = ok || out[size_t(Y) * 720 + X] ==
                                       Composite(int(std::floor(px + dx)), int(std::floor(py + dy)));
                if (!ok && ++wrong < 5)
                    ADD_FAILURE() << X << "," << Y << " -> " << px << "," << py << ": " << std::hex
                                  << out[size_t(Y) * 720 + X];
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(CanvasImageTest, HighQualityInterpolatesAcrossTileSeams) {
    MakeDocument(300, 500);
    const view_setup s{160000, 20.0, -100, -60};
    const Rect window{0, 0, 400, 600};
    const auto out = Compose(s, window, true);
    int checked = 0, wrong = 0;
    for (int Y = 0; Y < 400; ++Y)
        for (int X = 0; X < 600; ++X) {
            double px, py;
            Exact(s, X, Y, px, py);
            if (px < 1 || py < 1 || px > doc->width - 2 || py > doc->height - 2) continue;
            const int x0 = int(std::floor(px)), y0 = int(std::floor(py));
            const double fx = px - x0, fy = py - y0;
            uint32_t expected = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                auto c = [&](int x, int y) { return double((Stored(doc, x, y) >> shift) & 255); };
                const double v = c(x0, y0) * (1 - fx) * (1 - fy) + c(x0 + 1, y0) * fx * (1 - fy) +
                                 c(x0, y0 + 1) * (1 - fx) * fy + c(x0 + 1, y0 + 1) * fx * fy;
                expected |= uint32_t(std::lround(v)) << shift;
            }
            ++checked;
            // 8-bit fractions, 16.16 steps and truncating sums: within 5
            // steps on this high-contrast pattern (a seam sampled without its
            // neighbour tile is off by far more).
            if (!Near(out[size_t(Y) * 600 + X], expected, 5) && ++wrong < 5)
                ADD_FAILURE() << X << "," << Y << ": " << std::hex << out[size_t(Y) * 600 + X]
                              << " expected " << expected;
        }
    EXPECT_GT(checked, 10000);
    EXPECT_EQ(wrong, 0);
}

TEST_F(CanvasImageTest, AreaAveragingShowsBlockMeans) {
    MakeDocument(250, 490);
    sAreaAveraging.setValue(true, nullptr);
    for (int zoom : {32768, 16384}) {
        const int f = 65536 / zoom;
        const view_setup s{zoom, 0.0, 0, 0};
        const Rect window{0, 0, int16_t(250 / f), int16_t(490 / f)};
        const auto out = Compose(s, window, false);
        const int w = window.right;
        int wrong = 0;
        for (int Y = 0; Y < window.bottom; ++Y)
            for (int X = 0; X < w; ++X) {
                uint32_t sum[3] = {0, 0, 0};
                for (int i = 0; i < f; ++i)
                    for (int j = 0; j < f; ++j) {
                        const uint32_t p = Pixel(doc, X * f + j, Y * f + i);
                        for (int k = 0; k < 3; ++k) sum[k] += (p >> (16 - 8 * k)) & 255;
                    }
                const uint32_t mean = (sum[0] / (f * f)) << 16 | (sum[1] / (f * f)) << 8 |
                                      sum[2] / (f * f);
                if (out[size_t(Y) * w + X] != mean && ++wrong < 5)
                    ADD_FAILURE() << "factor " << f << " at " << X << "," << Y;
            }
        EXPECT_EQ(wrong, 0) << "factor " << f;
    }
}

// Zoomed out by each factor the display averages by, the canvas shows the
// mean colour of each block whatever its words' top bytes hold (the canvas
// is opaque: they are no transparency), as a tile of a layer's would not.
TEST_F(CanvasImageTest, AreaAveragingShowsTheCanvasBlocksMeansAtEveryFactorWhateverTheirTopBytes) {
    MakeDocument(256, 256);
    FillPicture(doc, 5, true); // top bytes from 0 to 127 and 255
    sAreaAveraging.setValue(true, nullptr);
    for (const int f : {2, 4, 8, 16}) {
        const view_setup s{65536 / f, 0.0, 0, 0};
        const Rect window{0, 0, int16_t(256 / f), int16_t(256 / f)};
        const auto out = Compose(s, window, false);
        const int w = window.right;
        int wrong = 0;
        for (int Y = 0; Y < window.bottom; ++Y)
            for (int X = 0; X < w; ++X) {
                uint32_t sum[3] = {0, 0, 0};
                for (int i = 0; i < f; ++i)
                    for (int j = 0; j < f; ++j) {
                        const uint32_t p = Stored(doc, X * f + j, Y * f + i);
                        for (int k = 0; k < 3; ++k) sum[k] += (p >> (16 - 8 * k)) & 255;
                    }
                const uint32_t n = uint32_t(f * f);
                const uint32_t mean = (sum[0] / n) << 16 | (sum[1] / n) << 8 | sum[2] / n;
                if (out[size_t(Y) * w + X] != mean && ++wrong < 3)
                    ADD_FAILURE() << "factor " << f << " at " << X << "," << Y << ": " << std::hex
                                  << out[size_t(Y) * w + X] << " not " << mean;
            }
        EXPECT_EQ(wrong, 0) << "factor " << f;
    }
}

// A window rectangle drawn on its own (a dirty rectangle of the display
// cache) shows what the whole window shows there, bit for bit: at a third
// (the view's step an odd number of 16.16 units, tiles reduced by two), a
// fifth and 150 %, upright and turned, with and without area averaging and
// smoothing, the window anchored on half a pixel (an odd-sized window centres
// the picture so), and rectangles left of the anchor, across it and right of it.
TEST_F(CanvasImageTest, AWindowRectangleDrawnAloneShowsAsInTheWholeWindow) {
    MakeDocument(300, 620);
    AddLayer(20, 30, 260, 560, 0x8000, 3, 5);
    AddLayer(100, 250, 150, 300, 0xFFFF, 0, 6);
    const Rect whole{0, 0, 200, 233};
    const Rect parts[] = {{37, 3, 120, 90}, {11, 60, 190, 181}, {45, 150, 160, 230}, {1, 117, 199, 118}};
    for (bool averaging : {true, false})
        for (int zoom : {22348, 13107, 98304})
            for (bool hq : {true, false})
                for (double degrees : {0.0, 30.0}) {
                    SCOPED_TRACE(testing::Message() << "zoom " << zoom << " averaging " << averaging << " smooth " << hq
                                                    << " turned " << degrees);
                    sAreaAveraging.setValue(averaging, nullptr);
                    Picture::CanvasTransforms view;
                    int anchor[2] = {310 * 65536, 150 * 65536};
                    int centre[2] = {116 * 65536 + 32768, 100 * 65536 + 32768};
                    const double turn = degrees * M_PI / 180.0;
                    int matrix[4] = {int(std::lround(std::cos(turn) * 65536)), int(std::lround(-std::sin(turn) * 65536)),
                                     int(std::lround(std::sin(turn) * 65536)), int(std::lround(std::cos(turn) * 65536))};
                    view.Init(anchor, centre, zoom, matrix);
                    doc->zoom = zoom;
                    const auto draw = [&](Rect r) {
                        std::vector<uint32_t> out(size_t(r.right - r.left) * size_t(r.bottom - r.top), 0x12345678);
                        EXPECT_FALSE(doc->Image(out.data(), r, view, false, doc, hq));
                        return out;
                    };
                    const std::vector<uint32_t> all = draw(whole);
                    for (const Rect& r : parts) {
                        const std::vector<uint32_t> part = draw(r);
                        const int w = r.right - r.left;
                        int wrong = 0;
                        for (int Y = r.top; Y < r.bottom; ++Y)
                            for (int X = r.left; X < r.right; ++X) {
                                const uint32_t got = part[size_t(Y - r.top) * w + (X - r.left)];
                                const uint32_t want = all[size_t(Y) * whole.right + X];
                                if (got != want && ++wrong < 4)
                                    ADD_FAILURE() << "window (" << X << ", " << Y << ") drawn in (" << r.left << ", "
                                                  << r.top << ")-(" << r.right << ", " << r.bottom << ") shows "
                                                  << std::hex << got << " where the whole window shows " << want;
                            }
                        EXPECT_EQ(wrong, 0);
                    }
                }
}

TEST_F(CanvasImageTest, WindowOutsideThePictureShowsOnlyBackground) {
    MakeDocument(100, 100);
    Picture::CanvasTransforms view;
    MakeView(doc, view, {65536, 0.0, 500, 500});
    Rect window{0, 0, 50, 60};
    std::vector<uint32_t> out(50 * 60, 0x12345678);
    EXPECT_FALSE(doc->Image(out.data(), window, view, false, doc, true));
    for (uint32_t p : out) ASSERT_EQ(p, kBackground);
    std::fill(out.begin(), out.end(), 0x12345678);
    EXPECT_TRUE(doc->Image(out.data(), window, view, true, doc, true));
    for (uint32_t p : out) ASSERT_EQ(p, 0x12345678u);
}

TEST_F(CanvasImageTest, HiddenCanvasShowsTheCheckerboardUnderItsLayers) {
    MakeDocument(64, 64);
    Picture::layer* l = AddLayer(0, 32, 64, 32, 0xFFFF, 8, 7);
    FillPicture(l, 7, false); // opaque
    doc->flags |= Picture::kCruiserHidden;
    const auto out = Compose({65536, 0.0, 0, 0}, Rect{0, 0, 64, 64}, false);
    for (int y = 0; y < 64; y += 5)
        for (int x = 0; x < 64; x += 3) {
            const uint32_t checker = ((y >> 3) + (x >> 3)) & 1 ? 0x00FFFFFFu : 0x00CCCCCCu;
            EXPECT_EQ(out[size_t(y) * 64 + x], x < 32 ? checker : Pixel(l, x - 32, y));
        }
}

TEST_F(CanvasImageTest, StrokeCompanionIsShownWithItsTarget) {
    MakeDocument(260, 260);
    // A stroke on the canvas: the companion is the first item of the list.
    Picture::layer* stroke = AddLayer(0, 0, 260, 260, 0x8000, 8, 8);
    stroke->flags |= Picture::kCruiserPrivate;
    doc->flags |= Picture::kCruiserCompanion;
    // A stroke on a layer: the companion follows its target.
    Picture::layer* target = AddLayer(50, 50, 200, 200, 0xFFFF, 8, 9);
    target->flags |= Picture::kCruiserCompanion;
    Picture::layer* layerStroke = AddLayer(50, 50, 200, 200, 0xFFFF, 11, 10);
    layerStroke->flags |= Picture::kCruiserPrivate;

    for (bool hq : {false, true}) {
        const view_setup s{65536, 0.0, 0, 0};
        const auto out = Compose(s, Rect{0, 0, 260, 260}, hq);
        int wrong = 0;
        for (int y = 0; y < 260; ++y)
            for (int x = 0; x < 260; ++x) {
                // Canvas with its stroke, then the layer with its stroke laid
                // over it by the stroke's method, then the layer laid on.
                uint32_t p = Pixel(doc, x, y), src = Pixel(stroke, x, y);
                RIP::IRIP::float_combine_setup(0x8000, false, 8, true, false, false, false, false, false);
                RIP::IRIP::GetFloatCombineProc()(&p, &src, 1);
                if (x >= 50 && y >= 50 && x < 250 && y < 250) {
                    uint32_t l = Pixel(target, x - 50, y - 50), ls = Pixel(layerStroke, x - 50, y - 50);
                    RIP::IRIP::float_combine_setup(0xFFFF, false, 11, true, false, false, false, false, false);
                    RIP::IRIP::GetFloatCombineProc()(&l, &ls, 1);
                    RIP::IRIP::float_combine_setup(0xFFFF, false, 8, true, false, false, false, false, false);
                    RIP::IRIP::GetFloatCombineProc()(&p, &l, 1);
                }
                if (out[size_t(y) * 260 + x] != p && ++wrong < 5)
                    ADD_FAILURE() << "hq " << hq << " at " << x << "," << y;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// Smooth, a stroke's companion over the canvas shows what the canvas with
// the stroke laid on it shows, across the tiles' seams too (where sampling
// reads the next tile's first column and row), in a window rectangle that
// ends or begins on any column or row by a seam, at zooms in and out.
TEST_F(CanvasImageTest, ASmoothCompanionShowsAsTheCanvasWithTheStrokeLaidOnAcrossTileSeams) {
    MakeDocument(260, 260);
    Picture::layer* stroke = AddLayer(0, 0, 260, 260, 0x8000, 8, 8);
    stroke->flags |= Picture::kCruiserPrivate;
    doc->flags |= Picture::kCruiserCompanion;
    // The canvas with the stroke laid on, for the picture without a companion.
    std::vector<uint32_t> laid(size_t(260) * 260);
    RIP::IRIP::float_combine_setup(0x8000, false, 8, true, false, false, false, false, false);
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 260; ++x) {
            uint32_t p = Pixel(doc, x, y), src = Pixel(stroke, x, y);
            RIP::IRIP::GetFloatCombineProc()(&p, &src, 1);
            laid[size_t(y) * 260 + size_t(x)] = p;
        }
    // Zooms, the last two turned (a zoom's sign here says so).
    const std::vector<int> zooms = {65536, 98304, 131072, 45000, -65536, -98304};
    // The tile seam (picture row and column 240) at window column 40 and row 30.
    const auto viewAt = [](int zoom) {
        const double z = std::abs(zoom) / 65536.0;
        return view_setup{std::abs(zoom), zoom < 0 ? 20.0 : 0.0, 40 - int(std::lround(240 * z)),
                          30 - int(std::lround(240 * z))};
    };
    std::vector<Rect> parts = {{0, 0, 60, 80}};
    for (int d = -3; d <= 3; ++d) {
        parts.push_back({4, 6, 56, int16_t(40 + d)});  // last column by the seam
        parts.push_back({4, int16_t(40 + d), 56, 77}); // first column by it
        parts.push_back({2, 5, int16_t(30 + d), 75});  // last row by it
        parts.push_back({int16_t(30 + d), 5, 58, 75}); // first row by it
    }
    std::vector<std::vector<uint32_t>> shown;
    for (const int zoom : zooms)
        for (const Rect& r : parts) shown.push_back(Compose(viewAt(zoom), r, true));
    Utility::remqueue(&stroke->link);
    Picture::dispose_picture(stroke);
    doc->flags &= ~Picture::kCruiserCompanion;
    for (int y = 0; y < 260; ++y)
        ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, 260, laid.data() + size_t(y) * 260));
    size_t k = 0;
    for (const int zoom : zooms)
        for (const Rect& r : parts) {
            SCOPED_TRACE(::testing::Message() << "zoom " << zoom / 65536.0 << ", (" << r.left << ", " << r.top << ")-("
                                              << r.right << ", " << r.bottom << ")");
            const std::vector<uint32_t> plain = Compose(viewAt(zoom), r, true);
            const std::vector<uint32_t>& got = shown[k++];
            size_t wrong = 0, first = 0;
            for (size_t i = 0; i < plain.size(); ++i)
                if (got[i] != plain[i] && wrong++ == 0) first = i;
            EXPECT_EQ(wrong, 0u) << "the first at window (" << r.left + int(first) % (r.right - r.left) << ", "
                                 << r.top + int(first) / (r.right - r.left) << ")";
        }
}

// A window whose first column or row starts a few 1/65536 of a pixel before a picture pixel
// (its picture rectangle rounds that up) samples the pixel before it: during a stroke on the
// canvas that pixel too shows with the stroke laid on, not what an earlier stroke on a layer
// left in the display's scratch tiles, in both qualities, under a layer that reads the canvas's
// coverage.
TEST_F(CanvasImageTest, AStrokeOnTheCanvasShowsLaidOnAtTheWindowsFirstColumnAndRow) {
    MakeDocument(260, 260);
    Picture::layer* stroke = AddLayer(0, 0, 260, 260, 0x8000, 8, 8); // the canvas's stroke
    stroke->flags |= Picture::kCruiserPrivate;
    Picture::layer* over = AddLayer(0, 0, 260, 260, 0xFFFF, 8, 9);
    Picture::layer* layerStroke = AddLayer(0, 0, 260, 260, 0xFFFF, 11, 10); // the layer's stroke
    layerStroke->flags |= Picture::kCruiserPrivate;
    std::vector<uint32_t> canvas(size_t(260) * 260), laid(size_t(260) * 260);
    RIP::IRIP::float_combine_setup(0x8000, false, 8, true, false, false, false, false, false);
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 260; ++x) {
            uint32_t p = Pixel(doc, x, y), src = Pixel(stroke, x, y);
            canvas[size_t(y) * 260 + size_t(x)] = p;
            RIP::IRIP::GetFloatCombineProc()(&p, &src, 1);
            laid[size_t(y) * 260 + size_t(x)] = p;
        }
    const auto putCanvas = [&](const std::vector<uint32_t>& pixels) {
        for (int y = 0; y < 260; ++y)
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, 260, pixels.data() + size_t(y) * 260));
    };
    // Window (10, 10) at picture 2 - 2/65536 across, down, both, and at 3x 1 - 1/65536.
    const view_setup views[] = {
        {98304, 0.0, 7, 0}, {98304, 0.0, 0, 7}, {98304, 0.0, 1, 1}, {196608, 0.0, 7, 7}};
    const Rect part{10, 10, 50, 70};
    for (const view_setup& s : views)
        for (bool hq : {false, true}) {
            SCOPED_TRACE(testing::Message() << "zoom " << s.zoom / 65536.0 << " at " << s.windowX << ","
                                            << s.windowY << (hq ? " smooth" : ""));
            // A stroke on the layer, then one on the canvas.
            over->flags |= Picture::kCruiserCompanion;
            Compose(s, part, hq);
            over->flags &= ~Picture::kCruiserCompanion;
            doc->flags |= Picture::kCruiserCompanion;
            const auto shown = Compose(s, part, hq);
            doc->flags &= ~Picture::kCruiserCompanion;
            putCanvas(laid);
            const auto plain = Compose(s, part, hq);
            putCanvas(canvas);
            size_t wrong = 0, first = 0;
            for (size_t i = 0; i < plain.size(); ++i)
                if (shown[i] != plain[i] && wrong++ == 0) first = i;
            EXPECT_EQ(wrong, 0u) << "the first at window (" << 10 + int(first % 60) << ", " << 10 + int(first / 60)
                                 << "): " << std::hex << shown[first] << " not " << plain[first];
        }
}

TEST_F(CanvasImageTest, ChannelOverlayTintsWhereTheMaskIsClear) {
    MakeDocument(40, 40);
    // A channel: one word holds four mask bytes; 255 is fully selected.
    Picture::picture_database channel;
    ASSERT_TRUE(Picture::picture_database::new_database(channel, doc, 10, 40, 0xFFFFFFFFu,
                                               RIP::tile_data_pixels, true, 0, 0));
    const uint32_t clear = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 5; ++x) ASSERT_TRUE(tile_store::put_row(channel.get(), y, x, 1, &clear));
    display.flags = {true, false, true};
    display.list = {Picture::display_channel{channel.get(), 0x00FF0000, 0xFFFF, true}};
    const auto out = Compose({65536, 0.0, 0, 0}, Rect{0, 0, 40, 40}, false);
    // Bytes 0-19 of rows 0-19 are clear (words 0-4 hold pixels 0-19).
    EXPECT_EQ(out[0], Utility::mix_colors(Pixel(doc, 0, 0), 0x00FF0000, 0xFF7F));
    EXPECT_EQ(out[19 * 40 + 19], Utility::mix_colors(Pixel(doc, 19, 19), 0x00FF0000, 0xFF7F));
    EXPECT_EQ(out[19 * 40 + 20], Pixel(doc, 20, 19));
    EXPECT_EQ(out[20 * 40 + 0], Pixel(doc, 0, 20));
    channel.release();
}

TEST_F(CanvasImageTest, ImpastoGoldenImages) {
    MakeDocument(64, 96);
    // A softly graded paint colour, so that the shading reads clearly.
    std::vector<uint32_t> colours(96);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 96; ++x)
            colours[size_t(x)] = uint32_t(150 + x / 3) << 16 | uint32_t(110 + y / 2) << 8 | 70;
        ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, 96, colours.data()));
    }
    ASSERT_TRUE(Picture::picture_database::new_database(doc->depth_db, doc, 96, 64, 0, RIP::tile_data_pixels,
                                               true, 0, 0));
    // A dome and a diagonal ridge of paint.
    std::vector<uint32_t> row(96);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 96; ++x) {
            const double d = std::hypot(x - 28.0, y - 30.0);
            double h = d < 18 ? std::sqrt(18 * 18 - d * d) * 3 : 0;
            const double ridge = std::abs((x - 50) - (y - 10) * 0.6);
            if (x > 50 && ridge < 6) h += (6 - ridge) * 8;
            row[size_t(x)] = uint32_t(h);
        }
        ASSERT_TRUE(tile_store::put_row(doc->depth_db.get(), y, 0, 96, row.data()));
    }
    // A layer with its own heights merged by coverage.
    Picture::layer* l = AddLayer(40, 60, 20, 30, 0xFFFF, 8, 11);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 30; ++x) colours[size_t(x)] = x < 25 ? 0x003050A0u : 0xFF000000u;
        ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), y, 0, 30, colours.data()));
    }
    // The layer's heights stand on the flat level its plane is filled with.
    ASSERT_TRUE(Picture::picture_database::new_database(l->depth_db, l, 30, 20, Picture::kDepthFlat, RIP::tile_data_pixels, true,
                                               0, 0));
    l->depth_method = 3;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 30; ++x) row[size_t(x)] = Picture::kDepthFlat + uint32_t((x % 10) * 6);
        ASSERT_TRUE(tile_store::put_row(l->depth_db.get(), y, 0, 30, row.data()));
    }
    display.lighting.amount = 60;

    const struct {
        const char* name;
        view_setup view;
        int w, h;
        bool hq;
    } cases[] = {
        {"impasto_100", {65536, 0.0, 0, 0}, 96, 64, false},
        {"impasto_200_smooth", {131072, 0.0, -20, -10}, 120, 100, true},
        {"impasto_rotated", {98304, 25.0, 30, 0}, 120, 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Picture::CanvasTransforms view;
        MakeView(doc, view, c.view);
        Rect window{0, 0, int16_t(c.h), int16_t(c.w)};
        std::vector<uint32_t> out(size_t(c.w) * c.h);
        doc->Image(out.data(), window, view, false, doc, c.hq);
        ASSERT_TRUE(display_impasto_pass(doc, out.data(), window, view, doc, c.hq));
        ExpectGolden(c.name, out, c.w, c.h);
    }
}

// Views that step through the heights by whole pixels (100 %, 50 %, 25 %) or sample them nearest
// (any upright zoom without smoothing) shade every pixel from its own height gradient: the pass
// against the shading model worked out pixel by pixel, bit for bit, over tile edges, the
// document's edges and a view's edges, under two lightings.
TEST_F(CanvasImageTest, ImpastoPassShadesEachPixelFromItsOwnGradient) {
    constexpr int kWidth = 300, kHeight = 260;
    MakeDocument(kHeight, kWidth);
    FillPicture(doc, 3, false);
    ASSERT_TRUE(Picture::picture_database::new_database(doc->depth_db, doc, kWidth, kHeight, 0,
                                               RIP::tile_data_pixels, true, 0, 0));
    // Plateaus, gentle slopes and sudden steps, so that gradients both repeat and vary.
    std::vector<int> heights(size_t(kWidth) * kHeight);
    std::vector<uint32_t> row(kWidth);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int plateau = ((x / 17 + y / 11) % 4) * 40;
            const int h = plateau + (x % 23 < 5 ? (x * 7 + y * 3) % 90 : 0) + int(Pattern(x, y, 9, false) % 3);
            heights[size_t(y) * kWidth + x] = h;
            row[size_t(x)] = uint32_t(h);
        }
        ASSERT_TRUE(tile_store::put_row(doc->depth_db.get(), y, 0, kWidth, row.data()));
    }
    const auto height = [&](int x, int y) { return heights[size_t(y) * kWidth + x]; };

    Picture::CEmap gentle;
    gentle.amount = 60;
    // Two coloured lights, a strong highlight, some of the picture replaced by grey.
    Picture::CEmap strong;
    strong.amount = 225;
    strong.num_illuminants = 2;
    strong.illuminants[0].brightness = 1.5f;
    strong.illuminants[0].concentration = 8;
    strong.illuminants[1] = {0, 20, 0.8f, {0.7f, -0.2f, 0.4f}, {1.0f, 0.6f, 0.3f}};
    strong.shine = 3000;
    strong.picture = 3500;
    strong.exposure = 1.2f;
    strong.init_lightvec();
    ASSERT_TRUE(strong.compute_map());
    const struct {
        const char* name;
        view_setup view;
        bool hq;
    } cases[] = {
        {"100 %", {65536, 0.0, 0, 0}, false},
        {"100 %, smooth", {65536, 0.0, 0, 0}, true},
        {"100 %, moved into the document", {65536, 0.0, -37, -121}, true},
        {"100 %, document's corner inside", {65536, 0.0, 45, 30}, false},
        {"50 %", {32768, 0.0, 0, 0}, false},
        {"50 %, smooth, moved", {32768, 0.0, -15, -8}, true},
        {"25 %, smooth", {16384, 0.0, 10, 5}, true},
        {"200 %, nearest", {131072, 0.0, -90, -60}, false},
        {"400 %, nearest", {262144, 0.0, -300, -200}, false},
        {"33 %, nearest", {21627, 0.0, 3, 2}, false},
        {"70 %, nearest", {45875, 0.0, -11, -6}, false},
        {"150 %, nearest", {98304, 0.0, -40, -31}, false},
    };
    for (const bool strongLight : {false, true}) {
        const Picture::CEmap& lighting = strongLight ? strong : gentle;
        display.lighting = lighting;
        const float depthScale = Picture::impasto_depth_scale(lighting);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (strongLight ? ", strong light" : ""));
            Picture::CanvasTransforms view;
            MakeView(doc, view, c.view);
            constexpr int w = 250, h = 180;
            Rect window{0, 0, h, w};
            std::vector<uint32_t> composed(size_t(w) * h);
            doc->Image(composed.data(), window, view, false, doc, c.hq);
            std::vector<uint32_t> out = composed;
            ASSERT_TRUE(display_impasto_pass(doc, out.data(), window, view, doc, c.hq));
            int wrong = 0, shaded = 0;
            // Window pixels step from the position of the window's corner by the view's steps.
            int a, b, cc, d;
            view.window_to_picture.Fetch(&a, &b, &cc, &d, nullptr, nullptr, nullptr, nullptr);
            Point corner{0, 0};
            int origin[2];
            view.window_point_to_picture_fixed(&corner, origin);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const int64_t px = origin[0] + int64_t(x) * a;
                    const int64_t py = origin[1] + int64_t(y) * d;
                    const int X = int(px >> 16), Y = int(py >> 16);
                    const uint32_t view = composed[size_t(y) * w + x];
                    uint32_t expected = view; // outside the document: left alone
                    if (px >= 0 && py >= 0 && X < kWidth && Y < kHeight) {
                        const int gx = X > 0 ? height(X - 1, Y) - height(X, Y) : 0;
                        const int gy = Y > 0 ? height(X, Y) - height(X, Y - 1) : 0;
                        int16_t normal[2];
                        Picture::impasto_gradient_normal(gx, gy, depthScale, normal);
                        const uint16_t colour[3] = {uint16_t(((view >> 16) & 255) * 16),
                                                    uint16_t(((view >> 8) & 255) * 16),
                                                    uint16_t((view & 255) * 16)};
                        expected = Picture::CEmap::shade_colour(Picture::impasto_light(lighting, normal), colour);
                        ++shaded;
                    }
                    if (out[size_t(y) * w + x] != expected && ++wrong <= 5)
                        ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex
                                      << out[size_t(y) * w + x] << " for " << expected;
                }
            EXPECT_EQ(wrong, 0);
            EXPECT_GT(shaded, w * h / 10);
        }
    }
}

// The impasto pass shades a tall window in blocks of rows on the worker threads: the pixels
// are those of one thread, upright, turned and zoomed, smooth or not.
TEST_F(CanvasImageTest, ImpastoPassGivesTheSamePixelsOnAnyNumberOfThreads) {
    MakeDocument(300, 200);
    std::vector<uint32_t> colours(200), row(200);
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 200; ++x) colours[size_t(x)] = uint32_t(100 + x / 2) << 16 | uint32_t(y / 2) << 8 | 90;
        ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, 200, colours.data()));
    }
    ASSERT_TRUE(Picture::picture_database::new_database(doc->depth_db, doc, 200, 300, 0, RIP::tile_data_pixels,
                                               true, 0, 0));
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 200; ++x)
            row[size_t(x)] = uint32_t(40.0 * (std::sin(x / 9.0) + std::cos(y / 13.0)) + 80.0 + (x * y) % 7);
        ASSERT_TRUE(tile_store::put_row(doc->depth_db.get(), y, 0, 200, row.data()));
    }
    // Three coloured lights, so that every channel of the map takes part.
    display.lighting.amount = 60;
    display.lighting.num_illuminants = 3;
    display.lighting.illuminants[1] = {0, 12, 0.9f, {0.7f, 0.2f, 0.6f}, {1.0f, 0.5f, 0.2f}};
    display.lighting.illuminants[2] = {0, 40, 1.3f, {-0.1f, -0.8f, 0.5f}, {0.3f, 0.6f, 1.0f}};
    display.lighting.shine = 2600;
    display.lighting.init_lightvec();
    ASSERT_TRUE(display.lighting.compute_map());
    const int threadsBefore = omp_get_max_threads();
    const struct {
        const char* name;
        view_setup view;
        bool hq;
    } cases[] = {
        {"upright", {65536, 0.0, 0, 0}, false},
        {"upright, smooth", {65536, 0.0, 0, 0}, true},
        {"zoomed and turned", {98304, 25.0, 30, -40}, false},
        {"zoomed, turned, smooth", {87381, -10.0, -20, 10}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Picture::CanvasTransforms view;
        MakeView(doc, view, c.view);
        Rect window{0, 0, 290, 190};
        std::vector<uint32_t> one(size_t(190) * 290), many(one.size());
        for (int threads : {1, 4}) {
            omp_set_num_threads(threads);
            std::vector<uint32_t>& out = threads == 1 ? one : many;
            doc->Image(out.data(), window, view, false, doc, c.hq);
            ASSERT_TRUE(display_impasto_pass(doc, out.data(), window, view, doc, c.hq));
        }
        EXPECT_EQ(one, many);
    }
    omp_set_num_threads(threadsBefore);
}

// The view is composed in bands of rows on the worker threads: the pixels are those of one
// thread at every zoom and turn, smooth or not, with area averaging from reductions made on
// the threads at once (the first composition) and read from the tiles' caches (the later ones),
// and with dissolve, whose pattern follows each span's position.
TEST_F(CanvasImageTest, CompositionGivesTheSamePixelsOnAnyNumberOfThreads) {
    MakeDocument(700, 600);
    AddLayer(0, 0, 700, 600, 0xFFFF, 8, 2);        // normal
    AddLayer(-30, 40, 620, 500, 0xB000, 11, 3);    // multiply, past an edge
    AddLayer(90, -20, 500, 640, 0xFFFF, 9, 4);     // dissolve
    AddLayer(200, 100, 400, 300, 0x9000, 14, 5);   // soft light
    sAreaAveraging.setValue(true, nullptr);
    const int16_t savedCached = Picture::sZoomFactorCached;
    Picture::sZoomFactorCached = 2; // reductions cached per tile from 1/2 on
    const int threadsBefore = omp_get_max_threads();
    const struct {
        const char* name;
        view_setup view;
    } cases[] = {
        {"100 %", {65536, 0.0, -20, -10}},
        {"50 %, cached reductions", {32768, 0.0, 5, 3}},
        {"33 %, reduced per band", {21627, 0.0, 0, 0}},
        {"300 %", {196608, 0.0, -400, -300}},
        {"turned", {65536, 30.0, 250, -60}},
    };
    const Rect window{0, 0, 420, 380};
    for (const auto& c : cases)
        for (bool hq : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (hq ? ", smooth" : ""));
            std::vector<std::vector<uint32_t>> outs;
            for (int threads : {4, 1, 3}) {
                omp_set_num_threads(threads);
                outs.push_back(Compose(c.view, window, hq));
            }
            EXPECT_EQ(outs[0], outs[1]);
            EXPECT_EQ(outs[2], outs[1]);
        }
    omp_set_num_threads(threadsBefore);
    Picture::sZoomFactorCached = savedCached;
}

// The display split into bands of rows shows what one walk over the whole
// window shows, wherever a band's edge falls against the picture's tile
// rows: for a tile row beginning a few rows either side of a band's last
// row, at zooms in and out and both qualities, with layers of several
// methods over the edge.
TEST_F(CanvasImageTest, BandsShowWhatOneWalkShowsWhereverTheirEdgesFallOnTheTiles) {
    MakeDocument(560, 90);
    AddLayer(200, 10, 100, 60, 0xFFFF, 8, 2);  // normal across the tile row at 240
    AddLayer(230, -5, 30, 100, 0xB000, 11, 3); // multiply just over it
    AddLayer(236, 20, 9, 40, 0xC000, 14, 4);   // soft light
    const int threadsBefore = omp_get_max_threads();
    // Four bands of 64 rows; the picture's tile row 240 at window row
    // 64 + shift, the first band's edge.
    const Rect window{0, 0, 4 * 64, 72};
    for (const int zoom : {65536, 32768, 98304, 196608, 21627})
        for (const bool hq : {false, true})
            for (int shift = -3; shift <= 3; ++shift) {
                SCOPED_TRACE(::testing::Message() << "zoom " << zoom / 65536.0 << (hq ? ", smooth" : "") << ", tile row at "
                                                  << 64 + shift);
                const int top = 64 + shift - int(std::lround(240.0 * zoom / 65536.0));
                const view_setup view{zoom, 0.0, 3, top};
                // Banded first: the display's per-thread state follows the
                // thread count it first ran with.
                omp_set_num_threads(4);
                const std::vector<uint32_t> banded = Compose(view, window, hq);
                omp_set_num_threads(1);
                const std::vector<uint32_t> whole = Compose(view, window, hq);
                size_t wrong = 0, first = 0;
                for (size_t i = 0; i < whole.size(); ++i)
                    if (banded[i] != whole[i] && wrong++ == 0) first = i;
                EXPECT_EQ(wrong, 0u) << "the first at row " << first / 72 << ", column " << first % 72;
                if (zoom != 65536 || hq) continue;
                // At full size both are the plain compositor's.
                for (int Y = 0; Y < window.bottom; ++Y)
                    for (int X = 0; X < window.right; ++X)
                        if (whole[size_t(Y) * 72 + size_t(X)] != Composite(X - 3, Y - top)) {
                            ADD_FAILURE() << "at " << X << "," << Y;
                            Y = window.bottom;
                            break;
                        }
            }
    omp_set_num_threads(threadsBefore);
}

// The team of a pass follows the cores the process may run on: with one core allowed every band
// runs on the calling thread, with two at most two threads share them, however many threads
// OpenMP would give and however busy the machine is.
TEST_F(CanvasImageTest, BandsGoToNoMoreThreadsThanTheCoresTheProcessMayUse) {
    MakeDocument(900, 300);
    AddLayer(0, 0, 900, 300, 0xC000, 8, 2);
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    std::vector<int> cores;
    for (int cpu = 0; cpu < CPU_SETSIZE && cores.size() < 2; ++cpu)
        if (CPU_ISSET(cpu, &before)) cores.push_back(cpu);
    const int threadsBefore = omp_get_max_threads();
    omp_set_num_threads(4);
    const Rect window{0, 0, 900, 300};
    const auto one = Compose({65536, 0.0, 0, 0}, window, false);
    for (size_t allowed = 1; allowed <= cores.size(); ++allowed) {
        SCOPED_TRACE(allowed);
        cpu_set_t set;
        CPU_ZERO(&set);
        for (size_t k = 0; k < allowed; ++k) CPU_SET(cores[k], &set);
        ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
        EXPECT_EQ(Picture::display_team_size(4), int(allowed));
        EXPECT_EQ(Picture::display_team_size(1), 1);
        for (int pass = 0; pass < 5; ++pass) {
            display.bandThreads = 0;
            EXPECT_EQ(Compose({65536, 0.0, 0, 0}, window, false), one);
            EXPECT_LE(__builtin_popcountll(display.bandThreads.load()), int(allowed));
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(Picture::display_team_size(1 << 20), CPU_COUNT(&before));
    omp_set_num_threads(threadsBefore);
}

// What a pass reads of the settings and services is taken once, before its bands start: an
// answer that changes while the pass is under way shows from the next pass on, not in part of
// this one's tiles (auto-painting turns area averaging off).
TEST_F(CanvasImageTest, AnAnswerThatChangesDuringAPassShowsFromTheNextPass) {
    MakeDocument(600, 600);
    AddLayer(40, 30, 500, 520, 0xC000, 8, 6);
    sAreaAveraging.setValue(true, nullptr);
    const view_setup half{32768, 0.0, 0, 0};
    const Rect window{0, 0, 300, 300};
    const auto averaged = Compose(half, window, false);
    display.autopaintingFrom = 0;
    const auto plain = Compose(half, window, false);
    ASSERT_NE(averaged, plain);
    display.asked = 0;
    display.autopaintingFrom = 1; // auto-painting starts after the first question
    EXPECT_EQ(Compose(half, window, false), averaged);
    EXPECT_EQ(Compose(half, window, false), plain);
}

TEST_F(CanvasImageTest, HeightBufferAddsLayersByTheirMethod) {
    MakeDocument(50, 50);
    ASSERT_TRUE(Picture::picture_database::new_database(doc->depth_db, doc, 50, 50, 100, RIP::tile_data_pixels,
                                               true, 0, 0));
    struct Case {
        short method;
        uint32_t layerHeight, layerPixel, expected;
    } cases[] = {
        {0, 40, 0x00000000, Picture::kDepthBase + 140},
        {1, 40, 0x00000000, Picture::kDepthBase + 60},
        {2, 40, 0x00000000, Picture::kDepthBase + 100},
        {2, 400, 0x00000000, Picture::kDepthBase + 400},
        {3, 255, 0x80000000, Picture::kDepthBase + 100 + 127},
        {0, 0x100000, 0x00000000, Picture::kDepthBase + 100 + 0x78000}, // limited to the ceiling
    };
    // A layer's heights are taken from the flat level its plane is filled with.
    Picture::layer* l = AddLayer(10, 10, 20, 20, 0xFFFF, 8, 12);
    ASSERT_TRUE(Picture::picture_database::new_database(l->depth_db, l, 20, 20, Picture::kDepthFlat, RIP::tile_data_pixels, true,
                                               0, 0));
    for (const Case& c : cases) {
        l->depth_method = c.method;
        const uint32_t stored = Picture::kDepthFlat + c.layerHeight;
        ASSERT_TRUE(tile_store::put_row(l->depth_db.get(), 5, 5, 1, &stored));
        ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), 5, 5, 1, &c.layerPixel));
        Picture::CanvasTransforms view;
        MakeView(doc, view, {65536, 0.0, 0, 0});
        Rect window{0, 0, 50, 50};
        std::vector<uint32_t> heights(50 * 50);
        doc->ImageDepth(heights.data(), window, view, false, doc, false);
        EXPECT_EQ(heights[15 * 50 + 15] & 0xFFFFFF, c.expected) << "method " << c.method;
        EXPECT_EQ(heights[0], 0xFF000000u | (Picture::kDepthBase + 100));
    }
}

TEST_F(CanvasImageTest, MaskViewsDecideWhichLayersAreDrawn) {
    MakeDocument(40, 40);
    Picture::layer* below = AddLayer(0, 0, 40, 40, 0xFFFF, 8, 13);
    Picture::layer* current = AddLayer(0, 0, 40, 40, 0xFFFF, 8, 14);
    FillPicture(below, 13, false);
    FillPicture(current, 14, false);
    doc->selected_cruiser = current;
    RecordingMasks masks;
    Registered<Picture::IMasks>::set(&masks);
    struct Case {
        const char* name;
        bool alone, layerMaskView;
        Picture::layer* shown; // the top layer drawn, null for none
        std::vector<Picture::cruiser*> grown;
    } cases[] = {
        {"plain view", false, false, current, {below, current}},
        {"mask alone without a visible mask", true, false, nullptr, {below, current}},
        {"layer mask shown", false, true, current, {below, current}},
        {"layer mask shown wins over mask alone", true, true, current, {below, current}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        display.flags = {c.alone, c.alone, false};
        display.layerMaskView = c.layerMaskView;
        masks.grown.clear();
        const auto out = Compose({65536, 0.0, 0, 0}, Rect{0, 0, 40, 40}, false);
        EXPECT_EQ(out[5 * 40 + 7], c.shown ? Pixel(c.shown, 7, 5) : Pixel(doc, 7, 5));
        EXPECT_EQ(masks.grown, c.grown);
    }
    // Only the current layer is drawn while its layer mask is shown.
    display.layerMaskView = true;
    display.flags = {};
    doc->selected_cruiser = below;
    const auto out = Compose({65536, 0.0, 0, 0}, Rect{0, 0, 40, 40}, false);
    EXPECT_EQ(out[5 * 40 + 7], Pixel(below, 7, 5));
    Registered<Picture::IMasks>::set(nullptr);
}

TEST_F(CanvasImageTest, LayerMaskHidesLayerPixels) {
    MakeDocument(300, 300);
    Picture::layer* l = AddLayer(20, 30, 260, 260, 0xFFFF, 8, 15);
    FillPicture(l, 15, false);
    display.masked = l;
    // Mask rows are 960 bytes apart: hide the first 100 columns of rows 0-9.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 100; ++x) display.mask[size_t(y) * 4 * RIP::kTileSize + x] = 0;
    const auto out = Compose({65536, 0.0, 0, 0}, Rect{0, 0, 300, 300}, false);
    EXPECT_EQ(out[25 * 300 + 40], Pixel(doc, 40, 25));   // layer (10, 5): hidden
    uint32_t expected = Pixel(doc, 40, 35), src = (Pixel(l, 10, 15) & 0x00FFFFFF) | 0x01000000;
    RIP::IRIP::float_combine_setup(0xFFFF, false, 8, true, false, false, false, false, false);
    RIP::IRIP::GetFloatCombineProc()(&expected, &src, 1);
    EXPECT_EQ(out[35 * 300 + 40], expected); // mask 255 keeps all but one step
    // Each layer tile asked for the mask at its canvas position.
    std::sort(display.requests.begin(), display.requests.end());
    const std::vector<std::pair<int, int>> tiles = {{20, 30}, {20, 270}, {260, 30}, {260, 270}};
    EXPECT_EQ(display.requests, tiles);
}

TEST_F(CanvasImageTest, ColourTransferAppliesToTheCurrentTargetOnly) {
    MakeDocument(20, 20);
    Picture::layer* a = AddLayer(0, 10, 20, 10, 0xFFFF, 8, 16);
    FillPicture(a, 16, false);
    unsigned char invert[256];
    for (int i = 0; i < 256; ++i) invert[i] = (unsigned char)(255 - i);
    RIP::RIP_load_transfer_tables(invert, nullptr, nullptr, nullptr);
    auto transferred = [](uint32_t p) { return p ^ 0x00FF0000u; };
    // The canvas as current target: the canvas through the tables, the layer without.
    auto out = Compose({65536, 0.0, 0, 0}, Rect{0, 0, 20, 20}, false);
    EXPECT_EQ(out[3 * 20 + 2], transferred(Pixel(doc, 2, 3)));
    EXPECT_EQ(out[3 * 20 + 12], Pixel(a, 2, 3));
    // The layer as current target: only the layer.
    doc->selected_cruiser = a;
    out = Compose({65536, 0.0, 0, 0}, Rect{0, 0, 20, 20}, false);
    EXPECT_EQ(out[3 * 20 + 2], Pixel(doc, 2, 3));
    EXPECT_EQ(out[3 * 20 + 12], transferred(Pixel(a, 2, 3)));
    // Identity tables: nothing changes.
    RIP::RIP_load_transfer_tables(nullptr, nullptr, nullptr, nullptr);
    out = Compose({65536, 0.0, 0, 0}, Rect{0, 0, 20, 20}, false);
    EXPECT_EQ(out[3 * 20 + 12], Pixel(a, 2, 3));
}

TEST_F(CanvasImageTest, ZoomedOutStrokeIsNotHiddenByCachedReductions) {
    MakeDocument(240, 240);
    sAreaAveraging.setValue(true, nullptr);
    const int16_t savedCached = Picture::sZoomFactorCached;
    Picture::sZoomFactorCached = 2; // reductions cached per tile from 1/2 on
    const view_setup half{32768, 0.0, 0, 0};
    const Rect window{0, 0, 120, 120};
    const auto plain = Compose(half, window, false); // fills the tile's 1/2 cache
    // A stroke starts on the canvas: its companion shows at once.
    Picture::layer* stroke = AddLayer(0, 0, 240, 240, 0xFFFF, 8, 17);
    FillPicture(stroke, 17, false);
    stroke->flags |= Picture::kCruiserPrivate;
    doc->flags |= Picture::kCruiserCompanion;
    const auto painted = Compose(half, window, false);
    Picture::sZoomFactorCached = savedCached;
    // The mean of the stroke's 2 x 2 block at window (10, 7).
    uint32_t sum[3] = {0, 0, 0};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            const uint32_t p = Pixel(stroke, 20 + j, 14 + i);
            for (int k = 0; k < 3; ++k) sum[k] += (p >> (16 - 8 * k)) & 255;
        }
    EXPECT_EQ(painted[7 * 120 + 10], (sum[0] / 4) << 16 | (sum[1] / 4) << 8 | sum[2] / 4);
    EXPECT_NE(painted, plain);
}

// ---- the kept composite and the zoomed-out rectangles (a window's frames)

class DisplayLevelsTest : public CanvasImageTest {
protected:
    void AddHeights(Picture::picture* p, int seed) {
        ASSERT_TRUE(Picture::picture_database::new_database(p->depth_db, p, p->width, p->height, 0, RIP::tile_data_pixels, true,
                                                   0, 0));
        std::vector<uint32_t> row(size_t(p->width));
        for (int y = 0; y < p->height; ++y) {
            for (int x = 0; x < p->width; ++x)
                row[size_t(x)] = uint32_t(40.0 * (std::sin((x + seed) / 9.0) + std::cos(y / 13.0)) + 80.0 + (x * y) % 7);
            ASSERT_TRUE(tile_store::put_row(p->depth_db.get(), y, 0, p->width, row.data()));
        }
    }

    // The document of most cases: partial tiles at the right and bottom edges, layers off the
    // tile grid and past the canvas's edges, heights on the canvas and one layer.
    void MakeLayered() {
        MakeDocument(530, 610);
        AddLayer(30, 40, 450, 300, 0xFFFF, 8, 2);      // normal
        AddLayer(-20, 350, 300, 300, 0x9000, 11, 3);   // multiply, past two edges
        Picture::layer* top = AddLayer(100, 200, 320, 260, 0xC000, 0, 4);
        AddLayer(250, 0, 200, 610, 0xFFFF, 14, 5);     // soft light
        ASSERT_NO_FATAL_FAILURE(AddHeights(doc, 1));
        ASSERT_NO_FATAL_FAILURE(AddHeights(top, 7));
        top->depth_method = 1;
    }

    // A frame of the view, with the kept levels (as a window keeps them) or without, and the
    // impasto pass over it.
    std::vector<uint32_t> Frame(bool levels, const view_setup& s, Rect window, bool hq, bool impasto) {
        if (!levels) doc->keep_display_levels(false);
        else if (doc->display_levels() == nullptr) doc->keep_display_levels(true);
        Picture::CanvasTransforms view;
        MakeView(doc, view, s);
        const int w = window.right - window.left, h = window.bottom - window.top;
        std::vector<uint32_t> out(size_t(w) * h, 0x12345678);
        EXPECT_FALSE(doc->Image(out.data(), window, view, false, doc, hq));
        if (impasto) EXPECT_TRUE(display_impasto_pass(doc, out.data(), window, view, doc, hq));
        stored.clear();
        return out;
    }

    // A frame from levels made afresh for it.
    std::vector<uint32_t> FreshFrame(const view_setup& s, Rect window, bool hq, bool impasto) {
        doc->keep_display_levels(false);
        return Frame(true, s, window, hq, impasto);
    }
};

// At 100 % a frame from the kept composite is the frame the layers compose, pixel for pixel,
// with the impasto pass too, wherever the window lies on the picture, smooth or not, and also
// for a rectangle of the window drawn alone.
TEST_F(DisplayLevelsTest, AtFullSizeTheKeptCompositeShowsWhatTheLayersCompose) {
    ASSERT_NO_FATAL_FAILURE(MakeLayered());
    const view_setup views[] = {{65536, 0.0, 17, 9}, {65536, 0.0, -250, -100}, {65536, 0.0, -13, 4}};
    const Rect windows[] = {{0, 0, 560, 640}, {37, 51, 301, 389}};
    for (const view_setup& s : views)
        for (const Rect& window : windows)
            for (bool hq : {false, true})
                for (bool impasto : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "window at " << s.windowX << "," << s.windowY << " rect "
                                                    << window.left << "," << window.top << (hq ? " smooth" : "")
                                                    << (impasto ? " impasto" : ""));
                    const auto layers = Frame(false, s, window, hq, impasto);
                    EXPECT_EQ(Frame(true, s, window, hq, impasto), layers);
                    EXPECT_EQ(Frame(true, s, window, hq, impasto), layers) << "from the kept tiles";
                }
}

// Zoomed out (area averaging on, each tile reduced from the full one), each window pixel shows
// every layer's tile reduced by the zoom's factor and composited by its own method over the
// canvas's reduced tile: the canvas's opaque means, each layer's transparency-weighted means laid
// in list order; a layer off the factor's grid takes the blocks of its own grid. Frames kept
// between frames, a window rectangle drawn alone and one drawn again after paint on a layer
// whose reductions are cached all show that.
TEST_F(DisplayLevelsTest, ZoomedOutEachPixelShowsTheLayersReducedTilesComposited) {
    MakeDocument(480, 480);
    Picture::layer* first = AddLayer(0, 0, 480, 480, 0xFFFF, 8, 2);
    AddLayer(-30, 50, 400, 416, 0xB000, 11, 3); // off the grid of four
    AddLayer(64, 96, 320, 288, 0x9000, 14, 4);  // soft light
    sAreaAveraging.setValue(true, nullptr);
    const int16_t cachedBefore = Picture::sZoomFactorCached;
    // The mean of k x k pixels, as the display reduces a tile.
    const auto mean = [](const std::vector<uint32_t>& pixels, bool opaque) {
        uint64_t sum[4] = {0, 0, 0, 0}, weight = 0;
        for (const uint32_t v : pixels) {
            const uint32_t w = opaque ? 1 : 255 - (v >> 24);
            sum[3] += v >> 24;
            for (int c = 0; c < 3; ++c) sum[c] += uint64_t((v >> (16 - 8 * c)) & 255) * w;
            weight += w;
        }
        const uint64_t n = pixels.size();
        if (opaque) return uint32_t(sum[0] / n) << 16 | uint32_t(sum[1] / n) << 8 | uint32_t(sum[2] / n);
        if (weight == 0) return 0xFFFFFFFFu;
        return uint32_t(sum[3] / n) << 24 | uint32_t(sum[0] / weight) << 16 | uint32_t(sum[1] / weight) << 8 |
               uint32_t(sum[2] / weight);
    };
    // A picture's k x k block from (left, top) reduced: from its pixels, or (`chained`: the
    // reductions kept per tile) as the 2 x 2 mean of the next finer level.
    bool chained = false;
    std::function<uint32_t(Picture::picture*, int, int, int, bool)> block = [&](Picture::picture* p, int left, int top,
                                                                                int k, bool opaque) {
        std::vector<uint32_t> pixels;
        if (chained && k > 2) {
            for (int q = 0; q < 4; ++q)
                pixels.push_back(block(p, left + (q & 1) * k / 2, top + (q >> 1) * k / 2, k / 2, opaque));
            return mean(pixels, opaque);
        }
        for (int y = top; y < top + k; ++y)
            for (int x = left; x < left + k; ++x) pixels.push_back(Stored(p, x, y));
        return mean(pixels, opaque);
    };
    const auto expectReduced = [&](int f, const std::vector<uint32_t>& shown, const Rect& window) {
        int wrong = 0;
        const int w = window.right - window.left;
        for (int Y = window.top; Y < window.bottom; ++Y)
            for (int X = window.left; X < window.right; ++X) {
                uint32_t p = block(doc, X * f, Y * f, f, true);
                for (Utility::queue* link = doc->children.next; link != &doc->children; link = link->next) {
                    auto* l = static_cast<Picture::layer*>(Picture::cruiser::FromLink(link));
                    const int lx = X * f - l->h, ly = Y * f - l->v;
                    if (lx < 0 || ly < 0 || lx >= l->width || ly >= l->height) continue;
                    uint32_t src = block(l, lx / f * f, ly / f * f, f, false);
                    RIP::IRIP::float_combine_setup(l->opacity, false, l->composite_method, true, false, false, false,
                                                   false, false);
                    RIP::IRIP::GetFloatCombineProc()(&p, &src, 1);
                }
                const uint32_t got = shown[size_t(Y - window.top) * w + size_t(X - window.left)];
                if (got != p && ++wrong < 5)
                    ADD_FAILURE() << "factor " << f << " at " << X << "," << Y << ": " << std::hex << got << " not "
                                  << p;
            }
        EXPECT_EQ(wrong, 0) << "factor " << f;
    };
    for (int16_t cached : {int16_t(16), int16_t(2)}) {
        Picture::sZoomFactorCached = cached;
        doc->keep_display_levels(false);
        // Cached, 1/4 first: each level is made from the next finer one, whatever was shown before.
        chained = cached == 2;
        for (int f : cached == 2 ? std::vector<int>{4, 2} : std::vector<int>{2, 4}) {
            SCOPED_TRACE(testing::Message() << "factor " << f << " cached from " << cached);
            const int16_t side = int16_t(480 / f);
            const view_setup s{65536 / f, 0.0, 0, 0};
            const Rect whole{0, 0, side, side}, part{7, 11, int16_t(side - 20), int16_t(side - 3)};
            expectReduced(f, Frame(true, s, whole, false, false), whole);
            expectReduced(f, Frame(true, s, whole, false, false), whole); // kept
            expectReduced(f, Frame(true, s, part, false, false), part);
            // Paint on the first layer: its reduced tiles (and, when cached, its caches) are made again.
            std::vector<uint32_t> row(90, 0x00FF4020u + uint32_t(f));
            for (int y = 100; y < 150; ++y) ASSERT_TRUE(tile_store::put_row(first->pixel_db.get(), y, 200, 90, row.data()));
            expectReduced(f, Frame(true, s, whole, false, false), whole);
        }
    }
    Picture::sZoomFactorCached = cachedBefore;
}

// Zoomed out, a layer shows the same whether its bounds hold its paint tightly or loosely: the
// blocks its window pixels mean and smooth between are taken whole, also where the bounds lie
// off the blocks' grid, at the levels' zooms and between them, smooth or not.
TEST_F(DisplayLevelsTest, ZoomedOutALayerShowsTheSameWhateverItsBounds) {
    MakeDocument(480, 480);
    Picture::layer* l = AddLayer(0, 0, 480, 480, 0xFFFF, 0, 2);
    std::vector<uint32_t> clear(480, 0xFF000000u), paint(30, 0x20806040u);
    for (int y = 0; y < 480; ++y) ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), y, 0, 480, clear.data()));
    for (int y = 111; y < 409; ++y) ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), y, 235, 30, paint.data()));
    sAreaAveraging.setValue(true, nullptr);
    const Rect window{0, 0, 130, 130};
    for (const view_setup& s : {view_setup{16384, 0.0, 3, 5}, view_setup{32768, 0.0, 1, 2}, view_setup{15000, 0.0, 7, 1}})
        for (bool hq : {false, true}) {
            SCOPED_TRACE(testing::Message() << s.zoom << (hq ? " smooth" : ""));
            l->bounds = Rect{0, 0, 480, 480};
            const auto loose = Frame(false, s, window, hq, false);
            l->bounds = Rect{111, 235, 409, 265};
            EXPECT_EQ(Frame(false, s, window, hq, false), loose);
            EXPECT_EQ(Frame(true, s, window, hq, false), loose) << "kept";
        }
}

// Zoomed out, the window's frames (kept or not) are the layers' own composition, at the levels'
// zooms and between them, smooth or not, for the window and a rectangle of it, and the impasto
// pass over them is the plain pass over the full-size heights.
TEST_F(DisplayLevelsTest, ZoomedOutFramesAreTheLayersOwnComposition) {
    ASSERT_NO_FATAL_FAILURE(MakeLayered());
    sAreaAveraging.setValue(true, nullptr);
    const view_setup views[] = {{32768, 0.0, 5, 3}, {21627, 0.0, 0, 0}, {16384, 0.0, -7, 2}, {8192, 0.0, 40, 30},
                                {7864, 0.0, 50, 40}};
    const Rect windows[] = {{0, 0, 400, 420}, {37, 51, 301, 389}};
    for (const view_setup& s : views)
        for (const Rect& window : windows)
            for (bool hq : {false, true})
                for (bool impasto : {false, true}) {
                    SCOPED_TRACE(testing::Message() << s.zoom << " rect " << window.left << (hq ? " smooth" : "")
                                                    << (impasto ? " impasto" : ""));
                    const auto layers = Frame(false, s, window, hq, impasto);
                    EXPECT_EQ(Frame(true, s, window, hq, impasto), layers);
                    EXPECT_EQ(Frame(true, s, window, hq, impasto), layers) << "kept";
                }
}

// Zoomed out, the impasto pass composes the heights in bands of rows (each with the row above
// and the one below those its window rows sample): shaded in bands of a few rows, wherever their
// edges fall against the window's rows, a frame is the frame shaded from one band, smooth or not.
TEST_F(DisplayLevelsTest, ZoomedOutImpastoInBandsShowsWhatOneBandShows) {
    ASSERT_NO_FATAL_FAILURE(MakeLayered());
    sAreaAveraging.setValue(true, nullptr);
    const view_setup views[] = {{32768, 0.0, -60, -90}, {21627, 0.0, -30, -40}};
    const Rect window{0, 0, 70, 90};
    const auto shaded = [&](const view_setup& s, bool hq, int bandHeights) {
        doc->keep_display_levels(false);
        doc->keep_display_levels(true);
        if (bandHeights > 0) doc->display_levels()->impasto_band_heights = bandHeights;
        return Frame(true, s, window, hq, true);
    };
    for (const view_setup& s : views)
        for (bool hq : {false, true}) {
            const auto oneBand = shaded(s, hq, 0);
            // The window's picture rectangle is about 200 pixels wide: bands of 4 to 7 rows.
            for (int rows : {4, 5, 7}) {
                SCOPED_TRACE(testing::Message() << s.zoom << (hq ? " smooth" : "") << ", bands of " << rows << " rows");
                EXPECT_EQ(shaded(s, hq, rows * 200), oneBand);
            }
        }
}

// Every change of what the composite reads (or the impasto pass lights by) shows in the next
// frame, at 100 % and zoomed out, with the impasto pass: the frame from the kept levels equals
// one from levels made afresh (and at 100 % the layers' own composition).
TEST_F(DisplayLevelsTest, EveryChangeShowsInTheNextFrame) {
    ASSERT_NO_FATAL_FAILURE(MakeLayered());
    sAreaAveraging.setValue(true, nullptr);
    Picture::layer* first = static_cast<Picture::layer*>(Picture::cruiser::FromLink(doc->children.next));
    Picture::layer* second = static_cast<Picture::layer*>(Picture::cruiser::FromLink(doc->children.next->next));
    Picture::layer* third = static_cast<Picture::layer*>(Picture::cruiser::FromLink(doc->children.next->next->next));
    Picture::layer* edges[2] = {nullptr, nullptr};
    const auto firstRowOfTileRow1 = [](Picture::layer* l) {
        ASSERT_NE(l, nullptr);
        std::vector<uint32_t> row(64, 0x00204080u);
        ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), RIP::kTileSize, 10, 64, row.data()));
    };
    const auto patch = [](Picture::picture* p, Picture::picture_database& db, int top, int left, uint32_t value) {
        std::vector<uint32_t> row(64, value);
        for (int y = top; y < top + 40; ++y) ASSERT_TRUE(tile_store::put_row(db.get(), y, left, 64, row.data()));
        (void)p;
    };
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"paint on a layer", [&] { patch(first, first->pixel_db, 200, 230, 0x00FF2040u); }},
        {"paint on the canvas", [&] { patch(doc, doc->pixel_db, 10, 500, 0x0010E0F0u); }},
        {"heights on the canvas", [&] { patch(doc, doc->depth_db, 300, 100, 400u); }},
        {"opacity", [&] { second->opacity = 0x4000; }},
        {"composite method", [&] { second->composite_method = 12; }},
        {"hide", [&] { first->flags |= Picture::kCruiserHidden; }},
        {"show", [&] { first->flags &= ~Picture::kCruiserHidden; }},
        {"move",
         [&] {
             second->h = int16_t(second->h - 37);
             second->v = int16_t(second->v + 11);
             second->bounds = Rect{int16_t(second->bounds.top + 11), int16_t(second->bounds.left - 37),
                                   int16_t(second->bounds.bottom + 11), int16_t(second->bounds.right - 37)};
         }},
        {"to the top",
         [&] {
             Utility::remqueue(&first->link);
             append_cruiser(&doc->children, first);
         }},
        {"a new layer", [&] { AddLayer(60, 70, 100, 500, 0xFFFF, 8, 9); }},
        {"the light turned",
         [&] {
             display.lighting.illuminants[0].direction[0] = 0.7f;
             display.lighting.illuminants[0].direction[1] = -0.3f;
             display.lighting.init_lightvec();
             EXPECT_TRUE(display.lighting.compute_map());
         }},
        {"a layer deleted",
         [&] {
             Utility::remqueue(&second->link);
             dispose_cruiser(second);
         }},
        {"paint on the topmost layer",
         [&] {
             auto* topmost = static_cast<Picture::layer*>(Picture::cruiser::FromLink(doc->children.prev));
             patch(topmost, topmost->pixel_db, 20, 100, 0x0030C050u);
         }},
        // The third layer's heights, raised from flat, are laid by its colours' cover.
        {"depth method 3 over raised heights",
         [&] {
             third->depth_method = 3;
             patch(third, third->depth_db, 40, 50, Picture::kDepthFlat + 300);
         }},
        {"colour on a layer of depth method 3", [&] { patch(third, third->pixel_db, 50, 60, 0x60A02080u); }},
        // Their tile row 1 begins on a canvas tile's last row: row 239 inside, the canvas's own last
        // row (529) at the bottom.
        {"layers off the tile grid by one row",
         [&] {
             edges[0] = AddLayer(-1, 30, 300, 200, 0xFFFF, 8, 21);
             edges[1] = AddLayer(289, 300, 241, 200, 0xFFFF, 8, 22);
         }},
        {"paint on the first row of tile row 1, inside", [&] { firstRowOfTileRow1(edges[0]); }},
        {"paint on the first row of tile row 1, at the bottom", [&] { firstRowOfTileRow1(edges[1]); }},
    };
    const view_setup views[] = {
        {65536, 0.0, -20, -10}, {65536, 0.0, -200, -150}, {16384, 0.0, 5, 3}, {21627, 0.0, 0, 0}};
    const Rect window{0, 0, 400, 420};
    const auto warm = [&] {
        for (const view_setup& s : views) (void)Frame(true, s, window, false, true);
    };
    warm();
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(c.change());
        // Every view from the levels kept since before the change, then each from fresh ones.
        std::vector<std::vector<uint32_t>> kept;
        for (const view_setup& s : views) kept.push_back(Frame(true, s, window, false, true));
        for (size_t k = 0; k < std::size(views); ++k) {
            SCOPED_TRACE(views[k].zoom);
            EXPECT_EQ(kept[k], FreshFrame(views[k], window, false, true));
            if (views[k].zoom == 65536) EXPECT_EQ(kept[k], Frame(false, views[k], window, false, true));
        }
        warm();
    }
}

// Zoomed out, a kept frame covers the canvas tiles up to the canvas's edge: paint on a layer's
// tile row (or column) 1 that begins on the canvas's last row (or column) shows in the next
// frame. The layer lies on the grid of the reductions, so that its one row there is shown.
TEST_F(DisplayLevelsTest, ZoomedOutPaintWhereALayersTileBeginsOnTheCanvasEdgeShowsAtOnce) {
    sAreaAveraging.setValue(true, nullptr);
    const struct {
        const char* name;
        int height, width; // of the canvas
        int top, left;     // of the layer, 300 x 300
        int row, column, rows, columns; // the paint, in the layer
    } cases[] = {
        {"the last row", 481, 400, 240, 20, 240, 30, 1, 200},
        {"the last column", 400, 481, 20, 240, 30, 240, 200, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (doc) {
            DisposeMembers(&doc->children);
            Picture::dispose_picture(doc);
            doc = nullptr;
        }
        ASSERT_NO_FATAL_FAILURE(MakeDocument(c.height, c.width));
        Picture::layer* l = AddLayer(c.top, c.left, 300, 300, 0xFFFF, 8, 3);
        ASSERT_NE(l, nullptr);
        std::vector<uint32_t> paint(size_t(c.columns), 0x0000FF00u);
        for (const view_setup& s : {view_setup{16384, 0.0, 0, 0}, view_setup{32768, 0.0, 0, 0}}) {
            SCOPED_TRACE(s.zoom);
            const Rect window{0, 0, 300, 300};
            // The first frame notes the layers' attributes; the frames after it are kept.
            const auto before = Frame(true, s, window, false, false);
            for (int k = 0; k < 2; ++k) EXPECT_EQ(Frame(true, s, window, false, false), before) << "kept";
            for (int y = c.row; y < c.row + c.rows; ++y)
                ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), y, c.column, c.columns, paint.data()));
            const auto after = Frame(true, s, window, false, false);
            EXPECT_NE(after, before);
            EXPECT_EQ(after, FreshFrame(s, window, false, false));
            paint[0] ^= 0x00FF00FFu; // the next zoom paints another colour
            std::fill(paint.begin(), paint.end(), paint[0]);
        }
    }
}

// The impasto pass keeps the heights it copied out of the levels for the next frame of the same
// view: a change of the heights, or of a layer's heights, shows in that next frame all the
// same, at 100 % and zoomed out, for the whole window and a rectangle of it.
TEST_F(DisplayLevelsTest, AHeightChangeShowsInTheNextFrameOfTheSameView) {
    ASSERT_NO_FATAL_FAILURE(MakeLayered());
    sAreaAveraging.setValue(true, nullptr);
    // The layer with heights of its own (the third).
    Picture::layer* top = static_cast<Picture::layer*>(Picture::cruiser::FromLink(doc->children.next->next->next));
    ASSERT_TRUE(top->depth_db.valid());
    int step = 0;
    const auto patch = [&](Picture::picture_database& db, int y0, int x0) {
        std::vector<uint32_t> row(48);
        ++step;
        for (int y = y0; y < y0 + 30; ++y) {
            for (int x = 0; x < 48; ++x) row[size_t(x)] = uint32_t((x * 13 + y * 5 + step * 29) % 300);
            ASSERT_TRUE(tile_store::put_row(db.get(), y, x0, 48, row.data()));
        }
    };
    const view_setup views[] = {{65536, 0.0, -20, -10}, {32768, 0.0, 3, 7}, {16384, 0.0, 5, 3}};
    const Rect windows[] = {{0, 0, 400, 420}, {40, 30, 200, 260}};
    for (const view_setup& s : views)
        for (const Rect& window : windows) {
            SCOPED_TRACE(testing::Message() << "zoom " << s.zoom << " rect " << window.left << "," << window.top);
            const auto before = Frame(true, s, window, false, true);
            EXPECT_EQ(Frame(true, s, window, false, true), before) << "from the kept heights";
            ASSERT_NO_FATAL_FAILURE(patch(doc->depth_db, 120, 150));
            const auto canvasChanged = Frame(true, s, window, false, true);
            EXPECT_NE(canvasChanged, before);
            EXPECT_EQ(canvasChanged, FreshFrame(s, window, false, true)) << "heights on the canvas";
            (void)Frame(true, s, window, false, true);
            ASSERT_NO_FATAL_FAILURE(patch(top->depth_db, 60, 40));
            EXPECT_EQ(Frame(true, s, window, false, true), FreshFrame(s, window, false, true))
                << "heights on a layer";
        }
}

// Frames showing what the levels do not hold compose the layers themselves: a layer mask, a
// stroke companion, a channel view, the colour-correction preview, a turned view, a zoom above
// 100 %, and zoomed out without area averaging.
TEST_F(DisplayLevelsTest, WhatTheLevelsDoNotHoldIsComposedFromTheLayers) {
    ASSERT_NO_FATAL_FAILURE(MakeLayered());
    Picture::layer* first = static_cast<Picture::layer*>(Picture::cruiser::FromLink(doc->children.next));
    std::vector<uint8_t> table(256);
    for (int i = 0; i < 256; ++i) table[size_t(i)] = uint8_t(255 - i);
    const struct {
        const char* name;
        std::function<void()> set, unset;
        view_setup view;
    } cases[] = {
        {"layer mask", [&] { display.masked = first; }, [&] { display.masked = nullptr; }, {16384, 0.0, 0, 0}},
        {"stroke companion",
         [&] {
             first->flags |= Picture::kCruiserCompanion;
             Picture::cruiser* stroke = Picture::cruiser::FromLink(first->link.next);
             stroke->flags |= Picture::kCruiserPrivate;
         },
         [&] {
             first->flags &= ~Picture::kCruiserCompanion;
             Picture::cruiser::FromLink(first->link.next)->flags &= ~Picture::kCruiserPrivate;
         },
         {65536, 0.0, 0, 0}},
        {"channel overlay",
         [&] {
             display.flags.on = true;
             display.flags.overlay = true;
         },
         [&] { display.flags = Picture::channel_view_flags{}; }, {32768, 0.0, 0, 0}},
        {"colour preview", [&] { RIP::RIP_load_transfer_tables(table.data(), table.data(), table.data(), nullptr); },
         [&] { RIP::RIP_load_transfer_tables(nullptr, nullptr, nullptr, nullptr); }, {65536, 0.0, 0, 0}},
        {"turned", [] {}, [] {}, {65536, 20.0, 100, -50}},
        {"300 %", [] {}, [] {}, {196608, 0.0, -300, -200}},
        {"25 % without area averaging", [] {}, [] {}, {16384, 0.0, 0, 0}},
    };
    const Rect window{0, 0, 300, 320};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sAreaAveraging.setValue(std::string(c.name).find("averaging") == std::string::npos, nullptr);
        c.set();
        for (bool hq : {false, true}) {
            const auto layers = Frame(false, c.view, window, hq, false);
            EXPECT_EQ(Frame(true, c.view, window, hq, false), layers) << (hq ? "smooth" : "");
        }
        c.unset();
    }
}

// From the kept levels too, one thread gives the pixels of many, at every level, between the
// levels' zooms and smooth, with the impasto pass.
TEST_F(DisplayLevelsTest, TheLevelsGiveTheSamePixelsOnAnyNumberOfThreads) {
    ASSERT_NO_FATAL_FAILURE(MakeLayered());
    sAreaAveraging.setValue(true, nullptr);
    const int threadsBefore = omp_get_max_threads();
    const view_setup views[] = {{65536, 0.0, -7, -3}, {32768, 0.0, 5, 3}, {8192, 0.0, 100, 90}, {7864, 0.0, 50, 40},
                                {45000, 0.0, -20, 10}};
    const Rect window{0, 0, 420, 380};
    for (const view_setup& s : views)
        for (bool hq : {false, true}) {
            SCOPED_TRACE(testing::Message() << s.zoom << (hq ? " smooth" : ""));
            std::vector<std::vector<uint32_t>> outs;
            for (int threads : {4, 1, 3}) {
                omp_set_num_threads(threads);
                doc->keep_display_levels(false); // each made on its own thread count
                outs.push_back(Frame(true, s, window, hq, true));
            }
            EXPECT_EQ(outs[0], outs[1]);
            EXPECT_EQ(outs[2], outs[1]);
        }
    omp_set_num_threads(threadsBefore);
}

// The levels hold what the frames need: a zoomed-out frame of the whole picture keeps no
// composite tile, only what its window showed (the frame, and for a drag the composite below the
// dragged layer and that layer's sampled runs), a frame at
// 100 % only the tiles it shows, and the budget holds between frames.
TEST_F(DisplayLevelsTest, TheLevelsKeepOnlyWhatTheFramesShow) {
    MakeDocument(960, 1200); // 4 x 5 tiles
    Picture::layer* l = AddLayer(0, 0, 960, 1200, 0xC000, 8, 2);
    sAreaAveraging.setValue(true, nullptr);
    const size_t full = size_t(RIP::kTileSize) * RIP::kTileSize * 4;
    const size_t window = size_t(120) * 150 * 4;
    for (uint16_t opacity : {0xC000, 0xC000, 0x8000, 0x7000, 0x7000}) { // 12.5 %: a frame, kept, a drag
        l->opacity = opacity;
        (void)Frame(true, {8192, 0.0, 0, 0}, Rect{0, 0, 120, 150}, false, false);
    }
    ASSERT_NE(doc->display_levels(), nullptr);
    EXPECT_EQ(doc->display_levels()->bytes(), 0u);
    // The frame and the composite below the dragged layer, and that layer's sampled runs (their
    // words grown by doubling).
    EXPECT_GE(doc->display_levels()->view_bytes(), 3 * window);
    EXPECT_LE(doc->display_levels()->view_bytes(), 4 * window);
    // Small rectangles drawn once each (as a stroke's dabs redraw them) keep no more parts than
    // the bound.
    for (int k = 0; k < 100; ++k)
        (void)Frame(true, {8192, 0.0, 0, 0}, Rect{int16_t(k % 10), int16_t(k / 10), int16_t(k % 10 + 9), int16_t(k / 10 + 7)},
                    false, false);
    EXPECT_EQ(doc->display_levels()->view_parts(), Picture::display_pyramid::kViewParts);
    doc->keep_display_levels(false);
    (void)Frame(true, {65536, 0.0, -10, -10}, Rect{0, 0, 200, 200}, false, false); // inside one tile
    EXPECT_EQ(doc->display_levels()->bytes(), full);
    EXPECT_LE(size_t(Picture::display_pyramid::kBudgetBytes), size_t(512) << 20);
}

// A change costs the tiles under it: a patch inside one tile of the canvas makes that tile's
// composite again and no other, one inside a cell of a layer the tiles that cell covers, at
// 100 % (zoomed out no composite tile is made); reading every layer's pixels (as export and the
// thumbnails do) makes none.
TEST_F(DisplayLevelsTest, AChangeRemakesOnlyTheTilesUnderIt) {
    ASSERT_NO_FATAL_FAILURE(MakeLayered());
    sAreaAveraging.setValue(true, nullptr);
    Picture::layer* first = static_cast<Picture::layer*>(Picture::cruiser::FromLink(doc->children.next));
    const view_setup views[] = {{65536, 0.0, 0, 0}};
    const Rect window{0, 0, 530, 610};
    for (const view_setup& s : views) {
        SCOPED_TRACE(s.zoom);
        doc->keep_display_levels(false);
        (void)Frame(true, s, window, false, true);
        const Picture::display_pyramid* levels = doc->display_levels();
        ASSERT_NE(levels, nullptr);
        size_t before = levels->tiles_made();
        (void)Frame(true, s, window, false, true);
        EXPECT_EQ(levels->tiles_made(), before) << "an unchanged document";

        std::vector<uint32_t> row(size_t(doc->width));
        for (Picture::picture* p : {static_cast<Picture::picture*>(doc), static_cast<Picture::picture*>(first)})
            for (int y = 0; y < p->height; ++y) {
                ASSERT_TRUE(tile_store::get_row(p->pixel_db.get(), y, 0, p->width, row.data()));
                if (p->depth_db.valid()) ASSERT_TRUE(tile_store::get_row(p->depth_db.get(), y, 0, p->width, row.data()));
            }
        (void)Frame(true, s, window, false, true);
        EXPECT_EQ(levels->tiles_made(), before) << "after reading the pixels";

        // Canvas pixels (10..50, 10..60): the colour of canvas tile (0, 0) alone.
        std::vector<uint32_t> patch(50, 0x00336699u);
        for (int y = 10; y < 50; ++y) ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 10, 50, patch.data()));
        (void)Frame(true, s, window, false, true);
        EXPECT_EQ(levels->tiles_made(), before + 1) << "after a patch on the canvas";
        before = levels->tiles_made();
        // The layer's first cell lies over canvas (40..280, 30..270): four canvas tiles.
        for (int y = 10; y < 50; ++y) ASSERT_TRUE(tile_store::put_row(first->pixel_db.get(), y, 10, 50, patch.data()));
        (void)Frame(true, s, window, false, true);
        EXPECT_EQ(levels->tiles_made(), before + 4) << "after a patch on a layer";
    }
}

// While a layer's opacity or method is dragged, the tiles are made again over a kept composite
// of what lies below that layer: every frame equals one from levels made afresh on one thread,
// at 100 % and zoomed out (smooth too, where the layers' sampled runs are replayed), with the
// impasto pass, with the tiles made on one thread or on several, also when the canvas, a layer
// below or a layer above is painted, a layer above moves or a layer below is hidden during the
// drag.
TEST_F(DisplayLevelsTest, WhileALayersOpacityIsDraggedEveryFrameShowsWhatFreshLevelsCompose) {
    ASSERT_NO_FATAL_FAILURE(MakeLayered());
    sAreaAveraging.setValue(true, nullptr);
    std::vector<Picture::layer*> layers;
    for (Utility::queue* k = doc->children.next; k != &doc->children; k = k->next)
        layers.push_back(static_cast<Picture::layer*>(Picture::cruiser::FromLink(k)));
    ASSERT_EQ(layers.size(), 4u);
    Picture::layer* dragged = layers[2];
    const auto patch = [](Picture::picture_database& db, int top, int left, uint32_t value) {
        std::vector<uint32_t> row(64, value);
        for (int y = top; y < top + 40; ++y) ASSERT_TRUE(tile_store::put_row(db.get(), y, left, 64, row.data()));
    };
    const struct {
        const char* name;
        std::function<void()> also;
        bool split; // a hidden layer leaves the sources: that frame composes all of them
    } steps[] = {
        {"opacity only", [] {}, true},
        {"opacity only again", [] {}, true},
        {"method", [&] { dragged->composite_method = 11; }, true},
        {"dissolve", [&] { dragged->composite_method = 9; }, true},
        {"dissolve again", [] {}, true},
        {"multiply again", [&] { dragged->composite_method = 11; }, true},
        {"paint below", [&] { patch(layers[0]->pixel_db, 150, 210, 0x00FF2040u); }, true},
        {"paint on the canvas", [&] { patch(doc->pixel_db, 120, 230, 0x0010E0F0u); }, true},
        {"paint above", [&] { patch(layers[3]->pixel_db, 20, 220, 0x00208040u); }, true},
        {"paint on the dragged layer", [&] { patch(dragged->pixel_db, 30, 120, 0x30406080u); }, true},
        // Paint all but clear (top byte 254) is paint: it is drawn, not trimmed as clear.
        {"nearly clear paint on the dragged layer and above",
         [&] {
             patch(dragged->pixel_db, 60, 150, 0xFE406080u);
             patch(layers[3]->pixel_db, 60, 150, 0xFE80C040u);
         },
         true},
        {"move a layer above",
         [&] {
             Picture::layer* above = layers[3];
             above->h = int16_t(above->h + 3);
             above->v = int16_t(above->v - 2);
             above->bounds = Rect{int16_t(above->bounds.top - 2), int16_t(above->bounds.left + 3),
                                  int16_t(above->bounds.bottom - 2), int16_t(above->bounds.right + 3)};
         },
         true},
        {"hide below", [&] { layers[1]->flags |= Picture::kCruiserHidden; }, false},
        {"show below", [&] { layers[1]->flags &= ~Picture::kCruiserHidden; }, false},
        {"after a hidden layer came back", [] {}, true},
        {"another layer's opacity", [&] { layers[1]->opacity = 0x5000; }, true},
        {"back to the first", [] {}, true},
        // The runs recorded in the bands of one team replayed by another (the frame's own team
        // is set back after the frame).
        {"on another number of threads", [&] { omp_set_num_threads(omp_get_max_threads() == 1 ? 3 : 1); }, true},
        {"back on the first number of threads", [] {}, true},
        {"and again", [] {}, true},
    };
    const Rect window{0, 0, 400, 420};
    const int threadsBefore = omp_get_max_threads();
    const struct {
        view_setup s;
        bool hq;
    } views[] = {{{65536, 0.0, -20, -10}, false}, {{32768, 0.0, 5, 3}, false}, {{16384, 0.0, 5, 3}, false},
                 {{16384, 0.0, 5, 3}, true}, {{15000, 0.0, 5, 3}, true}, {{7864, 0.0, 9, 2}, true}};
    for (int threads : {1, 4})
        for (const auto& [s, hq] : views) {
            SCOPED_TRACE(testing::Message() << s.zoom << (hq ? " smooth" : "") << " on " << threads << " threads");
            omp_set_num_threads(threads);
            std::vector<uint32_t> previous;
            for (int k = 0; k < 2; ++k) previous = Frame(true, s, window, hq, true);
            int step = 0;
            for (const auto& c : steps) {
                SCOPED_TRACE(c.name);
                dragged->opacity = uint16_t(0x3000 + 0x1100 * ++step);
                ASSERT_NO_FATAL_FAILURE(c.also());
                const auto shown = Frame(true, s, window, hq, true);
                EXPECT_NE(shown, previous) << "the new opacity shows";
                previous = shown;
                ASSERT_NE(doc->display_levels(), nullptr);
                EXPECT_EQ(doc->display_levels()->split != 0, c.split) << "the frame composes over a kept part";
                auto kept = doc->exchange_display_levels(std::make_unique<Picture::display_pyramid>());
                omp_set_num_threads(1);
                const auto fresh = Frame(true, s, window, hq, true);
                omp_set_num_threads(threads);
                doc->exchange_display_levels(std::move(kept));
                EXPECT_EQ(shown, fresh);
            }
        }
    omp_set_num_threads(threadsBefore);
}

// Once a drag stops, the frames that follow (nothing changed, paint above and below the dragged
// layer, the view moved and back) show what fresh levels compose, at 100 % (where the drag's
// frames and those after it are the window's own until the view moves, and the kept tiles are
// made again then) and zoomed out, on one thread or several.
TEST_F(DisplayLevelsTest, AfterADragTheStillFramesShowWhatFreshLevelsCompose) {
    ASSERT_NO_FATAL_FAILURE(MakeLayered());
    sAreaAveraging.setValue(true, nullptr);
    std::vector<Picture::layer*> layers;
    for (Utility::queue* k = doc->children.next; k != &doc->children; k = k->next)
        layers.push_back(static_cast<Picture::layer*>(Picture::cruiser::FromLink(k)));
    ASSERT_EQ(layers.size(), 4u);
    const auto patch = [](Picture::picture* p, int top, int left, uint32_t value) {
        std::vector<uint32_t> row(50, value);
        for (int y = top; y < top + 30; ++y) ASSERT_TRUE(tile_store::put_row(p->pixel_db.get(), y, left, 50, row.data()));
    };
    const Rect window{0, 0, 400, 420};
    const int threadsBefore = omp_get_max_threads();
    for (int threads : {1, 4})
        for (const view_setup& s : {view_setup{65536, 0.0, -20, -10}, view_setup{16384, 0.0, 5, 3}}) {
            SCOPED_TRACE(testing::Message() << s.zoom << " on " << threads << " threads");
            omp_set_num_threads(threads);
            doc->keep_display_levels(false);
            layers[2]->opacity = 0xC000;
            (void)Frame(true, s, window, false, true);
            for (uint16_t opacity : {0x9000, 0x7000, 0x5000}) {
                layers[2]->opacity = opacity;
                (void)Frame(true, s, window, false, true);
            }
            const view_setup moved{s.zoom, 0.0, s.windowX + 7, s.windowY - 5};
            const struct {
                const char* name;
                std::function<void()> change;
                const view_setup& view;
            } stills[] = {{"still", [] {}, s},
                          {"still again", [] {}, s},
                          {"paint above", [&] { patch(layers[3], 60, 200, 0x00306090u); }, s},
                          {"paint below", [&] { patch(layers[0], 60, 60, 0x00903060u); }, s},
                          {"still after paint", [] {}, s},
                          {"the view moved", [] {}, moved},
                          {"and back", [] {}, s}};
            for (const auto& c : stills) {
                SCOPED_TRACE(c.name);
                ASSERT_NO_FATAL_FAILURE(c.change());
                const auto shown = Frame(true, c.view, window, false, true);
                auto kept = doc->exchange_display_levels(std::make_unique<Picture::display_pyramid>());
                omp_set_num_threads(1);
                const auto fresh = Frame(true, c.view, window, false, true);
                omp_set_num_threads(threads);
                doc->exchange_display_levels(std::move(kept));
                EXPECT_EQ(shown, fresh);
            }
        }
    omp_set_num_threads(threadsBefore);
}

// While a layer under others has its opacity dragged, a frame composes only where that layer has
// paint, over the kept frame: each step equals the layers' own full composition, for a stack of
// normal layers only and for one with methods over the dragged layer that read what lies below
// it, at 100 % and zoomed out. Paint, a hidden layer, another method, another order or another
// layer chosen compose that frame whole, and the drag's frames go on after it.
TEST_F(DisplayLevelsTest, ADragUnderOtherLayersComposesOnlyItsPaintYetShowsTheFullComposite) {
    sAreaAveraging.setValue(true, nullptr);
    const struct {
        const char* name;
        short methods[4]; // bottom to top; the second is dragged
    } stacks[] = {{"normal only", {8, 0, 8, 0}}, {"blends above", {0, 8, 11, 14}}, {"light above", {8, 0, 13, 12}}};
    const auto patch = [](Picture::picture_database& db, int top, int left, uint32_t value) {
        std::vector<uint32_t> row(64, value);
        for (int y = top; y < top + 40; ++y) ASSERT_TRUE(tile_store::put_row(db.get(), y, left, 64, row.data()));
    };
    for (const auto& stack : stacks)
        for (const view_setup& s : {view_setup{65536, 0.0, -20, -10}, view_setup{32768, 0.0, 5, 3},
                                    view_setup{16384, 0.0, 5, 3}}) {
            SCOPED_TRACE(testing::Message() << stack.name << " at " << s.zoom);
            if (doc) {
                DisposeMembers(&doc->children);
                Picture::dispose_picture(doc);
                doc = nullptr;
            }
            ASSERT_NO_FATAL_FAILURE(MakeDocument(530, 610));
            std::vector<Picture::layer*> layers;
            const Rect places[4] = {{30, 40, 480, 340}, {0, 100, 400, 560}, {100, 200, 420, 460}, {250, 0, 450, 610}};
            for (int k = 0; k < 4; ++k) {
                const Rect& r = places[k];
                layers.push_back(AddLayer(r.top, r.left, r.bottom - r.top, r.right - r.left,
                                          uint16_t(k == 2 ? 0x9000 : 0xFFFF), stack.methods[k], k + 2));
            }
            Picture::layer* dragged = layers[1];
            const struct {
                const char* name;
                std::function<void()> change;
                bool own; // composed only where the dragged layer has paint
                // At 100 % the frames with the layer hidden were not the window's own: its kept
                // parts are those of the stack shown again, and serve.
                bool ownAtFullSize = own;
            } steps[] = {
                {"opacity", [] {}, false}, // the drag's first frame records what the next compose from
                {"opacity again", [] {}, true},
                {"paint above within the dragged paint", [&] { patch(layers[2]->pixel_db, 150, 250, 0x10804020u); }, false},
                {"opacity after paint", [] {}, true},
                {"paint below", [&] { patch(layers[0]->pixel_db, 60, 60, 0x00203040u); }, false},
                {"paint on the dragged layer", [&] { patch(dragged->pixel_db, 20, 30, 0x40102030u); }, false},
                {"another method above", [&] { layers[3]->composite_method = 18; }, false},
                {"opacity after the method", [] {}, true},
                {"another layer chosen", [&] { doc->selected_cruiser = layers[3]; }, false},
                {"opacity after the choice", [] {}, true},
                {"a layer above hidden", [&] { layers[2]->flags |= Picture::kCruiserHidden; }, false},
                {"shown again", [&] { layers[2]->flags &= ~Picture::kCruiserHidden; }, false},
                {"opacity once shown", [] {}, false, true},
                {"opacity once shown again", [] {}, true},
                {"a layer above moved below",
                 [&] {
                     Utility::remqueue(&layers[3]->link);
                     Utility::insqueue(&doc->children, &layers[3]->link);
                 },
                 false},
                {"opacity in the new order", [] {}, false},
                {"opacity in the new order again", [] {}, true},
            };
            const Rect window{0, 0, 400, 420};
            for (int k = 0; k < 2; ++k) (void)Frame(true, s, window, false, true);
            int step = 0;
            for (const auto& c : steps) {
                SCOPED_TRACE(c.name);
                dragged->opacity = uint16_t(0x2000 + 0x0C00 * ++step);
                ASSERT_NO_FATAL_FAILURE(c.change());
                ASSERT_NE(doc->display_levels(), nullptr);
                const size_t before = doc->display_levels()->drag_frames;
                const auto shown = Frame(true, s, window, false, true);
                EXPECT_EQ(doc->display_levels()->drag_frames > before, s.zoom == 65536 ? c.ownAtFullSize : c.own);
                auto kept = doc->exchange_display_levels(nullptr);
                const auto full = Frame(false, s, window, false, true);
                doc->exchange_display_levels(std::move(kept));
                EXPECT_EQ(shown, full);
            }
        }
}

// Going from one layer's drag to another's and back: the tapes of the drag before give their
// storage to the next drag's, which is made from its runs as recorded. Every frame shows what
// fresh levels compose, and the second frame of each drag is composed only where its layer has
// paint, at 100 % and zoomed out.
TEST_F(DisplayLevelsTest, SwitchingTheDraggedLayerShowsTheFullCompositeInEveryFrame) {
    sAreaAveraging.setValue(true, nullptr);
    for (const view_setup& s : {view_setup{65536, 0.0, -20, -10}, view_setup{16384, 0.0, 5, 3}}) {
        SCOPED_TRACE(s.zoom);
        if (doc) {
            DisposeMembers(&doc->children);
            Picture::dispose_picture(doc);
            doc = nullptr;
        }
        ASSERT_NO_FATAL_FAILURE(MakeDocument(530, 610));
        std::vector<Picture::layer*> layers;
        const Rect places[4] = {{30, 40, 480, 340}, {0, 100, 400, 560}, {100, 200, 420, 460}, {250, 0, 450, 610}};
        const short methods[4] = {0, 8, 11, 14};
        for (int k = 0; k < 4; ++k) {
            const Rect& r = places[k];
            layers.push_back(AddLayer(r.top, r.left, r.bottom - r.top, r.right - r.left, 0xFFFF, methods[k], k + 2));
        }
        const Rect window{0, 0, 400, 420};
        for (int k = 0; k < 2; ++k) (void)Frame(true, s, window, false, true);
        // The bottom layer, the second, the bottom again, then the third: each dragged two frames.
        int step = 0;
        for (Picture::layer* dragged : {layers[0], layers[1], layers[0], layers[2], layers[1]})
            for (int frame = 0; frame < 2; ++frame) {
                SCOPED_TRACE(testing::Message() << "step " << step << ", frame " << frame);
                dragged->opacity = uint16_t(0x3000 + 0x0900 * ++step);
                const size_t before = doc->display_levels()->drag_frames;
                const auto shown = Frame(true, s, window, false, true);
                EXPECT_EQ(doc->display_levels()->drag_frames > before, frame == 1);
                auto kept = doc->exchange_display_levels(nullptr);
                const auto full = Frame(false, s, window, false, true);
                doc->exchange_display_levels(std::move(kept));
                EXPECT_EQ(shown, full);
            }
    }
}

// A drag whose layers' runs are more than the tapes may hold shows what fresh levels compose in
// every frame, and the window rectangle then keeps no tape (only its frame and the composite
// below the dragged layer), at 100 % and zoomed out.
TEST_F(DisplayLevelsTest, ADragBeyondTheTapesBudgetKeepsNoTape) {
    ASSERT_NO_FATAL_FAILURE(MakeLayered());
    sAreaAveraging.setValue(true, nullptr);
    Picture::layer* dragged =
        static_cast<Picture::layer*>(Picture::cruiser::FromLink(doc->children.next->next->next));
    const Rect window{0, 0, 400, 420};
    const size_t words = size_t(400) * 420;
    for (const view_setup& s : {view_setup{65536, 0.0, -20, -10}, view_setup{16384, 0.0, 5, 3}}) {
        SCOPED_TRACE(s.zoom);
        doc->keep_display_levels(false);
        for (int k = 0; k < 2; ++k) (void)Frame(true, s, window, false, false);
        ASSERT_NE(doc->display_levels(), nullptr);
        doc->display_levels()->run_budget_words = 2000; // a few rows of the layers' runs
        for (uint16_t opacity : {0x9000, 0x8000, 0x7000, 0x6000}) {
            dragged->opacity = opacity;
            const auto shown = Frame(true, s, window, false, false);
            EXPECT_EQ(doc->display_levels()->view_bytes(), 2 * words * sizeof(uint32_t)) << opacity;
            auto kept = doc->exchange_display_levels(std::make_unique<Picture::display_pyramid>());
            const auto fresh = Frame(true, s, window, false, false);
            doc->exchange_display_levels(std::move(kept));
            EXPECT_EQ(shown, fresh) << opacity;
        }
    }
}

// The kept composite is made at the picture's own coordinates, as export composes: a dissolving
// layer's grain stays on the picture when the view moves (the layers' own composition draws it
// at window coordinates).
TEST_F(DisplayLevelsTest, AtFullSizeADissolvingLayerKeepsItsGrainWhereverTheViewLies) {
    MakeDocument(300, 320);
    AddLayer(10, 20, 260, 280, 0xB000, 9, 6); // dissolve
    const Rect window{0, 0, 300, 320};
    const auto still = Frame(true, {65536, 0.0, 0, 0}, window, false, false);
    const auto moved = Frame(true, {65536, 0.0, 13, 7}, window, false, false);
    int wrong = 0;
    for (int y = 7; y < 300; ++y)
        for (int x = 13; x < 320; ++x)
            if (moved[size_t(y) * 320 + x] != still[size_t(y - 7) * 320 + (x - 13)] && ++wrong < 5)
                ADD_FAILURE() << "picture " << x - 13 << "," << y - 7;
    EXPECT_EQ(wrong, 0);
}
