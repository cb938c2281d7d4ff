// Tests of the drawing stand-in and the shared drawing helpers: bitmap
// context formats, anti-aliased fills, clipping, image drawing, gradients,
// rounded rectangle paths, picture effects and the AppKit-style conversions.
#include "platform/linux/lnx_appkit_images.h"
#include "platform/linux/lnx_quartz.h"
#include "platform/image/quartz_utilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

using Zantiq::Orvella::Platform::Color;
namespace UI = Zantiq::Orvella::Platform;

namespace {

// An RGBA (premultiplied, alpha last) context of its own memory.
struct Canvas {
    // Null data and a row length of 0 leave the memory and the row stride to the context. The
    // helpers below count on rows of exactly width * 4 bytes and on alpha in the fourth byte, so
    // an info with another byte order changes what at() and alpha() mean.
    Canvas(size_t w, size_t h, CGBitmapInfo info = kCGImageAlphaPremultipliedLast) : width(w), height(h) {
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        context = CGBitmapContextCreate(nullptr, w, h, 8, 0, space, info);
        CGColorSpaceRelease(space);
    }
    ~Canvas() { CGContextRelease(context); }
    // Bytes of the pixel at column x, row y from the top.
    const unsigned char* at(size_t x, size_t y) const {
        // Row 0 is the first row in memory, the top of the picture, while drawing coordinates run
        // y up. In a canvas 4 wide, column 1 of row 3 starts at byte 3 * 16 + 4 = 52. There is no
        // range check, so x and y must lie inside the canvas.
        return static_cast<const unsigned char*>(CGBitmapContextGetData(context)) + y * width * 4 + x * 4;
    }
    int alpha(size_t x, size_t y) const { return at(x, y)[3]; }
    std::vector<unsigned char> bytes() const {
        const unsigned char* p = at(0, 0);
        return std::vector<unsigned char>(p, p + width * height * 4);
    }

    size_t width, height;
    CGContextRef context;
};

// An image of RGBA bytes (alpha information as given), copied.
CGImageRef MakeImage(size_t w, size_t h, const std::vector<unsigned char>& rgba, CGBitmapInfo info) {
    // The copy lets the image outlive the caller's vector. The provider owns it and hands it to
    // the callback, which calls free, so the block has to come from malloc.
    unsigned char* copy = static_cast<unsigned char*>(std::malloc(rgba.size()));
    std::memcpy(copy, rgba.data(), rgba.size());
    CGDataProviderRef provider = CGDataProviderCreateWithData(
        nullptr, copy, rgba.size(), [](void*, const void* data, size_t) { std::free(const_cast<void*>(data)); });
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // The vector must hold h rows of w * 4 bytes, since the image reads through the provider with
    // that stride. The false argument turns interpolation off, and the scaling test below relies
    // on it.
    CGImageRef image = CGImageCreate(w, h, 8, 32, w * 4, space, info, provider, nullptr, false,
                                     kCGRenderingIntentDefault);
    // The local references go here; the caller owns the returned image and must release it.
    CGColorSpaceRelease(space);
    CGDataProviderRelease(provider);
    return image;
}

// The colour is stored as given, not multiplied by alpha, because the format is kCGImageAlphaLast.
CGImageRef Solid(size_t w, size_t h, unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
    std::vector<unsigned char> bytes;
    for (size_t i = 0; i < w * h; ++i) bytes.insert(bytes.end(), {r, g, b, a});
    return MakeImage(w, h, bytes, kCGImageAlphaLast);
}

// Premultiplied RGBA of an image's pixel, whatever its layout (alpha last kinds only).
const unsigned char* PixelOf(CGImageRef image, size_t x, size_t y) {
    // Stepping by the image's own row length matters for images that the helpers create, whose
    // stride need not be width * 4. The four bytes come in the image's own order, so for an
    // alpha-first image index 0 is alpha and index 1 is red. The pointer is good only while the
    // image lives.
    return KvoImageGetBytes(image) + y * CGImageGetBytesPerRow(image) + x * 4;
}

} // namespace

