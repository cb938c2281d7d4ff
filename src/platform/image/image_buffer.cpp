// Image buffer memory, pixel creation and whole-buffer pixel passes, and the
// pixel view's fills and lines.
#include "platform/image/image_buffer.h"

#include "platform/services/app_services.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Zantiq::Orvella::Platform {

namespace {

// width x height x 4, or false when that does not fit in a size_t.
bool PixelBytes(unsigned long w, unsigned long h, size_t& bytes) {
    // Dividing the limit avoids a product that could wrap before it is tested. The w != 0 test
    // guards the division; a zero width passes with 0 bytes.
    if (w != 0 && h > SIZE_MAX / 4 / w) return false;
    bytes = (size_t)w * h * 4;
    return true;
}

// Exchanges bytes 0 and 2: ARGB order to buffer order and back.
inline unsigned int SwapRedBlue(unsigned int w) {
    // Bytes 1 and 3 (green and alpha) stay in place, and applying it twice restores the word:
    // 0xFF112233 becomes 0xFF332211.
    return (w & 0xFF00FF00u) | ((w >> 16) & 0xFFu) | ((w & 0xFFu) << 16);
}

// New memory for w x h words (null when it cannot be had or w x h is 0).
unsigned int* NewPixels(unsigned long w, unsigned long h) {
    size_t bytes;
    // The size check here also covers the loops below that run to width * height, since pixels
    // exist only when that product did not overflow.
    if (w == 0 || h == 0 || !PixelBytes(w, h, bytes)) return nullptr;
    return static_cast<unsigned int*>(ImageBuffer::malloc_checked(bytes));
}

} // namespace

void* ImageBuffer::malloc_checked(unsigned long bytes) {
    // The services are asked before the allocation, so that room can be made in time. The result
    // comes from malloc and must go back through std::free, as the destructor does.
    _AppServices()->memoryPrepare(bytes);
    return std::malloc(bytes);
}

ImageBuffer::ImageBuffer(const ImageBuffer& other) {
    // A source with one zero side gives a 0 x 0 copy. The lock count is not copied, as the views
    // belong to the source.
    if (other.width == 0 || other.height == 0) return;
    width = other.width;
    height = other.height;
    if (!other.pixels) return; // a source without pixels gives a copy without pixels
    pixels = NewPixels(width, height);
    // When memory runs out the copy keeps its size but has null pixels, so test pixels, not width,
    // before reading.
    if (pixels) std::memcpy(pixels, other.pixels, (size_t)width * height * 4);
}

ImageBuffer& ImageBuffer::operator=(const ImageBuffer& other) {
    // The copy is finished, and the sizes are held in locals, before the old pixels are freed.
    // This makes assigning a buffer to itself work.
    unsigned int* copy = nullptr;
    const unsigned long w = other.width == 0 || other.height == 0 ? 0 : other.width;
    const unsigned long h = w == 0 ? 0 : other.height;
    if (w != 0 && other.pixels) {
        copy = NewPixels(w, h);
        if (copy) std::memcpy(copy, other.pixels, (size_t)w * h * 4);
    }
    std::free(pixels);
    pixels = copy;
    width = w;
    height = h;
    lockCount = 0;
    return *this;
}

ImageBuffer::~ImageBuffer() { std::free(pixels); }

void ImageBuffer::releaseMemory() {
    std::free(pixels);
    pixels = nullptr;
    width = 0;
    height = 0;
}

void ImageBuffer::swap(ImageBuffer& other) {
    std::swap(width, other.width);
    std::swap(height, other.height);
    std::swap(pixels, other.pixels);
    std::swap(lockCount, other.lockCount);
}

// Unlike the copy constructor, this keeps the size as it is even when one side is zero: 5 x 0
// stays 5 x 0.
ImageBuffer* ImageBuffer::clone() const {
    ImageBuffer* copy = new ImageBuffer();
    copy->width = width;
    copy->height = height;
    if (pixels && width != 0 && height != 0) {
        copy->pixels = NewPixels(width, height);
        if (copy->pixels) std::memcpy(copy->pixels, pixels, (size_t)width * height * 4);
    }
    return copy;
}

unsigned int ImageBuffer::getSinglePixel(unsigned long x, unsigned long y) const {
    // The coordinates are unsigned, so a negative value passed in wraps to a huge one and is
    // refused by the same test.
    if (!pixels || x >= width || y >= height) return 0;
    return pixels[y * width + x];
}

PixelBuffer ImageBuffer::accessPixels() { return PixelBuffer(this); }

