// Picture block operations: fills, inversion, overlays, kernel composites row
// by row, collapsing, coverage extraction and gradient overlays.
#include "utility/composite.h"
#include "utility/pixel_blocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

// Wraps caller memory in a descriptor without taking it over. rowStep, rowSkip, rowSlack and
// rowContentBytes stay zero here, so the tests below count on the block's constructor to derive
// them from rowBytes, width and topDown.
Utility::TKvoPixelBucket describe(void* memory, int width, int height, int rowBytes, int bytesPerPixel, bool topDown) {
    Utility::TKvoPixelBucket d{};
    d.pixels = memory;
    d.rowBytes = rowBytes;
    d.width = width;
    d.height = height;
    // The depth must not be zero: a descriptor of depth 0 gives a block whose row step is 0, so
    // every row would be row 0.
    d.bitsPerPixel = d.depth = unsigned(bytesPerPixel * 8);
    d.bytesPerPixel = bytesPerPixel;
    d.topDown = topDown ? 1 : 0;
    d.valid = 1;
    return d;
}

// A picture of w x h owned pixels, all set to one value.
struct Pic {
    // CRect takes top, left, bottom, right, which is why h stands before w.
    Pic(int w, int h, uint32_t value) : rect(0, 0, h, w), block(&rect) { block.Fill(CPixel(value)); }
    // Row y is counted from the top of the picture. Nothing checks the range here, so callers keep
    // x and y inside the block.
    uint32_t at(int x, int y) { return block.Row(y)[x].value; }
    // Has to stay declared before block: members are initialised in declaration order and block is
    // built from the address of rect.
    Utility::CRect rect;
    Utility::CPicture block;
};

TEST(PictureBlock, FillKeepsToRowsOfAView) {
    std::vector<uint32_t> memory(5 * 3, 0xABABABAB);
    // The view is 3 pixels wide in rows of 20 bytes, which hold 5 pixels. The last two pixels of
    // each row lie outside it and must keep their 0xAB bytes.
    Utility::TKvoPixelBucket d = describe(memory.data(), 3, 3, 20, 4, false);
    Utility::CPicture view(&d);
    view.Fill(CPixel(0x01020304));
    for (int r = 0; r < 3; ++r)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(memory[size_t(r * 5 + x)], x < 3 ? 0x01020304u : 0xABABABABu);
}

// Each colour byte becomes 255 minus itself: 18 gives 237, 52 gives 203 and 86 gives 169, while
// the mask byte 128 stays. The last pixel of the row is read, so the loop must reach the end.
TEST(PictureBlock, InvertKeepsMaskByte) {
    Pic p(2, 1, Utility::make_pixel(128, 18, 52, 86));
    p.block.Invert();
    EXPECT_EQ(p.at(1, 0), Utility::make_pixel(128, 237, 203, 169));
}

TEST(PictureBlock, FillMaskTakesLowByte) {
    Pic p(2, 2, 0x12345678);
    // Only the low eight bits count: 0x1FF gives 0xFF, and -256, which is 0xFFFFFF00 in 32 bits,
    // gives 0. The byte is replaced and not combined, since the second call clears what the first
    // one set.
    p.block.FillMask(0x1FF);
    EXPECT_EQ(p.at(1, 1), 0xFF345678u);
    p.block.FillMask(-256);
    EXPECT_EQ(p.at(0, 0), 0x00345678u);
}

