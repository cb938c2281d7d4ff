/* A sample file-format plug-in built as a loadable module: at start-up it
 * adds the format "Sample PPM" (type 'PPM ', written only); asked to save,
 * it writes the active document's canvas as a binary PPM through the
 * picture suite, its row buffer a block of the block suite, reporting
 * progress and stopping when the person cancels. */
#include <stdio.h>

#include "orvella_plugin.h"

int32_t orvella_plugin_interface_version(void) { return kXqzInterfaceVersion; }

/* Stops at the first difference or at the end of a, so only strings that end together are equal:
   "PPM" against "PPMX" compares 0 with 'X' and gives 0. */
static int same(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

typedef struct Suites {
    const XqzPictureSuite* pictures;
    const XqzBlockSuite* blocks;
    const XqzUserSuite* user;
} Suites;

/* Asks for no further suite after the first failure, yet still fills the later fields from the
   last table value, so the suites may be used only when kXqzNoError comes back. */
static int32_t acquire_suites(XqzBasicSuite* basic, Suites* s) {
    const void* table = 0;
    int32_t result = basic->AcquireSuite(kXqzPictureSuite, kXqzPictureSuiteVersion, &table);
    s->pictures = (const XqzPictureSuite*)table;
    if (result == kXqzNoError) result = basic->AcquireSuite(kXqzBlockSuite, kXqzBlockSuiteVersion, &table);
    s->blocks = (const XqzBlockSuite*)table;
    if (result == kXqzNoError) result = basic->AcquireSuite(kXqzUserSuite, kXqzUserSuiteVersion, &table);
    s->user = (const XqzUserSuite*)table;
    return result;
}

static int32_t write_rows(const Suites* s, XqzPicture canvas, int16_t height, int16_t width, FILE* file) {
    void* block = 0;
    /* Seven bytes a column: four for the word read and three for the bytes written. At width 300
       that is 2100 bytes, with the packed bytes starting 1200 in. */
    int32_t result = s->blocks->AllocateBlock((int64_t)width * 7, &block);
    if (result != kXqzNoError) return result;
    uint32_t* row = (uint32_t*)block;
    unsigned char* bytes = (unsigned char*)(row + width);
    fprintf(file, "P6\n%d %d\n255\n", width, height);
    for (int16_t v = 0; v < height && result == kXqzNoError; ++v) {
        if (s->user->Cancel()) {
            result = kXqzUserCancelled;
            break;
        }
        /* A row that fails to read is still repacked below, but it is not written, and the loop
           ends on result. */
        result = s->pictures->GetPictureRow(canvas, kPictureLayerColor, v, 0, width, row);
        for (int16_t h = 0; h < width; ++h) {
            /* Red, green and blue lie below the word's top byte, which is dropped: 0xFF102030 is
               written as 10 20 30. */
            bytes[3 * h] = (unsigned char)(row[h] >> 16);
            bytes[3 * h + 1] = (unsigned char)(row[h] >> 8);
            bytes[3 * h + 2] = (unsigned char)row[h];
        }
        if (result == kXqzNoError && fwrite(bytes, 3, (size_t)width, file) != (size_t)width) result = kXqzCannot;
        s->user->UpdateProgress(v + 1, height);
    }
    s->blocks->DisposeBlock(block);
    return result;
}

static int32_t save_canvas(XqzBasicSuite* basic, const XqzFileFormatMessage* message) {
    Suites s;
    int32_t result = acquire_suites(basic, &s);
    if (result != kXqzNoError) return result;
    if (message->option != kXqzFileFormatOptionWrite || message->path == 0) return kXqzBadParameter;
    XqzPicture canvas = 0;
    int16_t height = 0, width = 0;
    if ((result = s.pictures->GetCurrentCanvas(&canvas)) != kXqzNoError) return result;
    if ((result = s.pictures->GetPictureSize(canvas, &height, &width)) != kXqzNoError) return result;
    /* Opening empties a file already there, so the option, path, canvas and size are checked
       first. */
    FILE* file = fopen(message->path, "wb");
    if (file == 0) return kXqzCannot;
    result = write_rows(&s, canvas, height, width, file);
    /* Closing flushes buffered bytes, so a full disk may show only here; an earlier error is kept
       as the answer. */
    if (fclose(file) != 0 && result == kXqzNoError) result = kXqzCannot;
    /* Takes away the partial picture after a cancel as well as after an error. */
    if (result != kXqzNoError) remove(message->path);
    s.user->CloseProgress();
    return result;
}

int32_t orvella_plugin_main(const char* selector, void* message) {
    XqzPluginMessage* header = (XqzPluginMessage*)message;
    if (same(selector, kXqzStartupSelector)) {
        static const int32_t name[] = {'S', 'a', 'm', 'p', 'l', 'e', ' ', 'P', 'P', 'M', 0};
        const void* table = 0;
        int32_t result = header->basic->AcquireSuite(kXqzFileFormatSuite, kXqzFileFormatSuiteVersion, &table);
        if (result != kXqzNoError) return result;
        XqzAddFileFormatData data = {XQZ_CODE('P', 'P', 'M', ' ')};
        /* Static, so the address handed over as the format's reference stays valid after start-up
           returns; the module never reads the value. */
        static int reference;
        return ((const XqzFileFormatSuite*)table)->AddFileFormat(&reference, name, &data, kXqzFileFormatWrite, 0);
    }
    if (same(selector, kXqzGoFileFormatSelector)) return save_canvas(header->basic, (const XqzFileFormatMessage*)message);
    return kXqzNoError;
}