std::shared_ptr<unsigned int> ImageBuffer::getARGBPixels() {
    size_t bytes;
    if (!PixelBytes(width, height, bytes)) return nullptr;
    const size_t count = bytes / 4;
    _AppServices()->memoryPrepare(bytes);
    unsigned int* words = new (std::nothrow) unsigned int[count];
    if (!words) return nullptr;
    // The array deleter is needed because the words come from new[]; the default deleter would use
    // plain delete.
    std::shared_ptr<unsigned int> result(words, ArrayDeleter<unsigned int>());
    if (pixels) {
        std::memset(words, 0xFF, bytes);
        for (size_t i = 0; i < count; ++i) words[i] = SwapRedBlue(pixels[i]);
    }
    return result;
}

bool ImageBuffer::dumpPixels(unsigned int* dst, unsigned long dw, unsigned long dh) {
    if (!pixels || !dst) return false;
    size_t bytes;
    if (!PixelBytes(dw, dh, bytes)) return false;
    // All bytes 0xFF make opaque white, which stays visible wherever the image does not reach.
    std::memset(dst, 0xFF, bytes);
    const unsigned long rows = std::min(height, dh), columns = std::min(width, dw);
    // An odd remainder goes to the right and bottom: a 2-wide image in 5 columns starts at (5 - 2)
    // >> 1 = 1, with one white column before it and two after.
    const unsigned long x0 = width < dw ? (dw - width) >> 1 : 0;
    const unsigned long y0 = height < dh ? (dh - height) >> 1 : 0;
    for (unsigned long y = 0; y < rows; ++y) {
        const unsigned int* s = pixels + y * width;
        unsigned int* d = dst + (y0 + y) * dw + x0;
        for (unsigned long x = 0; x < columns; ++x) d[x] = SwapRedBlue(s[x]);
    }
    return true;
}

void ImageBuffer::makeBlankPicture(unsigned long w, unsigned long h) { makeSolidPicture(w, h, 0xFFFFFFFFu); }

bool ImageBuffer::reallocate(unsigned long w, unsigned long h) {
    // The old pixels go first, so both generations are never held at once. The caller's source
    // must therefore not point into this buffer.
    releaseMemory();
    if (w == 0 || h == 0) return false;
    width = w;
    height = h;
    pixels = NewPixels(w, h);
    return pixels != nullptr;
}

void ImageBuffer::makeSolidPicture(unsigned long w, unsigned long h, unsigned int word) {
    if (reallocate(w, h)) std::fill(pixels, pixels + w * h, word);
}

void ImageBuffer::fromRawPixels(unsigned long w, unsigned long h, const unsigned int* src, const unsigned int& mask) {
    // Without a source the buffer is emptied and keeps no size.
    if (!reallocate(src ? w : 0, h)) return;
    // The mask is applied after the swap and so is in buffer order: 0xFF000000 forces every pixel
    // opaque, 0 keeps the source's alpha.
    for (unsigned long i = 0; i < w * h; ++i) pixels[i] = SwapRedBlue(src[i]) | mask;
}

void ImageBuffer::fromRawPixelsInvertedAlpha(unsigned long w, unsigned long h, const unsigned int* src) {
    // Without a source the buffer is emptied and keeps no size.
    if (!reallocate(src ? w : 0, h)) return;
    for (unsigned long i = 0; i < w * h; ++i) {
        const unsigned int word = SwapRedBlue(src[i]);
        const unsigned a = 255 - (word >> 24);
        unsigned int out = 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
            const unsigned c = (word >> shift) & 0xFF;
            // Weighted mean of the channel and white. A black pixel with top byte 128 has a = 127,
            // giving 255 * 128 / 255 = 128; top byte 255 gives pure white.
            out |= ((c * a + 255 * (255 - a)) / 255) << shift;
        }
        pixels[i] = out;
    }
}

