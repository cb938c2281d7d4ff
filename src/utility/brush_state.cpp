// Storage of the program-wide brush-state record.
#include "utility/brush_state.h"

BrushStateRec BSR;
