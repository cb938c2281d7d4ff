// The size dialog a square lens layer plug-in asks the host for: the side
// length, checked against the smallest and largest sides as the user edits
// it. Plain C with fixed layouts; included at the end of orvella_plugin.h.
#ifndef ORVELLA_PLUGIN_KALEIDOSCOPE_H
#define ORVELLA_PLUGIN_KALEIDOSCOPE_H

#include <stdint.h>

#include "orvella_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One run of the side dialog (24 bytes). */
typedef struct XqzSideDialog {
    float side;     /* in: the side it opens with; out: the side it closed with */
    float smallest; /* a side below this is refused at once */
    float largest;  /* and one above this */
    uint8_t reserved[4];
    /* Called with each side the user's edit is accepted at (may be null). */
    void (*accepted)(float side);
} XqzSideDialog;

/* ---- "XQZ Side Dialog Suite", version 1. */
#define kXqzSideDialogSuite "XQZ Side Dialog Suite"
#define kXqzSideDialogSuiteVersion 1

typedef struct XqzSideDialogSuite {
    /* Runs the dialog modally: 0 on OK, 'STOP' on cancel, '!IMP' when no
     * dialog can be shown (then `side` is as it came in); 'PARM' for a null
     * request or one whose smallest side is above its largest. */
    int32_t (*RunSideDialog)(XqzSideDialog* dialog);
} XqzSideDialogSuite;

#ifdef __cplusplus
}
#endif

#endif
