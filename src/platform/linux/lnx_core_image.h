// Our stand-in for the few Core Image filters the interface layer chains for
// picture effects: monochrome tint, affine transform, gamma, Gaussian blur and
// colour matrix, over images held as premultiplied floating-point RGBA with an
// extent in a y-up plane. Rendering an image gives a bitmap image of its extent.
#pragma once

#include "platform/linux/lnx_quartz.h"

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

struct CIColor {
    CGFloat red = 0;
    CGFloat green = 0;
    CGFloat blue = 0;
    CGFloat alpha = 1;

    static CIColor colorWithRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha = 1.0) {
        return CIColor{red, green, blue, alpha};
    }
};

// Up to four components; the ones not given are 0.
struct CIVector {
    CGFloat values[4] = {0, 0, 0, 0};
    size_t count = 0;

    static CIVector vectorWithX(CGFloat x, CGFloat y, CGFloat z) { return CIVector{{x, y, z, 0}, 3}; }
    static CIVector vectorWithX(CGFloat x, CGFloat y, CGFloat z, CGFloat w) { return CIVector{{x, y, z, w}, 4}; }
};

// An image: premultiplied RGBA 0..1, rows from the top, covering the extent
// (whole pixels) of the y-up plane; transparent outside it.
class CIImage {
public:
    // The image's pixels at the origin; null for a null or unreadable image
    // and for one wider or taller than 16384 or of more than 2^26 pixels.
    static std::shared_ptr<const CIImage> imageWithCGImage(CGImageRef image);

    CIImage(long x, long y, size_t width, size_t height);
    CGRect extent() const { return CGRectMake((CGFloat)mX, (CGFloat)mY, (CGFloat)mWidth, (CGFloat)mHeight); }
    long x() const { return mX; }
    long y() const { return mY; }
    size_t width() const { return mWidth; }
    size_t height() const { return mHeight; }
    // Pixel at the column and row (row 0 at the top of the extent).
    float* at(size_t column, size_t row) { return &mPixels[(row * mWidth + column) * 4]; }
    const float* at(size_t column, size_t row) const { return &mPixels[(row * mWidth + column) * 4]; }

    // A bitmap image (8-bit RGBA premultiplied, alpha last) of the extent;
    // null for an empty extent.
    CGImageRef createCGImage() const;

private:
    long mX, mY;
    size_t mWidth, mHeight;
    std::vector<float> mPixels;
};

typedef std::shared_ptr<const CIImage> CIImageRef;
typedef std::variant<std::monostate, double, CIVector, CIColor, CGAffineTransform, CIImageRef> CIValue;

extern const char* const kCIInputImageKey;
extern const char* const kCIOutputImageKey;
extern const char* const kCIInputColorKey;
extern const char* const kCIInputTransformKey;
extern const char* const kCIInputRadiusKey;

// A named filter with its input values; its output image is made when asked for.
class CIFilter {
public:
    // "CIColorMonochrome", "CIAffineTransform", "CIGammaAdjust",
    // "CIGaussianBlur" or "CIColorMatrix"; null for any other name.
    static std::shared_ptr<CIFilter> filterWithName(const std::string& name);

    const std::string& name() const { return mName; }
    void setDefaults();
    void setValue(const CIValue& value, const std::string& key);
    // kCIOutputImageKey gives the filtered input image (monostate without one).
    CIValue valueForKey(const std::string& key) const;

private:
    explicit CIFilter(std::string name) : mName(std::move(name)) {}
    CIImageRef output() const;

    std::string mName;
    std::map<std::string, CIValue> mValues;
};

typedef std::vector<std::shared_ptr<CIFilter>> CIFilterList;