// The expected bytes fit before + (((colour - before) x k + 16384) >> 15), with k half the opacity
// held to 0..32767. Going up, (255 x 32767 + 16384) >> 15 is 255; going down, (-255 x 32767 +
// 16384) >> 15 is -255, so full opacity lands exactly on the colour although k never reaches
// 32768.
TEST(PictureBlock, OverlayMixesColourAndTakesItsMask) {
    const struct {
        int opacity;
        uint32_t before, colour, after;
    } cases[] = {
        {65536, 0x00000000, 0x40FF8001, 0x40FF8001},   // k = 32767 rounds onto the colour
        {1 << 20, 0x80FFFFFF, 0x11000000, 0x11000000}, // from above as well
        {-5, 0x00123456, 0x7FFFFFFF, 0x7F123456},      // only the mask byte changes
        {32768, 0x00000000, 0x00FF0000, 0x00800000},   // (255 x 16384 + 16384) >> 15 = 128
        {32768, 0x00FF0000, 0x00000000, 0x00800000},   // 255 + (-255 x 16384 + 16384) >> 15 = 128
    };
    for (const auto& c : cases) {
        Pic p(1, 1, c.before);
        p.block.Overlay(CPixel(c.colour), c.opacity);
        EXPECT_EQ(p.at(0, 0), c.after) << c.opacity << " " << std::hex << c.before;
    }
}

// A destination, a source and a mask with three different row layouts.
struct Layers {
    // The contents depend on nothing but the index, so two objects start out equal: one can go
    // through the block operation and the other through the kernels, and a fresh object gives the
    // starting state again.
    Layers() : dstMemory(7 * 3), srcMemory(5 * 3), maskMemory(9 * 3) {
        for (size_t i = 0; i < dstMemory.size(); ++i) dstMemory[i] = uint32_t(0x9E3779B9u * (i + 1));
        for (size_t i = 0; i < srcMemory.size(); ++i) srcMemory[i] = uint32_t(0x85EBCA6Bu * (i + 7));
        // 53 is odd and so shares no factor with 256; the 27 mask bytes are therefore all
        // different until two are overwritten below.
        for (size_t i = 0; i < maskMemory.size(); ++i) maskMemory[i] = (unsigned char)(i * 53 % 256);
        srcMemory[0] = 0x00FFFFFF; // an opaque source pixel
        srcMemory[1] = 0xFF000000; // a fully transparent one
        // The mask is bottom-up, so memory row 0 is picture row 2: full and zero coverage fall on
        // its columns 2 and 3. The source is top-down, so its two special pixels are in picture
        // row 0.
        maskMemory[2] = 255;
        maskMemory[3] = 0;
        // The rows are 7 pixels, 5 pixels and 9 bytes long for widths of 5, 4 and 4, and only the
        // source is top-down. Code that walked all layers with one row step would read or write
        // the wrong pixels.
        dd = describe(dstMemory.data(), 5, 3, 28, 4, false);
        sd = describe(srcMemory.data(), 4, 3, 20, 4, true);
        md = describe(maskMemory.data(), 4, 3, 9, 1, false);
    }
    // The descriptors hold pointers into these vectors. Resizing a vector could leave them
    // dangling, and a copied object would still point at the memory of the one it came from.
    std::vector<uint32_t> dstMemory, srcMemory;
    std::vector<unsigned char> maskMemory;
    Utility::TKvoPixelBucket dd, sd, md;
};

enum class Op { Composite8, Composite32, Composite32Flat, F2B8, F2B32 };

