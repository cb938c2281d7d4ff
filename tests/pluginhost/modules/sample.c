/* A sample plug-in, built as a loadable module and into the program: at
 * start-up it registers an output preview named "Sample Invert"; asked to
 * run, it inverts the colour of the active document's canvas row by row
 * through the picture suite. It also registers a lens layer kind, "Sample
 * Lens", whose layers show the inverted colours of what lies beneath them.
 * It keeps a count of its loads in its globals, which the host carries. */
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

/* ---- the lens layer kind */

#ifdef ORVELLA_SAMPLE_BUILT_IN
#define SAMPLE_LENS_NAME "Sample Lens"
#define SAMPLE_LENS_IDENTIFIER "sample-lens"
#else
#define SAMPLE_LENS_NAME "Sample Lens (module)"
#define SAMPLE_LENS_IDENTIFIER "sample-lens-module"
#endif

static int lens_reference;

static const void* acquire(XqzBasicSuite* basic, const char* name, int32_t version) {
    const void* table = 0;
    return basic->AcquireSuite(name, version, &table) == kXqzNoError ? table : 0;
}

static int32_t register_lens(XqzBasicSuite* basic) {
    const XqzFloaterSuite* layers = (const XqzFloaterSuite*)acquire(basic, kXqzFloaterSuite, kXqzFloaterSuiteVersion);
    if (layers == 0) return kXqzNoSuchSuite;
    XqzAddFloaterData data = {0, {0}, {0}};
    const char* name = SAMPLE_LENS_NAME;
    for (int i = 0; name[i] && i < 127; ++i) data.name[i] = (unsigned char)name[i];
    const char* identifier = SAMPLE_LENS_IDENTIFIER;
    int length = 0;
    while (identifier[length] && length < 31) ++length;
    data.identifier[0] = (uint8_t)length;
    for (int i = 0; i < length; ++i) data.identifier[1 + i] = (uint8_t)identifier[i];
    return layers->AddMenuItem(&lens_reference, &data, 0);
}

/* The colours beneath the layer, inverted and opaque, over `area` (layer
 * coordinates, clipped to the layer). */
static int32_t render_lens(XqzBasicSuite* basic, void* layer, const XqzRect* area) {
    const XqzFloaterSuite* layers = (const XqzFloaterSuite*)acquire(basic, kXqzFloaterSuite, kXqzFloaterSuiteVersion);
    const XqzPictureSuite* pictures = (const XqzPictureSuite*)acquire(basic, kXqzPictureSuite, kXqzPictureSuiteVersion);
    if (layers == 0 || pictures == 0) return kXqzNoSuchSuite;
    XqzRect size;
    int32_t result = layers->GetSize(layer, &size);
    if (result != kXqzNoError) return result;
    int top = area->top > 0 ? area->top : 0, left = area->left > 0 ? area->left : 0;
    int bottom = area->bottom < size.bottom ? area->bottom : size.bottom;
    int right = area->right < size.right ? area->right : size.right;
    if (top >= bottom || left >= right) return kXqzNoError;
    uint32_t* row = (uint32_t*)malloc(sizeof(uint32_t) * (size_t)(right - left));
    if (row == 0) return kXqzOutOfMemory;
    for (int v = top; v < bottom && result == kXqzNoError; ++v) {
        int16_t count = (int16_t)(right - left);
        result = pictures->GetCompositeRow(layer, (int16_t)v, (int16_t)left, count, row);
        for (int h = 0; h < count; ++h) row[h] = (row[h] ^ 0x00FFFFFFu) & 0x00FFFFFFu;
        if (result == kXqzNoError)
            result = pictures->PutPictureRow(layer, kPictureLayerColor, (int16_t)v, (int16_t)left, count, row);
    }
    free(row);
    return result;
}

static int32_t make_lens(XqzBasicSuite* basic, void* plugin_ref) {
    const XqzFloaterSuite* layers = (const XqzFloaterSuite*)acquire(basic, kXqzFloaterSuite, kXqzFloaterSuiteVersion);
    if (layers == 0) return kXqzNoSuchSuite;
    void* layer = 0;
    int32_t result = layers->NewFloater(plugin_ref, &layer, SAMPLE_LENS_NAME, kXqzFloaterLens, 0, 0, 0);
    if (result != kXqzNoError) return result;
    XqzRect whole;
    if ((result = layers->GetSize(layer, &whole)) != kXqzNoError) return result;
    if ((result = render_lens(basic, layer, &whole)) != kXqzNoError) return result;
    return layers->Redraw(layer, 0);
}

/* Everything beneath that changed needs rendering again. */
static int32_t lens_update(XqzBasicSuite* basic, XqzFloaterUpdateMessage* message) {
    const XqzFloaterSuite* layers = (const XqzFloaterSuite*)acquire(basic, kXqzFloaterSuite, kXqzFloaterSuiteVersion);
    if (layers == 0) return kXqzNoSuchSuite;
    XqzRect size;
    int32_t result = layers->GetSize(message->layer, &size);
    if (result != kXqzNoError) return result;
    const XqzRect* changed = (const XqzRect*)message->changed;
    XqzRect* answer = (XqzRect*)message->result;
    XqzRect meet = {changed->top > 0 ? changed->top : 0, changed->left > 0 ? changed->left : 0,
                    changed->bottom < size.bottom ? changed->bottom : size.bottom,
                    changed->right < size.right ? changed->right : size.right};
    if (meet.top < meet.bottom && meet.left < meet.right) *answer = meet;
    return kXqzNoError;
}

static int32_t lens_message(const char* selector, XqzPluginMessage* header, int* handled) {
    *handled = 1;
    if (same(selector, kXqzFloaterMenuHitSelector)) return make_lens(header->basic, header->plugin_ref);
    if (same(selector, kXqzFloaterRenderSelector)) {
        XqzFloaterMessage* message = (XqzFloaterMessage*)header;
        return render_lens(header->basic, message->layer, (const XqzRect*)message->data);
    }
    if (same(selector, kXqzFloaterUpdateRectSelector)) return lens_update(header->basic, (XqzFloaterUpdateMessage*)header);
    *handled = 0;
    return kXqzNoError;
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
        if (result == kXqzNoError) result = register_lens(header->basic);
        return result;
    }
    if (globals && same(selector, kXqzReloadSelector)) ++globals->reloads;
    if (globals && same(selector, kXqzUnloadSelector)) ++globals->unloads;
    if (same(selector, kXqzGoFilterSelector)) return invert_canvas(header->basic);
    if (header->plugin_ref == &lens_reference) {
        int handled = 0;
        int32_t result = lens_message(selector, header, &handled);
        if (handled) return result;
    }
    return kXqzNoError;
}
