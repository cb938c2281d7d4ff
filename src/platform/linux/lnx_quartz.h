// Our stand-in for the part of Core Graphics the interface layer draws with:
// geometry and affine transforms, colour spaces, data providers, counted
// bitmap images, two-colour gradients and bitmap contexts with a transform,
// alpha, colours, paths, clipping, image drawing and gradient fills.
// User space has y pointing up with the origin at the bottom-left corner of a
// context; the memory of a bitmap runs from the top row down. Every Create or
// Copy hands one reference to the caller, who releases it (Release accepts null).
#pragma once

#include <cstddef>
#include <cstdint>

typedef double CGFloat;

struct CGPoint {
    CGFloat x = 0;
    CGFloat y = 0;
};

struct CGSize {
    CGFloat width = 0;
    CGFloat height = 0;
};

struct CGRect {
    CGPoint origin;
    CGSize size;
};

// x' = a x + c y + tx, y' = b x + d y + ty.
struct CGAffineTransform {
    CGFloat a, b, c, d, tx, ty;
};

CGPoint CGPointMake(CGFloat x, CGFloat y);
CGSize CGSizeMake(CGFloat width, CGFloat height);
CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height);
// Edges of the rectangle with its size made non-negative.
CGRect CGRectStandardize(CGRect r);
CGFloat CGRectGetMinX(CGRect r);
CGFloat CGRectGetMaxX(CGRect r);
CGFloat CGRectGetMinY(CGRect r);
CGFloat CGRectGetMaxY(CGRect r);
CGFloat CGRectGetWidth(CGRect r);
CGFloat CGRectGetHeight(CGRect r);
bool CGRectIsEmpty(CGRect r);
// Smallest rectangle with integer edges that holds r.
CGRect CGRectIntegral(CGRect r);
// Common part of both; a zero-size rectangle when they do not meet.
CGRect CGRectIntersection(CGRect a, CGRect b);

extern const CGAffineTransform CGAffineTransformIdentity;
CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx, CGFloat ty);
CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty);
CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy);
CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle);
// t1 applied first, then t2.
CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2);
// The translation (scale, rotation) applied first, then t.
CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty);
CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy);
CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle);
// The inverse; t itself when it cannot be inverted.
CGAffineTransform CGAffineTransformInvert(CGAffineTransform t);
CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t);

// Bitmap information: the alpha kind in the low five bits, the byte order of
// 32-bit pixels in bits 12-14.
typedef uint32_t CGBitmapInfo;
enum CGImageAlphaInfo : uint32_t {
    kCGImageAlphaNone = 0,
    kCGImageAlphaPremultipliedLast = 1,  // red, green, blue, alpha; colours premultiplied
    kCGImageAlphaPremultipliedFirst = 2, // alpha, red, green, blue; colours premultiplied
    kCGImageAlphaLast = 3,               // red, green, blue, alpha
    kCGImageAlphaFirst = 4,              // alpha, red, green, blue
    kCGImageAlphaNoneSkipLast = 5,       // red, green, blue, ignored byte
    kCGImageAlphaNoneSkipFirst = 6,      // ignored byte, red, green, blue
    kCGImageAlphaOnly = 7,
};
constexpr CGBitmapInfo kCGBitmapAlphaInfoMask = 0x1F;
constexpr CGBitmapInfo kCGBitmapByteOrderMask = 0x7000;
constexpr CGBitmapInfo kCGBitmapByteOrderDefault = 0;
constexpr CGBitmapInfo kCGBitmapByteOrder32Little = 0x2000; // the four bytes reversed
constexpr CGBitmapInfo kCGBitmapByteOrder32Big = 0x4000;    // the bytes in the order named

enum CGColorRenderingIntent { kCGRenderingIntentDefault = 0 };

