// Pixel blocks in handles: making, the quick block, copies and their rules,
// fills that stay inside the block, pattern fills, pictures to blocks.
#include <cstring>

#include "picture/picture_create.h"
#include "picture/pixel_handles.h"
#include "picture/resampling_neighbour.h"
#include "picture_fixture.h"
#include "platform/classic/memory.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace {

// Checks the functions that make, fill, copy, resize and export pixel blocks held in handles. A
// block is an 8-byte rectangle header followed by its pixels row by row, four bytes a pixel or
// one. Tests make blocks through two helpers that also list them for disposal, then read and set
// single pixels through accessors that take the row width from the header. In a 32-bit pixel the
// top byte is a mask: 0 is fully covered, 255 absent.
class PixelHandlesTest : public PictureTest {
protected:
    void TearDown() override {
        for (char** block : mBlocks) DisposeHandle(block);
        // Releases the quick block even when a failed ASSERT ends a test early; a block left in
        // use would make the next test's request return null.
        Picture::dispose_quick_pic();
        PictureTest::TearDown();
    }
    // A 32-bit block with every pixel `value`, freed after the test.
    char** Block(short height, short width, unsigned int value) {
        char** b = Picture::make_new_pic(height, width);
        EXPECT_NE(b, nullptr);
        Rect all = {0, 0, height, width};
        Picture::fill_pic_rect(b, &all, value);
        mBlocks.push_back(b);
        return b;
    }
    char** Block8(short height, short width) {
        char** b = Picture::make_new_pic8(height, width);
        EXPECT_NE(b, nullptr);
        mBlocks.push_back(b);
        return b;
    }
    // The reference points into the handle's memory, so it holds only while the block is neither
    // disposed nor moved. Nothing checks x and y: the caller keeps them inside the header's
    // rectangle. In a block three wide, (2, 1) is index 1 * 3 + 2 = 5.
    static unsigned int& At(char** b, int x, int y) {
        Rect r;
        Picture::get_rect_from_pic(b, &r);
        return reinterpret_cast<unsigned int*>(*b + 8)[y * (r.right - r.left) + x];
    }
    // Rows have no padding: in a block seven wide, (6, 2) is index 20, the last of its 21 bytes.
    static unsigned char& At8(char** b, int x, int y) {
        Rect r;
        Picture::get_rect_from_pic(b, &r);
        return reinterpret_cast<unsigned char*>(*b + 8)[y * (r.right - r.left) + x];
    }
    // TearDown disposes these handles, so a test must not dispose a listed one itself or list it
    // twice.
    std::vector<char**> mBlocks;
};

TEST_F(PixelHandlesTest, NewBlocksCarryTheirHeader) {
    char** empty = Picture::make_new_pic(0, 5);
    ASSERT_NE(empty, nullptr);
    // A height of 0 is valid and leaves the header alone, which still records the width of 5.
    EXPECT_EQ(GetHandleSize(empty), 8);
    Rect r{};
    Picture::get_rect_from_pic(empty, &r);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.bottom, 0);
    EXPECT_EQ(r.right, 5);
    // Made without the helper, so it is not in mBlocks and must be freed here.
    DisposeHandle(empty);
    char** eight = Block8(3, 7);
    EXPECT_EQ(GetHandleSize(eight), 8 + 21);
    EXPECT_EQ(At8(eight, 6, 2), 0);
    EXPECT_EQ(Picture::make_new_pic(-1, 5), nullptr);
}

TEST_F(PixelHandlesTest, QuickBlockIsOneUserAtATime) {
    char** first = Picture::quick_make_new_pic(10, 10);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Picture::quick_make_new_pic(10, 10), nullptr);
    Picture::dispose_quick_pic();
    char** again = Picture::quick_make_new_pic(20, 20);
    EXPECT_EQ(again, first); // the same block, kept
    Picture::dispose_quick_pic();
    EXPECT_EQ(Picture::quick_make_new_pic(300, 300), nullptr); // larger than the block
}

