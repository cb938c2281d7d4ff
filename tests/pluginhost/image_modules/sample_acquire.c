/* The sample acquire image plug-in, built against the image plug-in header
 * alone: a 96 x 64 RGB gradient (red across, green down, blue 128),
 * delivered in one rectangle. */
#include "orvella_image_plugin.h"

ORVELLA_IMAGE_PLUGIN_DECLARE_VERSION;

enum { kWidth = 96, kHeight = 64 };
static uint8_t pixels[kWidth * kHeight * 3];

__attribute__((visibility("default"))) void PluginMain(int16_t selector, void* block, intptr_t* data,
                                                       int16_t* result) {
    OrvAcquireRecord* r = (OrvAcquireRecord*)block;
    (void)data;
    *result = 0;
    switch (selector) {
    case kOrvAcquireSelectorStart:
        r->imageMode = kOrvImageModeRGB;
        r->imageSize.h = kWidth;
        r->imageSize.v = kHeight;
        r->depth = 8;
        r->planes = 3;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                uint8_t* p = pixels + (y * kWidth + x) * 3;
                p[0] = (uint8_t)(x * 255 / (kWidth - 1));
                p[1] = (uint8_t)(y * 255 / (kHeight - 1));
                p[2] = 128;
            }
        r->data = pixels;
        r->theRect.top = 0;
        r->theRect.left = 0;
        r->theRect.bottom = kHeight;
        r->theRect.right = kWidth;
        r->loPlane = 0;
        r->hiPlane = 2;
        r->colBytes = 3;
        r->rowBytes = kWidth * 3;
        r->planeBytes = 1;
        break;
    case kOrvAcquireSelectorContinue:
        r->data = 0; /* everything was delivered */
        break;
    default:
        break;
    }
}