// Runs each block operation on one set of layers and its scan kernel, row by row, on an identical
// set, then compares the memory. This checks the row addressing and the arguments handed on, not
// the arithmetic of the kernels.
TEST(PictureBlock, CompositesCallKernelsRowByRow) {
    const CPixel colour(0x30A0B0C0);
    for (Op op : {Op::Composite8, Op::Composite32, Op::Composite32Flat, Op::F2B8, Op::F2B32}) {
        for (short method : {short(0), short(7), short(16)}) {
            Layers a, b;
            Utility::CPicture src(&a.sd), dst(&a.dd);
            Utility::CMask8 mask(&a.md);
            Utility::CPicture src2(&b.sd), dst2(&b.dd);
            Utility::CMask8 mask2(&b.md);
            // 0xB000 is 0.6875 of 0x10000, so neither a zero nor a full opacity can stand in for
            // the blend.
            const int opacity = 0xB000;
            switch (op) {
            case Op::Composite8: src.Composite8(&mask, &dst, method, opacity); break;
            case Op::Composite32: src.Composite32(&dst, method, opacity); break;
            case Op::Composite32Flat: src.Composite32FlatColor(&dst, method, opacity, colour); break;
            case Op::F2B8: src.FrontToBackComposite8(&mask, &dst, method, opacity); break;
            case Op::F2B32: src.FrontToBackComposite32(&dst, method, opacity); break;
            }
            for (int r = 0; r < 3; ++r) {
                switch (op) {
                case Op::Composite8:
                    // The count is 4, the width of the source and mask, although the destination
                    // is 5 wide. Its fifth column must stay as it was.
                    Utility::composite_scan8(method, opacity, dst2.Row(r), src2.Row(r), mask2.Row(r), 4);
                    break;
                case Op::Composite32: Utility::composite_scan32(method, opacity, dst2.Row(r), src2.Row(r), 4); break;
                case Op::Composite32Flat:
                    Utility::composite_scan32_flat_color(method, opacity, dst2.Row(r), src2.Row(r), 4, colour);
                    break;
                // The front-to-back kernels take no method, so the block operations must give the
                // same result for all three methods.
                case Op::F2B8: Utility::f2b_composite_scan8(opacity, dst2.Row(r), src2.Row(r), mask2.Row(r), 4); break;
                case Op::F2B32: Utility::f2b_composite_scan32(opacity, dst2.Row(r), src2.Row(r), 4); break;
                }
            }
            // Whole buffers are compared, so a write into the spare pixels at the end of a row
            // shows as well.
            EXPECT_EQ(a.dstMemory, b.dstMemory) << int(op) << " method " << method;
            // Without this check the test would also pass if the operation and the kernel both did
            // nothing.
            EXPECT_NE(a.dstMemory, Layers().dstMemory) << int(op) << " method " << method;
            EXPECT_EQ(a.srcMemory, Layers().srcMemory);
        }
    }
}

TEST(PictureBlock, FrontToBackOverlayCallsKernelPerRow) {
    Layers a, b;
    Utility::CPicture dst(&a.dd), dst2(&b.dd);
    dst.FrontToBackOverlay(CPixel(0x00102030), 0x9000);
    // There is no source layer here, so the run is the destination's own width of 5.
    for (int r = 0; r < 3; ++r) Utility::f2b_composite_flat_color(0x9000, dst2.Row(r), CPixel(0x00102030), 5);
    EXPECT_EQ(a.dstMemory, b.dstMemory);
    // A mask byte of 0xFF means nothing has been laid down yet, so a colour at full opacity is
    // taken whole and the pixel becomes opaque.
    Pic empty(1, 1, 0xFF000000);
    empty.block.FrontToBackOverlay(CPixel(0x00FF0000), 0x10000);
    EXPECT_EQ(empty.at(0, 0), 0x00FF0000u);
}

TEST(PictureBlock, CollapseProcSourceOver) {
    const struct {
        uint32_t dst, src;
        int m, opacity;
        uint32_t out;
    } cases[] = {
        {0xFF123456, 0x00ABCDEF, 100, 0x10000, 0x9BABCDEF}, // transparent destination: a = 100
        {0x40123456, 0x77ABCDEF, 255, 0x10000, 0x00ABCDEF}, // full coverage: the source, opaque
        {0x80000000, 0x00FF0000, 255, 0x8000, 0x40AB0000},  // a 128 over cov 127: n 191, w 43919
        {0x00000000, 0x00FFFFFF, 255, 0x8000, 0x00808080},  // opaque destination: w = 128 x 257
        {0x00123456, 0x00FFFFFF, 0, 0x10000, 0x00123456},   // no coverage: unchanged
        {0x00123456, 0x00FFFFFF, 200, 0, 0x00123456},       // no opacity: unchanged
    };
    // The third row traced: 255 at half opacity gives a = 128, and the mask byte 0x80 leaves a
    // coverage of 127. Together they cover 128 + 127 - 128 x 127 / 255 = 191, so the new mask byte
    // is 255 - 191 = 0x40. The source weighs 128 x 65536 / 191 = 43919, which takes 255 to 171, or
    // 0xAB. The source's own mask byte does not count, as the 0x77 in the second row shows.
    for (const auto& c : cases) {
        Pic d(1, 1, c.dst), s(1, 1, c.src);
        Utility::CRect r(0, 0, 1, 1);
        Utility::CMask8 mask(&r);
        mask.Fill((unsigned char)c.m);
        d.block.CollapseProc(&s.block, &mask, c.opacity);
        EXPECT_EQ(d.at(0, 0), c.out) << std::hex << c.dst << " " << c.src;
    }
}

