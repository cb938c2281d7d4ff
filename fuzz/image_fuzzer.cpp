// PNG and JPEG decoding of bytes from a file: the image decoders of the data
// providers and the JPEG reader of the image buffers. The size read from the
// header alone (what the picture opener judges before decoding) must be the
// size of every picture that decodes.
#include "platform/image/image_buffer.h"
#include "platform/linux/lnx_image_io.h"

#include <cstdint>
#include <cstdlib>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    decode(CGImageCreateWithPNGDataProvider, data, size);
    decode(CGImageCreateWithJPEGDataProvider, data, size);
    Zantiq::Orvella::Utility::ImageBuffer buffer;
    buffer.fromJpegEncodedBuffer(data, size);
    return 0;
}
