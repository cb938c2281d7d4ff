// The interface layer's in-memory RGBA image (bytes red, green, blue, alpha
// per pixel, rows top to bottom) that palettes and dialogs build previews,
// icons and thumbnails in, and the pixel view that draws rectangles and lines
// into one. Decoding, encoding and rotation live in image_buffer_io.cpp.
#pragma once

#include "platform/classic/mac_types.h"
#include "platform/ui/ui_geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TKvoStringUTF8;
struct CGImage;

namespace Zantiq::Orvella::Platform {

// Releases an array made with new[] when the last shared owner lets go.
template <class T>
struct ArrayDeleter {
    void operator()(T* p) const { delete[] p; }
};

class PixelBuffer;

// Words in the buffer's own order are alpha << 24 | blue << 16 | green << 8 |
// red; "ARGB" words are alpha << 24 | red << 16 | green << 8 | blue.
class ImageBuffer {
public:
    unsigned long width = 0;
    unsigned long height = 0;
    unsigned int* pixels = nullptr; // width x height words, or null
    int32_t lockCount = 0;          // live views plus explicit locks

    ImageBuffer() = default;
    ImageBuffer(const ImageBuffer& other);
    ImageBuffer& operator=(const ImageBuffer& other);
    ~ImageBuffer();

    void releaseMemory();
    void swap(ImageBuffer& other);
    // A copy on the heap, owned by the caller.
    ImageBuffer* clone() const;

    void lock() { ++lockCount; }
    void unlock() { --lockCount; }
    bool locked() const { return lockCount > 0; }

    unsigned int* getPixels() const { return pixels; }
    // The word at column x, row y; 0 outside the image or without pixels.
    unsigned int getSinglePixel(unsigned long x, unsigned long y) const;
    PixelBuffer accessPixels();
    // width x height ARGB words (null when memory runs out).
    std::shared_ptr<unsigned int> getARGBPixels();
    // The image as ARGB words into the caller's dw x dh array: white around a
    // smaller image, which is centred; a larger one is cut at right and bottom.
    bool dumpPixels(unsigned int* dst, unsigned long dw, unsigned long dh);

    // Asks the services to make room for the bytes, then allocates them.
    static void* malloc_checked(unsigned long bytes);

    // Creating pixels (each releases the current ones first).
    void makeBlankPicture(unsigned long w, unsigned long h);
    void makeSolidPicture(unsigned long w, unsigned long h, unsigned int word);
    // ARGB (CPixel-layout) words, their top byte taken as alpha, ORed with mask.
    void fromRawPixels(unsigned long w, unsigned long h, const unsigned int* src, const unsigned int& mask);
    // ARGB words whose top byte is 255 - alpha, composited over white.
    void fromRawPixelsInvertedAlpha(unsigned long w, unsigned long h, const unsigned int* src);

    // Changing pixels.
    // Screens every pixel with the ARGB colour's red, green and blue.
    void makeColorized(const unsigned int& argb);
    // Lays the other buffer (at least as many pixels) over this one.
    void makeColorized(const ImageBuffer* other);
    void desaturate();
    void desaturate(const unsigned char& alpha);
    void dropTransparency();
    // Keeps the centred part of at most w x h pixels.
    void crop(unsigned long w, unsigned long h);
    // Mixes the low three bytes of two words by a 16-bit weight.
    static unsigned int mixColors(unsigned int a, unsigned int b, unsigned short weight);
    // Source over destination (buffer-order words, colours not premultiplied),
    // the source's alpha scaled by opacity / 255.
    static unsigned int alphaBlendSrcOverDest(unsigned int destination, unsigned int source, unsigned char opacity);

