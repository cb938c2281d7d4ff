/* A sample plug-in built as a loadable module: at start-up it registers an
 * output preview named "Sample Invert"; asked to run, it inverts the colour
 * of the active document's canvas row by row through the picture suite. It
 * keeps a count of its loads in its globals, which the host carries. */
#include <stdlib.h>

#include "orvella_plugin.h"

typedef struct SampleGlobals {
    int32_t reloads;
    int32_t unloads;
} SampleGlobals;

int32_t orvella_plugin_interface_version(void) { return kXqzInterfaceVersion; }

static int same(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

static int32_t invert_canvas(XqzBasicSuite* basic) {
    const void* table = 0;
    int32_t result = basic->AcquireSuite(kXqzPictureSuite, kXqzPictureSuiteVersion, &table);
    if (result != kXqzNoError) return result;
    const XqzPictureSuite* pictures = (const XqzPictureSuite*)table;
    XqzPicture canvas = 0;
    int16_t height = 0, width = 0;
    if ((result = pictures->GetCurrentCanvas(&canvas)) != kXqzNoError) return result;
    if ((result = pictures->GetPictureSize(canvas, &height, &width)) != kXqzNoError) return result;
    uint32_t* row = (uint32_t*)malloc(sizeof(uint32_t) * (size_t)(width > 0 ? width : 1));
    if (row == 0) return kXqzOutOfMemory;
    for (int16_t v = 0; v < height && result == kXqzNoError; ++v) {
        result = pictures->GetPictureRow(canvas, kPictureLayerColor, v, 0, width, row);
        for (int16_t h = 0; h < width; ++h) row[h] ^= 0x00FFFFFFu;
        if (result == kXqzNoError) result = pictures->PutPictureRow(canvas, kPictureLayerColor, v, 0, width, row);
    }
    free(row);
    if (result == kXqzNoError) result = pictures->TouchCanvas();
    basic->ReleaseSuite(table);
    return result;
}

int32_t orvella_plugin_main(const char* selector, void* message) {
    XqzPluginMessage* header = (XqzPluginMessage*)message;
    SampleGlobals* globals = (SampleGlobals*)header->globals;
    if (same(selector, kXqzStartupSelector)) {
        static const int32_t name[] = {'S', 'a', 'm', 'p', 'l', 'e', ' ', 'I', 'n', 'v', 'e', 'r', 't', 0};
        const void* table = 0;
        int32_t result = header->basic->AcquireSuite(kXqzOutputPreviewSuite, kXqzOutputPreviewSuiteVersion, &table);
        if (result != kXqzNoError) return result;
        XqzAddOutputPreviewData data = {name};
        /* Any reference of the plug-in's own comes back in later headers. */
        static int reference;
        result = ((const XqzOutputPreviewSuite*)table)->AddOutputPreview(&reference, &data);
        static SampleGlobals kept;
        header->globals = &kept;
        return result;
    }
    if (globals && same(selector, kXqzReloadSelector)) ++globals->reloads;
    if (globals && same(selector, kXqzUnloadSelector)) ++globals->unloads;
    if (same(selector, kXqzGoFilterSelector)) return invert_canvas(header->basic);
    return kXqzNoError;
}