// An opacity outside 0 to 0x10000 scales the mask as any other and the
// coverage is then held to a byte: at or below zero nothing changes, far above
// it the pixel is fully covered, just above it the mask's own coverage stays.
TEST(PictureBlock, CollapseOpacityOutsideRangeStaysInBytes) {
    // The destination is half transparent, so a wrong coverage would show in the colours and in
    // the mask byte.
    constexpr uint32_t kDst = 0x80336699, kSrc = 0x00CC9966, kShadow = 0x00112233;
    // The result of each operation at full opacity with a mask of the coverage.
    auto proc = [](unsigned char coverage) {
        Pic d(1, 1, kDst), s(1, 1, kSrc);
        Utility::CRect r(0, 0, 1, 1);
        Utility::CMask8 mask(&r);
        mask.Fill(coverage);
        d.block.CollapseProc(&s.block, &mask, 0x10000);
        return d.at(0, 0);
    };
    auto shadow = [](unsigned char coverage) {
        Pic d(1, 1, kDst);
        Utility::CRect r(0, 0, 1, 1);
        Utility::CMask8 mask(&r);
        mask.Fill(coverage);
        d.block.CollapseShadow(&mask, 0x10000, CPixel(kShadow));
        return d.at(0, 0);
    };
    // These pin down the helpers first: coverage 0 leaves the pixel and 255 replaces it. Otherwise
    // the comparisons below could agree because nothing was drawn at all.
    ASSERT_EQ(proc(0), kDst);
    ASSERT_EQ(proc(255), kSrc);
    ASSERT_EQ(shadow(255), kShadow);
    const struct {
        int opacity;
        unsigned char coverage; // of a mask of 200
    } cases[] = {
        {-0x20000, 0}, {-1, 0}, {std::numeric_limits<int>::min(), 0}, // no division by zero
        {0x10001, 200}, {0x7FFFFFFF, 255},
    };
    // For a mask of 200, opacity 0x10001 still gives 200 x 65537 / 65536 = 200. Opacity 0x7FFFFFFF
    // gives over six million, held to 255; that product does not fit 32 bits, so it needs wider
    // arithmetic.
    for (const auto& c : cases) {
        // Both operations change their destination in place, so each gets its own.
        Pic d(1, 1, kDst), s(1, 1, kSrc), e(1, 1, kDst);
        Utility::CRect r(0, 0, 1, 1);
        Utility::CMask8 mask(&r);
        mask.Fill(200);
        d.block.CollapseProc(&s.block, &mask, c.opacity);
        EXPECT_EQ(d.at(0, 0), proc(c.coverage)) << c.opacity;
        e.block.CollapseShadow(&mask, c.opacity, CPixel(kShadow));
        EXPECT_EQ(e.at(0, 0), shadow(c.coverage)) << c.opacity;
    }
}

TEST(PictureBlock, CollapseShadowHalfOverOpaque) {
    Pic d(2, 1, 0x00000000);
    Utility::CRect r(0, 0, 1, 2);
    Utility::CMask8 mask(&r);
    mask.Fill(255);
    // 255 x 32768 / 65536 rounds to a coverage of 128. Over an opaque pixel that takes 0 to 0x80
    // for the bytes that are 255, and the green byte stays 0.
    d.block.CollapseShadow(&mask, 32768, CPixel(0x00FF00FF));
    EXPECT_EQ(d.at(0, 0), 0x00800080u);
}