void ImageBuffer::makeColorized(const unsigned int& argb) {
    if (!pixels) return;
    // The colour's red, green and blue, at the shifts of the buffer's order.
    const unsigned k[3] = {(argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF};
    for (unsigned long i = 0; i < width * height; ++i) {
        unsigned int word = pixels[i];
        unsigned int out = word & 0xFF000000u;
        for (int channel = 0; channel < 3; ++channel) {
            const unsigned c = (word >> (channel * 8)) & 0xFF;
            // Multiplies the distances from white, so a channel moves towards white: c = 100 with
            // k = 200 gives 155 * 55 >> 8 = 33, hence 222. White stays white, and alpha is kept
            // from the original word.
            out |= (255 - (((255 - c) * (255 - k[channel])) >> 8)) << (channel * 8);
        }
        pixels[i] = out;
    }
}

void ImageBuffer::makeColorized(const ImageBuffer* other) {
    // The other buffer must hold at least as many pixels as this one.
    if (!pixels || !other || !other->pixels || other->width * other->height < width * height) return;
    for (unsigned long i = 0; i < width * height; ++i) {
        const unsigned int source = other->pixels[i];
        // Skipping also preserves the colour bytes of a fully transparent destination, which the
        // blend would turn into 0.
        if ((source >> 24) == 0) continue;
        if ((pixels[i] >> 24) == 0) pixels[i] = source;
        else pixels[i] = alphaBlendSrcOverDest(pixels[i], source, 255);
    }
}

namespace {

inline unsigned Grey(unsigned int word) {
    const unsigned r = word & 0xFF, g = (word >> 8) & 0xFF, b = (word >> 16) & 0xFF;
    // The weights add up to 1 and the sum is truncated: pure red gives 255 * 0.299 = 76.
    return (unsigned)(b * 0.114 + g * 0.587 + r * 0.299);
}

} // namespace

void ImageBuffer::desaturate() {
    if (!pixels) return;
    for (unsigned long i = 0; i < width * height; ++i) {
        const unsigned g = Grey(pixels[i]);
        pixels[i] = (pixels[i] & 0xFF000000u) | (g << 16) | (g << 8) | g;
    }
}

void ImageBuffer::desaturate(const unsigned char& alpha) {
    if (!pixels) return;
    for (unsigned long i = 0; i < width * height; ++i) {
        const unsigned g = Grey(pixels[i]);
        // The given alpha replaces the old one in every pixel, so transparent pixels become
        // visible with a nonzero value.
        pixels[i] = ((unsigned)alpha << 24) | (g << 16) | (g << 8) | g;
    }
}

void ImageBuffer::dropTransparency() {
    if (!pixels) return;
    for (unsigned long i = 0; i < width * height; ++i) {
        const unsigned int word = pixels[i];
        const int alpha = (int)(word >> 24);
        // More than a shortcut: at alpha 255 the scaled factor is 32639, short of 32768, and would
        // turn black into 1.
        if (alpha == 255) continue;
        const int g = (alpha * 65535) >> 9;
        unsigned int out = 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int c = (int)((word >> shift) & 0xFF);
            // Blends over white in 15-bit fixed point. Black at alpha 128 has g = 16383; the
            // negative product shifts down to -127, leaving 128. Alpha 0 gives 255.
            out |= (unsigned)(255 + (((c - 255) * g + 0x3FFF) >> 15)) << shift;
        }
        pixels[i] = out;
    }
}

void ImageBuffer::crop(unsigned long w, unsigned long h) {
    if (!pixels) return;
    // Taking the minimum means a crop can cut but not enlarge; a side already small enough stays
    // whole.
    const unsigned long nw = std::min(width, w), nh = std::min(height, h);
    if (nw >= width && nh >= height) return;
    if (nw == 0 || nh == 0) {
        releaseMemory();
        lockCount = 0;
        return;
    }
    unsigned int* cropped = NewPixels(nw, nh);
    // The original is freed only after this point, so a failed allocation leaves the image
    // untouched.
    if (!cropped) return;
    std::memset(cropped, 0xFF, (size_t)nw * nh * 4);
    // For 5 x 5 cut to 2 x 2 both offsets are 1, so copying starts at word 1 * 5 + 1 = 6. The odd
    // extra row and column are lost at bottom and right.
    const unsigned long top = (height - nh) >> 1, left = (width - nw) >> 1;
    for (unsigned long row = 0; row < nh; ++row)
        std::memcpy(cropped + row * nw, pixels + (top + row) * width + left, (size_t)nw * 4);
    std::free(pixels);
    pixels = cropped;
    width = nw;
    height = nh;
    lockCount = 0;
}

unsigned int ImageBuffer::mixColors(unsigned int a, unsigned int b, unsigned short weight) {
    const int w = weight >> 1;
    unsigned int out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int x = (int)((a >> shift) & 0xFF), y = (int)((b >> shift) & 0xFF);
        // Weight 0 gives a and 65535 gives b exactly; 32768 between 0 and 255 gives 127. The loop
        // covers three bytes, so the result's top byte is 0.
        out |= (unsigned)(x + (((y - x) * w + 0x3FFF) >> 15)) << shift;
    }
    return out;
}

