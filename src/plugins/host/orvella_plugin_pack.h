// The pack suite as plug-ins see it: parts of the composite below a
// plug-in layer written as JPEG, GIF or TIFF files, their export options,
// and one GIF colour table shared by several parts. Plain C, included by
// orvella_plugin.h; slot order, codes and record layouts are fixed.
#ifndef ORVELLA_PLUGIN_PACK_H
#define ORVELLA_PLUGIN_PACK_H

#include <stdint.h>

#include "orvella_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kXqzPackSuite "XQZ Orvella Pack Suite"
#define kXqzPackSuiteVersion 1

/* File-type codes. */
enum { kXqzPackJPEG = 2, kXqzPackGIF = 3, kXqzPackTIFF = 4 };

/* The JPEG options (12 bytes): quality and smoothing from 0 to 1. */
typedef struct XqzJPEGExportOptions {
    float quality;
    float smoothing;
    uint8_t progressive;
    uint8_t reserved[3];
} XqzJPEGExportOptions;

/* The GIF options (8 bytes): bits of colour (1 to 8: 2 to 256 colours; any
 * other value 256) and the writer's flags, of which `interlaced` is read. */
typedef struct XqzGIFExportOptions {
    int16_t colors;
    uint8_t flag2, flag3, flag4;
    uint8_t interlaced;
    uint8_t flag5;
    uint8_t reserved;
} XqzGIFExportOptions;

/* Parts are XqzRects inclusive on every side: (bottom - top + 1) rows of
 * (right - left + 1) pixels, in canvas coordinates. */
struct XqzPackSuite {
    int32_t (*SetExportOptions)(int8_t file_type, const void* options);
    /* name: a length byte, then the file's path without its ending. */
    int32_t (*ExportPicture)(void* layer, const unsigned char* name, int8_t file_type, const XqzRect* part);
    void (*unused2)(void);
    int32_t (*InitGlobalColorTable)(void);
    int32_t (*AddOnePartToPopularity)(void* layer, const XqzRect* part);
    int32_t (*ClearGlobalColorTable)(void);
    int32_t (*GetJPEGPreviewCtrl)(void* layer, const XqzRect* part, void* dialog, int32_t item, void** out);
    int32_t (*GetGIFPreviewCtrl)(void* layer, const XqzRect* part, void* dialog, int32_t item, void** out);
    void* (*GetContentsManager)(void);
};
typedef struct XqzPackSuite XqzPackSuite;

#ifdef __cplusplus
}
#endif

#endif