TEST(QuartzContext, FillsLandUprightWithExactEdges) {
    Canvas c(4, 4);
    ASSERT_NE(c.context, nullptr);
    CGContextSetRGBFillColor(c.context, 1, 0, 0, 1);
    // The edges fall on whole pixels, so coverage is either none or full and the test can ask for
    // exactly 0 or 255. Row y = 0 is row 3 counted from the top.
    CGContextFillRect(c.context, CGRectMake(1, 0, 2, 1)); // y up: the bottom row
    for (size_t x = 0; x < 4; ++x) {
        EXPECT_EQ(c.alpha(x, 3), (x == 1 || x == 2) ? 255 : 0) << x;
        EXPECT_EQ(c.alpha(x, 2), 0);
    }
    EXPECT_EQ(c.at(1, 3)[0], 255);
    EXPECT_EQ(c.at(1, 3)[1], 0);

    CGContextClearRect(c.context, CGRectMake(0, 0, 4, 4));
    CGContextFillRect(c.context, CGRectMake(0, 0, 0.5, 1)); // half a pixel
    // Half coverage gives 0.5 * 255 = 127.5, rounded up to 128. Red is stored premultiplied, so
    // full red at that alpha is 128 as well.
    EXPECT_EQ(c.alpha(0, 3), 128);
    EXPECT_EQ(c.at(0, 3)[0], 128);
}

TEST(QuartzContext, UnsupportedFormatsAndSizesGiveNoContext) {
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // Each call spoils one argument of the form that Canvas uses: no width, 16 bits per component,
    // a row of 8 bytes where 4 pixels need 16, an alpha-only format, and no colour space.
    EXPECT_EQ(CGBitmapContextCreate(nullptr, 0, 4, 8, 0, space, kCGImageAlphaPremultipliedLast), nullptr);
    EXPECT_EQ(CGBitmapContextCreate(nullptr, 4, 4, 16, 0, space, kCGImageAlphaPremultipliedLast), nullptr);
    EXPECT_EQ(CGBitmapContextCreate(nullptr, 4, 4, 8, 8, space, kCGImageAlphaPremultipliedLast), nullptr);
    EXPECT_EQ(CGBitmapContextCreate(nullptr, 4, 4, 8, 0, space, kCGImageAlphaOnly), nullptr);
    EXPECT_EQ(CGBitmapContextCreate(nullptr, 4, 4, 8, 0, nullptr, kCGImageAlphaPremultipliedLast), nullptr);
    CGColorSpaceRelease(space);
}

TEST(QuartzContext, EllipseAreaAndClipping) {
    Canvas c(64, 64);
    CGContextSetRGBFillColor(c.context, 0, 0, 1, 1);
    CGContextAddEllipseInRect(c.context, CGRectMake(2, 2, 60, 60));
    CGContextFillPath(c.context);
    // Filling uses up the current path, so a later fill does not paint the ellipse again.
    EXPECT_TRUE(CGContextIsPathEmpty(c.context));
    double area = 0;
    for (size_t y = 0; y < 64; ++y)
        for (size_t x = 0; x < 64; ++x) area += c.alpha(x, y) / 255.0;
    // Summing alpha as a fraction of a pixel counts partly covered edge pixels by their share.
    // With radius 30 the exact area is about 2827.4, and 0.5 percent allows an error of about 14
    // pixels.
    EXPECT_NEAR(area, M_PI * 30 * 30, M_PI * 30 * 30 * 0.005);

    Canvas clipped(8, 8);
    // Clipping only ever narrows the drawable area, so the state has to be saved first; restoring
    // it is how the full canvas comes back.
    CGContextSaveGState(clipped.context);
    CGContextClipToRect(clipped.context, CGRectMake(2, 2, 3, 3));
    CGContextSetRGBFillColor(clipped.context, 1, 1, 1, 1);
    CGContextFillRect(clipped.context, CGRectMake(0, 0, 8, 8));
    CGContextRestoreGState(clipped.context);
    int painted = 0;
    for (size_t y = 0; y < 8; ++y)
        for (size_t x = 0; x < 8; ++x) painted += clipped.alpha(x, y) == 255;
    // The clip covers 3 by 3 whole pixels, so exactly nine are fully opaque and none is partly
    // covered.
    EXPECT_EQ(painted, 9);
    // The white fill colour was set after the save and is gone too, so the check that follows
    // looks at alpha and not at colour.
    CGContextFillRect(clipped.context, CGRectMake(0, 0, 8, 8)); // the clip went with the state
    EXPECT_EQ(clipped.alpha(0, 0), 255);
}

