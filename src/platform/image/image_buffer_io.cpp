// Image buffers and the image services: decoding PNG and JPEG files, folders
// of pictures and JPEG blobs into a buffer, wrapping a buffer as an image,
// encoding it as PNG or JPEG, and turning it by an angle.
#include "platform/image/image_buffer.h"

#include "platform/file/file_iterator.h"
#include "platform/strings/kvo_string.h"
#include "platform/linux/lnx_image_io.h"
#include "platform/linux/lnx_quartz.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Zantiq::Orvella::Platform {

namespace {

// The image services' rule: a decoded image declaring 32-bit big-endian byte
// order has bytes 0 and 2 of every pixel exchanged after drawing.
bool DeclaresBigEndian(CGImageRef image) {
    const CGBitmapInfo info = CGImageGetBitmapInfo(image);
    // The order is a field of several bits, so 0x4000 set is not enough by itself; 0x2000 must
    // also be clear.
    return (info & 0x4000) && !(info & 0x2000);
}

const char* EncoderType(const std::wstring& mimeType) {
    // Only the exact text "image/jpeg" selects JPEG; every other string, the empty one included,
    // encodes as PNG.
    return mimeType == L"image/jpeg" ? kUTTypeJPEG : kUTTypePNG;
}

} // namespace

// Overwrites pixels without freeing what they pointed to, so callers call releaseMemory first or
// use a new ImageBuffer, as rotate does. After a failure width and height still hold the image's
// size, so the return value has to be checked.
bool ImageBuffer::takeImage(CGImage* image) {
    width = CGImageGetWidth(image);
    height = CGImageGetHeight(image);
    // Dividing instead of multiplying keeps width * height * 4 from wrapping around before the
    // allocation; height is tested for zero first because it is a divisor.
    if (width == 0 || height == 0 || width > SIZE_MAX / 4 / height) return false;
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    pixels = static_cast<unsigned int*>(malloc_checked(width * height * 4));
    // The context draws straight into pixels, so nothing has to be copied out afterwards. Rows are
    // packed at width * 4 bytes, which the loop below relies on.
    CGContextRef context = pixels ? CGBitmapContextCreate(pixels, width, height, 8, width * 4, space,
                                                          kCGImageAlphaPremultipliedLast)
                                  : nullptr;
    CGColorSpaceRelease(space);
    // Reached when either the allocation or the context failed; freeing a null pointer does
    // nothing.
    if (!context) {
        std::free(pixels);
        pixels = nullptr;
        return false;
    }
    const CGRect all = CGRectMake(0, 0, (CGFloat)width, (CGFloat)height);
    // The new memory holds arbitrary bytes and drawing blends over them, so transparent parts
    // would show garbage without this.
    CGContextClearRect(context, all);
    CGContextDrawImage(context, all, image);
    CGContextRelease(context);
    if (DeclaresBigEndian(image)) {
        for (unsigned long i = 0; i < width * height; ++i) {
            const unsigned int w = pixels[i];
            // Bytes 1 and 3 stay and bytes 0 and 2 trade places: 0x11223344 becomes 0x11443322.
            pixels[i] = (w & 0xFF00FF00u) | ((w >> 16) & 0xFFu) | ((w & 0xFFu) << 16);
        }
    }
    return true;
}

// For a folder, every picture is decoded once to learn its width and the chosen one is then
// decoded again into this buffer, so only one candidate is held at a time.
bool ImageBuffer::fromFile(const TKvoStringUTF8& path) {
    releaseMemory();
    TKvoStringUTF8 file = path;
    if (path.IsDirectory()) {
        // The first of the widest pictures the folder lists.
        FileIterator entries(path);
        bool found = false;
        unsigned long widest = 0;
        for (TKvoStringUTF8 entry = entries.First(); entries.More(); entry = entries.Next()) {
            // Skipping subfolders keeps the recursive call below to plain files, so it goes one
            // level deep.
            if (entry.IsEmpty() || entry.IsDirectory()) continue;
            ImageBuffer candidate;
            // The strict comparison keeps the first of equal widths: with 16, 64 and 64 the second
            // picture wins.
            if (candidate.fromFile(entry) && (!found || candidate.width > widest)) {
                found = true;
                widest = candidate.width;
                file = entry;
            }
        }
        if (!found) return false;
    }
    return fromFileAccepting(file, nullptr) == FileRead::Read;
}

