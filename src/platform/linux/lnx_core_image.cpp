// The Core Image stand-in's images and filters. Colour filters work on
// unpremultiplied colours and premultiply again; geometric filters and the
// blur work on premultiplied colours, transparent outside the extent.
#include "platform/linux/lnx_core_image.h"

#include "platform/linux/lnx_quartz_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

const char* const kCIInputImageKey = "inputImage";
const char* const kCIOutputImageKey = "outputImage";
const char* const kCIInputColorKey = "inputColor";
const char* const kCIInputTransformKey = "inputTransform";
const char* const kCIInputRadiusKey = "inputRadius";

namespace {

// Largest side of a filter's input or output, so that a wild transform or a
// huge picture cannot ask for unbounded memory.
constexpr double kMaxSide = 16384;
// Largest picture taken in: 64 M pixels are 1 GiB of floating-point colour.
constexpr size_t kMaxPixels = size_t(1) << 26;

std::shared_ptr<CIImage> EmptyImage() { return std::make_shared<CIImage>(0, 0, 0, 0); }

// Calls f(rgb[3]) on each pixel's unpremultiplied colour, then premultiplies
// the result with the pixel's alpha (which f may change through alpha).
template <class F>
std::shared_ptr<CIImage> MapColors(const CIImage& in, F f) {
    auto out = std::make_shared<CIImage>(in.x(), in.y(), in.width(), in.height());
    for (size_t row = 0; row < in.height(); ++row)
        for (size_t col = 0; col < in.width(); ++col) {
            const float* p = in.at(col, row);
            float a = p[3];
            float rgb[3] = {0, 0, 0};
            if (a > 0)
                for (int c = 0; c < 3; ++c) rgb[c] = std::min(1.0f, p[c] / a);
            f(rgb, a);
            a = std::clamp(a, 0.0f, 1.0f);
            float* q = out->at(col, row);
            for (int c = 0; c < 3; ++c) q[c] = std::clamp(rgb[c], 0.0f, 1.0f) * a;
            q[3] = a;
        }
    return out;
}

std::shared_ptr<CIImage> Monochrome(const CIImage& in, const CIColor& color, double intensity) {
    const float tint[3] = {(float)color.red, (float)color.green, (float)color.blue};
    const float k = (float)intensity;
    return MapColors(in, [&](float rgb[3], float&) {
        const float l = 0.2125f * rgb[0] + 0.7154f * rgb[1] + 0.0721f * rgb[2];
        // Shades of the one colour: its components scaled by the luminance.
        for (int c = 0; c < 3; ++c) rgb[c] += (l * tint[c] - rgb[c]) * k;
    });
}

std::shared_ptr<CIImage> Gamma(const CIImage& in, double power) {
    return MapColors(in, [&](float rgb[3], float&) {
        for (int c = 0; c < 3; ++c) rgb[c] = (float)std::pow((double)rgb[c], power);
    });
}

std::shared_ptr<CIImage> ColorMatrix(const CIImage& in, const CIVector rows[4], const CIVector& bias) {
    return MapColors(in, [&](float rgb[3], float& a) {
        const double v[4] = {rgb[0], rgb[1], rgb[2], a};
        double out[4];
        for (int r = 0; r < 4; ++r)
            out[r] = rows[r].values[0] * v[0] + rows[r].values[1] * v[1] + rows[r].values[2] * v[2] +
                     rows[r].values[3] * v[3] + bias.values[r];
        for (int c = 0; c < 3; ++c) rgb[c] = (float)out[c];
        a = (float)out[3];
    });
}

// Premultiplied sample at (u, v) in pixels of the image, v counted up from
// the bottom of its extent; bilinear, transparent outside.
void SampleTransparent(const CIImage& in, double u, double v, float out[4]) {
    u -= 0.5;
    v -= 0.5;
    const double fu = std::floor(u), fv = std::floor(v);
    const double wu = u - fu, wv = v - fv;
    out[0] = out[1] = out[2] = out[3] = 0;
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
            const long i = (long)fu + dx, j = (long)fv + dy;
            if (i < 0 || j < 0 || i >= (long)in.width() || j >= (long)in.height()) continue;
            const double w = (dx ? wu : 1 - wu) * (dy ? wv : 1 - wv);
            const float* p = in.at((size_t)i, in.height() - 1 - (size_t)j);
            for (int c = 0; c < 4; ++c) out[c] += (float)(p[c] * w);
        }
}

