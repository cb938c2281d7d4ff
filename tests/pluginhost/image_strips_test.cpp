// Image strips against real documents: a filter's writes reach the layer
// only when its run succeeds, requests with bad rectangles or layouts are
// refused before a pixel moves, partial-plane writes keep the alpha, reads
// off the image give the fill, mask reads, buffer reuse, and building a
// picture from an acquired image.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

#include "layers/layers_fixture.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "plugins/host/image_strips.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

using namespace Zantiq::Orvella::Plugins::Host;
using Bytes = std::vector<uint8_t>;

class ImageStripsTest : public LayersTest {
protected:
    explicit ImageStripsTest(int width = 8, int height = 4) : kWidth(width), kHeight(height) {}
    void SetUp() override {
        LayersTest::SetUp();
        doc = Document(short(kHeight), short(kWidth));
        // Pixel (x, y): mask byte y, red x, green 10 * y, blue 200 (each byte
        // of them modulo 256).
        for (int y = 0; y < kHeight; ++y) {
            std::vector<unsigned> row(static_cast<size_t>(kWidth));
            for (int x = 0; x < kWidth; ++x)
                row[size_t(x)] = unsigned(y & 255) << 24 | unsigned(x & 255) << 16 | unsigned(10 * y & 255) << 8 | 200u;
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, kWidth, row.data()));
        }
        saved = pixels();
    }
    void TearDown() override {
        if (info.destroyStrips != nullptr) info.destroyStrips(&info);
        LayersTest::TearDown();
    }
    std::vector<unsigned> pixels() {
        std::vector<unsigned> all(size_t(kWidth * kHeight));
        for (int y = 0; y < kHeight; ++y)
            EXPECT_TRUE(tile_store::get_row(doc->pixel_db.get(), y, 0, kWidth, all.data() + y * kWidth));
        return all;
    }
    // A filter run on the document, reading its own pixels.
    void StartFilter() {
        clear_ImageInfo(&info);
        FilterStrips_FromImage__ConstructoR(&info, &state);
        state.picture = doc;
        state.inputImage = doc->pixel_db;
        state.outputImage = doc->pixel_db;
        ASSERT_EQ(info.lastCallBeforePlugin(&info), 0);
        ASSERT_EQ(info.lastCallBeforeStripLoop(&info), 0);
    }
    // A request for rows [top, bottom) and columns [left, right) in 3-byte RGB
    // (or with alpha in front for 4 bytes).
    void Ask(int slot, bool reading, int top, int left, int bottom, int right, int colBytes = 3) {
        sEntireImageInfo& b = info.stripBuffer;
        b.slot = slot;
        b.mode = kOrvImageModeRGB;
        b.width = right - left;
        b.height = bottom - top;
        b.bitsPerPixel = colBytes * 8;
        b.planes = colBytes;
        b.depth = 8;
        b.colBytes = colBytes;
        b.rowBytes = (right - left) * colBytes;
        b.planeBytes = 1;
        b.bounds[0] = top, b.bounds[1] = left, b.bounds[2] = bottom, b.bounds[3] = right;
        if (colBytes == 4) Set_colorCodes_To_ARGB(b.colorCodes);
        else Set_colorCodes_To_RGBA(b.colorCodes);
        info.planesList = sPlanesList{};
        for (int p = 0; p < colBytes; ++p) info.planesList.plane[info.planesList.count++] = b.colorCodes[p];
        info.isReading = reading;
    }
    const int kWidth, kHeight;
    Picture::canvas* doc = nullptr;
    std::vector<unsigned> saved;
    ImageInfo info;
    StripState state;
};

