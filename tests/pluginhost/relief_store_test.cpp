// The filter brushes' store procedure over a small picture behind fake
// suites: each covered pixel of a dab becomes its own 3 x 3 neighbourhood
// (held to the picture's edges) filtered and blended back by its coverage,
// the opacity and the drawing mode; nothing outside the dab changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plugins/builtin/glow_print.h"
#include "plugins/builtin/relief_filters.h"
#include "plugins/builtin/relief_store.h"
#include "plugins/host/orvella_plugin_store.h"
#include "pluginhost/fake_pen_spans.h"

namespace relief_store_test {

// The sizes suit the dabs below: 23 columns are fewer than the widest pen's 31, so that dab
// crosses both sides at once, while 80 rows hold the 71-row pen whole, from row 4 up to row 75.
constexpr int kWidth = 23, kHeight = 80;

// The picture, the plane under it, and whether the suite offers rectangle
// reads and writes.
struct FakePicture {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kWidth * kHeight));
    std::vector<uint32_t> under = std::vector<uint32_t>(size_t(kWidth * kHeight));
    int32_t direction = 0;
};
// The suite entries are plain functions with no context argument, so they find the picture through
// this pointer. SetUp must set it before a store runs.
FakePicture* fake = nullptr;

// Bottom and right are exclusive, and an empty rectangle on the border counts as on the picture.
bool on_picture(int top, int left, int bottom, int right) {
    return top >= 0 && left >= 0 && top <= bottom && left <= right && bottom <= kHeight && right <= kWidth;
}
int32_t current_picture(XqzPicture* out) {
    *out = fake;
    return kXqzNoError;
}
int32_t picture_size(XqzPicture, int16_t* height, int16_t* width) {
    *height = kHeight;
    *width = kWidth;
    return kXqzNoError;
}
int32_t touch_canvas() { return kXqzNoError; }
int32_t touch_rect(const XqzRect*, XqzPicture, int16_t) { return kXqzNoError; }
int32_t get_row(XqzPicture, int8_t type, int16_t v, int16_t h, int16_t count, uint32_t* buffer) {
    EXPECT_TRUE(on_picture(v, h, v + 1, h + count)) << v << " " << h << " " << count;
    // The composite type reads the plane beneath, and any other type reads the picture itself.
    // Writes go only to the picture, so `under` stays as SetUp filled it.
    const auto& plane = type == kPictureLayerComposite ? fake->under : fake->pixels;
    std::memcpy(buffer, plane.data() + size_t(v * kWidth + h), size_t(count) * 4);
    return kXqzNoError;
}
int32_t put_row(XqzPicture, int8_t type, int16_t v, int16_t h, int16_t count, uint32_t* buffer) {
    EXPECT_EQ(type, kPictureLayerColor);
    EXPECT_TRUE(on_picture(v, h, v + 1, h + count)) << v << " " << h << " " << count;
    std::memcpy(fake->pixels.data() + size_t(v * kWidth + h), buffer, size_t(count) * 4);
    return kXqzNoError;
}
// One copy loop for both directions. The tile's rows are packed at the tile's own width, while the
// picture's rows are kWidth apart, so each row is copied separately.
int32_t tile(PictureTile* t, bool write) {
    EXPECT_TRUE(on_picture(t->top, t->left, t->bottom, t->right));
    const int width = t->right - t->left;
    for (int v = t->top; v < t->bottom; ++v) {
        uint32_t* at = fake->pixels.data() + size_t(v * kWidth + t->left);
        uint32_t* row = t->pixels + size_t((v - t->top) * width);
        // `write` swaps source and destination together: the tile goes into the picture when it is
        // set, the picture into the tile otherwise.
        std::memcpy(write ? at : row, write ? row : at, size_t(width) * 4);
    }
    return kXqzNoError;
}
int32_t get_tile(XqzPicture, int8_t type, PictureTile* t) {
    EXPECT_EQ(type, kPictureLayerColor);
    return tile(t, false);
}
int32_t put_tile(XqzPicture, int8_t type, PictureTile* t) {
    EXPECT_EQ(type, kPictureLayerColor);
    return tile(t, true);
}
int32_t allocate_block(int64_t size, void** out) {
    *out = std::malloc(size_t(size));
    return *out ? kXqzNoError : kXqzOutOfMemory;
}
int32_t dispose_block(void* block) {
    std::free(block);
    return kXqzNoError;
}