TEST(QuartzContext, StrokesFollowThePath) {
    Canvas c(10, 10);
    CGContextSetRGBStrokeColor(c.context, 0, 1, 0, 1);
    CGContextSetLineWidth(c.context, 2);
    // A stroke lies half on each side of the path. With width 2, the left side at x = 2 paints
    // columns 1 and 2, and the right side at x = 8 paints columns 7 and 8.
    CGContextStrokeRect(c.context, CGRectMake(2, 2, 6, 6));
    EXPECT_EQ(c.alpha(2, 2), 255); // on the outline (centred on x = 2, width 2)
    EXPECT_EQ(c.alpha(1, 5), 255);
    EXPECT_EQ(c.alpha(5, 5), 0); // inside
    EXPECT_EQ(c.alpha(0, 5), 0); // outside
}

TEST(QuartzContext, ImagesDrawUprightAndScaled) {
    // Top row red, bottom row blue.
    CGImageRef image = MakeImage(1, 2, {255, 0, 0, 255, 0, 0, 255, 255}, kCGImageAlphaLast);
    ASSERT_NE(image, nullptr);
    Canvas same(1, 2);
    // The first row of the image's bytes lands at the top of the rectangle, although y grows
    // upwards in the context.
    CGContextDrawImage(same.context, CGRectMake(0, 0, 1, 2), image);
    EXPECT_EQ(same.at(0, 0)[0], 255);
    EXPECT_EQ(same.at(0, 1)[2], 255);

    Canvas scaled(2, 4); // nearest neighbour: the image does not interpolate
    CGContextDrawImage(scaled.context, CGRectMake(0, 0, 2, 4), image);
    // Each source row covers two canvas rows: rows 0 and 1 must have full red (byte 0), rows 2 and
    // 3 full blue (byte 2). Interpolation would mix the two around the middle.
    for (size_t y = 0; y < 4; ++y)
        for (size_t x = 0; x < 2; ++x) EXPECT_EQ(scaled.at(x, y)[y < 2 ? 0 : 2], 255) << x << "," << y;

    Canvas faded(1, 2);
    CGContextSetAlpha(faded.context, 0.5);
    CGContextDrawImage(faded.context, CGRectMake(0, 0, 1, 2), image);
    // The context's alpha multiplies the image's: 255 * 0.5 = 127.5, which rounds to 128.
    EXPECT_EQ(faded.alpha(0, 0), 128);
    CGImageRelease(image);
}

TEST(QuartzContext, SubImagesUseTopLeftOrigin) {
    std::vector<unsigned char> bytes;
    // The red byte numbers the pixels row by row, so the top row holds 0, 1, 2 and the bottom row
    // 3, 4, 5. Reading one byte then tells which pixel was taken.
    for (int i = 0; i < 6; ++i) bytes.insert(bytes.end(), {(unsigned char)i, 0, 0, 255});
    CGImageRef image = MakeImage(3, 2, bytes, kCGImageAlphaLast);
    // Only columns 1 and 2 of row 1 lie inside the 3 by 2 image, so the part is 2 by 1 and starts
    // at pixel 1 * 3 + 1 = 4. With a bottom-left origin it would start at pixel 1.
    CGImageRef part = CGImageCreateWithImageInRect(image, CGRectMake(1, 1, 5, 5)); // cut to the image
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(CGImageGetWidth(part), 2u);
    EXPECT_EQ(CGImageGetHeight(part), 1u);
    EXPECT_EQ(PixelOf(part, 0, 0)[0], 4);
    // A rectangle wholly outside the image gives null, not an empty image.
    EXPECT_EQ(CGImageCreateWithImageInRect(image, CGRectMake(5, 5, 2, 2)), nullptr);
    CGImageRelease(part);
    CGImageRelease(image);
}