ImageBuffer::FileRead ImageBuffer::fromFileAccepting(const TKvoStringUTF8& path, const SizeCheck& accept,
                                                     size_t mostBytes) {
    return readFile(path, accept, nullptr, mostBytes);
}

ImageBuffer::FileRead ImageBuffer::fromFileOverPaper(const TKvoStringUTF8& path, const SizeCheck& accept,
                                                     unsigned int paper) {
    // The address of the by-value parameter is enough, since readFile uses it only until it
    // returns.
    return readFile(path, accept, &paper);
}

// A null paper asks for premultiplied pixels, otherwise the picture is laid over that colour.
// Pixels are set only for Read; Refused sets width and height alone, so a size does not prove that
// there are pixels.
ImageBuffer::FileRead ImageBuffer::readFile(const TKvoStringUTF8& path, const SizeCheck& accept,
                                            const unsigned int* paper, size_t mostBytes) {
    releaseMemory();
    CGDataProviderRef provider = CGDataProviderCreateWithFilename(path.GetUTF8());
    if (!provider) return FileRead::Unreadable;
    // The declared size is looked up only when something will judge it; otherwise decoding starts
    // at once.
    if (accept || mostBytes < kMostDecodedBytes) {
        size_t declaredWidth = 0, declaredHeight = 0;
        if (!KvoImageDeclaredSize(provider, &declaredWidth, &declaredHeight)) {
            CGDataProviderRelease(provider);
            return FileRead::Unreadable;
        }
        // A budget of its own refuses as the size check does; beyond the
        // decoders' own limit the decoder refuses.
        const bool withinBudget = mostBytes >= kMostDecodedBytes || declaredHeight == 0 ||
                                  declaredWidth <= mostBytes / 4 / declaredHeight;
        // The budget is also tested by division, to avoid overflow: 4000 bytes and a height of 10
        // allow a width up to 4000 / 4 / 10 = 100. A declared height of 0 passes the budget test
        // and is left to the decoder.
        if ((accept && !accept(declaredWidth, declaredHeight)) || !withinBudget) {
            CGDataProviderRelease(provider);
            // The caller can still learn how large the refused picture claims to be.
            width = declaredWidth;
            height = declaredHeight;
            return FileRead::Refused;
        }
    }
    // Decoded straight into the buffer's own pixels (premultiplied as takeImage draws them, or
    // over the paper), so that the picture is neither drawn a second time nor held twice in memory.
    unsigned char* decoded = nullptr;
    size_t w = 0, h = 0;
    // The decoder gets its memory from the same allocator as takeImage, so pixels are released the
    // same way whichever route filled them.
    const auto allocate = [](size_t bytes) { return malloc_checked(bytes); };
    const bool ok = paper ? KvoDecodeImageOverColor(provider, allocate, *paper, &decoded, &w, &h, mostBytes)
                          : KvoDecodeImagePremultiplied(provider, allocate, &decoded, &w, &h, mostBytes);
    CGDataProviderRelease(provider);
    if (!ok) return FileRead::Unreadable;
    pixels = reinterpret_cast<unsigned int*>(decoded);
    width = w;
    height = h;
    return FileRead::Read;
}

// Nothing is returned, so the buffer itself shows the outcome: null data gives a one-pixel
// picture, while bytes that do not decode leave it as releaseMemory left it.
void ImageBuffer::fromJpegEncodedBuffer(const unsigned char* data, unsigned long length) {
    releaseMemory();
    if (!data) {
        makeSolidPicture(1, 1, 0xFFFFFFFFu);
        return;
    }
    // Without a release callback the provider only borrows the caller's bytes, which must stay in
    // place until this method returns.
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, data, length, nullptr);
    CGImageRef image = CGImageCreateWithJPEGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    if (!image) return;
    takeImage(image);
    CGImageRelease(image);
}