unsigned int ImageBuffer::alphaBlendSrcOverDest(unsigned int destination, unsigned int source, unsigned char opacity) {
    // Alphas scaled to 0..255 x 255; colours not premultiplied.
    const unsigned sa = (source >> 24) * opacity;            // 0..65025
    const unsigned da = (destination >> 24) * (65025 - sa) / 255; // 0..65025
    const unsigned oa = sa + da;
    // Both sides fully transparent: there is no colour to weigh, and the division by oa below
    // would be by zero.
    if (oa == 0) return 0;
    unsigned int out = ((oa + 127) / 255) << 24;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned s = (source >> shift) & 0xFF, d = (destination >> shift) & 0xFF;
        // Dividing by the combined alpha returns a colour that is not premultiplied; oa / 2 rounds
        // to nearest. Black at alpha 128 over opaque white gives sa = 32640, da = 32385 and a
        // channel of 127. The sums stay within 32 bits because oa is at most 65025.
        out |= ((s * sa + d * da + oa / 2) / oa) << shift;
    }
    return out;
}

// ---- pixel views

PixelBuffer::PixelBuffer(ImageBuffer* buffer)
    : owner(buffer), width(buffer->width), height(buffer->height), pixels(buffer->pixels) {
    // The buffer must not be null. Size and address were copied above, so take the view after the
    // pixels are created and don't draw through it once they are replaced.
    owner->lock();
}

PixelBuffer::PixelBuffer(const PixelBuffer& other)
    : owner(other.owner), width(other.width), height(other.height), pixels(other.pixels) {
    if (owner) owner->lock();
}

PixelBuffer& PixelBuffer::operator=(const PixelBuffer& other) {
    // Locking the new owner before unlocking the old keeps the count from dropping to 0 in between
    // when both views share a buffer, or when a view is assigned to itself.
    if (other.owner) other.owner->lock();
    ImageBuffer* previous = owner;
    owner = other.owner;
    width = other.width;
    height = other.height;
    pixels = other.pixels;
    if (previous) previous->unlock();
    return *this;
}

PixelBuffer::~PixelBuffer() {
    if (owner) owner->unlock();
}

void PixelBuffer::swap(PixelBuffer& other) {
    // No lock calls are needed, since each buffer still has the same number of views.
    std::swap(owner, other.owner);
    std::swap(width, other.width);
    std::swap(height, other.height);
    std::swap(pixels, other.pixels);
}

void PixelBuffer::fill(unsigned int word) {
    if (pixels) std::fill(pixels, pixels + width * height, word);
}

void PixelBuffer::fillRect(short x1, short y1, short x2, short y2, unsigned int word) {
    if (!pixels) return;
    const long left = std::max(0L, (long)std::min(x1, x2));
    // The signed cast makes an empty view end at -1, which the test below rejects. In a 4-wide
    // view, x from -3 to 4 is clipped to 0 to 3.
    const long right = std::min((long)width - 1, (long)std::max(x1, x2));
    const long top = std::max(0L, (long)std::min(y1, y2));
    const long bottom = std::min((long)height - 1, (long)std::max(y1, y2));
    if (left > right || top > bottom) return;
    // The + 1 is there because std::fill stops before its end pointer, while the right column is
    // to be painted.
    for (long y = top; y <= bottom; ++y) std::fill(pixels + y * width + left, pixels + y * width + right + 1, word);
}

// The rectangle's right and bottom edges are painted too: left 0 and right 10 cover 11 columns.
void PixelBuffer::fillRect(const ::Rect& r, unsigned int word) { fillRect(r.left, r.top, r.right, r.bottom, word); }

void PixelBuffer::drawHLine(short x1, short x2, short y, unsigned int word) { fillRect(x1, y, x2, y, word); }

void PixelBuffer::drawVLine(short x, short y1, short y2, unsigned int word) { fillRect(x, y1, x, y2, word); }

void PixelBuffer::drawRect(short x1, short y1, short x2, short y2, unsigned int word) {
    // Each side is clipped by itself, so one outside the view disappears instead of moving to the
    // border. Corners are written twice without effect, as words are stored, not blended.
    drawHLine(x1, x2, y1, word);
    drawHLine(x1, x2, y2, word);
    drawVLine(x1, y1, y2, word);
    drawVLine(x2, y1, y2, word);
}

void PixelBuffer::drawRect(const ::Rect& r, unsigned int word) { drawRect(r.left, r.top, r.right, r.bottom, word); }

} // namespace Zantiq::Orvella::Platform