// The hot spot lands on `at`. A 7 x 9 pen has its hot spot at (3, 4), so at row 20, column 11 it
// covers rows 17 to 23 and columns 7 to 15, with 24 and 16 as the exclusive ends.
int32_t pen_rect(void* pen, XqzPoint at, XqzRect* out) {
    const auto* p = static_cast<const XqzPenHeader*>(pen);
    *out = XqzRect{int16_t(at.v - p->hot_spot_v), int16_t(at.h - p->hot_spot_h),
                   int16_t(at.v - p->hot_spot_v + p->height), int16_t(at.h - p->hot_spot_h + p->width)};
    return kXqzNoError;
}
int32_t stroke_direction() { return fake->direction; }
using fake_engine::clone_offsets;
using fake_engine::no_op;
using fake_engine::untyped;

// A pen of `height` x `width` with its hot spot in the middle and coverage
// that varies from pixel to pixel, some of it none.
struct Pen {
    std::vector<uint8_t> block;
    // One block holds the header and, directly behind it, one coverage byte per pixel, row after
    // row without padding. at() relies on this layout.
    Pen(int height, int width) : block(sizeof(XqzPenHeader) + size_t(height * width)) {
        const XqzPenHeader header{int16_t(height), int16_t(width), int16_t(height / 2), int16_t(width / 2)};
        std::memcpy(block.data(), &header, sizeof header);
        uint8_t* coverage = block.data() + sizeof header;
        // Every fifth pixel, from index 1, has no coverage; the others lie between 40 and 255, so
        // they fit a byte and are never 0. Index 0 gets 40, which lets the single-pixel pen still
        // change something.
        for (int i = 0; i < height * width; ++i) coverage[i] = i % 5 == 1 ? 0 : uint8_t(40 + (i * 37) % 216);
    }
    void* pen() { return block.data(); }
    uint8_t at(int row, int column) const {
        const auto* header = reinterpret_cast<const XqzPenHeader*>(block.data());
        return block[sizeof(XqzPenHeader) + size_t(row * header->width + column)];
    }
};

enum class Brush { graphic_print, blur, sharpen, relief, comb };