// Colour spaces: device RGB and generic RGB, both three-component RGB; no
// colour matching is done between them.
struct CGColorSpace;
typedef CGColorSpace* CGColorSpaceRef;
extern const char* const kCGColorSpaceGenericRGB;
CGColorSpaceRef CGColorSpaceCreateDeviceRGB();
// Null for a name other than kCGColorSpaceGenericRGB.
CGColorSpaceRef CGColorSpaceCreateWithName(const char* name);
CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space);
void CGColorSpaceRelease(CGColorSpaceRef space);
size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space);

// Data providers: a block of bytes handed to images and decoders.
struct CGDataProvider;
typedef CGDataProvider* CGDataProviderRef;
typedef void (*CGDataProviderReleaseDataCallback)(void* info, const void* data, size_t size);
// Reads the caller's bytes in place; release (may be null) is called with
// info, data and size when the last reference goes.
CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback release);
// Reads the whole file at the path (UTF-8) now; null when it cannot be read.
CGDataProviderRef CGDataProviderCreateWithFilename(const char* path);
CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider);
void CGDataProviderRelease(CGDataProviderRef provider);
const unsigned char* KvoDataProviderGetBytes(CGDataProviderRef provider);
size_t KvoDataProviderGetSize(CGDataProviderRef provider);

// Images: 8 bits per component and 32 bits per pixel in any of the alpha kinds
// 1 to 6 and either byte order.
struct CGImage;
typedef CGImage* CGImageRef;
// Null when the format is not supported or the provider holds too few bytes.
CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                         CGDataProviderRef provider, const CGFloat* decode, bool shouldInterpolate,
                         CGColorRenderingIntent intent);
// The same pixels in another colour space; null for a null image or space.
CGImageRef CGImageCreateCopyWithColorSpace(CGImageRef image, CGColorSpaceRef space);
// The part of the image inside the rectangle (pixels, origin at the top-left,
// made integral and cut to the image); null when nothing remains.
CGImageRef CGImageCreateWithImageInRect(CGImageRef image, CGRect rect);
CGImageRef CGImageRetain(CGImageRef image);
void CGImageRelease(CGImageRef image);
size_t CGImageGetWidth(CGImageRef image);
size_t CGImageGetHeight(CGImageRef image);
size_t CGImageGetBitsPerComponent(CGImageRef image);
size_t CGImageGetBitsPerPixel(CGImageRef image);
size_t CGImageGetBytesPerRow(CGImageRef image);
CGBitmapInfo CGImageGetBitmapInfo(CGImageRef image);
CGImageAlphaInfo CGImageGetAlphaInfo(CGImageRef image);
CGColorSpaceRef CGImageGetColorSpace(CGImageRef image);
bool CGImageGetShouldInterpolate(CGImageRef image);
// The first byte of the top row (rows CGImageGetBytesPerRow apart).
const unsigned char* KvoImageGetBytes(CGImageRef image);

// Gradients with colour stops in RGBA components 0..1.
struct CGGradient;
typedef CGGradient* CGGradientRef;
typedef uint32_t CGGradientDrawingOptions;
constexpr CGGradientDrawingOptions kCGGradientDrawsBeforeStartLocation = 1;
constexpr CGGradientDrawingOptions kCGGradientDrawsAfterEndLocation = 2;
// count stops of four components each; locations null spreads them evenly.
CGGradientRef CGGradientCreateWithColorComponents(CGColorSpaceRef space, const CGFloat* components,
                                                  const CGFloat* locations, size_t count);
CGGradientRef CGGradientRetain(CGGradientRef gradient);
void CGGradientRelease(CGGradientRef gradient);
size_t KvoGradientGetStopCount(CGGradientRef gradient);
// Stop index's location and RGBA components; false when out of range.
bool KvoGradientGetStop(CGGradientRef gradient, size_t index, CGFloat* location, CGFloat rgba[4]);

