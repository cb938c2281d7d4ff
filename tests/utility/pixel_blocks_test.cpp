// Pixel blocks: construction from rectangles and descriptors, views, overlap,
// copies, tiled fetches and the mask block's own operations.
#include "utility/composite.h"
#include "utility/pixel_blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

// A hand-filled descriptor over caller memory, as view code writes it.
Utility::TKvoPixelBucket describe(void* memory, int width, int height, int rowBytes, int bytesPerPixel, bool topDown,
                         unsigned depth) {
    // Starting from zero leaves reserved and reserved64 at 0, so a test that wants to see them
    // carried over sets them itself.
    Utility::TKvoPixelBucket d{};
    d.pixels = memory;
    d.rowBytes = rowBytes;
    d.width = width;
    d.height = height;
    d.bitsPerPixel = unsigned(bytesPerPixel * 8);
    // The depth is passed apart from the bytes per pixel so that a test can hand in 0.
    d.depth = depth;
    d.bytesPerPixel = bytesPerPixel;
    d.topDown = topDown ? 1 : 0;
    d.rowContentBytes = width * bytesPerPixel;
    d.rowSlack = rowBytes - d.rowContentBytes;
    // For a bottom-up block pixels is the lowest memory row, which is the last picture row, so
    // going down the picture means going back in memory.
    d.rowStep = topDown ? rowBytes : -rowBytes;
    // The distance from the end of one row's content to the start of the next row. Bottom-up with
    // 48-byte rows and 8 bytes of content it is -48 - 8 = -56.
    d.rowSkip = d.rowStep - d.rowContentBytes;
    d.valid = 1;
    return d;
}

// Turns pointers of any element type into byte addresses for comparison. The const is cast away
// only to accept both kinds; nothing is written through the result.
unsigned char* bytesOf(const void* p) { return static_cast<unsigned char*>(const_cast<void*>(p)); }

// The three classes share construction and common operations.
template <class Block>
class PixelBlockCommon : public ::testing::Test {};

using BlockTypes = ::testing::Types<Utility::CMask8, Utility::CPicture, Utility::CPicture16>;
// Each typed test below runs once per class, so sizes are written with sizeof(Element) and stored
// values are kept small enough for a byte.
TYPED_TEST_SUITE(PixelBlockCommon, BlockTypes);

TYPED_TEST(PixelBlockCommon, RectangleMakesOwningTopDownBlock) {
    using Element = typename TypeParam::element_type;
    // Three rows of four columns. The rows are packed without padding, which is why slack and skip
    // are 0 and the row step equals the content size.
    Utility::CRect r(20, 10, 23, 14); // top, left, bottom, right
    TypeParam block(&r);
    ASSERT_TRUE(block.valid);
    EXPECT_NE(block.pixels, nullptr);
    EXPECT_EQ(block.width, 4);
    EXPECT_EQ(block.height, 3);
    EXPECT_EQ(block.rowBytes, int(4 * sizeof(Element)));
    EXPECT_EQ(block.rowContentBytes, block.rowBytes);
    EXPECT_EQ(block.rowStep, block.rowBytes);
    EXPECT_EQ(block.rowSlack, 0);
    EXPECT_EQ(block.rowSkip, 0);
    EXPECT_EQ(block.bitsPerPixel, unsigned(8 * sizeof(Element)));
    EXPECT_EQ(block.depth, block.bitsPerPixel);
    EXPECT_EQ(block.bytesPerPixel, int(sizeof(Element)));
    EXPECT_EQ(block.topDown, 1);
    EXPECT_EQ(block.ownsPixels, 1);
    EXPECT_EQ(block.reserved64, 0u);
    std::memset(block.pixels, 0x11, size_t(block.rowBytes) * 3); // the memory is all there
}

