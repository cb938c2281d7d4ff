// Gradients, rounded paths, bitmap contexts, picture effects and image
// conversions over the drawing and filter stand-ins.
#include "platform/image/quartz_utilities.h"

#include "platform/linux/lnx_appkit_images.h"

#include <climits>
#include <cstdlib>

using Zantiq::Orvella::Platform::Color;
namespace UI = Zantiq::Orvella::Platform;

CGGradient* CreateGradient(const Color& first, const Color& second) {
    const CGFloat components[8] = {first.red / 255.0f,  first.green / 255.0f,  first.blue / 255.0f,
                                   first.alpha / 255.0f, second.red / 255.0f, second.green / 255.0f,
                                   second.blue / 255.0f, second.alpha / 255.0f};
    const CGFloat locations[2] = {0.0, 1.0};
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGGradientRef gradient = CGGradientCreateWithColorComponents(space, components, locations, 2);
    CGColorSpaceRelease(space);
    return gradient;
}

void DrawGradient(CGContext* context, const Color& first, const Color& second, const UI::Point& start,
                  const UI::Point& end) {
    if (!context) return;
    CGGradientRef gradient = CreateGradient(first, second);
    if (!gradient) return;
    CGContextDrawLinearGradient(context, gradient, CGPointMake(start.x, start.y), CGPointMake(end.x, end.y), 0);
    CGGradientRelease(gradient);
}

