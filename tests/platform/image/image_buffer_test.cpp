// Tests of image buffers and pixel views: creation, the whole-buffer pixel
// passes with their exact formulas, cropping, copies, lock counts and the
// views' clipped fills and lines.
#include "platform/services/app_services.h"
#include "platform/image/image_buffer.h"

#include <gtest/gtest.h>

#include <vector>
#include "support/test_support.h"

using Zantiq::Orvella::Platform::ImageBuffer;
using Zantiq::Orvella::Platform::PixelBuffer;

namespace {

// Records what the image buffers ask the memory service for.
class RecordingServices final : public Zantiq::Orvella::Framework::ICombinedServices {
public:
    ::Rect getMainMonitorRect(bool) override { return ::Rect{0, 0, 100, 100}; }
    void adjustRectForScrollBars(Zantiq::Orvella::Platform::Rect&) const override {}
    bool memoryPrepare(unsigned long bytes) override {
        requests.push_back(bytes);
        return true;
    }
    std::vector<unsigned long> requests;
};

// The result is a copy, so later changes to the buffer don't reach it. A buffer without pixels
// gives an empty vector even when its width and height are not zero.
std::vector<unsigned int> BufferWords(const ImageBuffer& b) {
    return b.pixels ? std::vector<unsigned int>(b.pixels, b.pixels + b.width * b.height) : std::vector<unsigned int>();
}

// A buffer of w x h words, each holding its index.
ImageBuffer Numbered(unsigned long w, unsigned long h) {
    // The word at column x, row y is y * w + x, so after a crop or a dump each value tells which
    // pixel it came from. In a 5 x 4 buffer, column 1 of row 2 holds 11.
    ImageBuffer b;
    b.makeSolidPicture(w, h, 0);
    for (unsigned long i = 0; i < w * h; ++i) b.pixels[i] = (unsigned int)i;
    return b;
}

// Counts the pixels of the buffer holding the word.
int CountWord(const ImageBuffer& b, unsigned int word) {
    int n = 0;
    for (unsigned int w : BufferWords(b)) n += w == word;
    return n;
}

} // namespace

TEST(ImageBuffer, CreationAndEmptySizes) {
    ImageBuffer b;
    b.makeBlankPicture(2, 2);
    EXPECT_EQ(BufferWords(b), std::vector<unsigned int>(4, 0xFFFFFFFFu));
    // One zero side is enough to empty the buffer: the height of 5 is dropped too, and the earlier
    // 2 x 2 pixels are let go.
    b.makeBlankPicture(0, 5);
    EXPECT_EQ(b.width, 0u);
    EXPECT_EQ(b.height, 0u);
    EXPECT_EQ(b.pixels, nullptr);
    b.makeSolidPicture(3, 1, 0x12345678u);
    EXPECT_EQ(BufferWords(b), std::vector<unsigned int>(3, 0x12345678u));
    b.releaseMemory();
    EXPECT_EQ(b.width, 0u);
    EXPECT_EQ(b.pixels, nullptr);
}

TEST(ImageBuffer, PixelMemoryIsPreparedWithTheServices) {
    RecordingServices services;
    // Declared after the recorder, so it is destroyed first and the slot never outlives the object
    // it points to.
    orvella_test::ScopedSlot<Zantiq::Orvella::Framework::AppServicesSlot> restoreAppServices(&services);
    ImageBuffer b;
    b.makeBlankPicture(3, 5);
    ImageBuffer copy(b);
    Zantiq::Orvella::Framework::AppServicesSlot::set(nullptr);
    // 3 x 5 pixels of 4 bytes are 60 bytes, asked for once by the creation and once more by the
    // copy constructor.
    EXPECT_EQ(services.requests, (std::vector<unsigned long>{60, 60}));
}

TEST(ImageBuffer, UnobtainableMemoryLeavesSizesWithoutPixels) {
    // A byte count that does not fit in memory's address range.
    const unsigned long huge = 1ul << 31;
    ImageBuffer b;
    // 2^62 pixels of 4 bytes make 2^64 bytes, one more than the largest 64-bit number. Unlike a
    // zero size, a failed allocation keeps the requested width and height, so a non-zero size
    // doesn't prove that there are pixels.
    b.makeBlankPicture(huge, huge);
    EXPECT_EQ(b.pixels, nullptr);
    EXPECT_EQ(b.width, huge);
    EXPECT_EQ(b.height, huge);
    b.desaturate();     // pixel operations do nothing without pixels
    b.dropTransparency();
    b.crop(1, 1);
    EXPECT_EQ(b.width, huge);
    // Position 0, 0 lies within the recorded size, so the bounds check alone would let it through;
    // the missing pixels have to be noticed as well.
    EXPECT_EQ(b.getSinglePixel(0, 0), 0u);
    unsigned int out[4];
    EXPECT_FALSE(b.dumpPixels(out, 2, 2));
}