TEST_F(PixelHandlesTest, MaskedCopyFollowsTheSourceCoverage) {
    struct Case {
        unsigned int source, dest, result;
    };
    // In the last case 255 falls to 255 - 255 * 16319 / 32768 = 128.004 and 254 to 127.504; both
    // round to 0x80.
    const Case cases[] = {
        {0x00102030u, 0x55FFFFFFu, 0x00102030u}, // mask 0: written whole
        {0xFF102030u, 0x55FFFFFFu, 0x55FFFFFFu}, // mask 255: left alone
        // mask 128: w = 16319, each channel about halfway, mask byte cleared
        {0x80000000u, 0x44FF80FEu, 0x00804080u},
    };
    for (const Case& c : cases) {
        char** source = Block(2, 2, c.source);
        char** dest = Block(2, 2, c.dest);
        Rect r = {0, 0, 2, 2};
        Picture::masked_pic_to_pic_general(source, &r, dest, &r);
        EXPECT_EQ(At(dest, 1, 1), c.result) << std::hex << c.source;
    }
}

TEST_F(PixelHandlesTest, CopiesRefuseRectanglesOutsideTheirBlocks) {
    char** source = Block(4, 4, 0x00112233u);
    char** dest = Block(4, 4, 0xFF000000u);
    Rect inside = {0, 0, 2, 2};
    // Reaches one row and one column past a 4 x 4 block, but its pixel (3, 3) is inside, so a copy
    // that clipped instead of refusing would show.
    Rect sticksOut = {3, 3, 5, 5};
    // Fits both blocks; it is refused only because its size differs from the other rectangle's, as
    // these copies do not scale.
    Rect otherSize = {0, 0, 3, 3};
    using Copy = void (*)(char**, Rect*, char**, Rect*);
    for (Copy copy : {Copy(Picture::unmasked_pic_to_pic_general), Copy(Picture::masked_pic_to_pic_general)}) {
        copy(source, &inside, dest, &sticksOut);
        copy(source, &sticksOut, dest, &inside);
        copy(source, &inside, dest, &otherSize);
        copy(nullptr, &inside, dest, &inside);
        copy(source, nullptr, dest, &inside);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) ASSERT_EQ(At(dest, x, y), 0xFF000000u);
    }
    Rect to = {2, 2, 4, 4};
    Picture::unmasked_pic_to_pic_general(source, &inside, dest, &to);
    EXPECT_EQ(At(dest, 3, 3), 0x00112233u);
    EXPECT_EQ(At(dest, 1, 1), 0xFF000000u);
    // An 8-bit block handed to a 32-bit copy is too small for its header: refused.
    char** small = Block8(4, 4);
    // The 8-bit block has 8 + 16 bytes, while a 4 x 4 header read as 32-bit needs 8 + 64. The
    // rectangle itself fits, so only the size check can refuse this.
    Picture::unmasked_pic_to_pic_general(small, &inside, dest, &inside);
    EXPECT_EQ(At(dest, 0, 0), 0xFF000000u);
}

TEST_F(PixelHandlesTest, FadedCopiesAndShadow) {
    char** source = Block(1, 2, 0x00FFFFFFu);
    At(source, 1, 0) = 0xFFFFFFFFu; // absent
    char** dest = Block(1, 2, 0x77000000u);
    Rect r = {0, 0, 1, 2};
    Picture::ghosted_masked_pic_to_pic_general(source, &r, dest, &r, 32768);
    EXPECT_EQ(At(dest, 0, 0), 0x007F7F7Fu); // w = 16383: just under halfway, mask cleared
    EXPECT_EQ(At(dest, 1, 0), 0x77000000u); // absent source leaves it
    // The unmasked form ignores the source's mask, so the absent pixel's white is written too,
    // with its mask byte cleared.
    Picture::ghosted_unmasked_pic_to_pic_general(source, &r, dest, &r, 65535);
    EXPECT_EQ(At(dest, 0, 0), 0x00FFFFFFu);
    EXPECT_EQ(At(dest, 1, 0), 0x00FFFFFFu);

    char** mask = Block8(1, 2);
    // Coverage 255 means no shadow, so the second pixel stays white while the first, at 0, turns
    // black.
    At8(mask, 1, 0) = 255;
    Picture::shadow_to_pic_general(mask, &r, dest, &r, 65536);
    EXPECT_EQ(At(dest, 0, 0), 0x00000000u); // full strength, full coverage: black
    EXPECT_EQ(At(dest, 1, 0), 0x00FFFFFFu);
}