bool ImageBuffer::fromCGImage(CGImage* image) {
    // Null is turned away before releaseMemory, so the buffer keeps its present picture; any other
    // image replaces it, even when takeImage then fails.
    if (!image) return false;
    releaseMemory();
    return takeImage(image);
}

// The image borrows pixels instead of copying them, so it must be released before this buffer
// changes or goes away. The caller owns the returned reference.
CGImage* ImageBuffer::createCGImage() const {
    if (!pixels || width == 0 || height == 0) return nullptr;
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, pixels, width * height * 4, nullptr);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGImageRef image = CGImageCreate(width, height, 8, 32, width * 4, space, kCGImageAlphaLast, provider, nullptr,
                                     false, kCGRenderingIntentDefault);
    CGColorSpaceRelease(space);
    CGDataProviderRelease(provider);
    return image;
}

bool ImageBuffer::saveToFile(const std::wstring& mimeType, const TKvoStringUTF8& path) const {
    CGImageRef image = createCGImage();
    if (!image) return false;
    bool ok = false;
    CGImageDestinationRef destination =
        CGImageDestinationCreateWithFilename(path.GetUTF8(), EncoderType(mimeType), 1, nullptr);
    if (destination) {
        CGImageDestinationAddImage(destination, image, nullptr);
        // Finalizing does the writing, so its result is the answer; a destination that could not
        // be created leaves ok false.
        ok = CGImageDestinationFinalize(destination);
        CGImageDestinationRelease(destination);
    }
    CGImageRelease(image);
    return ok;
}

// *output and *length are written only on success. The caller then owns the array and frees it
// with delete[].
bool ImageBuffer::saveToBuffer(const std::wstring& mimeType, unsigned char** output, unsigned long* length) const {
    if (!output || !length) return false;
    CGImageRef image = createCGImage();
    if (!image) return false;
    std::vector<unsigned char> encoded;
    bool ok = false;
    CGImageDestinationRef destination = CGImageDestinationCreateWithData(&encoded, EncoderType(mimeType), 1, nullptr);
    if (destination) {
        CGImageDestinationAddImage(destination, image, nullptr);
        ok = CGImageDestinationFinalize(destination);
        CGImageDestinationRelease(destination);
    }
    CGImageRelease(image);
    if (!ok) return false;
    // The vector dies with this call, so its bytes move to an array that can outlive it; the
    // nothrow form turns lack of memory into false.
    unsigned char* bytes = new (std::nothrow) unsigned char[encoded.size()];
    if (!bytes) return false;
    std::memcpy(bytes, encoded.data(), encoded.size());
    *output = bytes;
    *length = encoded.size();
    return true;
}

bool ImageBuffer::saveToPNG(const TKvoStringUTF8& path) const { return saveToFile(L"image/png", path); }
bool ImageBuffer::saveToJPG(const TKvoStringUTF8& path) const { return saveToFile(L"image/jpeg", path); }
bool ImageBuffer::saveToPNG(unsigned char** output, unsigned long* length) const {
    return saveToBuffer(L"image/png", output, length);
}
bool ImageBuffer::saveToJPG(unsigned char** output, unsigned long* length) const {
    return saveToBuffer(L"image/jpeg", output, length);
}