TEST(ImageBuffer, GetSinglePixelBounds) {
    ImageBuffer b = Numbered(3, 2);
    EXPECT_EQ(b.getSinglePixel(2, 1), 5u);
    EXPECT_EQ(b.getSinglePixel(1, 0), 1u);
    // Each coordinate is checked by itself. Going by the index alone, column 3 of row 0 would land
    // on word 3, the first pixel of row 1.
    EXPECT_EQ(b.getSinglePixel(3, 0), 0u);
    EXPECT_EQ(b.getSinglePixel(0, 2), 0u);
    EXPECT_EQ(ImageBuffer().getSinglePixel(0, 0), 0u);
}

TEST(ImageBuffer, RawPixelsAreConvertedFromARGB) {
    const unsigned int argb[2] = {0x80112233u, 0x00AABBCCu};
    ImageBuffer b;
    // Red and blue trade places while alpha and green stay: in a buffer word red is the lowest
    // byte and blue the third, the reverse of ARGB.
    b.fromRawPixels(2, 1, argb, 0);
    EXPECT_EQ(BufferWords(b), (std::vector<unsigned int>{0x80332211u, 0x00CCBBAAu}));
    // The bits of the last argument end up set in both words, so top bytes 0x80 and 0x00 alike
    // become 0xFF.
    b.fromRawPixels(2, 1, argb, 0xFF000000u);
    EXPECT_EQ(BufferWords(b), (std::vector<unsigned int>{0xFF332211u, 0xFFCCBBAAu}));
    // A null source leaves the buffer empty instead of keeping the pixels of the previous call.
    b.fromRawPixels(2, 1, nullptr, 0);
    EXPECT_EQ(b.pixels, nullptr);
}

TEST(ImageBuffer, InvertedAlphaRawPixelsCompositeOverWhite) {
    const unsigned int argb[3] = {0xFF000000u, 0x00FF0000u, 0x80000000u};
    ImageBuffer b;
    // Here a is 255 minus the top byte, so 0xFF means fully transparent and gives white, while
    // 0x00 keeps the red as it is. The resulting words are all opaque.
    b.fromRawPixelsInvertedAlpha(3, 1, argb);
    // a = 127 for the last: (0 x 127 + 255 x 128) / 255 = 128.
    EXPECT_EQ(BufferWords(b), (std::vector<unsigned int>{0xFFFFFFFFu, 0xFF0000FFu, 0xFF808080u}));
}

TEST(ImageBuffer, ScreeningWithAColour) {
    ImageBuffer b;
    b.makeSolidPicture(1, 1, 0x7F000000u);
    // Each channel becomes 255 - ((255 - pixel) x (255 - colour) >> 8). For two zeros that is 255
    // - (65025 >> 8) = 255 - 254 = 1, so black comes out as 1 rather than 0. The top byte 0x7F is
    // kept.
    b.makeColorized(0u); // black over black: the divisor is 256
    EXPECT_EQ(b.pixels[0], 0x7F010101u);
    b.makeSolidPicture(1, 1, 0x00FF8040u);
    // ARGB colour: red 0x80, green 0, blue 0xFF.
    b.makeColorized(0x008000FFu);
    // red 0x40: 255 - (191 x 127 >> 8) = 161; green 0x80: 255 - (127 x 255 >> 8) = 129; blue 0xFF stays.
    EXPECT_EQ(b.pixels[0], 0x00FF81A1u);
}

TEST(ImageBuffer, LayingABufferOver) {
    ImageBuffer base;
    // The three pixels take one case each: a transparent source, a transparent destination, and
    // opaque over opaque.
    base.makeSolidPicture(3, 1, 0xFF0000FFu);
    base.pixels[1] = 0x00123456u;
    ImageBuffer over;
    over.makeSolidPicture(3, 1, 0xFF00FF00u);
    over.pixels[0] = 0x00ABCDEFu; // top byte 0: leaves the pixel alone
    base.makeColorized(&over);
    EXPECT_EQ(base.pixels[0], 0xFF0000FFu);
    EXPECT_EQ(base.pixels[1], 0xFF00FF00u); // replaced where this buffer's top byte is 0
    EXPECT_EQ(base.pixels[2], 0xFF00FF00u); // opaque source over

    ImageBuffer small;
    small.makeSolidPicture(2, 1, 0xFF000000u);
    base.makeColorized(&small); // fewer pixels than this buffer: nothing happens
    EXPECT_EQ(base.pixels[2], 0xFF00FF00u);
}