TYPED_TEST(PixelBlockCommon, RectanglesWithoutMemoryGiveInvalidBlocks) {
    Utility::CRect upsideDown(23, 10, 20, 14); // w x h negative: nothing to allocate
    // The height is -3 and the width 4, so the size is negative.
    TypeParam none(&upsideDown);
    EXPECT_FALSE(none.valid);
    EXPECT_EQ(none.pixels, nullptr);
    Utility::CRect inverted(23, 14, 20, 10); // both negative: a positive product, but no layout
    // The height is -3 and the width -4. Their product of 12 looks like a usable size, so checking
    // the product alone is not enough; the sides have to be checked too.
    TypeParam a(&inverted);
    EXPECT_FALSE(a.valid);
    EXPECT_EQ(a.pixels, nullptr);
    Utility::CRect huge(0, 0, 32767, 32767);
    // 32767 x 32767 x 4 is 4294705156, beyond the signed 32-bit limit of 2147483647. With smaller
    // elements the size still fits, so nothing is expected of them and the large allocation is not
    // tried.
    if (sizeof(typename TypeParam::element_type) == 4) {
        TypeParam b(&huge); // 4 GiB cannot be counted in a signed 32-bit size
        EXPECT_FALSE(b.valid);
    }
    // A block built without arguments is the empty state that SubSlice later fills.
    TypeParam empty;
    EXPECT_FALSE(empty.valid);
    EXPECT_EQ(empty.pixels, nullptr);
    EXPECT_EQ(empty.ownsPixels, 0);
    EXPECT_EQ(empty.reserved64, 0u);
}

TYPED_TEST(PixelBlockCommon, BottomUpDescriptorAddressesRowsFromTheTop) {
    using Element = typename TypeParam::element_type;
    const int bpp = int(sizeof(Element));
    std::vector<unsigned char> memory(size_t(12 * bpp) * 3);
    // Two columns in rows of twelve elements: the slack is 10 elements, and picture row 0 starts
    // 24 elements in, at the third and last memory row.
    Utility::TKvoPixelBucket d = describe(memory.data(), 2, 3, 12 * bpp, bpp, false, unsigned(8 * bpp));
    // Values other than 0 show that the constructor carries both reserved fields over from the
    // descriptor.
    d.reserved = 7;
    d.reserved64 = 0x1234;
    TypeParam block(&d);
    ASSERT_TRUE(block.valid);
    EXPECT_EQ(block.ownsPixels, 0);
    EXPECT_EQ(block.rowStep, -12 * bpp);
    EXPECT_EQ(block.rowSkip, -12 * bpp - 2 * bpp);
    EXPECT_EQ(block.rowSlack, 10 * bpp);
    EXPECT_EQ(bytesOf(block.Row(0)), memory.data() + 24 * bpp);
    EXPECT_EQ(bytesOf(block.Row(2)), memory.data());
    EXPECT_EQ(block.reserved, 7u);
    EXPECT_EQ(block.reserved64, 0x1234u);
}

TYPED_TEST(PixelBlockCommon, DescriptorEdgeCases) {
    using Element = typename TypeParam::element_type;
    const int bpp = int(sizeof(Element));
    std::vector<unsigned char> memory(size_t(bpp) * 64);
    // describe fills in a row step of 4 * bpp, yet the block ends up with 0. The constructor works
    // the step out again from the depth and does not trust the descriptor's field. The negative
    // height is taken as its absolute value.
    Utility::TKvoPixelBucket d = describe(memory.data(), 4, -3, 4 * bpp, bpp, true, 0);
    TypeParam aliased(&d);
    ASSERT_TRUE(aliased.valid);
    EXPECT_EQ(aliased.height, 3);
    EXPECT_EQ(aliased.rowStep, 0); // depth 0: every row is row 0
    EXPECT_EQ(aliased.rowSkip, 0);
    EXPECT_EQ(aliased.Row(2), aliased.Row(0));
    // Neither a descriptor marked invalid nor a null pointer may give a usable block; the
    // constructor has to check both before it reads the layout.
    d.valid = 0;
    TypeParam fromInvalid(&d);
    EXPECT_FALSE(fromInvalid.valid);
    TypeParam fromNull(static_cast<Utility::TKvoPixelBucket*>(nullptr));
    EXPECT_FALSE(fromNull.valid);
    // The descriptor's own bytes per pixel is taken over.
    Utility::TKvoPixelBucket odd = describe(memory.data(), 2, 2, 16, 3, true, 24);
    TypeParam wrapped(&odd);
    EXPECT_EQ(wrapped.bytesPerPixel, 3);
    EXPECT_EQ(wrapped.rowContentBytes, 6);
    EXPECT_EQ(wrapped.bitsPerPixel, 24u);
}

