// The interface a plug-in of this program compiles against: its entry
// function, the selectors it receives, the message header, the basic suite
// it acquires every other suite through, and the suites' tables and records.
// Plain C, standing alone (only <stdint.h>), so a plug-in includes it and
// nothing else. Every record here has a fixed layout: plug-ins built
// elsewhere rely on it.
#ifndef ORVELLA_PLUGIN_H
#define ORVELLA_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- results: 0, or four characters packed first character highest. */
#define XQZ_CODE(a, b, c, d) \
    ((int32_t)(((uint32_t)(a) << 24) | ((uint32_t)(b) << 16) | ((uint32_t)(c) << 8) | (uint32_t)(d)))
#define kXqzNoError 0
#define kXqzBadParameter XQZ_CODE('P', 'A', 'R', 'M')
#define kXqzNoSuchSelector XQZ_CODE('N', 'A', 'M', '?')
#define kXqzNoSuchSuite XQZ_CODE('S', 'T', 'E', '?')
#define kXqzOutOfMemory XQZ_CODE('!', 'M', 'E', 'M')
#define kXqzNotImplemented XQZ_CODE('!', 'I', 'M', 'P')
#define kXqzNoDocument XQZ_CODE('D', 'O', 'C', '?')
#define kXqzCannot XQZ_CODE('C', 'A', 'N', 'T')
#define kXqzUserCancelled XQZ_CODE('S', 'T', 'O', 'P')

/* ---- selectors (the entry function's first argument). */
#define kXqzStartupSelector "AI Startup Plug-in"
#define kXqzShutdownSelector "AI Shutdown Plug-in"
#define kXqzReloadSelector "AI Reload Plug-in"
#define kXqzUnloadSelector "AI Unload Plug-in"
#define kXqzLockSelector "AI Lock Plug-in"
#define kXqzUnlockSelector "AI Unlock Plug-in"
#define kXqzAboutSelector "AI About Plug-in"
#define kXqzGetFileFormatParametersSelector "AI Get File Format Parameters"
#define kXqzGoFileFormatSelector "AI Go File Format"
#define kXqzGetFilterParametersSelector "AI Get Filter Parameters"
#define kXqzGoFilterSelector "AI Go Filter"
#define kXqzFloaterMenuHitSelector "Plugin Floater Menu Hit"
#define kXqzFloaterRenderSelector "Plugin Floater Render"
#define kXqzFloaterUpdateRectSelector "Plugin Floater Update Rect"
#define kXqzFloaterUndoSelector "Plugin Floater Undo"
#define kXqzFloaterRedoSelector "Plugin Floater Redo"

/* ---- a module loaded from a file exports these two C functions. The host
 * calls the version function first and loads nothing whose version differs
 * from the one it was built with. */
#define kXqzInterfaceVersion 1
#define kXqzVersionFunctionName "orvella_plugin_interface_version"
#define kXqzEntryFunctionName "orvella_plugin_main"
typedef int32_t (*XqzVersionFunction)(void);
/* selector: NUL-terminated; message: a record beginning with XqzPluginMessage. */
typedef int32_t (*XqzEntryFunction)(const char* selector, void* message);
/* The two exports, declared so that a module's definitions are checked
 * against them (the host finds them by name and never calls these). */
int32_t orvella_plugin_interface_version(void);
int32_t orvella_plugin_main(const char* selector, void* message);

/* ---- the basic suite: every other suite by name and version. A table
 * stays valid for the whole run; releasing it changes nothing. */
typedef struct XqzBasicSuite {
    int32_t (*AcquireSuite)(const char* name, int32_t version, const void** table);
    int32_t (*ReleaseSuite)(const void* table);
} XqzBasicSuite;

/* The header of every message (24 bytes). */
typedef struct XqzPluginMessage {
    void* plugin_ref;         /* the reference given when the addressed item was registered */
    void* globals;            /* the plug-in's own; kept for it between calls */
    XqzBasicSuite* basic;
} XqzPluginMessage;

/* The message of a plug-in layer selector (40 bytes): the layer, and for
 * "Plugin Floater Render" a pointer to the XqzRect to render, in the
 * layer's coordinates. */
typedef struct XqzFloaterMessage {
    XqzPluginMessage header;
    void* layer;
    void* data;
} XqzFloaterMessage;

/* The message of "Plugin Floater Update Rect" (48 bytes): the layer, the
 * changed area beneath it and an empty XqzRect in which the plug-in answers
 * the part of its layer to render again; both in the layer's coordinates. */
typedef struct XqzFloaterUpdateMessage {
    XqzPluginMessage header;
    void* layer;
    const void* changed;
    void* result;
} XqzFloaterUpdateMessage;

/* The message of "Plugin Floater Undo" and "Plugin Floater Redo" (64 bytes,
 * cleared): the layer, where the undo record keeps the plug-in's own undo
 * value (the plug-in may replace it), the number stored with the record, and
 * whether the record holds the layer's earlier settings. */
typedef struct XqzFloaterUndoMessage {
    XqzPluginMessage header;
    void* layer;
    void** undo_value;
    int64_t stored_value;
    uint8_t holds_pack_data;
    uint8_t reserved[15];
} XqzFloaterUndoMessage;

/* ---- "XQZ Output Preview", version 1. */
#define kXqzOutputPreviewSuite "XQZ Output Preview"
#define kXqzOutputPreviewSuiteVersion 1
typedef struct XqzAddOutputPreviewData {
    const int32_t* name;      /* NUL-terminated 32-bit characters; 127 are kept */
} XqzAddOutputPreviewData;
typedef struct XqzOutputPreviewSuite {
    int32_t (*AddOutputPreview)(void* plugin_ref, const XqzAddOutputPreviewData* data);
    void (*unused1)(void);
    void (*unused2)(void);
} XqzOutputPreviewSuite;