TEST(QuartzHelpers, GradientsAreNotExtended) {
    Canvas c(1, 8);
    // The canvas is 8 high, so row r from the top spans y from 7 - r to 8 - r. The gradient from y
    // = 2 to y = 6 therefore paints rows 2 to 5, with row 5 next to the red start.
    DrawGradient(c.context, Color(255, 0, 0), Color(0, 0, 255), UI::Point{0, 2}, UI::Point{0, 6});
    // Rows from the top: y-up 6..8 and 0..2 lie beyond the ends.
    for (size_t row : {0u, 1u, 6u, 7u}) EXPECT_EQ(c.alpha(0, row), 0) << row;
    EXPECT_GT(c.at(0, 5)[0], c.at(0, 5)[2]); // near the start: red
    EXPECT_GT(c.at(0, 2)[2], c.at(0, 2)[0]); // near the end: blue
    EXPECT_EQ(c.alpha(0, 3), 255);

    // With four arguments Color takes alpha first, then red, green and blue: 10 turns up as
    // rgba[3] = 10 / 255 and 255 as rgba[0] = 1. The stop's colour is not premultiplied, or red
    // would be about 0.04.
    CGGradientRef gradient = CreateGradient(Color(10, 255, 0, 0), Color(0, 0, 0, 255));
    ASSERT_NE(gradient, nullptr);
    CGFloat location, rgba[4];
    ASSERT_TRUE(KvoGradientGetStop(gradient, 0, &location, rgba));
    EXPECT_EQ(location, 0.0);
    EXPECT_NEAR(rgba[0], 1.0, 1e-6);
    EXPECT_NEAR(rgba[3], 10 / 255.0, 1e-6);
    ASSERT_TRUE(KvoGradientGetStop(gradient, 1, &location, rgba));
    EXPECT_EQ(location, 1.0);
    EXPECT_NEAR(rgba[2], 1.0, 1e-6);
    CGGradientRelease(gradient);
}

TEST(QuartzHelpers, RectangleGradientMatchesThePointForm) {
    const Color top(200, 10, 20, 30), bottom(255, 250, 240, 230);
    Canvas byRect(6, 10), byPoints(6, 10);
    // The first rectangle is the area to paint and the second the extent over which the colours
    // run. Both span y = 1 to 9, the same ends as the two points below, so the results can be
    // compared byte for byte.
    DrawGradient(byRect.context, top, bottom, UI::Rect{0, 1, 6, 8}, UI::Rect{0, 1, 6, 8});
    DrawGradient(byPoints.context, top, bottom, UI::Point{0, 1}, UI::Point{0, 9});
    EXPECT_EQ(byRect.bytes(), byPoints.bytes());

    Canvas part(6, 10); // the area only, from a gradient over a taller extent
    DrawGradient(part.context, top, bottom, UI::Rect{1, 0, 3, 4}, UI::Rect{0, 0, 6, 10});
    for (size_t y = 0; y < 10; ++y)
        for (size_t x = 0; x < 6; ++x) {
            // The area spans x = 1 to 4 and y = 0 to 4 upwards, which is columns 1 to 3 and rows 6
            // to 9 from the top.
            const bool inside = x >= 1 && x <= 3 && y >= 6;
            // Alpha itself runs between 200 and 255 along the gradient, so the test asks only
            // whether a pixel was painted.
            EXPECT_EQ(part.alpha(x, y) != 0, inside) << x << "," << y;
        }
}