TYPED_TEST(PixelBlockCommon, SubSliceSharesMemory) {
    using Element = typename TypeParam::element_type;
    // The bounds say where the parent lies in the caller's coordinates. SubSlice subtracts its top
    // left corner from the area: row 103 - 100 = 3 and column 52 - 50 = 2.
    Utility::CRect bounds(100, 50, 110, 58); // 8 x 10 at (50, 100)
    TypeParam parent(&bounds);
    ASSERT_TRUE(parent.valid);
    std::memset(parent.pixels, 0, size_t(parent.rowBytes) * 10);
    Utility::CRect area(103, 52, 105, 55); // rows 3..4, columns 2..4
    TypeParam slice;
    // Set before the call because SubSlice fills an existing block and must leave this field
    // alone.
    slice.reserved64 = 99;
    parent.SubSlice(&bounds, &area, &slice);
    ASSERT_TRUE(slice.valid);
    EXPECT_EQ(slice.ownsPixels, 0);
    EXPECT_EQ(slice.width, 3);
    EXPECT_EQ(slice.height, 2);
    EXPECT_EQ(slice.rowBytes, parent.rowBytes);
    // The slice keeps the parent's row length, so the five columns it does not cover become slack.
    EXPECT_EQ(slice.rowSlack, parent.rowBytes - 3 * int(sizeof(Element)));
    EXPECT_EQ(slice.reserved64, 99u); // kept from before
    EXPECT_EQ(slice.Row(0), parent.Row(3) + 2);
    // Row 1, column 2 of the slice is row 3 + 1, column 2 + 2 of the parent. Writing here and
    // reading there proves that the memory is shared.
    slice.Row(1)[2] = Element(9);
    EXPECT_EQ(parent.Row(4)[4], Element(9));
}

TYPED_TEST(PixelBlockCommon, SubSliceOfInvertedAreaIsEmptyView) {
    Utility::CRect bounds(0, 0, 10, 8);
    TypeParam parent(&bounds);
    Utility::CRect area(2, 6, 5, 3); // right left of left
    TypeParam slice;
    parent.SubSlice(&bounds, &area, &slice);
    // An inverted area gives a valid block of no size. Callers that need pixels must look at width
    // and height, not just at valid.
    EXPECT_TRUE(slice.valid);
    EXPECT_EQ(slice.width, 0);
    EXPECT_EQ(slice.height, 0);
}

TYPED_TEST(PixelBlockCommon, SubSliceOutsideBlockIsNotValid) {
    Utility::CRect bounds(0, 0, 10, 8);
    TypeParam parent(&bounds);
    TypeParam slice;
    // One area for each side: above the top, past the right edge at 8, past the bottom edge at 10
    // and left of column 0. Reaching over by a single row or column is enough to be refused.
    for (Utility::CRect area : {Utility::CRect(-1, 0, 3, 3), Utility::CRect(0, 6, 3, 9), Utility::CRect(8, 0, 11, 2), Utility::CRect(0, -2, 2, 2)}) {
        // A new slice is already invalid, so without this line the check would pass even if
        // SubSlice did nothing.
        slice.valid = 1;
        parent.SubSlice(&bounds, &area, &slice);
        EXPECT_FALSE(slice.valid) << area.left << "," << area.top;
    }
}

TYPED_TEST(PixelBlockCommon, SubSliceOfBottomUpBlockCountsMemoryRowsFromBottom) {
    using Element = typename TypeParam::element_type;
    const int bpp = int(sizeof(Element));
    std::vector<unsigned char> memory(size_t(4 * bpp) * 10);
    Utility::TKvoPixelBucket d = describe(memory.data(), 4, 10, 4 * bpp, bpp, false, unsigned(8 * bpp));
    TypeParam parent(&d);
    Utility::CRect bounds(0, 0, 10, 4);
    Utility::CRect area(2, 0, 5, 4); // rows 2..4
    TypeParam slice;
    parent.SubSlice(&bounds, &area, &slice);
    ASSERT_TRUE(slice.valid);
    EXPECT_EQ(slice.topDown, 0);
    // The slice's lowest memory row is its last picture row, 4, which lies at memory row 10 - 1 -
    // 4 = 5. Starting from the area's top row would give the wrong rows.
    EXPECT_EQ(bytesOf(slice.pixels), memory.data() + 5 * 4 * bpp);
    EXPECT_EQ(slice.Row(0), parent.Row(2));
    EXPECT_EQ(slice.Row(2), parent.Row(4));
}

