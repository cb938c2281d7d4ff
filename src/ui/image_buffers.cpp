/*
 * Turns a picture buffer into a Qt image that owns its pixels.
 */
#include "ui/image_buffers.h"

#include "platform/image/image_buffer.h"

namespace Zantiq::Orvella::UI {

QImage ImageOf(const Platform::ImageBuffer* image) {
    if (image == nullptr || image->pixels == nullptr || image->width == 0 || image->height == 0 ||
        image->width > 16384 || image->height > 16384)
        return QImage();
    const QImage view(reinterpret_cast<const uchar*>(image->pixels), int(image->width), int(image->height),
                      int(image->width * 4), QImage::Format_RGBA8888);
    // The view only borrows the buffer's memory; the deep copy may outlive it.
    return view.copy();
}

} // namespace Zantiq::Orvella::UI