TEST(QuartzHelpers, RoundedRectanglePaths) {
    Canvas c(40, 20);
    // A radius of 0 in one direction is enough to give a plain rectangle with four points, even
    // though the other radius is 5.
    addRoundedRectToPath(c.context, CGRectMake(4, 2, 30, 16), 0, 5);
    ASSERT_EQ(KvoContextGetSubpathCount(c.context), 1u);
    CGPoint points[8];
    EXPECT_EQ(KvoContextGetSubpathPoints(c.context, 0, points, 8), 4u);
    CGRect box = CGContextGetPathBoundingBox(c.context);
    EXPECT_DOUBLE_EQ(box.origin.x, 4);
    EXPECT_DOUBLE_EQ(box.size.height, 16);
    // The helper adds to the current path. Without a new path the ellipse would become the second
    // subpath and index 0 would still be the rectangle.
    CGContextBeginPath(c.context);

    // Radii of half the width and height: the inscribed ellipse.
    addRoundedRectToPath(c.context, CGRectMake(4, 2, 30, 16), 15, 8);
    // With no array and a capacity of 0 the call only reports the number of points, which then
    // sizes the vector for the second call.
    const size_t n = KvoContextGetSubpathPoints(c.context, 0, nullptr, 0);
    std::vector<CGPoint> ellipse(n);
    KvoContextGetSubpathPoints(c.context, 0, ellipse.data(), n);
    // Curves are held as short straight pieces, so a round outline needs many points; a plain
    // rectangle would stop at 4.
    ASSERT_GT(n, 16u);
    for (const CGPoint& p : ellipse) {
        // Device points: centre (19, 20 - 10).
        const double u = (p.x - 19) / 15, v = (p.y - 10) / 8;
        // Every point is scaled to a unit circle around the centre: the rightmost one, (34, 10),
        // gives u = 1 and v = 0.
        EXPECT_NEAR(u * u + v * v, 1.0, 0.01);
    }
    box = CGContextGetPathBoundingBox(c.context);
    EXPECT_NEAR(box.origin.x, 4, 0.01);
    EXPECT_NEAR(box.size.width, 30, 0.01);
    EXPECT_NEAR(box.size.height, 16, 0.01);
    // In a fresh context a is 1 and tx is 0. A scale or shift left behind by the helper would show
    // here and would move all later drawing.
    const CGAffineTransform ctm = CGContextGetCTM(c.context); // the state was restored
    EXPECT_EQ(ctm.a, 1);
    EXPECT_EQ(ctm.tx, 0);
    CGContextBeginPath(c.context);

    // An ordinary rounded rectangle: corners stay clear, the middle is filled.
    addRoundedRectToPath(c.context, CGRectMake(0, 0, 40, 20), 6, 6);
    CGContextFillPath(c.context);
    // The nearest point of this pixel to the corner's centre (6, 6) is (1, 1), about 7.07 away.
    // That is beyond the radius of 6, so the pixel gets no coverage at all.
    EXPECT_EQ(c.alpha(0, 0), 0);
    EXPECT_EQ(c.alpha(39, 19), 0);
    // Columns 6 to 33 of the top row and rows 6 to 13 of the left column touch straight sides, so
    // pixels there are fully covered.
    EXPECT_EQ(c.alpha(20, 0), 255);
    EXPECT_EQ(c.alpha(0, 10), 255);
}

TEST(QuartzHelpers, BitmapContextsOfFixedFormats) {
    // Starting from a non-null value shows that the failing call itself sets the pointer to null.
    unsigned char* memory = reinterpret_cast<unsigned char*>(1);
    EXPECT_EQ(CreateBitmapContext(0, 5, &memory), nullptr);
    EXPECT_EQ(memory, nullptr);
    CGContext* context = CreateBitmapContext(3, 2, &memory);
    ASSERT_NE(context, nullptr);
    ASSERT_NE(memory, nullptr);
    // The memory is 3 * 2 pixels of 4 bytes, 24 in all, and must arrive zeroed, that is fully
    // transparent.
    EXPECT_EQ(std::vector<unsigned char>(memory, memory + 24), std::vector<unsigned char>(24, 0));
    CGContextSetRGBFillColor(context, 1, 0, 0, 1);
    CGContextFillRect(context, CGRectMake(0, 0, 3, 2));
    EXPECT_EQ(memory[0], 255); // alpha first
    EXPECT_EQ(memory[1], 255);
    EXPECT_EQ(memory[2], 0);
    // The context and its memory are owned separately: releasing the context leaves the memory to
    // the caller, who frees it afterwards, when nothing can draw into it any more.
    CGContextRelease(context);
    std::free(memory);

    int size = 7;
    EXPECT_EQ(CreateARGBBitmapContext(nullptr, size), nullptr);
    EXPECT_EQ(size, 0);
    CGImageRef image = Solid(5, 3, 10, 20, 30, 255);
    CGContext* argb = CreateARGBBitmapContext(image, size);
    ASSERT_NE(argb, nullptr);
    // A row is 5 * 4 = 20 bytes, and three rows make 60. The 7 set above shows that a failing call
    // resets the size to 0.
    EXPECT_EQ(size, 60);
    // The format keeps colour first and ignores the fourth byte, so this context carries no alpha.
    EXPECT_EQ(CGBitmapContextGetBitmapInfo(argb), (CGBitmapInfo)kCGImageAlphaNoneSkipLast);
    EXPECT_EQ(CGBitmapContextGetBytesPerRow(argb), 20u);
    CGContextRelease(argb);
    CGImageRelease(image);
}

