// PNG and JPEG decoding of bytes from a file: the image decoders of the data
// providers and the JPEG reader of the image buffers. The size read from the
// header alone (what the picture opener judges before decoding) must be the
// size of every picture that decodes. A picture opened as a document is laid
// over the paper: every pixel comes out opaque, a fully transparent one as the
// paper itself and an opaque one as its own colour.
#include "platform/image/image_buffer.h"
#include "platform/linux/lnx_image_io.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The most one decoded picture may take in a run (as the format targets'
// limits): a file that declares more, such as a few kilobytes of deflate
// data that a header calls 16384 x 16384, is refused before it is decoded,
// so that no input costs gigabytes and seconds.
constexpr size_t kMostDecodedBytes = size_t(64) << 20;

void* boundedAllocate(size_t bytes) { return bytes <= kMostDecodedBytes ? std::malloc(bytes) : nullptr; }

bool beyondRun(size_t width, size_t height) {
    return height > 0 && width > kMostDecodedBytes / 4 / height;
}

void decode(CGImageRef (*decoder)(CGDataProviderRef, const CGFloat*, bool, CGColorRenderingIntent),
            const uint8_t* data, size_t size) {
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, data, size, nullptr);
    if (!provider) return;
    size_t width = 0, height = 0;
    const bool declared = KvoImageDeclaredSize(provider, &width, &height);
    if (declared && beyondRun(width, height)) {
        CGDataProviderRelease(provider);
        return;
    }
    if (CGImageRef image = decoder(provider, nullptr, false, kCGRenderingIntentDefault)) {
        if (!declared || width != CGImageGetWidth(image) || height != CGImageGetHeight(image))
            std::abort();
        CGImageRelease(image);
    }
    CGDataProviderRelease(provider);
}

constexpr uint32_t kPaper = 0x00C08040u;

void decodeOverPaper(const uint8_t* data, size_t size) {
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, data, size, nullptr);
    if (!provider) return;
    unsigned char* over = nullptr;
    unsigned char* premultiplied = nullptr;
    size_t w = 0, h = 0, pw = 0, ph = 0;
    const bool opened = KvoDecodeImageOverColor(provider, boundedAllocate, kPaper, &over, &w, &h);
    const bool decoded = KvoDecodeImagePremultiplied(provider, boundedAllocate, &premultiplied, &pw, &ph);
    CGDataProviderRelease(provider);
    if (opened != decoded || (opened && (w != pw || h != ph))) std::abort();
    // A picture beyond the run's ceiling is refused when its pixels are
    // allocated, before any row is decoded.
    if (opened && beyondRun(w, h)) std::abort();
    // The paper as the decoded bytes hold it: red, green, blue, opaque.
    const unsigned char paper[4] = {0xC0, 0x80, 0x40, 0xFF};
    for (size_t i = 0; opened && i < w * h; ++i) {
        const unsigned char* o = over + 4 * i;
        const unsigned char* p = premultiplied + 4 * i;
        if (o[3] != 255) std::abort();
        if (p[3] == 0 && std::memcmp(o, paper, 4) != 0) std::abort();
        if (p[3] == 255 && std::memcmp(o, p, 4) != 0) std::abort();
    }
    std::free(over);
    std::free(premultiplied);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    decode(CGImageCreateWithPNGDataProvider, data, size);
    decode(CGImageCreateWithJPEGDataProvider, data, size);
    decodeOverPaper(data, size);
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, data, size, nullptr);
    size_t width = 0, height = 0;
    const bool large = provider && KvoImageDeclaredSize(provider, &width, &height) && beyondRun(width, height);
    CGDataProviderRelease(provider);
    if (large) return 0;
    Zantiq::Orvella::Platform::ImageBuffer buffer;
    buffer.fromJpegEncodedBuffer(data, size);
    return 0;
}
