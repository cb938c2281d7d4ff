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

void decode(CGImageRef (*decoder)(CGDataProviderRef, const CGFloat*, bool, CGColorRenderingIntent),
            const uint8_t* data, size_t size) {
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, data, size, nullptr);
    if (!provider) return;
    size_t width = 0, height = 0;
    const bool declared = KvoImageDeclaredSize(provider, &width, &height);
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
    const bool opened = KvoDecodeImageOverColor(provider, std::malloc, kPaper, &over, &w, &h);
    const bool decoded = KvoDecodeImagePremultiplied(provider, std::malloc, &premultiplied, &pw, &ph);
    CGDataProviderRelease(provider);
    if (opened != decoded || (opened && (w != pw || h != ph))) std::abort();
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
    Zantiq::Orvella::Utility::ImageBuffer buffer;
    buffer.fromJpegEncodedBuffer(data, size);
    return 0;
}
