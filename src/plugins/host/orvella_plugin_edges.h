// What the edge effect layer plug-in (burn, tear, bevel) asks of the host:
// the dialog that edits a layer's settings, with calls back into the
// plug-in to re-render the layer and to draw the bevel profile. Plain C with
// fixed layouts; included at the end of orvella_plugin.h.
#ifndef ORVELLA_PLUGIN_EDGES_H
#define ORVELLA_PLUGIN_EDGES_H

#include <stdint.h>

#include "orvella_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kXqzEdgeSettingsSize 120

/* The calls an edge dialog makes while it is open. `redo` renders the layer
 * with proposed packed settings when they differ from those last rendered
 * (or `forced`); 'PARM' for settings out of range, nothing rendered then.
 * `profile` draws the bevel profile of proposed settings into `pixels`
 * (width x height words); 'PARM' for a size under 22 x 22. */
typedef struct XqzEdgeDialogCalls {
    int32_t (*redo)(void* layer, const uint8_t* proposed, uint8_t forced);
    int32_t (*profile)(const uint8_t* proposed, int16_t width, int16_t height, uint32_t* pixels);
} XqzEdgeDialogCalls;

typedef struct XqzEdgeDialogRequest {
    void* layer;
    uint8_t* settings;        /* 120 packed bytes: the working copy; on OK the chosen settings */
    const XqzEdgeDialogCalls* calls;
    uint8_t is_new;           /* the layer was just made by the menu command */
    uint8_t reserved[7];
} XqzEdgeDialogRequest;

/* ---- "XQZ Edge Host Suite", version 1. */
#define kXqzEdgeHostSuite "XQZ Edge Host Suite"
#define kXqzEdgeHostSuiteVersion 1

typedef struct XqzEdgeHostSuite {
    /* Runs the dialog of the settings' effect kind until it closes: 0 on OK
     * (the working copy holds the choice), 'STOP' on cancel. Without a
     * window to ask in, the settings stay as they are and the answer is 0. */
    int32_t (*ShowEdgeDialog)(const XqzEdgeDialogRequest* request);
    /* Shows the edge effects' alert (the layer could not be rendered). */
    int32_t (*EdgeAlert)(void);
} XqzEdgeHostSuite;

#ifdef __cplusplus
}
#endif

#endif