TEST_F(PixelHandlesTest, TransparentFillStaysInsideTheBlock) {
    char** block = Block(4, 4, 0x80000000u);
    char** neighbour = Block(4, 4, 0x12345678u); // allocated next to it
    // Unlike the copies, the fill clips: only rows 0 to 3 of columns 2 and 3 are painted.
    Rect across = {-2, 2, 10, 10};
    Picture::transparent_fill_pic_rect(block, &across, 0x00FF0080u, 32768);
    EXPECT_EQ(At(block, 2, 0), 0x807F0040u); // mask kept, halfway
    EXPECT_EQ(At(block, 3, 3), 0x807F0040u);
    EXPECT_EQ(At(block, 1, 0), 0x80000000u);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) ASSERT_EQ(At(neighbour, x, y), 0x12345678u);
    // Nothing is compared afterwards; the calls with a null rectangle or block only have to
    // return.
    Picture::transparent_fill_pic_rect(block, nullptr, 0, 65536);
    Picture::transparent_fill_pic_rect(nullptr, &across, 0, 65536);
}

TEST_F(PixelHandlesTest, RemoveMaskStaysInsideBothBlocks) {
    char** source = Block(4, 4, 0x80000000u); // partly covered everywhere
    At(source, 0, 0) = 0x00000000u;           // fully covered: kept
    char** dest = Block(2, 2, 0x11111111u);
    Rect r = {0, 0, 4, 4}, r2 = {0, 0, 4, 4}; // larger than the destination
    // Partly covered source pixels come out as opaque white and fully covered ones leave the
    // destination alone. Only the four pairs inside the 2 x 2 block are visited.
    Picture::remove_mask_from_pic(source, &r, dest, &r2);
    EXPECT_EQ(At(dest, 0, 0), 0x11111111u);
    EXPECT_EQ(At(dest, 1, 1), 0x00FFFFFFu);
    // A destination rectangle starting above and left of its block: the
    // pairs outside the block are left out, the rest keep their pairing.
    Rect from = {1, 1, 3, 3}, to = {-1, -1, 1, 1};
    char** dest2 = Block(2, 2, 0x11111111u);
    Picture::remove_mask_from_pic(source, &from, dest2, &to);
    EXPECT_EQ(At(dest2, 0, 0), 0x00FFFFFFu); // paired with source (2, 2)
    EXPECT_EQ(At(dest2, 1, 1), 0x11111111u); // past the destination rectangle
}

TEST_F(PixelHandlesTest, PatternFillsWrapNegativeOffsets) {
    char** pattern = Block(2, 3, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) At(pattern, x, y) = 0xAA000000u | unsigned(10 * y + x);
    char** block = Block(4, 4, 0x55000000u);
    // The pattern is read at (x - 1, y - 1), wrapped to its 3 x 2 size: (0, 0) takes column 2 of
    // row 1, value 12, and (3, 3) takes column 2 of row 0, value 2. The block keeps its own top
    // byte, 0x55, not the pattern's 0xAA.
    Picture::fill_pic_with_pic_pattern(block, -1, -1, pattern);
    EXPECT_EQ(At(block, 0, 0), 0x55000000u | 12u); // last row, last column
    EXPECT_EQ(At(block, 1, 1), 0x55000000u | 0u);
    EXPECT_EQ(At(block, 3, 3), 0x55000000u | 2u);

    char** grey = Block8(1, 2);
    At8(grey, 0, 0) = 0x10;
    At8(grey, 1, 0) = 0x20;
    // The first offset is horizontal: block column 0 reads grey column 1, 0x20, and column 1 wraps
    // back to 0x10. The grey is repeated in all three colour channels.
    Picture::fill_pic_with_pic8_pattern(block, 1, 0, grey);
    EXPECT_EQ(At(block, 0, 0), 0x55202020u);
    EXPECT_EQ(At(block, 1, 2), 0x55101010u);
}

