// Gradient fills spread the ramp over what they fill: a paint bucket fill of
// an irregular colour region over the region's set pixels, a fill through a
// pixel selection over the selected pixels, and a fill of a layer placed
// away from the canvas corner over the layer's own rectangle, not over the
// bounding box or a rectangle moved by the layer's position.
#include "content/types/current_gradient.h"
#include "content/types/gradient_ramp.h"
#include "content/types/typed_libraries.h"
#include "databinding/data_source.h"
#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "platform/classic/quickdraw.h"
#include "program_fixture.h"
#include "selection/paint_bucket.h"
#include "selection/rect_selection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Selection = Zantiq::Orvella::Selection;

namespace program_gradient_regions_test {

namespace C = Zantiq::Orvella::Content;
namespace DB = Zantiq::Orvella::DataBinding;

constexpr uint32_t kWhite = 0x00FFFFFFu, kRed = 0x00FF0000u;

using Inside = std::function<bool(int x, int y)>;

class GradientRegions : public app_test::DocumentProgramTest {
protected:
    void TearDown() override {
        Selection::external_set_fill_with(0);
        ShellProgramTest::TearDown();
    }
    std::string Menu(const std::string& key) { return shell->handle({"command", key}); }
    static uint32_t Pixel(Picture::picture* p, int x, int y) {
        unsigned int pixel = 0;
        EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), y, x, 1, &pixel));
        return pixel;
    }
    // Paints the picture's colours: `colour(x, y)`, the top bytes kept.
    static void Paint(Picture::picture* p, const std::function<uint32_t(int, int)>& colour) {
        std::vector<unsigned int> row(size_t(p->width));
        for (int y = 0; y < p->height; ++y) {
            ASSERT_TRUE(tile_store::get_row(p->pixel_db.get(), y, 0, p->width, row.data()));
            for (int x = 0; x < p->width; ++x)
                row[size_t(x)] = (row[size_t(x)] & 0xFF000000u) | (colour(x, y) & 0x00FFFFFFu);
            ASSERT_TRUE(tile_store::put_row(p->pixel_db.get(), y, 0, p->width, row.data()));
        }
    }
    // Chooses a gradient of the current library as the Gradients palette does.
    void Choose(const std::wstring& key) {
        using Libraries = DB::ListDataSource<DB::ILibrary*>;
        auto* list = dynamic_cast<Libraries*>(DB::DataSourceRegistry::instance()->find("gradient-library-list", false));
        ASSERT_NE(list, nullptr);
        auto* library = dynamic_cast<C::Library*>(list->getKeyAtIndex(list->getSelectedIndex()));
        ASSERT_NE(library, nullptr);
        for (std::size_t row = 0; row < library->ItemCount(); ++row)
            if (library->GetItem(row)->GetKey() == key) {
                library->List().setSelectedIndex((unsigned long)row);
                return;
            }
        FAIL() << "no gradient of that key";
    }
    // The gradients panel's angle (16.16 radians), set from degrees.
    static void SetAngle(float degrees) {
        auto* source = dynamic_cast<DB::TypedDataSource<int>*>(
            DB::DataSourceRegistry::instance()->find("selected-gradient-angle", false));
        ASSERT_NE(source, nullptr);
        source->setValue(int(std::lround(double(degrees) / 57.29577951308232 * 65536.0)), nullptr);
    }
    // A linear rainbow at `degrees`.
    void Linear(float degrees) {
        Choose(L"Rainbow");
        ASSERT_EQ(C::ramp_type_index(), C::kRampLinear);
        SetAngle(degrees);
    }
    // Whether `pixel` is the ramp's colour at an entry within `tolerance` of `entry`.
    static bool NearEntry(uint32_t pixel, double entry, int tolerance) {
        const uint32_t* table = C::sample_ramp();
        if (table == nullptr) return false;
        const int e = int(std::lround(entry));
        for (int j = std::max(0, e - tolerance); j <= std::min(C::kRampTableSize - 1, e + tolerance); ++j)
            if ((table[j] & 0x00FFFFFFu) == (pixel & 0x00FFFFFFu)) return true;
        return false;
    }
    // The linear entry every pixel of the region `in` (within `w` x `h`)
    // takes: 0 at the lowest projection of its runs' ends on the direction,
    // 4096 at the highest. Counts the pixels that do not show their entry.
    static int LinearMisses(Picture::picture* p, const Inside& in, int w, int h, double degrees, double* lowest_entry = nullptr,
                            double* highest_entry = nullptr) {
        const double a = degrees * std::acos(-1.0) / 180.0, k1 = std::cos(a), k2 = -std::sin(a);
        double lo = 1e300, hi = -1e300;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!in(x, y)) continue;
                const bool first = x == 0 || !in(x - 1, y), last = x + 1 == w || !in(x + 1, y);
                for (int px : {first ? x : -1, last ? x + 1 : -1}) {
                    if (px < 0) continue;
                    lo = std::min(lo, px * k1 + y * k2);
                    hi = std::max(hi, px * k1 + y * k2);
                }
            }
        int misses = 0;
        double low = 1e300, high = -1e300;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!in(x, y)) continue;
                const double entry = (x * k1 + y * k2 - lo) / (hi - lo) * 4096.0;
                low = std::min(low, entry);
                high = std::max(high, entry);
                if (!NearEntry(Pixel(p, x, y), entry, 8)) {
                    if (misses < 5) ADD_FAILURE() << "pixel (" << x << ", " << y << ") is not near entry " << entry;
                    ++misses;
                }
            }
        if (lowest_entry) *lowest_entry = low;
        if (highest_entry) *highest_entry = high;
        return misses;
    }
    // A layer over the whole canvas placed at (h, v), its colours white.
    Picture::layer* OffsetLayer(short h, short v) {
        EXPECT_EQ(Menu("MenuLayers|New_Layer"), "");
        auto* l = dynamic_cast<Picture::layer*>(doc->selected_cruiser);
        EXPECT_NE(l, nullptr);
        if (l == nullptr) return nullptr;
        l->h = h;
        l->v = v;
        OffsetRect(&l->bounds, short(h - l->bounds.left), short(v - l->bounds.top));
        return l;
    }
};

