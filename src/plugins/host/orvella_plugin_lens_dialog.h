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
} XqzLensDialogTools;

typedef struct XqzLensToolsDialogSuite {
    /* As ShowLensDialog, with the edits the dialog's buttons call. The
     * plug-in puts back what they changed after Cancel. */
    int32_t (*ShowLensToolsDialog)(const char* identifier, void* layer, char** settings, uint8_t is_new,
                                   const XqzLensDialogTools* tools);
} XqzLensToolsDialogSuite;

#ifdef __cplusplus
}
#endif

#endif