// Two views of one parent, the second one pixel right of the first.
template <class Block>
struct ShiftedViews {
    using Element = typename Block::element_type;
    explicit ShiftedViews(bool topDown) : memory(size_t(kRowElems) * kRows) {
        // The values 1 to 24 are all different and fit a byte, so each element shows where it came
        // from.
        for (size_t i = 0; i < memory.size(); ++i) memory[i] = Element(i + 1);
        d = describe(memory.data(), kRowElems, kRows, kRowElems * int(sizeof(Element)), int(sizeof(Element)),
                     topDown, unsigned(8 * sizeof(Element)));
        // The parent can be built only after the descriptor is filled, hence the pointer in place
        // of a plain member.
        parent = std::make_unique<Block>(&d);
        Utility::CRect bounds(0, 0, kRows, kRowElems);
        // Columns 0 to 4 and 1 to 5 of six: the views share four columns in each row.
        Utility::CRect a(0, 0, kRows, 5), b(0, 1, kRows, 6);
        parent->SubSlice(&bounds, &a, &left);
        parent->SubSlice(&bounds, &b, &right);
    }
    static constexpr int kRowElems = 6;
    static constexpr int kRows = 4;
    // Declared first, so it is destroyed last and outlives the blocks that point into it.
    std::vector<Element> memory;
    Utility::TKvoPixelBucket d;
    std::unique_ptr<Block> parent;
    Block left, right;
};

TYPED_TEST(PixelBlockCommon, OverlapOfShiftedViewsAndDisjointBlocks) {
    ShiftedViews<TypeParam> v(true);
    EXPECT_TRUE(v.left.Overlap(&v.right));
    EXPECT_TRUE(v.right.Overlap(&v.left));
    Utility::CRect r(0, 0, 4, 5);
    TypeParam separate(&r);
    // Rows of five elements against rows of six: blocks with different row steps count as not
    // overlapping.
    EXPECT_FALSE(v.left.Overlap(&separate)); // different row steps
    Utility::CRect r2(0, 0, 4, 6);
    TypeParam sameStep(&r2);
    // Same size and same row step, but separate allocations, so here the addresses have to decide.
    EXPECT_FALSE(v.parent->Overlap(&sameStep)); // disjoint memory
}

// Covers both row orders and both shift directions, since the order in which elements may be
// copied depends on where the destination lies relative to the source.
TYPED_TEST(PixelBlockCommon, CopyBetweenOverlappingViewsInEveryDirection) {
    for (bool topDown : {true, false}) {
        for (bool toRight : {true, false}) {
            ShiftedViews<TypeParam> v(topDown);
            // Taken before the copy, because the source is partly overwritten by it.
            const auto before = v.memory;
            TypeParam& from = toRight ? v.left : v.right;
            TypeParam& to = toRight ? v.right : v.left;
            // Copying one column to the right from the front would read elements already
            // overwritten and spread the first one along the row; to the left the same happens
            // from the back. The result must be as if the source had been read in full first.
            from.Copy(&to);
            for (int r = 0; r < v.kRows; ++r) {
                // Memory row of picture row r.
                const int m = topDown ? r : v.kRows - 1 - r;
                for (int x = 0; x < 5; ++x) {
                    const int srcCol = toRight ? x : x + 1;
                    const int dstCol = toRight ? x + 1 : x;
                    EXPECT_EQ(v.memory[size_t(m * 6 + dstCol)], before[size_t(m * 6 + srcCol)])
                        << "topDown " << topDown << " toRight " << toRight << " row " << r << " x " << x;
                }
            }
        }
    }
}