TEST(PictureBlock, CollapseShadowCoversMasksSize) {
    // The picture is a 2 x 2 view of a 4 x 4 parent; the mask is 3 x 3.
    Utility::CRect all(0, 0, 4, 4), part(0, 0, 2, 2);
    Utility::CPicture parent(&all);
    parent.Fill(CPixel(0xFF000000));
    Utility::CPicture view;
    // The view shares the parent's pixels, so what is drawn through it can be read back from the
    // parent.
    parent.SubSlice(&all, &part, &view);
    Utility::CRect mr(0, 0, 3, 3);
    Utility::CMask8 mask(&mr);
    mask.Fill(255);
    // The mask sets the extent, so the pixel at row 2, column 2 is drawn although the view ends at
    // column 1. The caller has to make sure that memory for the whole mask lies behind the view.
    view.CollapseShadow(&mask, 0x10000, CPixel(0x00FFFFFF));
    EXPECT_EQ(parent.Row(2)[2].value, 0x00FFFFFFu);
    EXPECT_EQ(parent.Row(3)[3].value, 0xFF000000u);
    EXPECT_EQ(parent.Row(0)[3].value, 0xFF000000u);
}

TEST(PictureBlock, ExtractMaskGivesCoverage) {
    Layers a;
    Utility::CPicture src(&a.sd);
    Utility::CMask8 mask(&a.md);
    // The source is top-down and the mask bottom-up, so the result is right only if both are
    // addressed by picture row.
    src.ExtractMask(&mask);
    EXPECT_EQ(mask.Row(0)[0], 255); // mask byte 0
    EXPECT_EQ(mask.Row(0)[1], 0);   // fully transparent
    for (int r = 0; r < 3; ++r)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(mask.Row(r)[x], 255 - src.Row(r)[x].mask()) << r << "," << x;
}