TEST(QuartzHelpers, PremultipliedAlphaCopy) {
    EXPECT_EQ(CreateWithPremultipliedAlpha(nullptr, 0.5f), nullptr);
    CGImageRef image = Solid(2, 2, 255, 255, 255, 255);
    CGImageRef half = CreateWithPremultipliedAlpha(image, 0.5f);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(CGImageGetAlphaInfo(half), kCGImageAlphaPremultipliedFirst);
    // Alpha becomes 255 * 0.5, rounded to 128, and white premultiplied by it has the same value in
    // each channel.
    EXPECT_EQ(PixelOf(half, 1, 1)[0], 128); // alpha first
    EXPECT_EQ(PixelOf(half, 1, 1)[1], 128);
    CGImageRelease(half);
    CGImageRelease(image);
}

TEST(QuartzEffects, DisabledAndTintedLooks) {
    // One opaque pixel and one with alpha 100, both not premultiplied, so the checks can tell
    // scaled alpha from scaled colour.
    std::vector<unsigned char> bytes = {200, 100, 50, 255, 40, 80, 120, 100};
    CGImageRef image = MakeImage(2, 1, bytes, kCGImageAlphaLast);
    CGImageRef disabled = CreateDisabledEffect(image, 0.5f);
    ASSERT_NE(disabled, nullptr);
    EXPECT_EQ(CGImageGetWidth(disabled), 2u);
    // The strength multiplies alpha: 255 * 0.5 is 127.5 and 100 * 0.5 is 50. The tolerance of 1
    // leaves room for rounding inside the effect.
    EXPECT_NEAR(PixelOf(disabled, 0, 0)[3], 128, 1);
    EXPECT_NEAR(PixelOf(disabled, 1, 0)[3], 50, 1);

    // A tint of zero leaves the colours as they were, but the result is a new premultiplied image:
    // green 80 at alpha 100 becomes about 31.4.
    CGImageRef same = CreateColorizeImage(0, 0, 0, image);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(PixelOf(same, 0, 0)[0], 200); // premultiplied output, opaque pixel
    EXPECT_EQ(PixelOf(same, 0, 0)[2], 50);
    EXPECT_NEAR(PixelOf(same, 1, 0)[1], 80 * 100 / 255.0, 1);

    CGImageRef red = CreateColorizeImage(1, 0, 0, image);
    // The tint pushes red from 200 to its limit and leaves green alone. In the second pixel full
    // red is stored as 255 * 100 / 255 = 100, because premultiplied colour cannot exceed alpha.
    EXPECT_EQ(PixelOf(red, 0, 0)[0], 255);
    EXPECT_EQ(PixelOf(red, 0, 0)[1], 100);
    EXPECT_EQ(PixelOf(red, 1, 0)[0], 100); // full red at alpha 100
    EXPECT_EQ(PixelOf(red, 1, 0)[3], 100);
    CGImageRelease(red);
    CGImageRelease(same);
    CGImageRelease(disabled);
    CGImageRelease(image);

    // A null image fails even with a usable filter, and a real image fails with an empty filter
    // list; neither falls back to a copy of the input.
    EXPECT_EQ(CreateImageWithFilters(nullptr, CIFilterList{CIFilter::filterWithName("CIColorMatrix")}), nullptr);
    CGImageRef any = Solid(1, 1, 0, 0, 0, 255);
    EXPECT_EQ(CreateImageWithFilters(any, CIFilterList{}), nullptr);
    EXPECT_EQ(CIFilter::filterWithName("CINoSuchFilter"), nullptr);
    CGImageRelease(any);
}

