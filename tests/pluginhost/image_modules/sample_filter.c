/* The sample filter image plug-in, built against the image plug-in header
 * alone: the negative of the red, green and blue planes, in bands of 64
 * rows, with progress and the abort test. Its parameter block is one byte,
 * the number of runs so far; a run whose block starts with 0xEE fails
 * after touching its first band, and one starting with 0xCC asks to stop. */
#include "orvella_image_plugin.h"

ORVELLA_IMAGE_PLUGIN_DECLARE_VERSION;

enum { kBand = 64 };

static void ask_band(OrvFilterRecord* r, int16_t top) {
    int16_t bottom = (int16_t)(top + kBand);
    if (bottom > r->filterRect.bottom) bottom = r->filterRect.bottom;
    r->inRect.top = r->outRect.top = top;
    r->inRect.bottom = r->outRect.bottom = bottom;
    r->inRect.left = r->outRect.left = r->filterRect.left;
    r->inRect.right = r->outRect.right = r->filterRect.right;
    r->inLoPlane = r->outLoPlane = 0;
    r->inHiPlane = r->outHiPlane = 2;
}

static void no_band(OrvFilterRecord* r) {
    OrvRect16 none = {0, 0, 0, 0};
    r->inRect = r->outRect = r->maskRect = none;
}

static uint8_t first_parameter(const OrvFilterRecord* r) {
    return r->parameters != 0 && r->handleProcs->getSizeProc(r->parameters) > 0 ? (uint8_t)(*r->parameters)[0] : 0;
}

__attribute__((visibility("default"))) void PluginMain(int16_t selector, void* block, intptr_t* data,
                                                       int16_t* result) {
    OrvFilterRecord* r = (OrvFilterRecord*)block;
    (void)data;
    *result = 0;
    switch (selector) {
    case kOrvFilterSelectorParameters:
        if (r->parameters == 0) {
            r->parameters = r->handleProcs->newProc(1);
            if (r->parameters != 0) (*r->parameters)[0] = 0;
        }
        if (r->parameters == 0) *result = -108;
        else if (first_parameter(r) < 0xC0) (*r->parameters)[0] = (char)(first_parameter(r) + 1);
        break;
    case kOrvFilterSelectorPrepare:
        r->bufferSpace = 0;
        break;
    case kOrvFilterSelectorStart:
        if (first_parameter(r) == 0xCC) {
            *result = kOrvUserCanceledErr;
            break;
        }
        ask_band(r, r->filterRect.top);
        break;
    case kOrvFilterSelectorContinue: {
        const int rows = r->outRect.bottom - r->outRect.top, columns = r->outRect.right - r->outRect.left;
        for (int y = 0; y < rows; ++y) {
            const uint8_t* in = (const uint8_t*)r->inData + y * r->inRowBytes;
            uint8_t* out = (uint8_t*)r->outData + y * r->outRowBytes;
            for (int x = 0; x < columns * 3; ++x) out[x] = (uint8_t)(255 - in[x]);
        }
        if (first_parameter(r) == 0xEE) {
            *result = -1;
            break;
        }
        r->progressProc(r->outRect.bottom - r->filterRect.top, r->filterRect.bottom - r->filterRect.top);
        if (r->abortProc()) {
            *result = kOrvUserCanceledErr;
            break;
        }
        if (r->outRect.bottom >= r->filterRect.bottom) no_band(r);
        else ask_band(r, r->outRect.bottom);
        break;
    }
    case kOrvFilterSelectorFinish:
        no_band(r);
        break;
    default:
        break;
    }
}