    // Decoding, encoding and rotation (image_buffer_io.cpp).
    // A PNG or JPEG file, or the widest picture of a folder.
    bool fromFile(const TKvoStringUTF8& path);
    // One PNG or JPEG file (a regular file), decoded only when the size its
    // header declares passes `accept`; the file is read once, so the size
    // judged is the size decoded. Refused: width and height are set, no
    // pixels. Pixels that would take more than `mostBytes` are refused the
    // same way, before anything is decoded.
    enum class FileRead { Read, Unreadable, Refused };
    using SizeCheck = std::function<bool(unsigned long width, unsigned long height)>;
    static constexpr size_t kMostDecodedBytes = size_t(1) << 30;
    FileRead fromFileAccepting(const TKvoStringUTF8& path, const SizeCheck& accept,
                               size_t mostBytes = kMostDecodedBytes);
    // The same, every pixel laid over the opaque paper colour (0x00RRGGBB) as a foreign picture
    // opens as a document: transparent areas show the paper, every pixel comes out opaque.
    FileRead fromFileOverPaper(const TKvoStringUTF8& path, const SizeCheck& accept, unsigned int paper);
    // A JPEG blob read in place; null data gives 1 x 1 opaque white; undecodable
    // data leaves the buffer empty.
    void fromJpegEncodedBuffer(const unsigned char* data, unsigned long length);
    bool fromCGImage(CGImage* image);
    // An image over this buffer's memory (not copied), owned by the caller.
    CGImage* createCGImage() const;
    // mimeType "image/jpeg" writes JPEG, anything else PNG.
    bool saveToFile(const std::wstring& mimeType, const TKvoStringUTF8& path) const;
    // On success *output receives a new[] array the caller deletes, *length its size.
    bool saveToBuffer(const std::wstring& mimeType, unsigned char** output, unsigned long* length) const;
    bool saveToPNG(const TKvoStringUTF8& path) const;
    bool saveToJPG(const TKvoStringUTF8& path) const;
    bool saveToPNG(unsigned char** output, unsigned long* length) const;
    bool saveToJPG(unsigned char** output, unsigned long* length) const;
    // Turns the picture clockwise by the angle (radians) inside its rotated
    // bounding box plus one pixel each way.
    bool rotate(float angle);
    void getRotatedSize(float angle, Size& size) const;
    void rotatePointByImageCenter(float angle, Point& point) const;
    void rotatePointByImageCenterAdjustedForSizeChange(float angle, Point& point) const;

private:
    // fromFileAccepting's reading; with a paper colour the pixels are laid over it, without one
    // they are premultiplied.
    FileRead readFile(const TKvoStringUTF8& path, const SizeCheck& accept, const unsigned int* paper,
                      size_t mostBytes = kMostDecodedBytes);
    // Takes the image's size and draws it into new pixels; false (sizes set,
    // no pixels) when memory or the drawing context cannot be had.
    bool takeImage(CGImage* image);
    // Lets the pixels go and takes new ones of w x h (their words unset);
    // false for no size (the buffer empty) or no memory (sizes set, no pixels).
    bool reallocate(unsigned long w, unsigned long h);
};

// A snapshot view of a buffer's pixels that keeps the buffer's lock count up
// while it lives. Coordinates are 16-bit: x columns, y rows from the top-left.
class PixelBuffer {
public:
    ImageBuffer* owner = nullptr;
    unsigned long width = 0;
    unsigned long height = 0;
    unsigned int* pixels = nullptr;

    PixelBuffer() = default;
    explicit PixelBuffer(ImageBuffer* buffer);
    PixelBuffer(const PixelBuffer& other);
    PixelBuffer& operator=(const PixelBuffer& other);
    ~PixelBuffer();
    void swap(PixelBuffer& other);

    void fill(unsigned int word);
    // Both corners inclusive, in either order; clipped to the view.
    void fillRect(short x1, short y1, short x2, short y2, unsigned int word);
    void fillRect(const ::Rect& r, unsigned int word);
    void drawHLine(short x1, short x2, short y, unsigned int word);
    void drawVLine(short x, short y1, short y2, unsigned int word);
    void drawRect(short x1, short y1, short x2, short y2, unsigned int word);
    void drawRect(const ::Rect& r, unsigned int word);
};

} // namespace Zantiq::Orvella::Platform