// Turns the four corners about the centre and measures the span between their extremes. A 4 x 2
// picture gives 4 x 2 at angle 0 and 2 x 4 after a quarter turn.
void ImageBuffer::getRotatedSize(float angle, Size& size) const {
    const int32_t w = (int32_t)width, h = (int32_t)height;
    // For odd sizes the far side takes the extra pixel: width 5 gives corners at -2 and 3, still 5
    // apart.
    const int32_t cx = w / 2, cy = h / 2;
    const double c = std::cos((double)angle), s = std::sin((double)angle);
    const int32_t corners[4][2] = {{-cx, h - cy}, {w - cx, h - cy}, {-cx, -cy}, {w - cx, -cy}};
    int32_t minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
    for (const auto& corner : corners) {
        const double x = corner[0], y = corner[1];
        // Truncation drops the fraction towards zero, so the span can be slightly smaller than the
        // exact one.
        const int32_t rx = cx + (int32_t)std::trunc(x * c - y * s);
        const int32_t ry = cy + (int32_t)std::trunc(x * s + y * c);
        minX = std::min(minX, rx);
        maxX = std::max(maxX, rx);
        minY = std::min(minY, ry);
        maxY = std::max(maxY, ry);
    }
    size.width = maxX - minX;
    size.height = maxY - minY;
}

// Uses the same halved centre and truncation as getRotatedSize; the centre point itself stays
// where it is.
void ImageBuffer::rotatePointByImageCenter(float angle, Point& point) const {
    const int32_t hw = (int32_t)width / 2, hh = (int32_t)height / 2;
    const double c = std::cos((double)angle), s = std::sin((double)angle);
    // Both offsets are taken before point is written, since each new coordinate needs both old
    // ones.
    const double dx = point.x - hw, dy = point.y - hh;
    const int32_t x = (int32_t)std::trunc(c * dx - s * dy) + hw;
    const int32_t y = (int32_t)std::trunc(s * dx + c * dy) + hh;
    point.x = x;
    point.y = y;
}

void ImageBuffer::rotatePointByImageCenterAdjustedForSizeChange(float angle, Point& point) const {
    // The turn comes first because it works around the old centre; the shift then moves the result
    // to the centre of the rotated box. If a 100 x 50 picture has a 50 x 100 box, x changes by 25
    // - 50 = -25 and y by 50 - 25 = 25.
    rotatePointByImageCenter(angle, point);
    Size rotated;
    getRotatedSize(angle, rotated);
    point.x += rotated.width / 2 - (int32_t)width / 2;
    point.y += rotated.height / 2 - (int32_t)height / 2;
}

// Builds the turned picture apart and swaps it in at the end, so every false return leaves this
// buffer as it was.
bool ImageBuffer::rotate(float angle) {
    Size box;
    getRotatedSize(angle, box);
    // The box is a distance between corners, so one is added for the canvas: a 4 x 2 picture at
    // angle 0 gets 5 x 3.
    const int32_t W = box.width + 1, H = box.height + 1;
    CGImageRef image = createCGImage();
    if (!image) return false;
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // Null memory and a row length of 0 let the context allocate its own bitmap and choose the
    // stride.
    CGContextRef context = CGBitmapContextCreate(nullptr, (size_t)W, (size_t)H, 8, 0, space,
                                                 kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(space);
    if (!context) {
        CGImageRelease(image);
        return false;
    }
    const int32_t w = (int32_t)width, h = (int32_t)height;
    // Moving the centre to the origin, turning and moving back makes the canvas centre the fixed
    // point.
    CGContextTranslateCTM(context, W / 2, H / 2);
    CGContextRotateCTM(context, -angle);
    CGContextTranslateCTM(context, -(W / 2), -(H / 2));
    // Centres the picture at its own size. The offset may be negative, as when a wide picture goes
    // on a tall canvas; the turn brings those parts back inside.
    CGContextDrawImage(context, CGRectMake((W - w) / 2, (H - h) / 2, w, h), image);
    CGImageRelease(image);
    CGImageRef turned = CGBitmapContextCreateImage(context);
    CGContextRelease(context);
    if (!turned) return false;
    ImageBuffer result;
    const bool ok = result.takeImage(turned);
    CGImageRelease(turned);
    if (!ok) return false;
    // The old pixels leave with result, while this buffer takes the new ones without a copy.
    std::swap(pixels, result.pixels);
    std::swap(width, result.width);
    std::swap(height, result.height);
    return true;
}

} // namespace Zantiq::Orvella::Platform