void DrawGradient(CGContext* context, const Color& first, const Color& second, const UI::Rect& area,
                  const UI::Rect& extent) {
    if (!context) return;
    if (area.y == extent.y && area.height == extent.height) {
        DrawGradient(context, first, second, UI::Point{extent.x, area.y}, UI::Point{extent.x, area.y + area.height});
        return;
    }
    if (extent.width <= 0 || extent.height <= 0) return;
    CGGradientRef gradient = CreateGradient(first, second);
    if (!gradient) return;
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef bitmap = CGBitmapContextCreate(nullptr, (size_t)extent.width, (size_t)extent.height, 8,
                                                (size_t)extent.width * 4, space, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(space);
    if (bitmap) {
        CGContextDrawLinearGradient(bitmap, gradient, CGPointMake(0, 0), CGPointMake(0, extent.height), 0);
        CGImageRef whole = CGBitmapContextCreateImage(bitmap);
        CGImageRef part = CGImageCreateWithImageInRect(
            whole, CGRectMake(area.x - extent.x, area.y - extent.y, area.width, area.height));
        if (part) CGContextDrawImage(context, CGRectMake(area.x, area.y, area.width, area.height), part);
        CGImageRelease(part);
        CGImageRelease(whole);
        CGContextRelease(bitmap);
    }
    CGGradientRelease(gradient);
}

void addRoundedRectToPath(CGContext* context, CGRect rect, float ovalWidth, float ovalHeight) {
    if (!context) return;
    if (ovalWidth == 0 || ovalHeight == 0) {
        CGContextAddRect(context, rect);
        return;
    }
    CGContextSaveGState(context);
    CGContextTranslateCTM(context, CGRectGetMinX(rect), CGRectGetMinY(rect));
    CGContextScaleCTM(context, ovalWidth, ovalHeight);
    const CGFloat fw = CGRectGetWidth(rect) / ovalWidth, fh = CGRectGetHeight(rect) / ovalHeight;
    CGContextMoveToPoint(context, fw, fh / 2);
    CGContextAddArcToPoint(context, fw, fh, fw / 2, fh, 1);
    CGContextAddArcToPoint(context, 0, fh, 0, fh / 2, 1);
    CGContextAddArcToPoint(context, 0, 0, fw / 2, 0, 1);
    CGContextAddArcToPoint(context, fw, 0, fw, fh / 2, 1);
    CGContextClosePath(context);
    CGContextRestoreGState(context);
}

CGContext* CreateBitmapContext(int width, int height, unsigned char** memory) {
    if (!memory) return nullptr;
    *memory = nullptr;
    if (width <= 0 || height <= 0) return nullptr;
    unsigned char* bytes = static_cast<unsigned char*>(std::calloc((size_t)width * height, 4));
    if (!bytes) return nullptr;
    CGColorSpaceRef space = CGColorSpaceCreateWithName(kCGColorSpaceGenericRGB);
    CGContextRef context = CGBitmapContextCreate(bytes, (size_t)width, (size_t)height, 8, (size_t)width * 4, space,
                                                 kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(space);
    if (!context) {
        std::free(bytes);
        return nullptr;
    }
    *memory = bytes;
    return context;
}

CGContext* CreateARGBBitmapContext(CGImage* image, int& size) {
    const unsigned long long bytes =
        (unsigned long long)CGImageGetHeight(image) * CGImageGetWidth(image) * 4;
    if (bytes > INT_MAX) {
        size = -1;
        return nullptr;
    }
    size = (int)bytes;
    if (!image) return nullptr;
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(nullptr, CGImageGetWidth(image), CGImageGetHeight(image), 8,
                                                 CGImageGetWidth(image) * 4, space, kCGImageAlphaNoneSkipLast);
    CGColorSpaceRelease(space);
    return context;
}

CGImage* CreateWithPremultipliedAlpha(CGImage* image, float alpha) {
    if (!image) return nullptr;
    const size_t width = CGImageGetWidth(image), height = CGImageGetHeight(image);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(nullptr, width, height, CGImageGetBitsPerComponent(image),
                                                 CGImageGetBytesPerRow(image), space, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(space);
    if (!context) return nullptr;
    CGContextSetAlpha(context, alpha);
    CGContextDrawImage(context, CGRectMake(0, 0, (CGFloat)width, (CGFloat)height), image);
    CGContextFlush(context);
    CGImageRef result = CGBitmapContextCreateImage(context);
    CGContextRelease(context);
    return result;
}

CGImage* CreateImageWithFilters(CGImage* image, const CIFilterList& filters) {
    if (filters.empty()) return nullptr;
    CIImageRef current = CIImage::imageWithCGImage(image);
    for (const auto& filter : filters) {
        if (!current || !filter) return nullptr;
        filter->setValue(current, kCIInputImageKey);
        const CIValue out = filter->valueForKey(kCIOutputImageKey);
        current = std::holds_alternative<CIImageRef>(out) ? std::get<CIImageRef>(out) : nullptr;
    }
    return current ? current->createCGImage() : nullptr;
}

CGImage* glowImage(CGImage* image, const CIColor& color, float scale, float radius) {
    auto monochrome = CIFilter::filterWithName("CIColorMonochrome");
    monochrome->setDefaults();
    monochrome->setValue(color, kCIInputColorKey);
    auto transform = CIFilter::filterWithName("CIAffineTransform");
    transform->setDefaults();
    transform->setValue(CGAffineTransformTranslate(CGAffineTransformMakeScale(scale, scale), radius, radius),
                        kCIInputTransformKey);
    auto gamma = CIFilter::filterWithName("CIGammaAdjust");
    gamma->setDefaults();
    gamma->setValue(0.5, "inputPower");
    auto blur = CIFilter::filterWithName("CIGaussianBlur");
    blur->setDefaults();
    blur->setValue((double)radius, kCIInputRadiusKey);
    return CreateImageWithFilters(image, CIFilterList{monochrome, transform, gamma, blur});
}

CGImage* CreateSelectedGlowEffect(CGImage* image) {
    return glowImage(image, CIColor::colorWithRed(0.06294103, 0.3550907, 0.9377205, 1.0), 1.08f, 4.0f);
}

CGImage* CreateHoverGlowEffect(CGImage* image) {
    return glowImage(image, CIColor::colorWithRed(1.0, 0.5826298, 0.02208291, 1.0), 1.1f, 3.0f);
}

CGImage* CreateColorizeImage(float red, float green, float blue, CGImage* image) {
    auto matrix = CIFilter::filterWithName("CIColorMatrix");
    matrix->setDefaults();
    matrix->setValue(CIVector::vectorWithX(red, green, blue), "inputBiasVector");
    return CreateImageWithFilters(image, CIFilterList{matrix});
}

CGImage* CreateDisabledEffect(CGImage* image, float alpha) {
    auto matrix = CIFilter::filterWithName("CIColorMatrix");
    matrix->setDefaults();
    matrix->setValue(CIVector::vectorWithX(0, 0, 0, alpha), "inputAVector");
    return CreateImageWithFilters(image, CIFilterList{matrix});
}

namespace {

// Draws the image over the whole of a bitmap context of width by height and
// answers the bitmap's image; the context and its memory are released.
CGImage* DrawIntoContext(const NSImage& image, CGContextRef context, unsigned char* memory, int width,
                         int height) {
    CGContextSaveGState(context);
    const CGRect all = CGRectMake(0, 0, width, height);
    image.drawInRect(context, all, all, NSCompositingOperationSourceOver, 1.0);
    CGContextRestoreGState(context);
    CGImageRef result = CGBitmapContextCreateImage(context);
    CGContextRelease(context);
    std::free(memory);
    return result;
}

// Draws the image at (0, 0) with its own size in points into a new bitmap of
// CreateBitmapContext's format and answers the bitmap's image.
CGImage* DrawIntoBitmap(const NSImage& image) {
    const int width = (int)image.size().width, height = (int)image.size().height;
    unsigned char* memory = nullptr;
    CGContextRef context = CreateBitmapContext(width, height, &memory);
    if (!context) return nullptr;
    return DrawIntoContext(image, context, memory, width, height);
}

} // namespace

CGImage* NSImageCreateCGImageRef(NSImage* image) { return image ? DrawIntoBitmap(*image) : nullptr; }

CGImage* NSBitmapCreateCGImageRef(NSBitmapImageRep* representation) {
    if (!representation) return nullptr;
    const NSBitmapFormat format = representation->bitmapFormat();
    const bool first = format & NSBitmapFormatAlphaFirst;
    const bool straight = format & NSBitmapFormatAlphaNonpremultiplied;
    const CGBitmapInfo alphaInfo = straight ? (first ? kCGImageAlphaFirst : kCGImageAlphaLast)
                                            : (first ? kCGImageAlphaPremultipliedFirst : kCGImageAlphaPremultipliedLast);
    const int width = (int)representation->size().width, height = (int)representation->size().height;
    if (width <= 0 || height <= 0) return nullptr;
    // Zero-filled, so that transparent parts of the representation stay clear.
    unsigned char* memory = static_cast<unsigned char*>(std::calloc((size_t)width * height, 4));
    if (!memory) return nullptr;
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context =
        CGBitmapContextCreate(memory, (size_t)width, (size_t)height, 8, (size_t)width * 4, space, alphaInfo);
    CGColorSpaceRelease(space);
    if (!context) {
        std::free(memory);
        return nullptr;
    }
    return DrawIntoContext(NSImage(representation, representation->size()), context, memory, width, height);
}