TEST(ImageBuffer, BlendAndMixFormulas) {
    EXPECT_EQ(ImageBuffer::alphaBlendSrcOverDest(0xFF0000FFu, 0xFF00FF00u, 255), 0xFF00FF00u);
    EXPECT_EQ(ImageBuffer::alphaBlendSrcOverDest(0xFF0000FFu, 0xFF00FF00u, 0), 0xFF0000FFu);
    // The third argument weighs the source from 0 to 255: 255 x 128 / 255 = 128, or 0x80, in each
    // colour channel.
    EXPECT_EQ(ImageBuffer::alphaBlendSrcOverDest(0xFF000000u, 0xFFFFFFFFu, 128), 0xFF808080u);
    EXPECT_EQ(ImageBuffer::alphaBlendSrcOverDest(0, 0, 255), 0u);

    const unsigned int a = 0x11203040u, b = 0x22F0E0D0u;
    // The weight runs from 0 for the first colour to 65535 for the second, and both ends return
    // the colour exactly. The top bytes 0x11 and 0x22 are dropped and the result's top byte is 0.
    EXPECT_EQ(ImageBuffer::mixColors(a, b, 0), 0x00203040u);
    EXPECT_EQ(ImageBuffer::mixColors(a, b, 65535), 0x00F0E0D0u);
    EXPECT_EQ(ImageBuffer::mixColors(0x000000FFu, 0x00000000u, 65535), 0u);
    // (0 - 255) x 16384 + 0x3FFF = -4161537, shifted with rounding toward minus infinity: -128.
    EXPECT_EQ(ImageBuffer::mixColors(0x000000FFu, 0, 32768), 0x0000007Fu);
    // Rising from 0 the sum is (255 x 16384 + 0x3FFF) >> 15 = 127, the same 0x7F that the falling
    // case above reaches through 255 - 128.
    EXPECT_EQ(ImageBuffer::mixColors(0, 0x00FFFFFFu, 32768), 0x007F7F7Fu);
}

TEST(ImageBuffer, DesaturateAndDropTransparency) {
    ImageBuffer b;
    b.makeSolidPicture(3, 1, 0);
    b.pixels[0] = 0x800000FFu; // red
    b.pixels[1] = 0x8000FF00u; // green
    b.pixels[2] = 0x80FF0000u; // blue
    // The conversion works in place, so it runs on a copy and the coloured original can serve
    // again for the second call.
    ImageBuffer grey = b;
    grey.desaturate();
    // The grey levels are 76, 149 and 29, which fit the usual weights 0.299, 0.587 and 0.114 with
    // the fraction cut off: 255 x 0.587 = 149.7 gives 149. Without an argument the alpha 0x80 is
    // kept.
    EXPECT_EQ(BufferWords(grey), (std::vector<unsigned int>{0x804C4C4Cu, 0x80959595u, 0x801D1D1Du}));
    grey = b;
    // Given an argument, the method puts it in the top byte in place of the pixel's own alpha.
    grey.desaturate(0x20);
    EXPECT_EQ(grey.pixels[0], 0x204C4C4Cu);

    ImageBuffer t;
    t.makeSolidPicture(3, 1, 0);
    t.pixels[0] = 0x00123456u; // fully transparent: white
    t.pixels[1] = 0xFF123456u; // opaque: unchanged
    t.pixels[2] = 0x80000000u; // black at alpha 128
    t.dropTransparency();
    EXPECT_EQ(BufferWords(t), (std::vector<unsigned int>{0xFFFFFFFFu, 0xFF123456u, 0xFF808080u}));
}

TEST(ImageBuffer, CropKeepsTheCentre) {
    ImageBuffer b = Numbered(5, 4);
    // Comparing the address afterwards shows that a crop to a larger size leaves the very same
    // memory in place.
    const unsigned int* before = b.pixels;
    b.crop(9, 9);
    EXPECT_EQ(b.pixels, before);
    EXPECT_EQ(b.width, 5u);

    // The first row kept is (4 - 2) >> 1 = 1, so the words start at 1 x 5 = 5.
    b.crop(5, 2); // full width, the middle rows 1 and 2
    EXPECT_EQ(b.width, 5u);
    EXPECT_EQ(b.height, 2u);
    EXPECT_EQ(BufferWords(b), (std::vector<unsigned int>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));

    ImageBuffer c = Numbered(5, 5);
    c.lock();
    // The sides are limited separately: a height of 9 exceeds the 5 rows and keeps them all, while
    // the width still shrinks to 2. A crop that takes effect also clears the lock set above.
    c.crop(2, 9); // columns from (5 - 2) >> 1 = 1
    EXPECT_EQ(c.width, 2u);
    EXPECT_EQ(c.height, 5u);
    EXPECT_EQ(BufferWords(c), (std::vector<unsigned int>{1, 2, 6, 7, 11, 12, 16, 17, 21, 22}));
    EXPECT_FALSE(c.locked());
}

