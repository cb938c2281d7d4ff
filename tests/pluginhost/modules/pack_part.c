/* A test plug-in built as a loadable module in a folder of its own: it adds
 * the export format "Layer Part" (type 'LPRT'); asked to save "name.lprt",
 * it writes what lies below the selected plug-in layer, over the layer's
 * rectangle, to "name.tif" through the pack suite. */
#include <string.h>

#include "orvella_plugin.h"

int32_t orvella_plugin_interface_version(void) { return kXqzInterfaceVersion; }

static int same(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

static int32_t export_part(XqzBasicSuite* basic, const XqzFileFormatMessage* message) {
    const void* table = 0;
    int32_t result = basic->AcquireSuite(kXqzPictureSuite, kXqzPictureSuiteVersion, &table);
    if (result != kXqzNoError) return result;
    const XqzPictureSuite* pictures = (const XqzPictureSuite*)table;
    if ((result = basic->AcquireSuite(kXqzPackSuite, kXqzPackSuiteVersion, &table)) != kXqzNoError) return result;
    const XqzPackSuite* pack = (const XqzPackSuite*)table;
    XqzPicture layer = 0;
    int16_t height = 0, width = 0;
    if ((result = pictures->GetCurrentPicture(&layer)) != kXqzNoError) return result;
    if ((result = pictures->GetPictureSize(layer, &height, &width)) != kXqzNoError) return result;
    /* The name is the path without its ending. */
    const char* dot = strrchr(message->path, '.');
    size_t length = dot ? (size_t)(dot - message->path) : strlen(message->path);
    if (length > 255) return kXqzBadParameter;
    unsigned char name[256];
    name[0] = (unsigned char)length;
    memcpy(name + 1, message->path, length);
    XqzRect part = {0, 0, (int16_t)(height - 1), (int16_t)(width - 1)};
    return pack->ExportPicture(layer, name, kXqzPackTIFF, &part);
}

int32_t orvella_plugin_main(const char* selector, void* message) {
    XqzPluginMessage* header = (XqzPluginMessage*)message;
    if (same(selector, kXqzStartupSelector)) {
        static const int32_t name[] = {'L', 'a', 'y', 'e', 'r', ' ', 'P', 'a', 'r', 't', 0};
        const void* table = 0;
        int32_t result = header->basic->AcquireSuite(kXqzFileFormatSuite, kXqzFileFormatSuiteVersion, &table);
        if (result != kXqzNoError) return result;
        XqzAddFileFormatData data = {XQZ_CODE('L', 'P', 'R', 'T')};
        static int reference;
        return ((const XqzFileFormatSuite*)table)->AddFileFormat(&reference, name, &data, kXqzFileFormatWrite, 0);
    }
    if (same(selector, kXqzGoFileFormatSelector)) return export_part(header->basic, (const XqzFileFormatMessage*)message);
    return kXqzNoError;
}
