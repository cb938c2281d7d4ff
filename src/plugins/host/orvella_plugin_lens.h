// What a lens layer plug-in asks of the host besides the layer suite: undo
// checkpoints around a new layer, the size of a settings handle, and the
// dialogs that edit a lens's settings. Plain C with fixed layouts; included
// at the end of orvella_plugin.h.
#ifndef ORVELLA_PLUGIN_LENS_H
#define ORVELLA_PLUGIN_LENS_H

#include <stdint.h>

#include "orvella_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The calls a posterize dialog makes while it is open: render the layer
 * with a level count and redraw it (the dialog previews only counts from 2
 * to 128); store the count chosen with OK (`levels` as the dialog's value,
 * taken toward zero; `is_new`: the layer was made by the menu command, so
 * the change is no undo step of its own); the dialog was cancelled (the
 * host then reverts to the request's checkpoint, when it has one). */
typedef struct XqzPosterizeDialogCalls {
    void (*preview)(void* layer, int16_t levels);
    int32_t (*ok)(void* layer, float levels, uint8_t is_new);
    void (*cancel)(void* layer);
} XqzPosterizeDialogCalls;

typedef struct XqzPosterizeDialogRequest {
    void* layer;
    void* checkpoint;        /* the undo checkpoint before a new layer; null for an existing one */
    int16_t levels;          /* the count the dialog opens with */
    uint8_t is_new;
    uint8_t reserved[5];
    const XqzPosterizeDialogCalls* calls;
} XqzPosterizeDialogRequest;

/* ---- "XQZ Lens Host Suite", version 1. */
#define kXqzLensHostSuite "XQZ Lens Host Suite"
#define kXqzLensHostSuiteVersion 1

typedef struct XqzLensHostSuite {
    /* The current document's undo position, to revert to; null without a document. */
    int32_t (*GetUndoCheckpoint)(void** out);
    /* Undoes every step made since the checkpoint (none: nothing); 'PARM' for null. */
    int32_t (*RevertToUndoCheckpoint)(void* checkpoint);
    /* The byte count of a handle the host made (a settings block); 'PARM' for null. */
    int32_t (*GetHandleSize)(char** handle, int64_t* out);
    /* Opens the posterize dialog for a layer (it may stay open beside the
     * document and call back later); 0. Without a window to ask in, the
     * layer keeps the settings it has. */
    int32_t (*ShowPosterizeDialog)(const XqzPosterizeDialogRequest* request);
    /* Shows the equalize dialog on a packed 16-byte settings block; on OK the
     * block holds the chosen values, packed, and the answer is 0; on cancel
     * 'STOP'. Without a window to ask in, the block stays as it is and the
     * answer is 0. */
    int32_t (*ShowEqualizeDialog)(void* layer, char** settings, uint8_t is_new);
} XqzLensHostSuite;

#ifdef __cplusplus
}
#endif

#endif