std::shared_ptr<CIImage> Affine(const CIImage& in, const CGAffineTransform& t) {
    if (in.width() == 0 || in.height() == 0) return EmptyImage();
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    const CGRect e = in.extent();
    for (CGPoint p : {CGPoint{e.origin.x, e.origin.y}, CGPoint{e.origin.x + e.size.width, e.origin.y},
                      CGPoint{e.origin.x, e.origin.y + e.size.height},
                      CGPoint{e.origin.x + e.size.width, e.origin.y + e.size.height}}) {
        const CGPoint q = CGPointApplyAffineTransform(p, t);
        x0 = std::min(x0, q.x);
        y0 = std::min(y0, q.y);
        x1 = std::max(x1, q.x);
        y1 = std::max(y1, q.y);
    }
    const double det = t.a * t.d - t.b * t.c;
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1) || det == 0)
        return EmptyImage();
    x0 = std::floor(x0);
    y0 = std::floor(y0);
    x1 = std::ceil(x1);
    y1 = std::ceil(y1);
    if (x1 - x0 > kMaxSide || y1 - y0 > kMaxSide || x1 <= x0 || y1 <= y0) return EmptyImage();
    auto out = std::make_shared<CIImage>((long)x0, (long)y0, (size_t)(x1 - x0), (size_t)(y1 - y0));
    const CGAffineTransform back = CGAffineTransformInvert(t);
    for (size_t row = 0; row < out->height(); ++row)
        for (size_t col = 0; col < out->width(); ++col) {
            const CGPoint centre{x0 + col + 0.5, y0 + (out->height() - 1 - row) + 0.5};
            const CGPoint s = CGPointApplyAffineTransform(centre, back);
            SampleTransparent(in, s.x - in.x(), s.y - in.y(), out->at(col, row));
        }
    return out;
}

std::shared_ptr<CIImage> Blur(const CIImage& in, double sigma) {
    if (!(sigma > 0) || in.width() == 0 || in.height() == 0) {
        auto copy = std::make_shared<CIImage>(in);
        return copy;
    }
    const long r = (long)std::ceil(3 * sigma);
    if (in.width() + 2 * r > kMaxSide || in.height() + 2 * r > kMaxSide) return EmptyImage();
    std::vector<float> kernel(2 * r + 1);
    float sum = 0;
    for (long i = -r; i <= r; ++i) sum += kernel[i + r] = (float)std::exp(-(double)(i * i) / (2 * sigma * sigma));
    for (float& k : kernel) k /= sum;
    const size_t w = in.width() + 2 * r, h = in.height() + 2 * r;
    // Rows first into the widened image, then columns into the final one.
    CIImage wide(in.x() - r, in.y(), w, in.height());
    for (size_t row = 0; row < in.height(); ++row)
        for (size_t col = 0; col < w; ++col) {
            float* q = wide.at(col, row);
            for (long i = -r; i <= r; ++i) {
                const long src = (long)col - r + i;
                if (src < 0 || src >= (long)in.width()) continue;
                const float* p = in.at((size_t)src, row);
                const float k = kernel[r - i];
                for (int c = 0; c < 4; ++c) q[c] += p[c] * k;
            }
        }
    auto out = std::make_shared<CIImage>(in.x() - r, in.y() - r, w, h);
    for (size_t row = 0; row < h; ++row)
        for (size_t col = 0; col < w; ++col) {
            float* q = out->at(col, row);
            for (long i = -r; i <= r; ++i) {
                const long src = (long)row - r + i;
                if (src < 0 || src >= (long)in.height()) continue;
                const float* p = wide.at(col, (size_t)src);
                const float k = kernel[r - i];
                for (int c = 0; c < 4; ++c) q[c] += p[c] * k;
            }
        }
    return out;
}

void FreeRendered(void*, const void* data, size_t) { std::free(const_cast<void*>(data)); }

} // namespace

CIImage::CIImage(long x, long y, size_t width, size_t height)
    : mX(x), mY(y), mWidth(width), mHeight(height), mPixels(width * height * 4, 0.0f) {}

std::shared_ptr<const CIImage> CIImage::imageWithCGImage(CGImageRef image) {
    kvo_quartz::PixelLayout layout;
    if (!image || !kvo_quartz::LayoutFor(CGImageGetBitmapInfo(image), layout)) return nullptr;
    const size_t w = CGImageGetWidth(image), h = CGImageGetHeight(image);
    if (w > kMaxSide || h > kMaxSide || w * h > kMaxPixels) return nullptr;
    auto out = std::make_shared<CIImage>(0, 0, w, h);
    const unsigned char* bytes = KvoImageGetBytes(image);
    for (size_t row = 0; row < h; ++row)
        for (size_t col = 0; col < w; ++col) {
            const kvo_quartz::Premul p =
                kvo_quartz::ReadPixel(bytes + row * CGImageGetBytesPerRow(image) + col * 4, layout);
            float* q = out->at(col, row);
            q[0] = p.r;
            q[1] = p.g;
            q[2] = p.b;
            q[3] = p.a;
        }
    return out;
}

