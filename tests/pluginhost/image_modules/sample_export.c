/* The sample export image plug-in, built against the image plug-in header
 * alone: writes the document as a binary PPM file, 16 rows per request, to
 * the file the environment variable ORVELLA_SAMPLE_EXPORT_FILE names (the
 * temporary folder's orvella-sample-export.ppm without it). */
#include <stdio.h>
#include <stdlib.h>

#include "orvella_image_plugin.h"

ORVELLA_IMAGE_PLUGIN_DECLARE_VERSION;

enum { kBand = 16 };

/* Sets the rectangle the host is to deliver next, full width and planes 0 to 2, with the last band
   cut at the image's bottom. A height of 40 gives rows 0 to 16, 16 to 32 and 32 to 40. */
static void ask_band(OrvExportRecord* r, int16_t top) {
    int16_t bottom = (int16_t)(top + kBand);
    if (bottom > r->imageSize.v) bottom = r->imageSize.v;
    r->theRect.top = top;
    r->theRect.bottom = bottom;
    r->theRect.left = 0;
    r->theRect.right = r->imageSize.h;
    r->loPlane = 0;
    r->hiPlane = 2;
}

__attribute__((visibility("default"))) void PluginMain(int16_t selector, void* block, intptr_t* data,
                                                       int16_t* result) {
    OrvExportRecord* r = (OrvExportRecord*)block;
    /* The open file is the only state carried between calls; it travels in the host's data slot as
       an integer. */
    FILE* out = (FILE*)*data;
    *result = 0;
    switch (selector) {
    case kOrvExportSelectorStart: {
        const char* path = getenv("ORVELLA_SAMPLE_EXPORT_FILE");
        /* Declared outside the if so that path can still point into it when fopen runs. */
        char fallback[512];
        if (path == NULL || *path == 0) {
            const char* tmp = getenv("TMPDIR");
            snprintf(fallback, sizeof fallback, "%s/orvella-sample-export.ppm", tmp != NULL && *tmp ? tmp : "/tmp");
            path = fallback;
        }
        out = fopen(path, "wb");
        if (out == NULL) {
            *result = -1;
            break;
        }
        *data = (intptr_t)out;
        /* The header promises three bytes per pixel with a maximum of 255, which the rows written
           later must match. */
        fprintf(out, "P6\n%d %d\n255\n", r->imageSize.h, r->imageSize.v);
        ask_band(r, 0);
        break;
    }
    case kOrvExportSelectorContinue: {
        const int rows = r->theRect.bottom - r->theRect.top, columns = r->theRect.right - r->theRect.left;
        /* Rows are written one by one because rowBytes is the distance between rows in the host's
           buffer and may exceed columns x 3; the file must hold no padding. */
        for (int y = 0; y < rows; ++y)
            if (fwrite((const uint8_t*)r->data + y * r->rowBytes, 3, (size_t)columns, out) != (size_t)columns) {
                *result = -1;
                return;
            }
        /* The rectangle still holds the band just written, so its bottom is where the next one
           starts. An empty rectangle asks for nothing more. */
        if (r->theRect.bottom >= r->imageSize.v) {
            OrvRect16 none = {0, 0, 0, 0};
            r->theRect = none;
        } else {
            ask_band(r, r->theRect.bottom);
        }
        break;
    }
    case kOrvExportSelectorFinish:
        /* Closing writes out what is still buffered, so a write error may show only here. The slot
           is then cleared so that no later call finds a closed file. */
        if (out != NULL && fclose(out) != 0) *result = -1;
        *data = 0;
        break;
    default:
        break;
    }
}