class ReliefStore : public testing::Test {
protected:
    // Also called by the test itself before each combination, so it must restore everything a
    // store or an earlier combination may have changed. It leaves picture.direction alone.
    void SetUp() override {
        fake = &picture;
        // A fixed seed gives the same picture on every run. The low bits of such a generator
        // repeat quickly, so the shift mixes higher bits into them.
        uint32_t seed = 12345;
        for (size_t i = 0; i < picture.pixels.size(); ++i) {
            seed = seed * 1103515245u + 12345u;
            picture.pixels[i] = seed ^ (seed >> 13);
            picture.under[i] = (seed * 2654435761u) ^ 0x5A5A5A5Au;
        }
        // Entries not assigned below stay null, so the fakes listed here are the only ones a store
        // can call.
        std::memset(&brush, 0, sizeof brush);
        brush.engine_procs11[0] = untyped(pen_rect);
        brush.engine_procs17[0] = untyped(stroke_direction);
        brush.engine_procs17[1] = untyped(no_op);
        brush.engine_procs17[2] = untyped(clone_offsets);
        brush.engine_procs17[3] = untyped(fake_engine::pen_spans);
        std::memset(&pictures, 0, sizeof pictures);
        pictures.GetCurrentPicture = current_picture;
        pictures.GetPictureSize = picture_size;
        pictures.TouchCanvas = touch_canvas;
        pictures.TouchRect = touch_rect;
        pictures.GetPictureRow = get_row;
        pictures.PutPictureRow = put_row;
        pictures.GetPictureTile = get_tile;
        pictures.PutPictureTile = put_tile;
        std::memset(&blocks, 0, sizeof blocks);
        blocks.AllocateBlock = allocate_block;
        blocks.DisposeBlock = dispose_block;
        // Both sets of suites point at members of this fixture, which is why TearDown has to clear
        // them before the fixture goes away.
        relief_store_suites = ReliefStoreSuites{&brush, &pictures, &blocks};
        glow_store_suites = relief_store_suites;
        std::memset(&state, 0, sizeof state);
        state.opacity_16447 = 12000;
        state.opacity_516 = 400;
    }
    void TearDown() override {
        relief_store_suites = ReliefStoreSuites{nullptr, nullptr, nullptr};
        glow_store_suites = relief_store_suites;
        fake = nullptr;
    }
    void store(Brush b, Pen& pen, XqzPoint at) {
        // The position is in 16.16 fixed point with the horizontal part first, the other way round
        // from XqzPoint, which holds v first.
        int position[2] = {at.h * 65536, at.v * 65536};
        switch (b) {
        case Brush::graphic_print: graphic_print_store(nullptr, pen.pen(), at, position, nullptr, &state); break;
        case Brush::blur: blur_store(nullptr, pen.pen(), at, position, nullptr, &state); break;
        case Brush::sharpen: sharpen_store(nullptr, pen.pen(), at, position, nullptr, &state); break;
        case Brush::relief: relief_store(nullptr, pen.pen(), at, position, nullptr, &state); break;
        case Brush::comb: comb_store(nullptr, pen.pen(), at, position, nullptr, &state); break;
        }
    }
    // The pixel (v, h) of `before` filtered from its neighbours, each held
    // to the picture.
    uint32_t filteredAt(Brush b, const std::vector<uint32_t>& before, int v, int h) const {
        uint32_t rows[3][3];
        for (int dv = 0; dv < 3; ++dv)
            for (int dh = 0; dh < 3; ++dh) {
                // At the top left pixel (0, 0) the rows read are 0, 0, 1 and the columns 0, 0, 1,
                // so the edge pixels repeat.
                const int y = std::clamp(v + dv - 1, 0, kHeight - 1), x = std::clamp(h + dh - 1, 0, kWidth - 1);
                rows[dv][dh] = before[size_t(y * kWidth + x)];
            }
        uint32_t out = 0;
        const int keep_top = state.write_mask == 0;
        switch (b) {
        case Brush::graphic_print: graphic_print_row(rows[0], rows[1], rows[2], 1, &out, nullptr); break;
        case Brush::blur: relief_filter_row(kReliefBlur, 0, keep_top, rows[0], rows[1], rows[2], 1, &out); break;
        case Brush::sharpen: relief_filter_row(kReliefSharpen, 0, keep_top, rows[0], rows[1], rows[2], 1, &out); break;
        case Brush::relief: relief_filter_row(kReliefEmboss, 0, keep_top, rows[0], rows[1], rows[2], 1, &out); break;
        case Brush::comb:
            relief_filter_row(kReliefComb, relief_comb_kernel(picture.direction), keep_top, rows[0], rows[1], rows[2],
                              1, &out);
            break;
        }
        return out;
    }
    FakePicture picture;
    XqzBrushSuite brush;
    XqzPictureSuite pictures;
    XqzBlockSuite blocks;
    XqzBrushState state;
};

