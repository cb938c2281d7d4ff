// Our stand-in for the few AppKit objects the interface layer converts: a
// device colour, an image of a given size in points that draws a bitmap, and
// a bitmap representation with its alpha format flags.
#pragma once

#include "platform/linux/lnx_quartz.h"

struct NSColor {
    CGFloat red = 0;
    CGFloat green = 0;
    CGFloat blue = 0;
    CGFloat alpha = 0;

    static NSColor colorWithDeviceRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
        return NSColor{red, green, blue, alpha};
    }
};

// Bitmap format flags of a representation.
typedef unsigned NSBitmapFormat;
constexpr NSBitmapFormat NSBitmapFormatAlphaFirst = 1 << 0;
constexpr NSBitmapFormat NSBitmapFormatAlphaNonpremultiplied = 1 << 1;

// A bitmap representation: an image's pixels with a size in points (the pixel
// size unless set otherwise) and the format flags of its alpha.
class NSBitmapImageRep {
public:
    // Holds a reference to the image; the flags follow its alpha kind.
    explicit NSBitmapImageRep(CGImageRef image);
    ~NSBitmapImageRep();
    NSBitmapImageRep(const NSBitmapImageRep&) = delete;
    NSBitmapImageRep& operator=(const NSBitmapImageRep&) = delete;

    CGImageRef CGImage() const { return mImage; }
    CGSize size() const { return mSize; }
    void setSize(CGSize size) { mSize = size; }
    NSBitmapFormat bitmapFormat() const { return mFormat; }
    void setBitmapFormat(NSBitmapFormat format) { mFormat = format; }
    size_t pixelsWide() const { return CGImageGetWidth(mImage); }
    size_t pixelsHigh() const { return CGImageGetHeight(mImage); }

private:
    CGImageRef mImage;
    CGSize mSize;
    NSBitmapFormat mFormat;
};

enum NSCompositingOperation { NSCompositingOperationCopy = 1, NSCompositingOperationSourceOver = 2 };

// An image of a size in points drawing one bitmap scaled to that size.
class NSImage {
public:
    // Holds a reference to the image (which may be null: an image that draws nothing).
    NSImage(CGImageRef image, CGSize size);
    // Holds a reference to the representation's image.
    NSImage(const NSBitmapImageRep* rep, CGSize size);
    ~NSImage();
    NSImage(const NSImage&) = delete;
    NSImage& operator=(const NSImage&) = delete;

    CGSize size() const { return mSize; }
    CGImageRef CGImage() const { return mImage; }
    // Draws the part from (in points of this image) into the rectangle of the
    // context, with the operation and an overall opacity.
    void drawInRect(CGContextRef context, CGRect rect, CGRect from, NSCompositingOperation op,
                    CGFloat fraction) const;

private:
    CGImageRef mImage;
    CGSize mSize;
};