TEST(ImageBuffer, CopiesAreIndependent) {
    ImageBuffer b = Numbered(2, 2);
    b.lock();
    ImageBuffer copy(b);
    EXPECT_EQ(BufferWords(copy), BufferWords(b));
    EXPECT_NE(copy.pixels, b.pixels);
    EXPECT_FALSE(copy.locked());

    // The clone is a heap object that the caller has to delete, also when the source is empty and
    // the clone has no pixels.
    ImageBuffer* cloned = b.clone();
    EXPECT_EQ(BufferWords(*cloned), BufferWords(b));
    EXPECT_NE(cloned->pixels, b.pixels);
    delete cloned;

    ImageBuffer assigned;
    assigned.makeBlankPicture(7, 7);
    assigned = b;
    EXPECT_EQ(assigned.width, 2u);
    EXPECT_EQ(BufferWords(assigned), BufferWords(b));
    const auto& same = assigned;
    assigned = same; // self-assignment keeps the pixels
    EXPECT_EQ(BufferWords(assigned), BufferWords(b));
    assigned = ImageBuffer();
    EXPECT_EQ(assigned.pixels, nullptr);
    EXPECT_EQ(assigned.width, 0u);

    ImageBuffer empty;
    ImageBuffer* emptyClone = empty.clone();
    EXPECT_EQ(emptyClone->pixels, nullptr);
    delete emptyClone;
}

TEST(ImageBuffer, ViewsCountAsLocks) {
    ImageBuffer b;
    b.makeBlankPicture(4, 4);
    {
        // Each live view holds one lock on its buffer, and copying a view adds another, so two
        // views give a count of 2.
        PixelBuffer first = b.accessPixels();
        PixelBuffer second(first);
        EXPECT_EQ(b.lockCount, 2);
        ImageBuffer other;
        other.makeBlankPicture(1, 1);
        PixelBuffer third(&other);
        third = first; // counts move from other to b
        EXPECT_EQ(b.lockCount, 3);
        EXPECT_EQ(other.lockCount, 0);
        // Both views belong to b, so exchanging them leaves its count at 3.
        third.swap(second);
        EXPECT_EQ(b.lockCount, 3);
        ImageBuffer source;
        source.makeBlankPicture(2, 2);
        // The assignment resets the count to 0 although three views are still alive. Their
        // destructors will each take one off, which is why the count is put back to 3 below and
        // ends at 0 after the block.
        b = source; // assignment ends the views' validity
        EXPECT_FALSE(b.locked());
        b.lockCount = 3; // the views still decrement as they go
    }
    EXPECT_EQ(b.lockCount, 0);

    ImageBuffer x, y;
    x.lock();
    // Making a picture leaves the lock count alone, unlike assignment or an effective crop. The
    // swap then hands the count over together with the pixels.
    x.makeBlankPicture(1, 1);
    x.swap(y);
    EXPECT_EQ(y.lockCount, 1);
    EXPECT_EQ(x.lockCount, 0);
    EXPECT_EQ(x.pixels, nullptr);
    EXPECT_NE(y.pixels, nullptr);
}