TYPED_TEST(PixelBlockCommon, CopyBetweenRowShiftedViewsOfBottomUpParent) {
    // The destination one row lower in memory than the source: for a
    // bottom-up block that is one row further down the picture.
    using Element = typename TypeParam::element_type;
    std::vector<Element> memory(4 * 5);
    for (size_t i = 0; i < memory.size(); ++i) memory[i] = Element(i + 1);
    const auto before = memory;
    Utility::TKvoPixelBucket d = describe(memory.data(), 4, 5, 4 * int(sizeof(Element)), int(sizeof(Element)), false,
                                 unsigned(8 * sizeof(Element)));
    TypeParam parent(&d);
    // Picture rows 0 to 3 and 1 to 4, so three of the four rows belong to both views.
    Utility::CRect bounds(0, 0, 5, 4), upper(0, 0, 4, 4), lower(1, 0, 5, 4);
    TypeParam a, b;
    parent.SubSlice(&bounds, &upper, &a);
    parent.SubSlice(&bounds, &lower, &b);
    ASSERT_TRUE(a.Overlap(&b));
    // Picture row 3 has to be copied first, memory row 1 into 0, then 2 into 1 and so on. Starting
    // with picture row 0 would overwrite memory row 3 before it is read as the next source.
    a.Copy(&b); // b sits at the lower address
    // Picture rows 0..3 move down one row: memory rows 4..1 move to 3..0.
    for (int m = 0; m < 4; ++m)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(memory[size_t(m * 4 + x)], before[size_t((m + 1) * 4 + x)]);
}

// PatternFetch takes a row, a column, a count and an output buffer. Row and column wrap round the
// block's size in both directions, as if the block were repeated without end.
TYPED_TEST(PixelBlockCommon, PatternFetchTilesRows) {
    using Element = typename TypeParam::element_type;
    Utility::CRect r(0, 0, 3, 4);
    TypeParam block(&r);
    // Row 0 holds 1 to 4, row 1 holds 11 to 14 and row 2 holds 21 to 24, so a value names its row
    // and column.
    for (int row = 0; row < 3; ++row)
        for (int x = 0; x < 4; ++x) block.Row(row)[x] = Element(10 * row + x + 1);
    std::vector<Element> out(10);
    block.PatternFetch(-1, 0, 4, out.data());
    EXPECT_EQ(out[0], Element(21)); // row -1 is the last row
    EXPECT_EQ(out[3], Element(24));
    block.PatternFetch(0, -1, 2, out.data());
    EXPECT_EQ(out[0], Element(4)); // column -1 is the row's last element
    EXPECT_EQ(out[1], Element(1));
    // Row 4 wraps to 4 - 3 = 1.
    block.PatternFetch(4, 0, 10, out.data()); // 2.5 widths of row 1
    const Element expect[] = {11, 12, 13, 14, 11, 12, 13, 14, 11, 12};
    for (int k = 0; k < 10; ++k) EXPECT_EQ(out[size_t(k)], expect[k]) << k;
    // The buffer has exactly as many elements as are asked for, so writing whole tiles would run
    // past its end.
    std::vector<Element> exact(7);
    // Column -5 wraps to -5 + 8 = 3, so one element finishes the first tile before whole rows
    // follow.
    block.PatternFetch(2, -5, 7, exact.data()); // x = 3, then 1.5 widths
    const Element expect2[] = {24, 21, 22, 23, 24, 21, 22};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(exact[size_t(k)], expect2[k]) << k;
    out.assign(10, Element(0));
    block.PatternFetch(0, 0, 0, out.data());
    block.PatternFetch(0, 0, -3, out.data());
    TypeParam empty;
    // Width and height are 0 here and cannot serve as divisors, so the fetch has to return before
    // wrapping.
    empty.PatternFetch(0, 0, 5, out.data()); // no size: nothing fetched
    EXPECT_EQ(out[0], Element(0));
}

template <class Block>
class MirrorFetch : public ::testing::Test {};
using PictureTypes = ::testing::Types<Utility::CPicture, Utility::CPicture16>;
TYPED_TEST_SUITE(MirrorFetch, PictureTypes);

// Every second tile is flipped in both directions, so neighbouring tiles meet with equal rows and
// columns. Rows hold 10 x row + column, so row 1 reads 10 to 13.
TYPED_TEST(MirrorFetch, MirrorsEveryOtherTile) {
    using Element = typename TypeParam::element_type;
    Utility::CRect r(0, 0, 3, 4);
    TypeParam block(&r);
    for (int row = 0; row < 3; ++row)
        for (int x = 0; x < 4; ++x) block.Row(row)[x] = Element(10 * row + x);
    std::vector<Element> out(6), out2(6);
    // Columns 3 to 8: 3 is the end of tile 0, 4 to 7 run backwards as 3, 2, 1, 0, and 8 starts
    // again at 0.
    block.MirrorPatternFetch(0, 3, 6, out.data());
    const Element cols[] = {3, 3, 2, 1, 0, 0};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(out[size_t(k)], cols[k]) << k;
    block.MirrorPatternFetch(-1, 3, 6, out2.data());
    EXPECT_EQ(out, out2); // rows -1 and 0 read the same source row
    // Row 4 is the second row of tile 1 and reads row 2 - 1 = 1. Columns -2 and -1 belong to the
    // flipped tile to the left and read 1 and 0, then tile 0 runs forward.
    block.MirrorPatternFetch(4, -2, 6, out.data()); // tile 1 (mirrored): row 4 reads row 1
    const Element expect[] = {11, 10, 10, 11, 12, 13};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(out[size_t(k)], expect[k]) << k;
    block.MirrorPatternFetch(5, 0, 1, out.data()); // tile 1, ry 2: source row 0
    EXPECT_EQ(out[0], Element(0));
}