CGImageRef CIImage::createCGImage() const {
    if (mWidth == 0 || mHeight == 0) return nullptr;
    unsigned char* bytes = static_cast<unsigned char*>(std::malloc(mWidth * mHeight * 4));
    if (!bytes) return nullptr;
    for (size_t i = 0; i < mWidth * mHeight * 4; ++i) bytes[i] = kvo_quartz::ToByte(mPixels[i]);
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, bytes, mWidth * mHeight * 4, FreeRendered);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGImageRef image = CGImageCreate(mWidth, mHeight, 8, 32, mWidth * 4, space, kCGImageAlphaPremultipliedLast,
                                     provider, nullptr, true, kCGRenderingIntentDefault);
    CGColorSpaceRelease(space);
    CGDataProviderRelease(provider);
    return image;
}

std::shared_ptr<CIFilter> CIFilter::filterWithName(const std::string& name) {
    static const char* const kKnown[] = {"CIColorMonochrome", "CIAffineTransform", "CIGammaAdjust", "CIGaussianBlur",
                                         "CIColorMatrix"};
    for (const char* known : kKnown)
        if (name == known) return std::shared_ptr<CIFilter>(new CIFilter(name));
    return nullptr;
}

void CIFilter::setDefaults() {
    // Every input but the image (which has no default) returns to its default.
    CIValue input = valueForKey(kCIInputImageKey);
    mValues.clear();
    if (!std::holds_alternative<std::monostate>(input)) mValues[kCIInputImageKey] = input;
    if (mName == "CIColorMonochrome") {
        mValues[kCIInputColorKey] = CIColor{0.6, 0.45, 0.3, 1.0};
        mValues["inputIntensity"] = 1.0;
    } else if (mName == "CIAffineTransform") {
        mValues[kCIInputTransformKey] = CGAffineTransformIdentity;
    } else if (mName == "CIGammaAdjust") {
        mValues["inputPower"] = 1.0;
    } else if (mName == "CIGaussianBlur") {
        mValues[kCIInputRadiusKey] = 10.0;
    } else if (mName == "CIColorMatrix") {
        mValues["inputRVector"] = CIVector::vectorWithX(1, 0, 0, 0);
        mValues["inputGVector"] = CIVector::vectorWithX(0, 1, 0, 0);
        mValues["inputBVector"] = CIVector::vectorWithX(0, 0, 1, 0);
        mValues["inputAVector"] = CIVector::vectorWithX(0, 0, 0, 1);
        mValues["inputBiasVector"] = CIVector::vectorWithX(0, 0, 0, 0);
    }
}

void CIFilter::setValue(const CIValue& value, const std::string& key) { mValues[key] = value; }

CIValue CIFilter::valueForKey(const std::string& key) const {
    if (key == kCIOutputImageKey) {
        CIImageRef out = output();
        return out ? CIValue(out) : CIValue();
    }
    auto it = mValues.find(key);
    return it == mValues.end() ? CIValue() : it->second;
}

CIImageRef CIFilter::output() const {
    auto get = [&](const char* key) -> const CIValue* {
        auto it = mValues.find(key);
        return it == mValues.end() ? nullptr : &it->second;
    };
    auto number = [&](const char* key, double fallback) {
        const CIValue* v = get(key);
        return v && std::holds_alternative<double>(*v) ? std::get<double>(*v) : fallback;
    };
    auto vector = [&](const char* key, CIVector fallback) {
        const CIValue* v = get(key);
        return v && std::holds_alternative<CIVector>(*v) ? std::get<CIVector>(*v) : fallback;
    };
    const CIValue* inputValue = get(kCIInputImageKey);
    if (!inputValue || !std::holds_alternative<CIImageRef>(*inputValue)) return nullptr;
    const CIImageRef& input = std::get<CIImageRef>(*inputValue);
    if (!input) return nullptr;
    if (mName == "CIColorMonochrome") {
        const CIValue* c = get(kCIInputColorKey);
        const CIColor color = c && std::holds_alternative<CIColor>(*c) ? std::get<CIColor>(*c) : CIColor{0.6, 0.45, 0.3, 1};
        return Monochrome(*input, color, number("inputIntensity", 1.0));
    }
    if (mName == "CIAffineTransform") {
        const CIValue* t = get(kCIInputTransformKey);
        const CGAffineTransform transform =
            t && std::holds_alternative<CGAffineTransform>(*t) ? std::get<CGAffineTransform>(*t) : CGAffineTransformIdentity;
        return Affine(*input, transform);
    }
    if (mName == "CIGammaAdjust") return Gamma(*input, number("inputPower", 1.0));
    if (mName == "CIGaussianBlur") return Blur(*input, number(kCIInputRadiusKey, 10.0));
    if (mName == "CIColorMatrix") {
        const CIVector rows[4] = {vector("inputRVector", CIVector::vectorWithX(1, 0, 0, 0)),
                                  vector("inputGVector", CIVector::vectorWithX(0, 1, 0, 0)),
                                  vector("inputBVector", CIVector::vectorWithX(0, 0, 1, 0)),
                                  vector("inputAVector", CIVector::vectorWithX(0, 0, 0, 1))};
        return ColorMatrix(*input, rows, vector("inputBiasVector", CIVector::vectorWithX(0, 0, 0, 0)));
    }
    return nullptr;
}