TEST_F(ImageStripsTest, FilterWritesReachTheLayerOnlyOnSuccess) {
    for (int32_t status : {kOrvImageUserAborted, int32_t{kOrvImageFailed}, int32_t{0}}) {
        StartFilter();
        Ask(kOrvImageSlotOutput, true, 1, 2, 3, 6);
        ASSERT_EQ(info.readOrWriteStrip(&info), 0);
        uint8_t* rgb = info.stripBuffer.baseAddr;
        EXPECT_EQ(rgb[0], 2);   // red of (2, 1)
        EXPECT_EQ(rgb[1], 10);  // green
        EXPECT_EQ(rgb[2], 200); // blue
        for (int i = 0; i < 2 * 4 * 3; ++i) rgb[i] = static_cast<uint8_t>(255 - rgb[i]);
        info.isReading = false; // planes 0 to 2 back: the alpha is kept
        ASSERT_EQ(info.readOrWriteStrip(&info), 0);
        EXPECT_EQ(pixels(), saved) << "written before the run ended";
        EXPECT_EQ(info.firstCallAfterStripLoop(&info, status), status);
        std::vector<unsigned> expected = saved;
        if (status == 0)
            for (int y = 1; y < 3; ++y)
                for (int x = 2; x < 6; ++x) expected[size_t(y * kWidth + x)] ^= 0x00FFFFFFu;
        EXPECT_EQ(pixels(), expected) << status;
        info.destroyStrips(&info);
        saved = pixels();
    }
}

// Rows written by one run, failed or not, never show in the next: its reads
// and its partial writes start from the image.
TEST_F(ImageStripsTest, EachRunStartsFromTheImage) {
    for (int32_t first : {int32_t{kOrvImageFailed}, int32_t{0}}) {
        StartFilter();
        Ask(kOrvImageSlotOutput, true, 0, 0, 4, 8, 4); // every row whole
        ASSERT_EQ(info.readOrWriteStrip(&info), 0);
        info.isReading = false;
        std::fill_n(info.stripBuffer.baseAddr, 4 * 8 * 4, uint8_t{7});
        ASSERT_EQ(info.readOrWriteStrip(&info), 0);
        ASSERT_EQ(info.firstCallAfterStripLoop(&info, first), first);
        info.destroyStrips(&info);
        saved = pixels();

        StartFilter();
        Ask(kOrvImageSlotOutput, true, 0, 0, 4, 8, 4);
        ASSERT_EQ(info.readOrWriteStrip(&info), 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                const unsigned w = saved[size_t(y * kWidth + x)];
                const uint8_t* px = info.stripBuffer.baseAddr + (y * 8 + x) * 4;
                EXPECT_EQ(Bytes(px, px + 4), (Bytes{uint8_t(~(w >> 24)), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w)}))
                    << first << " read " << x << "," << y;
            }
        info.destroyStrips(&info);

        StartFilter();
        Ask(kOrvImageSlotOutput, true, 0, 2, 1, 5, 4); // the plug-in's buffer
        ASSERT_EQ(info.readOrWriteStrip(&info), 0);
        Ask(kOrvImageSlotOutput, false, 1, 2, 2, 5, 4); // part of a row not read
        info.stripBuffer.baseAddr = reinterpret_cast<uint8_t*>(*state.pluginBufferHandles[1]);
        std::fill_n(info.stripBuffer.baseAddr, 3 * 4, uint8_t{9});
        ASSERT_EQ(info.readOrWriteStrip(&info), 0);
        ASSERT_EQ(info.firstCallAfterStripLoop(&info, 0), 0);
        std::vector<unsigned> expected = saved;
        for (int x = 2; x < 5; ++x) expected[size_t(kWidth + x)] = 0xF6090909u;
        EXPECT_EQ(pixels(), expected) << first;
        info.destroyStrips(&info);
        saved = pixels();
    }
}