// Mask operations.

TEST(MaskBlock, FillStaysInsideItsRows) {
    // A parent with two spare bytes at the end of each row.
    std::vector<unsigned char> memory(8 * 5, 7);
    Utility::TKvoPixelBucket d = describe(memory.data(), 6, 5, 8, 1, true, 8);
    Utility::CMask8 parent(&d);
    // The slice covers rows 1 to 3 and columns 1 to 4 of rows that are 8 bytes long. The spare
    // bytes and the parent's own border must both keep their 7.
    Utility::CRect bounds(0, 0, 5, 6), area(1, 1, 4, 5);
    Utility::CMask8 slice;
    parent.SubSlice(&bounds, &area, &slice);
    slice.Fill(200);
    for (int r = 0; r < 5; ++r)
        for (int x = 0; x < 8; ++x) {
            const bool inside = r >= 1 && r < 4 && x >= 1 && x < 5;
            EXPECT_EQ(memory[size_t(r * 8 + x)], inside ? 200 : 7) << r << "," << x;
        }
    // With a height of 0 even the first row must not be touched, so a loop that writes before it
    // tests would show here.
    Utility::TKvoPixelBucket flat = describe(memory.data(), 6, 0, 8, 1, true, 8);
    Utility::CMask8 noRows(&flat);
    noRows.Fill(0);
    EXPECT_EQ(memory[0], 7);
}

TEST(MaskBlock, UnionProcTable) {
    const struct {
        int s, d, out;
    } cases[] = {{128, 128, 191}, {0, 77, 77}, {255, 77, 255}, {90, 0, 90}, {90, 255, 255}, {0, 0, 0}, {1, 254, 254}};
    Utility::CRect r(0, 0, 1, 7);
    Utility::CMask8 dst(&r), src(&r);
    for (int i = 0; i < 7; ++i) {
        src.Row(0)[i] = (unsigned char)cases[i].s;
        dst.Row(0)[i] = (unsigned char)cases[i].d;
    }
    dst.UnionProc(&src);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(dst.Row(0)[i], cases[i].out) << cases[i].s << " into " << cases[i].d;
}

TEST(MaskBlock, UnionProcCoversOtherMasksSize) {
    Utility::CRect big(0, 0, 3, 3), small(0, 0, 2, 2);
    Utility::CMask8 dst(&big), src(&small);
    dst.Fill(0);
    src.Fill(255);
    // The loop runs over the 2 x 2 of the mask passed in, not over the 3 x 3 being changed. The
    // receiving mask therefore has to be at least as large as the other one.
    dst.UnionProc(&src);
    EXPECT_EQ(dst.Row(1)[1], 255);
    EXPECT_EQ(dst.Row(1)[2], 0);
    EXPECT_EQ(dst.Row(2)[0], 0);
}

TEST(MaskBlock, InsertAlphaWritesInverseIntoMaskBytes) {
    // The mask is a sub-slice with spare bytes; the picture is bottom-up.
    std::vector<unsigned char> maskMemory(6 * 2, 0);
    maskMemory[0] = 255;
    maskMemory[1] = 0;
    maskMemory[6] = 100;
    maskMemory[7] = 1;
    Utility::TKvoPixelBucket md = describe(maskMemory.data(), 2, 2, 6, 1, true, 8);
    Utility::CMask8 mask(&md);
    std::vector<uint32_t> pixels = {0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00};
    Utility::TKvoPixelBucket pd = describe(pixels.data(), 2, 2, 8, 4, false, 32);
    Utility::CPicture picture(&pd);
    // Coverage and the picture's mask byte run in opposite senses, so each byte is written as 255
    // minus the mask: 100 gives 0x9B and 1 gives 0xFE. The colour bytes stay.
    mask.InsertAlpha(&picture);
    // Picture row 0 is memory row 1.
    EXPECT_EQ(pixels[2], 0x00AABBCCu);
    EXPECT_EQ(pixels[3], 0xFFEEFF00u);
    EXPECT_EQ(pixels[0], 0x9B223344u);
    EXPECT_EQ(pixels[1], 0xFE667788u);
}

