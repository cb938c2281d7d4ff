// The plug-in layer suite a plug-in registers its layer kinds and makes and
// drives its layers through, its records, and the further selectors the host
// sends for a layer. Plain C with fixed layouts; included at the end of
// orvella_plugin.h.
#ifndef ORVELLA_PLUGIN_LAYERS_H
#define ORVELLA_PLUGIN_LAYERS_H

#include <stdint.h>

#include "orvella_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kXqzFloaterOptionsSelector "Plugin Floater Options"
#define kXqzFloaterResizeSelector "Plugin Floater Resize"

/* The message of "Plugin Floater Resize" (40 bytes): what was added on each
 * side of the layer (negative: cut). */
typedef struct XqzFloaterResizeMessage {
    XqzPluginMessage header;
    void* layer;
    int16_t top, bottom, right, left;
} XqzFloaterResizeMessage;

/* Flags of a plug-in layer, given when it is made. */
enum {
    kXqzFloaterOnSelection = 0x01, /* made from the current layer or selection */
    kXqzFloaterBlankBase = 0x02,   /* gets a blank base picture of its size */
    kXqzFloaterLens = 0x04,        /* re-rendered when what lies beneath changes */
    kXqzFloaterFixedCanvas = 0x08, /* the canvas size stays while it is current */
    kXqzFloaterHoldModule = 0x80   /* the module stays loaded while it exists */
};

/* ---- "XQZ Plugin Floater Suite", version 1. */
#define kXqzFloaterSuite "XQZ Plugin Floater Suite"
#define kXqzFloaterSuiteVersion 1

typedef char** XqzHandle;

/* A layer kind to register (548 bytes). */
typedef struct XqzAddFloaterData {
    uint32_t file_type;      /* kept, not used for layer kinds */
    int32_t name[128];       /* the menu's text, 32-bit characters, NUL-terminated */
    uint8_t identifier[32];  /* a length byte (at most 31), then the characters */
} XqzAddFloaterData;

#pragma pack(push, 2)
/* Pixels exchanged with the host: rows x columns words, row after row. */
typedef struct XqzFloaterPicture {
    uint8_t valid;           /* set by whoever filled the pixels */
    uint8_t reserved;
    int16_t rows;
    int16_t columns;
    uint32_t* pixels;
} XqzFloaterPicture;
#pragma pack(pop)

/* An undo step of the plug-in's own state (48 bytes). */
typedef struct XqzFloaterControlUndo {
    void* layer;
    void* undo_value;        /* not null: undo and redo are reported to the plug-in */
    XqzHandle pack_data;     /* exchanged with the layer's settings on undo and redo */
    int64_t stored_value;    /* handed back in the undo and redo messages */
    const char* name;        /* the step's name, at most 255 bytes */
    uint8_t rerender;        /* the layer renders again after undo and redo */
    uint8_t reserved[7];
} XqzFloaterControlUndo;

/* Pixels of a picture to save for undo (32 bytes). */
typedef struct XqzFloaterPictureUndo {
    uint8_t reserved1[8];
    void* picture;           /* the layer, its base picture, or another picture of the document */
    XqzRect rect;            /* in the picture's coordinates */
    uint8_t reserved2;
    uint8_t save_now;        /* saved at once; else tile by tile through TileUndoRect */
    uint8_t save_sizes;      /* the picture's sizes and place are saved too */
    uint8_t plane0;          /* colour */
    uint8_t reserved3[2];
    uint8_t plane3;          /* temporary (wet) */
    uint8_t plane4;          /* depth */
} XqzFloaterPictureUndo;

typedef struct XqzFloaterSuite {
    int32_t (*NewFloater)(void* plugin_ref, void** layer, const char* name, uint32_t flags,
                          int16_t height, int16_t width, XqzHandle pack_data);
    int32_t (*AddMenuItem)(void* plugin_ref, const XqzAddFloaterData* data, uint32_t flags);
    int32_t (*Pack)(void* layer, XqzHandle pack_data, const char* undo_name);
    int32_t (*GetPackData)(void* layer, XqzHandle* out);
    int32_t (*SetInterestRect)(void* layer, const XqzRect* rect);
    int32_t (*GetInterestRect)(void* layer, XqzRect* out);
    int32_t (*Render)(void* layer, const XqzFloaterPicture* pixels);
    int32_t (*Redraw)(void* layer, const XqzRect* rect);
    int32_t (*GetBaseFloaterRect)(void* layer, const XqzRect* rect, XqzFloaterPicture* out);
    int32_t (*SetSize)(void* layer, const XqzRect* amounts);
    int32_t (*GetSize)(void* layer, XqzRect* out);
    int32_t (*GetGlobalRect)(void* layer, XqzRect* out);
    int32_t (*CurrentFloaterIsMine)(const uint8_t* identifier);
    int32_t (*SetPrivateData)(void* layer, XqzHandle data);
    int32_t (*GetPrivateData)(void* layer, XqzHandle* out);
    int32_t (*InitUndo)(const XqzFloaterControlUndo* step);
    int32_t (*PicUndo)(const XqzFloaterPictureUndo* request, void** record);
    int32_t (*TileUndoRect)(void* record, int16_t plane, const XqzRect* rect);
    int32_t (*SetDefaults)(const uint8_t* name, XqzHandle data);
    int32_t (*GetDefaults)(const uint8_t* name, XqzHandle* out);
    int32_t (*GetParentCanvas)(void* layer, void** out);
} XqzFloaterSuite;

#ifdef __cplusplus
}
#endif

#endif
