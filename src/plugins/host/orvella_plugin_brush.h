// Plug-in brushes, the selectors a plug-in brush receives, their messages,
// and "XQZ Go Plugin Brush", the suite through which a plug-in registers
// brushes, takes over the per-point work of a stroke and runs a stroke of
// its own. Plain C; included at the end of orvella_plugin.h.
#ifndef ORVELLA_PLUGIN_BRUSH_H
#define ORVELLA_PLUGIN_BRUSH_H

#include <stdint.h>

#include "orvella_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kXqzBrushOptionsSelector "Plugin Brush Options"
#define kXqzBrushPackSelector "Plugin Brush Pack"
#define kXqzBrushUnpackSelector "Plugin Brush Unpack"
#define kXqzFloaterUnpackSelector "Plugin Floater Unpack"

// Flags of a registered brush.
enum {
    kXqzMethodBrush = 0x1,      /* a method: menu numbers from 100 */
    kXqzStrokeBrush = 0x2,      /* a stroke type: menu numbers from 10 */
    kXqzBrushHasOptions = 0x4,  /* "Plugin Brush Options" may be sent */
    kXqzBrushKeepsSettings = 0x8 /* "Plugin Brush Pack" and "Unpack" are sent */
};

// Settings kept in a brush variant: a length byte and at most this many
// characters.
#define kXqzBrushSettingsLength 43

// "Plugin Brush Pack" (80 bytes): the plug-in writes its settings at
// `settings` as a length byte and the characters. "Plugin Brush Unpack" and
// "Plugin Floater Unpack" (72 bytes) carry them the same way.
typedef struct XqzBrushPackMessage {
    XqzPluginMessage header;
    uint8_t settings[56];
} XqzBrushPackMessage;
typedef struct XqzBrushUnpackMessage {
    XqzPluginMessage header;
    uint8_t settings[48];
} XqzBrushUnpackMessage;

// The record add_brush takes (564 bytes): a NUL-terminated name of 32-bit
// characters, 127 of them kept, an identifier as a length byte and at most 31
// characters, and the flags above.
typedef struct XqzAddBrushData {
    int32_t name[128];
    uint8_t identifier[48];
    uint32_t flags;
} XqzAddBrushData;

// One stroke point: 16.16 positions, the time in ticks, the pressure
// (16.16, 1.0 full), tilt, bearing, wheel and rotation (16.16) and one word
// carried unchanged.
typedef struct XqzBrushSavePnt {
    int32_t h, v, time, pressure, tilt, bearing, wheel, rotation;
    float extra;
} XqzBrushSavePnt;

// The point a stroke procedure is handed, with the speed (16.16 pixels) and
// the unit direction (16.16) of travel.
typedef struct XqzBrushTrackingState {
    XqzBrushSavePnt* point;
    int32_t velocity, dir_x, dir_y;
} XqzBrushTrackingState;

// The mouse-down that starts a tracked stroke.
typedef struct XqzEventRecord {
    uint16_t what;
    uint32_t message;
    uint32_t when;
    XqzPoint where;
    uint16_t modifiers;
} XqzEventRecord;

// The leading fields of the brush parameters (138 bytes in all): the
// current, background and paper colours, the grain, the draw mode and the
// opacity (16.16).
#pragma pack(push, 1)
typedef struct XqzBrushParams {
    uint32_t cur_color, bkg_color, paper_color;
    int32_t grain;
    int16_t draw_mode;
    int32_t opacity;
    uint8_t rest[116];
} XqzBrushParams;
#pragma pack(pop)

// Stroke procedures of the engine's own strokes (set_general_procs).
typedef void (*XqzBrushFirstProc)(XqzPicture target, XqzBrushTrackingState* state);
typedef void (*XqzBrushNextProc)(XqzBrushTrackingState* state);
typedef void (*XqzBrushEndProc)(void);
// Callbacks of a tracked stroke (track); a null one paints with the host's
// stroke code.
typedef void (*XqzTrackFirstProc)(XqzBrushSavePnt* point, int16_t modifiers);
typedef void (*XqzTrackNextProc)(XqzBrushSavePnt* point);
typedef void (*XqzTrackEndProc)(void);
// Shows a changed rectangle of the canvas.
typedef void (*XqzPictureUpdateProc)(XqzPicture canvas, const XqzRect* rect);

// ---- "XQZ Go Plugin Brush", version 2: 34 slots. Slots whose records
// belong to the engine's own procedures are left untyped here.
#define kXqzBrushSuite "XQZ Go Plugin Brush"
#define kXqzBrushSuiteVersion 2
typedef void (*XqzUntypedProc)(void);
struct XqzBrushSuite {
    int32_t (*add_brush)(void* plugin_ref, const XqzAddBrushData* data);          /* 0 */
    XqzUntypedProc engine_procs1[8];                                              /* 1-8 */
    int32_t (*get_general_procs)(XqzBrushFirstProc*, XqzBrushNextProc*, XqzBrushEndProc*); /* 9 */
    int32_t (*set_general_procs)(XqzBrushFirstProc, XqzBrushNextProc, XqzBrushEndProc);    /* 10 */
    XqzUntypedProc engine_procs11[5];                                             /* 11-15 */
    int32_t (*get_brush_radius)(void);                                            /* 16 */
    XqzUntypedProc engine_procs17[12];                                            /* 17-28 */
    int32_t (*track)(const XqzEventRecord* event, XqzPicture canvas, XqzTrackFirstProc first,
                     XqzTrackNextProc next, XqzTrackEndProc end);                 /* 29 */
    int32_t (*GetBrushParams)(XqzBrushParams* out);                               /* 30 */
    int32_t (*SetBrushEnables)(void* plugin_ref, uint32_t enables);               /* 31 */
    int32_t (*GetPictureUpdateProc)(XqzPictureUpdateProc* out);                   /* 32 */
    XqzUntypedProc set_picture_update_proc;                                       /* 33 */
};
typedef struct XqzBrushSuite XqzBrushSuite;

#ifdef __cplusplus
}
#endif

#endif