// Bitmap contexts: 8 bits per component, 4 bytes per pixel, alpha kinds 1 to 6
// (the non-premultiplied kinds 3 and 4 are kept premultiplied while drawing).
struct CGContext;
typedef CGContext* CGContextRef;
// data null: the context allocates zero-filled memory of its own; bytesPerRow
// 0 means width x 4. Null for a zero size or an unsupported format.
CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo);
void* CGBitmapContextGetData(CGContextRef context);
size_t CGBitmapContextGetWidth(CGContextRef context);
size_t CGBitmapContextGetHeight(CGContextRef context);
size_t CGBitmapContextGetBytesPerRow(CGContextRef context);
CGBitmapInfo CGBitmapContextGetBitmapInfo(CGContextRef context);
// An image of a copy of the context's pixels in the same format.
CGImageRef CGBitmapContextCreateImage(CGContextRef context);
CGContextRef CGContextRetain(CGContextRef context);
void CGContextRelease(CGContextRef context);

// Graphics state: transform, alpha, fill and stroke colours, line width, clip.
void CGContextSaveGState(CGContextRef context);
void CGContextRestoreGState(CGContextRef context);
void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy);
void CGContextRotateCTM(CGContextRef context, CGFloat angle);
void CGContextConcatCTM(CGContextRef context, CGAffineTransform transform);
CGAffineTransform CGContextGetCTM(CGContextRef context);
void CGContextSetAlpha(CGContextRef context, CGFloat alpha);
void CGContextSetRGBFillColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetLineWidth(CGContextRef context, CGFloat width);
// The current colours as RGBA 0..1.
void KvoContextGetFillColor(CGContextRef context, CGFloat rgba[4]);
void KvoContextGetStrokeColor(CGContextRef context, CGFloat rgba[4]);

// The current path: points are taken through the transform in force when
// they are added; curves and arcs are kept as short straight segments.
void CGContextBeginPath(CGContextRef context);
void CGContextMoveToPoint(CGContextRef context, CGFloat x, CGFloat y);
void CGContextAddLineToPoint(CGContextRef context, CGFloat x, CGFloat y);
void CGContextAddCurveToPoint(CGContextRef context, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x, CGFloat cp2y,
                              CGFloat x, CGFloat y);
// A line towards (x1, y1) ending where an arc of the radius touches both it
// and the line on to (x2, y2), then that arc.
void CGContextAddArcToPoint(CGContextRef context, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2,
                            CGFloat radius);
// clockwise 1 turns clockwise in user space (decreasing angles).
void CGContextAddArc(CGContextRef context, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle,
                     CGFloat endAngle, int clockwise);
void CGContextAddRect(CGContextRef context, CGRect rect);
void CGContextAddEllipseInRect(CGContextRef context, CGRect rect);
void CGContextClosePath(CGContextRef context);
bool CGContextIsPathEmpty(CGContextRef context);
// In user space; a zero rectangle for an empty path.
CGRect CGContextGetPathBoundingBox(CGContextRef context);
CGPoint CGContextGetPathCurrentPoint(CGContextRef context);
// The path's points in device pixels (x right, y down from the top-left),
// one list per subpath; for inspection.
size_t KvoContextGetSubpathCount(CGContextRef context);
size_t KvoContextGetSubpathPoints(CGContextRef context, size_t subpath, CGPoint* points, size_t max);

// Painting (each consumes the current path, as filling and stroking do).
void CGContextFillPath(CGContextRef context);
void CGContextStrokePath(CGContextRef context);
// Intersects the clip with the current path's inside.
void CGContextClip(CGContextRef context);
void CGContextClipToRect(CGContextRef context, CGRect rect);
void CGContextFillRect(CGContextRef context, CGRect rect);
void CGContextStrokeRect(CGContextRef context, CGRect rect);
// Makes the rectangle transparent (black for contexts without alpha).
void CGContextClearRect(CGContextRef context, CGRect rect);
// Draws the image upright, scaled into the rectangle.
void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image);
// The gradient along the line from start to end, every pixel of the clip
// coloured by its position projected onto that line.
void CGContextDrawLinearGradient(CGContextRef context, CGGradientRef gradient, CGPoint start, CGPoint end,
                                 CGGradientDrawingOptions options);
void CGContextFlush(CGContextRef context);