// The output read after the input read of the same rectangle shows the
// image, and once rows of it are written, the written rows.
TEST_F(ImageStripsTest, OutputReadsShowTheRowsWritten) {
    StartFilter();
    const auto read = [&](int slot) {
        Ask(slot, true, 0, 0, 3, 8, 4);
        EXPECT_EQ(info.readOrWriteStrip(&info), 0);
        return Bytes(info.stripBuffer.baseAddr, info.stripBuffer.baseAddr + 3 * 8 * 4);
    };
    Bytes image = read(kOrvImageSlotInput);
    EXPECT_EQ(image[(1 * 8 + 3) * 4 + 1], 3); // red of (3, 1)
    EXPECT_EQ(read(kOrvImageSlotOutput), image);

    Ask(kOrvImageSlotOutput, true, 1, 2, 2, 6, 4);
    ASSERT_EQ(info.readOrWriteStrip(&info), 0);
    info.isReading = false;
    std::fill_n(info.stripBuffer.baseAddr, 4 * 4, uint8_t{9});
    ASSERT_EQ(info.readOrWriteStrip(&info), 0);
    EXPECT_EQ(read(kOrvImageSlotInput), image) << "the input is the image until the run ends";
    for (int x = 2; x < 6; ++x) std::fill_n(image.begin() + (8 + x) * 4, 4, uint8_t{9});
    EXPECT_EQ(read(kOrvImageSlotOutput), image);
}

// A picture of several tiles each way (240 pixels a side), filtered in bands
// whose rows and columns cross the tiles' edges.
class ImageStripsAcrossTilesTest : public ImageStripsTest {
protected:
    ImageStripsAcrossTilesTest() : ImageStripsTest(500, 560) {}
    // The 3-byte pixels the image holds over [top, bottom) x [left, right),
    // white off the image.
    Bytes ImageRGB(int top, int left, int bottom, int right) const {
        Bytes rgb;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const bool inside = x >= 0 && x < kWidth && y >= 0 && y < kHeight;
                const unsigned w = inside ? saved[size_t(y * kWidth + x)] : 0xFFFFFFFFu;
                rgb.insert(rgb.end(), {uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w)});
            }
        return rgb;
    }
    Bytes Read(int slot, int top, int left, int bottom, int right) {
        Ask(slot, true, top, left, bottom, right);
        EXPECT_EQ(info.readOrWriteStrip(&info), 0);
        const size_t size = size_t(bottom - top) * size_t(right - left) * 3;
        return Bytes(info.stripBuffer.baseAddr, info.stripBuffer.baseAddr + size);
    }
};

// Each band's input and output read the image; written bands go back whole,
// the bands between them stay as they were, and an input read after a write
// still shows the image until the run ends.
TEST_F(ImageStripsAcrossTilesTest, BandsAcrossTilesWriteBackOnlyTheirRows) {
    struct Band {
        int top, left, bottom, right;
        bool written;
    } const bands[] = {
        {0, 0, 64, 500, true},      {64, 0, 128, 500, false}, {128, 0, 250, 500, true},
        {250, 100, 390, 430, true}, {390, 0, 560, 500, true},
    };
    StartFilter();
    std::vector<unsigned> expected = saved;
    for (const Band& b : bands) {
        const Bytes image = ImageRGB(b.top, b.left, b.bottom, b.right);
        EXPECT_EQ(Read(kOrvImageSlotInput, b.top, b.left, b.bottom, b.right), image) << "input at row " << b.top;
        EXPECT_EQ(Read(kOrvImageSlotOutput, b.top, b.left, b.bottom, b.right), image) << "output at row " << b.top;
        if (!b.written) continue;
        for (size_t i = 0; i < image.size(); ++i) info.stripBuffer.baseAddr[i] = uint8_t(~image[i]);
        info.isReading = false;
        ASSERT_EQ(info.readOrWriteStrip(&info), 0) << b.top;
        EXPECT_EQ(Read(kOrvImageSlotInput, b.top, b.left, b.bottom, b.right), image) << "input after the write";
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = b.left; x < b.right; ++x) expected[size_t(y * kWidth + x)] ^= 0x00FFFFFFu;
    }
    // Over the corners of the image: white where there is no image.
    EXPECT_EQ(Read(kOrvImageSlotInput, 540, 490, 570, 505), ImageRGB(540, 490, 570, 505));
    EXPECT_EQ(Read(kOrvImageSlotInput, -5, -3, 10, 250), ImageRGB(-5, -3, 10, 250));
    EXPECT_EQ(pixels(), saved) << "written before the run ended";
    ASSERT_EQ(info.firstCallAfterStripLoop(&info, 0), 0);
    EXPECT_EQ(pixels(), expected);
}