TEST(QuartzEffects, GlowsAreBlurredScaledAndColoured) {
    // A white square in the middle of a transparent picture.
    std::vector<unsigned char> bytes(20 * 20 * 4, 0);
    // The square covers columns and rows 6 to 13. Setting all four bytes to 255 makes it white and
    // opaque at once.
    for (int y = 6; y < 14; ++y)
        for (int x = 6; x < 14; ++x) std::memset(&bytes[(y * 20 + x) * 4], 255, 4);
    CGImageRef image = MakeImage(20, 20, bytes, kCGImageAlphaLast);
    struct Case {
        CGImageRef (*effect)(CGImageRef);
        bool orange;
    };
    // Both effects go through the same checks; the flag picks the expected order of channels, red
    // above green above blue for the orange one and the reverse for the other.
    for (const Case& c : {Case{CreateHoverGlowEffect, true}, Case{CreateSelectedGlowEffect, false}}) {
        CGImageRef glow = c.effect(image);
        ASSERT_NE(glow, nullptr);
        const size_t w = CGImageGetWidth(glow), h = CGImageGetHeight(glow);
        EXPECT_GT(w, 20u); // scaled up and widened by the blur
        EXPECT_GT(h, 20u);
        const unsigned char* centre = PixelOf(glow, w / 2, h / 2);
        EXPECT_GT(centre[3], 128);
        if (c.orange) {
            EXPECT_GT(centre[0], centre[1]);
            EXPECT_GT(centre[1], centre[2]);
        } else {
            EXPECT_GT(centre[2], centre[1]);
            EXPECT_GT(centre[1], centre[0]);
        }
        // Soft edges: partly transparent pixels between the middle and the border.
        int soft = 0;
        // The scan runs along the middle row, where it crosses both blurred sides of the square. A
        // hard edge would leave few or no values strictly between 0 and 255.
        for (size_t x = 0; x < w; ++x) {
            const int a = PixelOf(glow, x, h / 2)[3];
            soft += a > 0 && a < 255;
        }
        EXPECT_GE(soft, 6);
        // A clear corner shows that the glow does not fill the whole widened picture.
        EXPECT_EQ(PixelOf(glow, 0, 0)[3], 0);
        CGImageRelease(glow);
    }
    CGImageRelease(image);
}

TEST(QuartzConversions, AppKitImagesBecomeBitmapImages) {
    EXPECT_EQ(NSBitmapCreateCGImageRef(nullptr), nullptr);
    EXPECT_EQ(NSImageCreateCGImageRef(nullptr), nullptr);
    CGImageRef image = MakeImage(2, 1, {255, 0, 0, 128, 0, 255, 0, 255}, kCGImageAlphaLast);
    NSBitmapImageRep rep(image);
    // The source holds straight alpha and the representation reports that. The image made from it
    // must keep red at 255 beside alpha 128; premultiplying would have lowered red to 128.
    EXPECT_EQ(rep.bitmapFormat(), NSBitmapFormatAlphaNonpremultiplied);
    CGImageRef fromRep = NSBitmapCreateCGImageRef(&rep);
    ASSERT_NE(fromRep, nullptr);
    EXPECT_EQ(CGImageGetAlphaInfo(fromRep), kCGImageAlphaLast);
    EXPECT_EQ(PixelOf(fromRep, 0, 0)[0], 255);
    EXPECT_EQ(PixelOf(fromRep, 0, 0)[3], 128);
    EXPECT_EQ(PixelOf(fromRep, 1, 0)[1], 255);
    CGImageRelease(fromRep);

    // Two by one pixels drawn at 4 by 2 points make each source pixel a 2 by 2 block, so (1, 1)
    // belongs to the red pixel and (3, 0) to the green one.
    NSImage doubled(image, CGSizeMake(4, 2)); // drawn at its size in points
    CGImageRef fromImage = NSImageCreateCGImageRef(&doubled);
    ASSERT_NE(fromImage, nullptr);
    EXPECT_EQ(CGImageGetWidth(fromImage), 4u);
    EXPECT_EQ(CGImageGetHeight(fromImage), 2u);
    EXPECT_EQ(CGImageGetAlphaInfo(fromImage), kCGImageAlphaPremultipliedFirst);
    EXPECT_EQ(PixelOf(fromImage, 1, 1)[0], 128); // alpha first, premultiplied red
    EXPECT_EQ(PixelOf(fromImage, 1, 1)[1], 128);
    // With alpha first, index 2 is green.
    EXPECT_EQ(PixelOf(fromImage, 3, 0)[2], 255);
    CGImageRelease(fromImage);
    CGImageRelease(image);
}
