// What the metal layer plug-in asks of the host: the environment maps its
// metal reflects, numbered from 1, and a map made from the clone source.
// Plain C with fixed layouts; included at the end of orvella_plugin.h.
#ifndef ORVELLA_PLUGIN_METABALL_H
#define ORVELLA_PLUGIN_METABALL_H

#include <stdint.h>

#include "orvella_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- "XQZ Metal Map Suite", version 1. A map is a handle holding rows
 * (16-bit), columns (16-bit), then rows x columns pixels (0x00RRGGBB) row
 * after row, in the processor's order; the caller disposes of it with the
 * block suite's DisposHandle. */
#define kXqzMetalMapSuite "XQZ Metal Map Suite"
#define kXqzMetalMapSuiteVersion 1

typedef struct XqzMetalMapSuite {
    /* The number of maps; map 1 always exists. */
    int32_t (*CountMetalMaps)(int16_t* out);
    /* A new handle holding map `number`; 'CANT' for a number without a map,
     * '!MEM' when the handle cannot be made. */
    int32_t (*GetMetalMap)(int16_t number, char*** out);
    /* A new handle holding the clone source picture as a map; 'CANT'
     * without a clone source, '!MEM' when the handle cannot be made. */
    int32_t (*GetCloneSourceMap)(char*** out);
} XqzMetalMapSuite;

/* ---- "XQZ Metal Dialog Suite", version 1: the metal layer's dialog, open
 * beside the document (semi-modally) on a copy of the layer's settings (a
 * block of no metaballs: header and trailer). The plug-in hands the edits
 * the dialog's controls and the document's drags call; each may rewrite the
 * copy's settings (the sliders show the selected metaballs), which the
 * dialog then shows again. */
#define kXqzMetalDialogSuite "XQZ Metal Dialog Suite"
#define kXqzMetalDialogSuiteVersion 1

/* The tools a drag works with. */
enum {
    kXqzMetalToolCircle = 1,
    kXqzMetalToolSelect = 2,
    kXqzMetalToolBrush = 3,
    kXqzMetalToolMove = 4,
    kXqzMetalToolEraser = 5
};

/* What a dialog's control asks. */
enum {
    kXqzMetalRainDrop = 1,    /* one raindrop placed from `seed` */
    kXqzMetalClear = 2,       /* every metaball removed, the layer cleared */
    kXqzMetalDelete = 3,      /* the selected metaballs removed */
    kXqzMetalReset = 4,       /* the settings the dialog opened with */
    kXqzMetalSizes = 5,       /* size, smoothness or amount changed */
    kXqzMetalMapChanged = 6,  /* the metal type changed */
    kXqzMetalRedrawAll = 7    /* relief, refraction, handles or surface tension changed */
};

typedef struct XqzMetalDialogTools {
    void* context;
    /* A drag on the document with `tool`: `phase` 0 the press, 1 each
     * point after it, 2 the release; (x, y) the document position in 16.16,
     * `pressure` 16.16 (1.0 full), `modifiers` the classic bits (0x1000
     * Control selects, 0x0800 Option inverts or duplicates, 0x0200 Shift
     * adds to the selection). */
    int32_t (*Track)(void* context, void* layer, int16_t tool, int16_t phase, int32_t x, int32_t y, int32_t pressure,
                     uint16_t modifiers);
    /* One of the asks above, on the settings now in the copy. */
    int32_t (*Command)(void* context, void* layer, int16_t what, uint32_t seed, uint16_t modifiers);
    /* The rectangle (layer pixels) the drag under way shows: `shape` 0 none,
     * 1 the circle being dragged out, 2 the selection rectangle. */
    int32_t (*Outline)(void* context, void* layer, XqzRect* rect, int16_t* shape);
    /* The dialog ended: `ok` 1 keeps the edit, 0 puts everything back.
     * Called once. */
    void (*Finish)(void* context, void* layer, uint8_t ok);
} XqzMetalDialogTools;

/* The answer of ShowMetalDialog while the dialog stays open. */
#define kXqzMetalDialogStillOpen 1

typedef struct XqzMetalDialogSuite {
    /* Shows the dialog for `layer` on the copy `settings`; 1 while it is
     * still open as the call returns (its end comes through Finish), 'STOP'
     * when cancelled, 0 after OK or without a window to ask in. */
    int32_t (*ShowMetalDialog)(void* layer, char** settings, uint8_t is_new, const XqzMetalDialogTools* tools);
} XqzMetalDialogSuite;

#ifdef __cplusplus
}
#endif

#endif