TEST_F(ImageStripsTest, BadRequestsAreRefusedBeforeAPixelMoves) {
    struct Case {
        const char* what;
        std::function<void(ImageInfo&)> spoil;
    } const cases[] = {
        {"rows shorter than the columns", [](ImageInfo& i) { i.stripBuffer.rowBytes = 5; }},
        // Four columns of 3 bytes reach 10 bytes into a row.
        {"a row a byte short of its columns", [](ImageInfo& i) { i.stripBuffer.rowBytes = 9; }},
        {"bits of two planes", [](ImageInfo& i) {
             i.stripBuffer.bitsPerPixel = 1;
             i.stripBuffer.planes = 2;
         }},
        {"no row step", [](ImageInfo& i) { i.stripBuffer.rowBytes = 0; }},
        {"negative column step", [](ImageInfo& i) { i.stripBuffer.colBytes = -3; }},
        {"plane step past the buffer", [](ImageInfo& i) { i.stripBuffer.planeBytes = 1000; }},
        {"no depth", [](ImageInfo& i) { i.stripBuffer.bitsPerPixel = 0; }},
        {"17 planes", [](ImageInfo& i) { i.stripBuffer.planes = 17; }},
        {"17 planes listed", [](ImageInfo& i) { i.planesList.count = 17; }},
        {"negative planes listed", [](ImageInfo& i) { i.planesList.count = -1; }},
        {"unknown slot", [](ImageInfo& i) { i.stripBuffer.slot = 3; }},
        {"beyond 16 bits", [](ImageInfo& i) { i.stripBuffer.bounds[2] = 70000; }},
        {"below 16 bits", [](ImageInfo& i) { i.stripBuffer.bounds[1] = INT_MIN; }},
        {"indexed destination", [](ImageInfo& i) { i.stripBuffer.mode = kOrvImageModeIndexed; }},
    };
    for (bool reading : {true, false}) {
        for (const Case& c : cases) {
            StartFilter();
            Ask(kOrvImageSlotOutput, true, 0, 0, 2, 4);
            ASSERT_EQ(info.readOrWriteStrip(&info), 0); // the host's buffer for the slot
            Bytes before(info.stripBuffer.baseAddr, info.stripBuffer.baseAddr + 24);
            info.isReading = reading;
            c.spoil(info);
            EXPECT_EQ(info.readOrWriteStrip(&info), kOrvImageFailed) << c.what << (reading ? " read" : " write");
            info.stripBuffer.baseAddr = reinterpret_cast<uint8_t*>(*state.pluginBufferHandles[1]);
            EXPECT_EQ(Bytes(info.stripBuffer.baseAddr, info.stripBuffer.baseAddr + 24), before) << c.what;
            EXPECT_EQ(info.firstCallAfterStripLoop(&info, 0), 0);
            EXPECT_EQ(pixels(), saved) << c.what;
            info.destroyStrips(&info);
        }
    }
    // A write from memory the host did not hand out.
    StartFilter();
    Bytes own(24, 0);
    Ask(kOrvImageSlotOutput, false, 0, 0, 2, 4);
    info.stripBuffer.baseAddr = own.data();
    EXPECT_EQ(info.readOrWriteStrip(&info), kOrvImageFailed);
    info.stripBuffer.baseAddr = nullptr;
    EXPECT_EQ(info.readOrWriteStrip(&info), kOrvImageFailed);
}

