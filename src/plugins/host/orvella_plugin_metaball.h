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

#ifdef __cplusplus
}
#endif

#endif
