// The dialog of a lens layer kind, shown by the host on a copy of the
// layer's settings block. Plain C with fixed layouts; included at the end
// of orvella_plugin.h.
#ifndef ORVELLA_PLUGIN_LENS_DIALOG_H
#define ORVELLA_PLUGIN_LENS_DIALOG_H

#include <stdint.h>

#include "orvella_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- "XQZ Lens Dialog Suite", version 1. */
#define kXqzLensDialogSuite "XQZ Lens Dialog Suite"
#define kXqzLensDialogSuiteVersion 1

typedef struct XqzLensDialogSuite {
    /* Shows the dialog of the kind named by `identifier` modally for a
     * layer, on `settings`, a copy of the layer's block in stored order that
     * the plug-in made. For every preview the dialog writes its values into
     * the copy and asks for the layer's render, which the plug-in answers
     * from the copy while the dialog is open. 0 after OK (the copy holds the
     * chosen values), 'STOP' after Cancel (the copy holds the layer's values
     * again); 'PARM' for a kind without a dialog or a copy of another size.
     * Without a window to ask in, the copy stays as it is and the answer is
     * 0. */
    int32_t (*ShowLensDialog)(const char* identifier, void* layer, char** settings, uint8_t is_new);
} XqzLensDialogSuite;

/* ---- "XQZ Lens Tools Dialog Suite", version 1: the dialog of a lens kind
 * whose layer keeps more than its settings block (a field its buttons
 * change). The plug-in hands the edits the dialog may ask for. */
#define kXqzLensToolsDialogSuite "XQZ Lens Tools Dialog Suite"
#define kXqzLensToolsDialogSuiteVersion 1

typedef struct XqzLensDialogTools {
    void* context;
    /* Drops `drops` balls on the layer at places drawn from `seed` with the
     * settings in `settings` (the dialog's copy); renders and redraws. */
    int32_t (*Rain)(void* context, void* layer, const char* settings, uint32_t seed, int32_t drops);
    /* Removes all displacement; the layer shows transparent. */
    int32_t (*Clear)(void* context, void* layer);
    /* A tool stroke dragged on the document with the tool and settings in
     * `settings`: `phase` 0 the pressed point, 1 each point after it, 2 the
     * release; (x, y) the document position in 16.16, `pressure` 16.16 (1.0
     * full), `modifiers` the classic bits (0x0800 Option reverses). Renders
     * and redraws what the balls changed. */
    int32_t (*Stroke)(void* context, void* layer, const char* settings, int16_t phase, int32_t x, int32_t y,
                      int32_t pressure, uint16_t modifiers);
    /* One ball dragged out from the document pixel (h, v) to (to_h, to_v):
     * centred on the pressed point, as wide as the drag, pushing the picture
     * toward the release point. */
    int32_t (*Ball)(void* context, void* layer, const char* settings, int32_t h, int32_t v, int32_t to_h,
                    int32_t to_v, uint16_t modifiers);
    /* The dialog ended: `ok` 1 with the chosen settings in the copy, 0
     * cancelled. Called once, also when the dialog ends after
     * ShowLensToolsDialog returned. */
    void (*Finish)(void* context, void* layer, uint8_t ok);
} XqzLensDialogTools;

/* The answer of ShowLensToolsDialog while the dialog stays open. */
#define kXqzLensDialogStillOpen 1

typedef struct XqzLensToolsDialogSuite {
    /* As ShowLensDialog, with the edits the dialog's buttons and the
     * document's drags call, semi-modally: the user keeps working on the
     * document while it is open. The dialog's end is told through Finish;
     * the answer is 1 when the dialog is still open as the call returns. */
    int32_t (*ShowLensToolsDialog)(const char* identifier, void* layer, char** settings, uint8_t is_new,
                                   const XqzLensDialogTools* tools);
} XqzLensToolsDialogSuite;

#ifdef __cplusplus
}
#endif

#endif