TEST_F(PixelHandlesTest, ResizeKeepsTheHandleAtTheSameSizeAndNeedsAResampler) {
    char** block = Block(4, 4, 0);
    // The same handle comes back, so it must not be listed for disposal again.
    EXPECT_EQ(Picture::resize_pic(block, 4, 4), block);
    EXPECT_EQ(Picture::resize_pic(block, 8, 8), nullptr); // no resampler registered
    EXPECT_EQ(Picture::resize_pic(nullptr, 8, 8), nullptr);

    struct Copier : Picture::IResampling {
        bool resizepic(int sh, int sw, int dh, int dw, row_proc read, void* rc, row_proc write,
                       void* wc) override {
            std::vector<unsigned int> in(static_cast<size_t>(sw)), out(static_cast<size_t>(dw));
            for (int y = 0; y < dh; ++y) {
                // Source rows are read in turn, one for each written row; once they run out, the
                // last one read repeats.
                if (y < sh) read(rc, in.data());
                // Nearest column without blending: x = 7 gives 7 * 4 / 8 = 3, the pixel marked
                // below.
                for (int x = 0; x < dw; ++x) out[size_t(x)] = in[size_t(x * sw / dw)];
                write(wc, out.data());
            }
            return true;
        }
    } copier;
    Registered<Picture::IResampling>::set(&copier);
    At(block, 3, 0) = 0x00ABCDEFu;
    char** wider = Picture::resize_pic(block, 1, 8);
    // Unregistered before the assertion, which could leave the test while the registry still
    // pointed at this local object.
    Registered<Picture::IResampling>::set(nullptr);
    ASSERT_NE(wider, nullptr);
    // The original block is still listed too, so a resize to another size must return a new handle
    // and leave the old one alive.
    mBlocks.push_back(wider);
    EXPECT_EQ(At(wider, 7, 0), 0x00ABCDEFu);
}

TEST_F(PixelHandlesTest, PicturesAndMasksToBlocks) {
    Picture::layer* l = Picture::make_picture_scrap(300, 300, 0xFF000000u, false);
    l->h = 10;
    l->v = 20;
    l->bounds = Rect{30, 15, 33, 19}; // plane rows 10..12, columns 5..8
    // The plane pixel is the bounds position less h and v, so (6, 11) lands at block column 6 - 5
    // = 1 and row 11 - 10 = 1.
    SetPixel(l, 6, 11, 0x40ABCDEFu);
    char** block = buffer_to_pic(l);
    ASSERT_NE(block, nullptr);
    mBlocks.push_back(block);
    EXPECT_EQ(At(block, 1, 1), 0x40ABCDEFu);
    EXPECT_EQ(At(block, 0, 0), 0xFF000000u);
    char** mask = mask_to_pic8(l);
    ASSERT_NE(mask, nullptr);
    mBlocks.push_back(mask);
    // The 8-bit block receives the top byte of the layer's pixels.
    EXPECT_EQ(At8(mask, 1, 1), 0x40);
    EXPECT_EQ(At8(mask, 3, 2), 0xFF);
    // Bounds reaching past the plane read the plane's fill there.
    l->bounds = Rect{0, 0, 5, 5};
    // With h 10 and v 20 these bounds start at plane column -10, row -20, wholly outside the
    // plane.
    char** edge = buffer_to_pic(l);
    ASSERT_NE(edge, nullptr);
    mBlocks.push_back(edge);
    EXPECT_EQ(At(edge, 0, 0), 0xFF000000u);
    EXPECT_EQ(Picture::current_pattern_to_pic(), nullptr); // no clone source
    dispose_picture(l);
}

TEST_F(PixelHandlesTest, CPictureViewsTheBlock) {
    char** block = Block(3, 5, 0x00010203u);
    Utility::CPicture view;
    Picture::pic_to_CPicture(block, view);
    // The view borrows the handle's memory just past the header and does not own it, so the block
    // must stay alive and in place while the view is used.
    EXPECT_EQ(view.pixels, static_cast<void*>(*block + 8));
    EXPECT_EQ(view.width, 5);
    EXPECT_EQ(view.height, 3);
    EXPECT_EQ(view.rowBytes, 20);
    EXPECT_EQ(view.bitsPerPixel, 32u);
    EXPECT_EQ(view.bytesPerPixel, 4);
    EXPECT_EQ(view.ownsPixels, 0);
    EXPECT_TRUE(Picture::load_pic(block));
    EXPECT_FALSE(Picture::load_pic(nullptr));
}

} // namespace
