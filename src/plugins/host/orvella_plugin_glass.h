// What the glass distortion layer plug-in asks of the host: its options
// dialog, which stays open beside the document and calls back into the
// plug-in for every preview and for OK. Plain C with fixed layouts; included
// at the end of orvella_plugin.h.
#ifndef ORVELLA_PLUGIN_GLASS_H
#define ORVELLA_PLUGIN_GLASS_H

#include <stdint.h>

#include "orvella_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The values the options dialog edits. */
typedef struct XqzGlassOptions {
    float amount;          /* strength of the displacement */
    int32_t softness;      /* 16.16 pixels */
    int16_t samples;       /* samples along each offset (the variance) */
    int16_t using_source;  /* 1 paper, 2 brush strokes, 3 image, 4 clone source, 5 canvas mask */
    uint8_t inverted;
    uint8_t preview;       /* render each change */
    uint8_t reserved[2];
} XqzGlassOptions;

/* The calls an open dialog makes: render the layer with the options and
 * redraw it: nothing when `preview` is 0, 'PARM' drawing nothing for
 * values the layer cannot render; store the options chosen with OK (no
 * undo step of its own for a new layer); after Cancel on an existing layer,
 * show its stored settings again. */
typedef struct XqzGlassDialogCalls {
    int32_t (*preview)(void* layer, const XqzGlassOptions* options);
    int32_t (*ok)(void* layer, const XqzGlassOptions* options, uint8_t is_new);
    void (*cancelled)(void* layer);
} XqzGlassDialogCalls;

typedef struct XqzGlassDialogRequest {
    void* layer;
    void* checkpoint;              /* before a new layer, for Cancel to revert to; null for an existing one */
    XqzGlassOptions options;       /* what the dialog opens with */
    uint8_t is_new;
    uint8_t reserved[7];
    const XqzGlassDialogCalls* calls;
} XqzGlassDialogRequest;

/* ---- "XQZ Glass Dialog Suite", version 1. */
#define kXqzGlassDialogSuite "XQZ Glass Dialog Suite"
#define kXqzGlassDialogSuiteVersion 1

typedef struct XqzGlassDialogSuite {
    /* Opens the options dialog; it returns at once and the dialog calls
     * back while it stays open. 0; 'PARM' for a request without a layer or
     * calls. Without a window to ask in, nothing opens and the layer keeps
     * its settings. */
    int32_t (*ShowGlassDialog)(const XqzGlassDialogRequest* request);
} XqzGlassDialogSuite;

#ifdef __cplusplus
}
#endif

#endif