// Every pixel of the dab against its own neighbourhood filtered and blended,
// for each brush, dabs inside the picture and over each of its edges, every
// drawing mode, with and without the write mask and the canvas beneath, a
// dab taller than the walk shares out among threads, and a picture suite
// without rectangle reads and writes.
TEST_F(ReliefStore, EachCoveredPixelIsItsNeighbourhoodFilteredAndBlendedBack) {
    // `v` and `h` are where the hot spot goes, not the dab's corner.
    struct Case {
        const char* what;
        int height, width;
        int16_t v, h;
    };
    const Case places[] = {
        {"inside", 7, 9, 20, 11},
        {"over the top left corner", 7, 9, 1, 2},
        {"over the bottom right corner", 7, 9, kHeight - 2, kWidth - 3},
        {"over the left and right edges", 5, 31, 30, 11},
        {"on the edge row and column", 6, 6, 0, 0},
        {"a single pixel", 1, 1, 40, 5},
        {"taller than the threads' share", 71, 8, 39, 14},
    };
    // Seven places, five brushes, three modes and eight flag values make 840 dabs. In `flags`, bit
    // 0 sets the write mask, bit 1 reads the plane beneath, and bit 2 takes the tile functions
    // away so that only the row functions remain.
    const Brush brushes[] = {Brush::graphic_print, Brush::blur, Brush::sharpen, Brush::relief, Brush::comb};
    for (const Case& place : places)
        for (Brush b : brushes)
            for (int mode = 1; mode <= 3; ++mode)
                for (int flags = 0; flags < 8; ++flags) {
                    SCOPED_TRACE(testing::Message() << place.what << ", brush " << int(b) << ", mode " << mode
                                                    << ", flags " << flags);
                    // Brings back the untouched picture and the tile functions that an earlier
                    // combination with bit 2 had set to null.
                    SetUp();
                    state.draw_mode = uint8_t(mode);
                    state.write_mask = flags & 1;
                    state.read_under = (flags >> 1) & 1;
                    if (flags & 4) {
                        pictures.GetPictureTile = nullptr;
                        pictures.PutPictureTile = nullptr;
                    }
                    // Gives each flag value its own stroke direction, 40000 up to 320000. In the
                    // expected values only the comb uses it, to choose its kernel.
                    picture.direction = 40000 * (flags + 1);
                    Pen pen(place.height, place.width);
                    // Expected pixels are filtered from this copy. A store that read neighbours it
                    // had already written back would differ from it.
                    const std::vector<uint32_t> before = picture.pixels;
                    store(b, pen, XqzPoint{place.v, place.h});
                    // The same corner that pen_rect gives, since the pen's hot spot is half its
                    // size rounded down.
                    const int top = place.v - place.height / 2, left = place.h - place.width / 2;
                    // Without the canvas beneath, the top byte that goes into the weight comes
                    // from the filtered pixel for four of the brushes, but from the unfiltered one
                    // for graphic_print.
                    const bool under_is_filtered = b != Brush::graphic_print;
                    const bool blend_top = b != Brush::graphic_print && state.write_mask;
                    int changed = 0;
                    for (int v = 0; v < kHeight; ++v)
                        for (int h = 0; h < kWidth; ++h) {
                            const size_t at = size_t(v * kWidth + h);
                            uint32_t expected = before[at];
                            const bool in_dab = v >= top && v < top + place.height && h >= left &&
                                                h < left + place.width;
                            // `in_dab` has to be tested first, because pen.at() does not check its
                            // arguments and would read outside the block. Pixels without coverage
                            // must keep their old value, like those outside the dab.
                            if (in_dab && pen.at(v - top, h - left) != 0) {
                                const uint32_t filtered = filteredAt(b, before, v, h);
                                const uint32_t below = state.read_under ? picture.under[at]
                                                                        : (under_is_filtered ? filtered : before[at]);
                                const int32_t weight =
                                    relief_store_weight(mode, pen.at(v - top, h - left), int32_t(below >> 24), &state);
                                expected = relief_store_blend(before[at], filtered, weight, blend_top);
                            }
                            // Counts real changes, so a combination where the expected picture
                            // equals the old one cannot pass unnoticed.
                            changed += picture.pixels[at] != before[at];
                            // Stops at the first wrong pixel instead of reporting up to 1840 of
                            // them for one dab.
                            ASSERT_EQ(picture.pixels[at], expected) << "at " << h << "," << v;
                        }
                    EXPECT_GT(changed, 0);
                }
    // The framework calls TearDown again after the test. That works because it only sets pointers
    // to null.
    TearDown();
}

// A dab wholly off the picture reads and writes nothing.
TEST_F(ReliefStore, ADabOffThePictureLeavesItAsItIs) {
    const std::vector<uint32_t> before = picture.pixels;
    state.draw_mode = 1;
    Pen pen(5, 5);
    // A 5 x 5 pen reaches 2 pixels before its hot spot and 3 past it, exclusive. At row -3 it ends
    // at row 0, and at kHeight + 2 it starts at row 80, so each dab lies right against the picture
    // without covering any of it.
    for (const XqzPoint at : {XqzPoint{-3, 10}, XqzPoint{10, -3}, XqzPoint{kHeight + 2, 4}, XqzPoint{4, kWidth + 2}}) {
        store(Brush::graphic_print, pen, at);
        store(Brush::blur, pen, at);
    }
    // Compared inside EXPECT_TRUE so that a failure does not print both pictures in full.
    EXPECT_TRUE(picture.pixels == before);
}

} // namespace relief_store_test