// The values fit t for curve 0, 3t^2 - 2t^3 for 1, t^2 for 2 and 2t - t^2 for 3; the unknown curve
// 9 gives t back. Curve 1 equals t at 0.5, so the check at 0.25 is what tells it from curve 0:
// 0.1875 - 0.03125 = 0.15625.
TEST(PictureBlock, InterpolationCurves) {
    EXPECT_DOUBLE_EQ(Utility::CPicture::InterpolationFunction(0, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(Utility::CPicture::InterpolationFunction(1, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(Utility::CPicture::InterpolationFunction(2, 0.5), 0.25);
    EXPECT_DOUBLE_EQ(Utility::CPicture::InterpolationFunction(3, 0.5), 0.75);
    EXPECT_DOUBLE_EQ(Utility::CPicture::InterpolationFunction(9, 0.3), 0.3);
    EXPECT_DOUBLE_EQ(Utility::CPicture::InterpolationFunction(1, 0.25), 0.15625);
}

// Gradient weights 256, 1024, 2304 and 4096 over black toward a colour byte
// 255 give floor(255 w / 4096): 15, 63, 143, 255.
TEST(PictureBlock, OverlayGradationRampsAlongEveryDirection) {
    // Step i of 4 has the weight 4096 x ((i + 1) / 4)^2, so even curve 0 rises with the square and
    // the last step reaches the full colour.
    const int ramp[] = {15, 63, 143, 255};
    for (short direction : {short(0), short(1), short(2), short(3)}) {
        // Directions 0 and 2 change from row to row, 1 and 3 from column to column. Directions 2
        // and 3 grow with the index, 0 and 1 fall.
        const bool rows = direction == 0 || direction == 2;
        Pic p(rows ? 3 : 4, rows ? 4 : 3, 0x7F000000);
        p.block.OverlayGradation(CPixel(0x00FFFFFF), direction, 0.0, 1.0, 0);
        for (int i = 0; i < 4; ++i) {
            const int expect = ramp[direction >= 2 ? i : 3 - i];
            const uint32_t px = rows ? p.at(1, i) : p.at(i, 1);
            EXPECT_EQ(px, Utility::make_pixel(0x7F, uint32_t(expect), uint32_t(expect), uint32_t(expect)))
                << "direction " << direction << " step " << i;
        }
    }
    // A direction outside 0 to 3 leaves the picture as it is.
    Pic other(2, 2, 0x00000000);
    other.block.OverlayGradation(CPixel(0x00FFFFFF), 4, 0.0, 1.0, 0);
    EXPECT_EQ(other.at(1, 1), 0u);
}

TEST(PictureBlock, OverlayGradationDarkensWithFloor) {
    Pic p(1, 4, 0x00FFFFFF);
    p.block.OverlayGradation(CPixel(0x00000000), 2, 0.0, 1.0, 0);
    // 255 + floor(-255 x 256 / 4096) = 255 - 16.
    EXPECT_EQ(p.at(0, 0), 0x00EFEFEFu);
    EXPECT_EQ(p.at(0, 3), 0x00000000u);
}

TEST(PictureBlock, OverlayGradationOfAreaMatchesWholeGradient) {
    for (short direction : {short(0), short(1), short(2), short(3)}) {
        for (short curve : {short(0), short(1), short(3)}) {
            const bool rows = direction == 0 || direction == 2;
            // The whole gradient 8 x 8 at (10, 20); the area its rows or
            // columns 3..6 across columns or rows 2..6.
            Utility::CRect gradient(20, 10, 28, 18);
            // Without rectangles the gradient spans the picture itself, which makes this the
            // reference for the partial drawing.
            Pic whole(8, 8, 0x00204060);
            whole.block.OverlayGradation(CPixel(0x00E0C0A0), direction, 0.25, 0.875, curve);
            Utility::CRect area = rows ? Utility::CRect(23, 12, 27, 17) : Utility::CRect(22, 13, 27, 17);
            Pic part(area.right - area.left, area.bottom - area.top, 0x00204060);
            // Area and gradient share one coordinate system, and pixel (0, 0) of the picture is
            // the top left of the area. The weights must come from the position within the
            // gradient, not within the part.
            part.block.OverlayGradation(CPixel(0x00E0C0A0), direction, 0.25, 0.875, curve, area, gradient);
            for (int y = 0; y < part.block.height; ++y)
                for (int x = 0; x < part.block.width; ++x)
                    EXPECT_EQ(part.at(x, y), whole.at(x + area.left - 10, y + area.top - 20))
                        << "direction " << direction << " curve " << curve << " at " << x << "," << y;
        }
    }
}

TEST(PictureBlock, OverlayGradationOutOfRangeOpacitiesAndEmptyGradient) {
    Pic p(1, 2, 0x00000000);
    p.block.OverlayGradation(CPixel(0x00FFFFFF), 2, 0.0, 10.0, 0); // weights limited to 4096
    EXPECT_EQ(p.at(0, 1), 0x00FFFFFFu);
    Pic q(1, 2, 0x00808080);
    q.block.OverlayGradation(CPixel(0x00FFFFFF), 2, -3.0, -1.0, 0); // limited to 0
    EXPECT_EQ(q.at(0, 1), 0x00808080u);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN compares false with every number, so limiting by comparison alone needs care. The
    // picture has to come out unchanged.
    q.block.OverlayGradation(CPixel(0x00FFFFFF), 0, nan, nan, 1);
    EXPECT_EQ(q.at(0, 0), 0x00808080u);
    Utility::CRect area(0, 0, 2, 1), emptyGradient(0, 0, 0, 0); // n = 0
    // With no rows in the gradient there is no length to divide by. Nothing is compared
    // afterwards: the calls only have to return, once for a rising and once for a falling
    // direction.
    q.block.OverlayGradation(CPixel(0x00FFFFFF), 2, 0.0, 1.0, 0, area, emptyGradient);
    q.block.OverlayGradation(CPixel(0x00FFFFFF), 0, 0.0, 1.0, 0, area, emptyGradient);
}

} // namespace