TEST_F(ImageStripsTest, ReadsFetchOnceAndFillOffTheImage) {
    StartFilter();
    Ask(kOrvImageSlotInput, true, 0, 0, 0, 4);
    EXPECT_EQ(info.readOrWriteStrip(&info), 0); // empty: nothing
    EXPECT_EQ(state.imageFetches, 0);

    Ask(kOrvImageSlotInput, true, 1, -4, 2, 10, 4);
    ASSERT_EQ(info.readOrWriteStrip(&info), 0);
    const uint8_t* argb = info.stripBuffer.baseAddr;
    for (int i = 0; i < 14; ++i) {
        const bool inside = i >= 4 && i < 12;
        const Bytes expected = inside ? Bytes{254, uint8_t(i - 4), 10, 200} : Bytes{0, 255, 255, 255};
        EXPECT_EQ(Bytes(argb + i * 4, argb + i * 4 + 4), expected) << i;
    }
    EXPECT_EQ(state.imageFetches, 1);
    info.planesList.count = 1; // same rectangle, other planes: no second fetch
    info.planesList.plane[0] = 2;
    ASSERT_EQ(info.readOrWriteStrip(&info), 0);
    EXPECT_EQ(state.imageFetches, 1);

    Ask(kOrvImageSlotMask, true, 2, 0, 3, 2, 4);
    ASSERT_EQ(info.readOrWriteStrip(&info), 0);
    EXPECT_EQ(Bytes(info.stripBuffer.baseAddr, info.stripBuffer.baseAddr + 8),
              (Bytes{253, 253, 253, 253, 253, 253, 253, 253}));
}

TEST_F(ImageStripsTest, AllPlanesWrittenWithoutReadingAndBuffersReused) {
    StartFilter();
    Ask(kOrvImageSlotOutput, true, 0, 0, 2, 8, 4);
    ASSERT_EQ(info.readOrWriteStrip(&info), 0);
    const int fetches = state.imageFetches;
    Ask(kOrvImageSlotOutput, false, 2, 0, 4, 8, 4); // all four planes, new rectangle
    info.stripBuffer.baseAddr = reinterpret_cast<uint8_t*>(*state.pluginBufferHandles[1]);
    std::fill_n(info.stripBuffer.baseAddr, 64, uint8_t{7});
    ASSERT_EQ(info.readOrWriteStrip(&info), 0);
    EXPECT_EQ(state.imageFetches, fetches);
    ASSERT_EQ(info.firstCallAfterStripLoop(&info, 0), 0);
    EXPECT_EQ(pixels()[size_t(3 * kWidth)], 0xF8070707u);

    // Plug-in buffers: 100 rows after 200 reuse it; 300 replace it.
    char** kept = nullptr;
    for (int rows : {200, 100, 300}) {
        Ask(kOrvImageSlotInput, true, 0, 0, 1, 4);
        info.stripBuffer.height = rows;
        ASSERT_EQ(info.readOrWriteStrip(&info), 0);
        if (rows == 100) EXPECT_EQ(state.pluginBufferHandles[0], kept);
        if (rows == 300) EXPECT_EQ(state.pluginBufferRows[0], 300);
        kept = state.pluginBufferHandles[0];
    }
}

// A write's plane list may name codes a host pixel has no plane for (below
// 0, 4 and up) after its four planes: they are passed over, the four planes
// still count as written whole, and nothing is read or written beside them.
TEST_F(ImageStripsTest, PlaneCodesOutsideTheHostPixelArePassedOver) {
    StartFilter();
    Ask(kOrvImageSlotOutput, true, 0, 0, 1, 8, 4);
    ASSERT_EQ(info.readOrWriteStrip(&info), 0);
    const int fetches = state.imageFetches;
    Ask(kOrvImageSlotOutput, false, 1, 0, 2, 8, 4);
    for (int16_t code : {int16_t{4}, int16_t{-1}, int16_t{5}, int16_t{15}, int16_t{32767}, int16_t{-32768}})
        info.planesList.plane[info.planesList.count++] = code;
    info.stripBuffer.baseAddr = reinterpret_cast<uint8_t*>(*state.pluginBufferHandles[1]);
    std::fill_n(info.stripBuffer.baseAddr, 32, uint8_t{7});
    ASSERT_EQ(info.readOrWriteStrip(&info), 0);
    EXPECT_EQ(state.imageFetches, fetches) << "four planes written whole need no read";
    ASSERT_EQ(info.firstCallAfterStripLoop(&info, 0), 0);
    std::vector<unsigned> expected = saved;
    for (int x = 0; x < kWidth; ++x) expected[size_t(kWidth + x)] = 0xF8070707u;
    EXPECT_EQ(pixels(), expected);
}