// A mask and a picture with different row layouts, for comparing the block
// operations with the kernels called row by row.
struct MaskAndPicture {
    // Filled from the index alone, so two objects are equal and can be worked on side by side, one
    // by the block and one by the kernel.
    MaskAndPicture() : maskMemory(7 * 3), pictureMemory(6 * 3) {
        for (size_t i = 0; i < maskMemory.size(); ++i) maskMemory[i] = (unsigned char)(i * 37 % 256);
        for (size_t i = 0; i < pictureMemory.size(); ++i) pictureMemory[i] = uint32_t(0x3A7F1C55u * (i + 3));
        // The mask is bottom-up with two spare bytes per row, the picture top-down with one spare
        // pixel, so the two need separate row steps.
        md = describe(maskMemory.data(), 5, 3, 7, 1, false, 8);
        pd = describe(pictureMemory.data(), 5, 3, 24, 4, true, 32);
    }
    std::vector<unsigned char> maskMemory;
    std::vector<uint32_t> pictureMemory;
    Utility::TKvoPixelBucket md, pd;
};

TEST(MaskBlock, CompositeCallsFlatColourKernelPerRow) {
    for (short method : {short(0), short(6), short(14)}) {
        for (int opacity : {0x10000, 0x8000, 0}) {
            MaskAndPicture a, b;
            Utility::CMask8 mask(&a.md);
            Utility::CPicture picture(&a.pd);
            mask.Composite(&picture, CPixel(0x20C08040), method, opacity);
            Utility::CMask8 mask2(&b.md);
            Utility::CPicture picture2(&b.pd);
            for (int r = 0; r < 3; ++r)
                Utility::composite_flat_color8(method, opacity, picture2.Row(r), CPixel(0x20C08040), mask2.Row(r), 5);
            EXPECT_EQ(a.pictureMemory, b.pictureMemory) << method << " " << opacity;
            // Agreement with the kernel does not show by itself that opacity 0 draws nothing, so
            // that is checked against a fresh object.
            if (opacity == 0) {
                EXPECT_EQ(a.pictureMemory, MaskAndPicture().pictureMemory);
            }
        }
    }
}

TEST(MaskBlock, FrontToBackCompositeCallsKernelPerRow) {
    MaskAndPicture a, b;
    Utility::CMask8 mask(&a.md);
    Utility::CPicture picture(&a.pd);
    // The method is passed but the kernel has no such argument, so the result must not depend on
    // it.
    mask.FrontToBackComposite(&picture, CPixel(0x00123456), 3, 0xC000);
    Utility::CMask8 mask2(&b.md);
    Utility::CPicture picture2(&b.pd);
    for (int r = 0; r < 3; ++r) Utility::f2b_composite_flat_color8(0xC000, picture2.Row(r), CPixel(0x00123456), mask2.Row(r), 5);
    EXPECT_EQ(a.pictureMemory, b.pictureMemory);
    // Makes sure that something was drawn and the two sides did not merely stay equal.
    EXPECT_NE(a.pictureMemory, MaskAndPicture().pictureMemory);
}

TEST(MaskBlock, CompositeFullMaskKeepsDestinationMaskByte) {
    Utility::CRect r(0, 0, 1, 2);
    Utility::CMask8 mask(&r);
    Utility::CPicture picture(&r);
    mask.Fill(255);
    picture.Fill(CPixel(0x7F000000));
    // Full mask and full opacity replace the colour bytes exactly, with no rounding left over. The
    // mask byte stays 0x7F and does not become the 0 of the colour.
    mask.Composite(&picture, CPixel(0x00FF8040), 0, 0x10000);
    EXPECT_EQ(picture.Row(0)[0].value, 0x7FFF8040u);
    EXPECT_EQ(picture.Row(0)[1].value, 0x7FFF8040u);
}

} // namespace