TEST(ImageBuffer, ARGBCopies) {
    ImageBuffer b;
    b.makeSolidPicture(2, 1, 0x80332211u);
    auto words = b.getARGBPixels();
    ASSERT_TRUE(words);
    EXPECT_EQ(words.get()[0], 0x80112233u);
    EXPECT_EQ(words.get()[1], 0x80112233u);

    ImageBuffer small;
    small.makeSolidPicture(2, 2, 0x00000001u);
    std::vector<unsigned int> dst(16, 0);
    // A smaller picture is centred, starting at (4 - 2) / 2 = 1 in both directions, and the border
    // around it is written as opaque white. The zeros put in dst beforehand make an unwritten
    // border show.
    ASSERT_TRUE(small.dumpPixels(dst.data(), 4, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
            EXPECT_EQ(dst[y * 4 + x], inside ? 0x00010000u : 0xFFFFFFFFu) << x << "," << y;
        }

    ImageBuffer large = Numbered(4, 4);
    std::vector<unsigned int> quarter(4, 0);
    // A larger picture is cut from its top left corner, not from its centre as in a crop: words 0,
    // 1, 4 and 5 come out, each with its low byte moved to the red place of ARGB. A centred cut
    // would begin with word 5.
    ASSERT_TRUE(large.dumpPixels(quarter.data(), 2, 2));
    EXPECT_EQ(quarter, (std::vector<unsigned int>{0x00000000u, 0x00010000u, 0x00040000u, 0x00050000u}));
}

// Every test gets its own 12 x 12 buffer of zero words, so a pixel equal to kInk can only have
// been painted by that test.
class PixelViewTest : public testing::Test {
protected:
    void SetUp() override { buffer.makeSolidPicture(12, 12, 0); }
    int Painted() const { return CountWord(buffer, kInk); }
    // A position outside the buffer reads as 0 and so counts as not painted; a negative coordinate
    // turns into a huge unsigned one and falls under the same rule.
    bool At(int x, int y) const { return buffer.getSinglePixel((unsigned long)x, (unsigned long)y) == kInk; }

    static constexpr unsigned int kInk = 0xFF0000FFu;
    ImageBuffer buffer;
};

TEST_F(PixelViewTest, FillRectTakesCornersInAnyOrderAndIncludesBothEdges) {
    PixelBuffer view = buffer.accessPixels();
    // Columns 2 to 5 and rows 2 to 5, both ends included, make 4 x 4 = 16 pixels.
    view.fillRect(5, 5, 2, 2, kInk);
    EXPECT_EQ(Painted(), 16);
    EXPECT_TRUE(At(2, 2));
    EXPECT_TRUE(At(5, 5));
    EXPECT_FALSE(At(6, 5));
}

TEST_F(PixelViewTest, RectFormFillsRightColumnAndBottomRow) {
    PixelBuffer view = buffer.accessPixels();
    // The right and bottom edges are painted too, so the sides are 11 pixels long, not 10: 11 x 11
    // = 121.
    view.fillRect(::Rect{0, 0, 10, 10}, kInk);
    EXPECT_EQ(Painted(), 121);
    EXPECT_TRUE(At(10, 10));
}

TEST_F(PixelViewTest, ClippingAndOutsideRectangles) {
    PixelBuffer view = buffer.accessPixels();
    view.fillRect(20, 20, 30, 30, kInk);
    // The far corner -1, -1 is included in the rectangle but still lies outside, so clipping must
    // not pull it onto column 0 or row 0.
    view.fillRect(-5, -5, -1, -1, kInk);
    EXPECT_EQ(Painted(), 0);
    view.fillRect(-3, 10, 1, 40, kInk); // columns 0-1, rows 10-11
    EXPECT_EQ(Painted(), 4);
}

TEST_F(PixelViewTest, LinesAndOutlines) {
    PixelBuffer view = buffer.accessPixels();
    view.drawRect(0, 0, 0, 0, kInk);
    EXPECT_EQ(Painted(), 1);
    view.fill(0);
    // The 12 pixels of the rectangle less the 2 inside it, at columns 2 and 3 of row 2, leave 10.
    view.drawRect(1, 1, 4, 3, kInk); // 4 x 3 outline
    EXPECT_EQ(Painted(), 10);
    EXPECT_FALSE(At(2, 2));
    view.fill(0);
    view.drawRect(::Rect{1, 1, 3, 4}, kInk); // top 1, left 1, bottom 3, right 4
    EXPECT_EQ(Painted(), 10);
    view.fill(0);
    // The horizontal line takes its two columns first and then the row; the vertical one takes its
    // column first and then two rows. Ends may come in reverse order and are both painted: columns
    // 3 to 9 and rows 5 to 11 are 7 pixels each, and the lines don't cross.
    view.drawHLine(9, 3, 7, kInk);
    view.drawVLine(0, 11, 5, kInk);
    EXPECT_EQ(Painted(), 7 + 7);
    view.fill(kInk);
    EXPECT_EQ(Painted(), 144);
}

TEST(PixelView, EmptyViewsDrawNothing) {
    ImageBuffer empty;
    PixelBuffer view = empty.accessPixels();
    view.fill(1);
    view.fillRect(0, 0, 5, 5, 1);
    view.drawRect(0, 0, 5, 5, 1);
    // This view has no buffer at all, while the one above belongs to a buffer without pixels;
    // drawing has to cope with both.
    PixelBuffer none;
    none.fillRect(0, 0, 1, 1, 1);
    EXPECT_EQ(empty.pixels, nullptr);
}