TEST_F(GradientRegions, TheBucketLaysALinearRampOverTheSetPixelsOfADisc) {
    // A red disc on white: its bounding box's corners lie far outside it.
    const int cx = 40, cy = 30, radius = 18;
    const Inside disc = [&](int x, int y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; };
    Paint(doc, [&](int x, int y) { return disc(x, y) ? kRed : kWhite; });
    Linear(45.0f);
    ASSERT_EQ(Play("bucket.txt",
                   "new_tool 30\n"
                   "paint_bucket_options_5 layer 0 with 1 tolerance 0 feather 0 antialias 0\n"
                   "paint_bucket_click_3 x 40 y 30\n"),
              "");
    double lowest = 0, highest = 0;
    EXPECT_EQ(LinearMisses(doc, disc, doc->width, doc->height, 45.0, &lowest, &highest), 0);
    // The disc's own extremes take the ends of the ramp (the bounding box
    // would leave them near 600 and 3500).
    EXPECT_LT(lowest, 40.0);
    EXPECT_GT(highest, 4000.0);
    // Outside the disc nothing changed.
    EXPECT_EQ(Pixel(doc, cx + radius, cy - radius) & 0x00FFFFFFu, kWhite);
    EXPECT_EQ(Pixel(doc, cx - radius, cy + radius) & 0x00FFFFFFu, kWhite);
}

TEST_F(GradientRegions, ARadialBucketFillReachesItsEndAtTheFarthestSetPixel) {
    // An L of red: a bar down the left and a bar along the bottom. Clicked
    // at its bottom-left, the farthest set point is the bottom bar's end;
    // the bounding box's far corner (top right) lies outside the L.
    const Inside ell = [](int x, int y) {
        return (x >= 10 && x < 20 && y >= 10 && y < 60) || (x >= 10 && x < 70 && y >= 50 && y < 60);
    };
    Paint(doc, [&](int x, int y) { return ell(x, y) ? kRed : kWhite; });
    Choose(L"Sunset");
    ASSERT_EQ(C::ramp_type_index(), C::kRampRadial);
    ASSERT_EQ(Play("bucket.txt",
                   "new_tool 30\n"
                   "paint_bucket_options_5 layer 0 with 1 tolerance 0 feather 0 antialias 0\n"
                   "paint_bucket_click_3 x 12 y 58\n"),
              "");
    // The end of the bottom bar's runs (x 70, rows 50..59) is the farthest point.
    const double farthest = std::hypot(70 - 12, 60 - 58);
    EXPECT_NEAR(C::GradientRamp().maxlength / 65536.0, farthest, farthest * 0.04);
    EXPECT_TRUE(NearEntry(Pixel(doc, 12, 58), 0, 2));
    // The bar's last pixels are close to the end of the ramp; the top of the
    // L, nearer the click, short of it.
    for (int y = 50; y < 60; ++y)
        EXPECT_TRUE(NearEntry(Pixel(doc, 69, y), 4096.0 * std::hypot(69 - 12, y - 58) / farthest, 160)) << y;
    EXPECT_TRUE(NearEntry(Pixel(doc, 15, 10), 4096.0 * std::hypot(15 - 12, 10 - 58) / farthest, 160));
    EXPECT_EQ(Pixel(doc, 69, 10) & 0x00FFFFFFu, kWhite);
}