// A filter on a layer placed away from the canvas's corner (a moved layer,
// or one grown up and left): the image's pixel (x, y) is the layer's
// (x - h, y - v), so a write reaches rows and columns the layer has no
// pixels for. Those are passed over; the rest reach the layer, and the run
// succeeds.
TEST_F(ImageStripsTest, AFilterOnAPlacedLayerWritesThePixelsTheLayerHas) {
    const int W = 4, H = 2;
    struct Case {
        int h, v;
    } const cases[] = {{2, 1}, {-1, -1}, {0, 0}, {-3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.h << ", " << c.v);
        Picture::layer* l = Picture::make_picture_scrap(H, W, 0xFF000000u, false);
        ASSERT_NE(l, nullptr);
        l->kind = Picture::kCruiserImage;
        l->h = int16_t(c.h), l->v = int16_t(c.v);
        l->bounds = Rect{int16_t(c.v), int16_t(c.h), int16_t(c.v + H), int16_t(c.h + W)};
        clear_ImageInfo(&info);
        FilterStrips_FromImage__ConstructoR(&info, &state);
        state.picture = doc;
        state.inputImage = l->pixel_db;
        state.outputImage = l->pixel_db;
        ASSERT_EQ(info.lastCallBeforePlugin(&info), 0);
        ASSERT_EQ(info.lastCallBeforeStripLoop(&info), 0);
        ASSERT_EQ(info.entireImage.width, W);
        ASSERT_EQ(info.entireImage.height, H);
        Ask(kOrvImageSlotOutput, true, 0, 0, H, W, 4);
        ASSERT_EQ(info.readOrWriteStrip(&info), 0);
        info.isReading = false;
        std::fill_n(info.stripBuffer.baseAddr, W * H * 4, uint8_t{7});
        EXPECT_EQ(info.readOrWriteStrip(&info), 0);
        EXPECT_EQ(info.firstCallAfterStripLoop(&info, 0), 0);
        info.destroyStrips(&info);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const int ix = x + c.h, iy = y + c.v; // the image's pixel over it
                const bool written = ix >= 0 && ix < W && iy >= 0 && iy < H;
                unsigned word = 0;
                EXPECT_TRUE(tile_store::get_row(l->pixel_db.get(), y, x, 1, &word));
                EXPECT_EQ(word, written ? 0xF8070707u : 0xFF000000u) << x << ", " << y;
            }
        dispose_picture_scrap(l);
    }
}

