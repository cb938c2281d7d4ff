// The AppKit image stand-ins: bitmap representations and images drawn into
// bitmap contexts.
#include "platform/linux/lnx_appkit_images.h"

#include <algorithm>

NSBitmapImageRep::NSBitmapImageRep(CGImageRef image)
    : mImage(CGImageRetain(image)),
      mSize{(CGFloat)CGImageGetWidth(image), (CGFloat)CGImageGetHeight(image)}, mFormat(0) {
    switch (CGImageGetAlphaInfo(image)) {
    case kCGImageAlphaPremultipliedFirst: mFormat = NSBitmapFormatAlphaFirst; break;
    case kCGImageAlphaLast: mFormat = NSBitmapFormatAlphaNonpremultiplied; break;
    case kCGImageAlphaFirst: mFormat = NSBitmapFormatAlphaFirst | NSBitmapFormatAlphaNonpremultiplied; break;
    default: break;
    }
}

NSBitmapImageRep::~NSBitmapImageRep() { CGImageRelease(mImage); }

NSImage::NSImage(CGImageRef image, CGSize size) : mImage(CGImageRetain(image)), mSize(size) {}

NSImage::NSImage(const NSBitmapImageRep* rep, CGSize size)
    : mImage(rep ? CGImageRetain(rep->CGImage()) : nullptr), mSize(size) {}

NSImage::~NSImage() { CGImageRelease(mImage); }

void NSImage::drawInRect(CGContextRef context, CGRect rect, CGRect from, NSCompositingOperation op,
                         CGFloat fraction) const {
    if (!context || !mImage || mSize.width <= 0 || mSize.height <= 0) return;
    // Points of this image to pixels of its bitmap (from's origin is bottom-left).
    const double sx = CGImageGetWidth(mImage) / mSize.width, sy = CGImageGetHeight(mImage) / mSize.height;
    from = CGRectStandardize(from);
    const CGRect pixels = CGRectMake(from.origin.x * sx, (mSize.height - from.origin.y - from.size.height) * sy,
                                     from.size.width * sx, from.size.height * sy);
    CGImageRef part = CGImageCreateWithImageInRect(mImage, pixels);
    if (!part) return;
    CGContextSaveGState(context);
    if (op == NSCompositingOperationCopy) CGContextClearRect(context, rect);
    CGContextSetAlpha(context, std::clamp(fraction, 0.0, 1.0));
    CGContextDrawImage(context, rect, part);
    CGContextRestoreGState(context);
    CGImageRelease(part);
}