/* ---- "XQZ Picture Suite", version 2: document pixels. A pixel is one word,
 * bits 31..24 the mask byte, then red, green, blue. */
#define kXqzPictureSuite "XQZ Picture Suite"
#define kXqzPictureSuiteVersion 2

enum {
    kPictureLayerColor = 0,
    kPictureLayerMedia = 1,
    kPictureLayerMask = 2,
    kPictureLayerTemp = 3,
    kPictureLayerDepth = 4,
    kPictureLayerComposite = 5
};

typedef struct XqzPoint {
    int16_t v, h;
} XqzPoint;
typedef struct XqzRect {
    int16_t top, left, bottom, right;
} XqzRect;

#pragma pack(push, 2)
/* A rectangle (bottom and right one past the last row and column) and its
 * pixels, (bottom - top) rows of (right - left) words. 22 bytes. */
typedef struct PictureTile {
    int16_t top, left, bottom, right;
    uint8_t reserved[6];
    uint32_t* pixels;
} PictureTile;
#pragma pack(pop)

typedef void* XqzPicture;
typedef struct XqzPictureSuite {
    int32_t (*GetCurrentCanvas)(XqzPicture* out);
    int32_t (*GetCurrentPicture)(XqzPicture* out);
    int32_t (*GetCurrentWindow)(void** out);
    int32_t (*GetFloaterResultPicture)(XqzPicture layer, XqzPicture* out);
    int32_t (*GetFloaterBasePicture)(XqzPicture layer, XqzPicture* out);
    int32_t (*TouchCanvas)(void);
    int32_t (*TouchRect)(const XqzRect* rect, XqzPicture picture, int16_t type);
    int32_t (*GetPicturePixelSize)(XqzPicture picture, int8_t type, uint8_t* out);
    int32_t (*GetPictureSize)(XqzPicture picture, int16_t* height, int16_t* width);
    int32_t (*AllocateTempLayer)(XqzPicture picture, uint8_t flag);
    int32_t (*DisposeTempLayer)(XqzPicture picture);
    int32_t (*GetPictureTile)(XqzPicture picture, int8_t type, PictureTile* tile);
    int32_t (*PutPictureTile)(XqzPicture picture, int8_t type, PictureTile* tile);
    int32_t (*GetPicturePixel)(XqzPicture picture, int8_t type, uint32_t* out, int16_t h, int16_t v);
    int32_t (*GetPicturePixelInterp)(XqzPicture picture, int8_t type, uint32_t* out, int32_t x, int32_t y);
    int32_t (*GetPictureRow)(XqzPicture picture, int8_t type, int16_t v, int16_t h, int16_t count, uint32_t* buffer);
    int32_t (*PutPictureRow)(XqzPicture picture, int8_t type, int16_t v, int16_t h, int16_t count, uint32_t* buffer);
    int32_t (*GetPictureColumn)(XqzPicture picture, int16_t type, int16_t v, int16_t h, int16_t count, uint32_t* buffer);
    int32_t (*PutPictureColumn)(XqzPicture picture, int16_t type, int16_t v, int16_t h, int16_t count, uint32_t* buffer);
    int32_t (*GetBaseTile)(XqzPicture layer, PictureTile* tile);
    int32_t (*GetCompositeTile)(XqzPicture layer, PictureTile* tile);
    int32_t (*GetCompositeRow)(XqzPicture layer, int16_t v, int16_t h, int16_t count, uint32_t* buffer);
    int32_t (*GetCompositeColumn)(XqzPicture layer, int16_t v, int16_t h, int16_t count, uint32_t* buffer);
    int32_t (*GetCompositePixel)(XqzPicture layer, uint32_t* out, int16_t h, int16_t v);
    int32_t (*GetCompositePixelInterp)(XqzPicture layer, uint32_t* out, int32_t x, int32_t y);
    int32_t (*GetPaperColor)(uint32_t* out);
    int32_t (*WindowPointToPicturePoint)(XqzPicture canvas, XqzPoint window_point, XqzPoint* out);
    int32_t (*WindowFixedToPictureFixed)(XqzPicture canvas, const int32_t window_position[2], int32_t out[2]);
    int32_t (*PicturePointToWindowPoint)(XqzPicture canvas, XqzPoint picture_point, XqzPoint* out);
    int32_t (*PictureFixedToWindowFixed)(XqzPicture canvas, const int32_t picture_position[2], int32_t out[2]);
    int32_t (*GetViewport)(XqzPicture canvas, XqzRect* out, int32_t scroll[2], int32_t* scale);
    int32_t (*Undo)(void);
    int32_t (*Redo)(void);
    int32_t (*StartPaintUndo)(XqzPicture layer);
} XqzPictureSuite;

#ifdef __cplusplus
}
#endif

#endif
#include "orvella_plugin_art.h"
#include "orvella_plugin_basic.h"
#include "orvella_plugin_pack.h"
#include "orvella_plugin_brush.h"
#include "orvella_plugin_layers.h"
#include "orvella_plugin_dab.h"
#include "orvella_plugin_store.h"
#include "orvella_plugin_lens.h"
#include "orvella_plugin_kaleidoscope.h"
#include "orvella_plugin_lens_dialog.h"
#include "orvella_plugin_edges.h"
#include "orvella_plugin_metaball.h"