TEST_F(ImageStripsTest, BuildingAPicture) {
    // Grayscale cannot be built: every later write fails.
    clear_ImageInfo(&info);
    Build_Image_FromStrips__Constructor(&info, &state);
    info.entireImage.width = 4;
    info.entireImage.height = 2;
    info.stripBuffer.mode = kOrvImageModeGrayscale;
    EXPECT_EQ(info.lastCallBeforeStripLoop(&info), kOrvImageModeNotBuilt);
    EXPECT_EQ(state.builtMode, kOrvImageModeGrayscale);
    Bytes gray(24, 100);
    Ask(kOrvImageSlotOutput, false, 0, 0, 2, 4, 3);
    info.stripBuffer.baseAddr = gray.data();
    info.stripBuffer.mode = kOrvImageModeRGB;
    EXPECT_EQ(info.readOrWriteStrip(&info), kOrvImageNoImage);
    EXPECT_EQ(info.firstCallAfterStripLoop(&info, kOrvImageModeNotBuilt), kOrvImageModeNotBuilt);
    EXPECT_EQ(state.picture, nullptr); // disposed
    Picture::canvas* out = doc;
    EXPECT_EQ(info.handOverImage(&info, out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(info.saveCurrentImageAndStartNewImage(&info), kOrvImageFailed);
    info.destroyStrips(&info);

    // An RGB image written from the caller's buffer.
    StripState fresh;
    clear_ImageInfo(&info);
    Build_Image_FromStrips__Constructor(&info, &fresh);
    info.entireImage.width = 4;
    info.entireImage.height = 2;
    info.stripBuffer.mode = kOrvImageModeRGB;
    ASSERT_EQ(info.lastCallBeforeStripLoop(&info), 0);
    ASSERT_NE(fresh.picture, nullptr);
    Bytes rgb(24);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i);
    Ask(kOrvImageSlotOutput, false, 0, 0, 2, 4, 3);
    info.stripBuffer.baseAddr = rgb.data();
    ASSERT_EQ(info.readOrWriteStrip(&info), 0);
    unsigned word = 0;
    ASSERT_TRUE(tile_store::get_row(fresh.picture->pixel_db.get(), 1, 3, 1, &word));
    EXPECT_EQ(word, 0x00151617u); // pixel 7: bytes 21, 22, 23, opaque
    EXPECT_EQ(info.firstCallAfterStripLoop(&info, 0), 0);
    info.destroyStrips(&info); // never handed over: disposed
    EXPECT_EQ(fresh.picture, nullptr);
    info = ImageInfo{};
}

TEST_F(ImageStripsTest, ExportReadsTheCompositedDocumentIntoTheCallersBuffer) {
    clear_ImageInfo(&info);
    ExtractStripsToExternalBuffer_FromImage__ConstructoR(&info, &state);
    state.picture = doc;
    state.inputImage = doc->pixel_db;
    ASSERT_EQ(info.lastCallBeforePlugin(&info), 0);
    EXPECT_EQ(info.entireImage.width, kWidth);
    EXPECT_EQ(info.entireImage.height, kHeight);
    ASSERT_EQ(info.lastCallBeforeStripLoop(&info), 0);
    Bytes own(size_t(kWidth) * 4, 0);
    Ask(kOrvImageSlotInput, true, 2, 0, 3, kWidth, 4);
    info.stripBuffer.baseAddr = nullptr;
    EXPECT_EQ(info.readOrWriteStrip(&info), kOrvImageFailed); // no buffer given
    info.stripBuffer.baseAddr = own.data();
    ASSERT_EQ(info.readOrWriteStrip(&info), 0);
    Bytes expected;
    std::vector<unsigned> composited(size_t(kWidth), 0u);
    ASSERT_TRUE(
        Registered<Picture::ILayersModel>::get().pb_get_composited(doc, 2, 0, kWidth, composited.data()));
    for (unsigned w : composited)
        expected.insert(expected.end(), {uint8_t(~(w >> 24)), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w)});
    EXPECT_EQ(own, expected);
    EXPECT_EQ(own[4 + 1], 1); // red of column 1
    EXPECT_EQ(info.firstCallAfterStripLoop(&info, 0), 0);
    EXPECT_EQ(info.stripBuffer.baseAddr, own.data()); // the caller's stays
}

TEST(ImageStripRoutines, CodesRectanglesAndKeys) {
    int16_t codes[16] = {};
    Set_colorCodes_To_BGRA(codes);
    EXPECT_EQ((std::vector<int16_t>(codes, codes + 4)), (std::vector<int16_t>{2, 1, 0, 3}));
    Set_colorCodes_To_Unity(codes);
    EXPECT_EQ(codes[15], 15);
    EXPECT_EQ(GetHostSig(), 0x3842494Du);
    const int32_t empty[4] = {0, 5, 3, 5}, full[4] = {0, 0, 1, 1};
    EXPECT_TRUE(EmptyRect_piPB(empty));
    EXPECT_FALSE(EmptyRect_piPB(full));
    EXPECT_TRUE(is_user_cancel_keys(true, false, false));
    EXPECT_TRUE(is_user_cancel_keys(false, true, true));
    EXPECT_FALSE(is_user_cancel_keys(false, false, true));
}

} // namespace