TEST_F(GradientRegions, AFillThroughAPixelSelectionSpreadsOverTheSelectedPixels) {
    // An oval selection, filled by the Fill command and by the bucket, on
    // the canvas and on a layer placed away from the canvas corner.
    struct Case {
        const char* name;
        bool on_layer;
        const char* lines;
    };
    const Case cases[] = {
        {"fill on the canvas", false, "fill with 1\n"},
        {"bucket on the canvas", false,
         "new_tool 30\npaint_bucket_options_5 layer 0 with 1 tolerance 0 feather 0 antialias 0\n"
         "paint_bucket_click_3 x 45 y 35\n"},
        // Last: the layer stays.
        {"fill on a layer", true, "fill with 1\n"},
    };
    const Rect oval{15, 20, 55, 70};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Paint(doc, [](int, int) { return kWhite; });
        Picture::layer* l = k.on_layer ? OffsetLayer(7, 4) : nullptr;
        Picture::picture* target = l ? static_cast<Picture::picture*>(l) : doc;
        ASSERT_TRUE(Selection::make_oval_selection(doc, oval, Selection::kNew, false, false));
        const short dh = l ? l->h : 0, dv = l ? l->v : 0;
        const Inside selected = [&](int x, int y) {
            const int cx = x + dh, cy = y + dv;
            if (cx < 0 || cy < 0 || cx >= doc->width || cy >= doc->height) return false;
            return (Pixel(doc, cx, cy) >> 24) != 255;
        };
        Linear(45.0f);
        ASSERT_EQ(Play("fill.txt", k.lines), "");
        double lowest = 0, highest = 0;
        const int w = std::min<int>(target->width, doc->width - dh), h = std::min<int>(target->height, doc->height - dv);
        EXPECT_EQ(LinearMisses(target, selected, w, h, 45.0, &lowest, &highest), 0);
        EXPECT_LT(lowest, 40.0);
        EXPECT_GT(highest, 4000.0);
        ASSERT_EQ(Menu("MenuEdit|Undo"), "");
    }
}

TEST_F(GradientRegions, ALevelRampOverASlantedRegionLaysEachRowFromItsOwnStart) {
    // Equal runs, each band of rows starting further right: at angle 0 the
    // ramp is alike down the region, and each row's colours follow its own
    // columns, not those of the row laid before it. The region is a patch
    // of colour the bucket fills, or a selection filled or bucket-filled.
    const auto slanted = [](int x, int y) {
        const int band = (y - 10) / 5;
        return y >= 10 && band < 8 && x >= 10 + 7 * band && x < 40 + 7 * band;
    };
    const char* bucket = "new_tool 30\npaint_bucket_options_5 layer 0 with 1 tolerance 0 feather 0 antialias 0\n"
                         "paint_bucket_click_3 x 20 y 12\n";
    const struct {
        const char* name;
        bool selection;
        const char* lines;
    } cases[] = {
        // First, while no selection has been made.
        {"bucket over a patch of colour", false, bucket},
        {"fill through a selection", true, "fill with 1\n"},
        {"bucket in a selection", true, bucket},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Inside in = slanted;
        if (k.selection) {
            Paint(doc, [](int, int) { return kWhite; });
            for (short band = 0; band < 8; ++band) {
                const Rect r{short(10 + 5 * band), short(10 + 7 * band), short(15 + 5 * band), short(40 + 7 * band)};
                ASSERT_TRUE(Selection::make_rect_selection(doc, r, band == 0 ? Selection::kNew : Selection::kAdd, false));
            }
            in = [&](int x, int y) { return (Pixel(doc, x, y) >> 24) != 255; };
            for (int y = 0; y < doc->height; ++y)
                for (int x = 0; x < doc->width; ++x) ASSERT_EQ(in(x, y), slanted(x, y)) << x << "," << y;
        } else {
            Paint(doc, [&](int x, int y) { return slanted(x, y) ? kRed : kWhite; });
        }
        Linear(0.0f);
        ASSERT_EQ(Play("fill.txt", k.lines), "");
        double lowest = 0, highest = 0;
        EXPECT_EQ(LinearMisses(doc, in, doc->width, doc->height, 0.0, &lowest, &highest), 0);
        EXPECT_LT(lowest, 1.0);
        EXPECT_GT(highest, 4000.0);
        // Outside the region nothing changed.
        EXPECT_EQ(Pixel(doc, 9, 10) & 0x00FFFFFFu, kWhite);
        EXPECT_EQ(Pixel(doc, 40, 10) & 0x00FFFFFFu, kWhite);
        ASSERT_EQ(Menu("MenuEdit|Undo"), "");
    }
}

TEST_F(GradientRegions, AFillOfAnOffsetLayerRunsTheRampOverTheLayerItself) {
    // No selection: the Fill command fills the part of the layer on the
    // canvas; at angle 0 its first column takes entry 0 and its last the
    // entry just short of 4096, whatever the layer's position.
    Picture::layer* l = OffsetLayer(10, 5);
    ASSERT_NE(l, nullptr);
    Linear(0.0f);
    ASSERT_EQ(Play("fill.txt", "fill with 1\n"), "");
    const int w = std::min<int>(l->width, doc->width - 10), h = std::min<int>(l->height, doc->height - 5);
    for (int y : {0, h / 2, h - 1}) {
        SCOPED_TRACE(y);
        EXPECT_TRUE(NearEntry(Pixel(l, 0, y), 0, 2)) << std::hex << Pixel(l, 0, y);
        EXPECT_TRUE(NearEntry(Pixel(l, w - 1, y), 4096.0 * (w - 1) / w, 4)) << std::hex << Pixel(l, w - 1, y);
        EXPECT_TRUE(NearEntry(Pixel(l, w / 2, y), 2048.0, 4));
    }
}

} // namespace program_gradient_regions_test
