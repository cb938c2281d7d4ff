// PNG and JPEG decoding of bytes from a file: the image decoders of the data
// providers and the JPEG reader of the image buffers.
#include "platform/image/image_buffer.h"
#include "platform/linux/lnx_image_io.h"

#include <cstdint>

namespace {

void decode(CGImageRef (*decoder)(CGDataProviderRef, const CGFloat*, bool, CGColorRenderingIntent),
            const uint8_t* data, size_t size) {
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, data, size, nullptr);
    if (!provider) return;
    if (CGImageRef image = decoder(provider, nullptr, false, kCGRenderingIntentDefault))
        CGImageRelease(image);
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
