// What the brush engine asks of the program above it while it stamps dabs:
// the current mask or channel, whether strokes save undo, and the digital
// watercolour state of a picture. The headless default has no mask and saves
// undo; the strokes and brush code register their own.
#pragma once

#include <cstdint>

#include "platform/core/registered.h"

class IPictureDatabase;
class picture;

// The mask entry strokes are drawn through. `present` false: no entry is
// current (treated as kind 0). Kinds 2 to 4 are 8-bit channels whose values
// live in `database`, four to a 32-bit word.
struct drawing_mask {
    bool present = false;
    int kind = 0;
    IPictureDatabase* database = nullptr;
};

class IBrushHost {
public:
    virtual ~IBrushHost() = default;
    virtual drawing_mask main_drawing_mask() { return {}; }
    // Whether the running stroke saves what it changes for undo.
    virtual bool main_drawing_undo() { return true; }
    // Sets the first flag byte of the picture's digital watercolour state
    // (0: strokes paint the marker plane, 1: the wet plane).
    virtual void set_digital_wet_flag(picture*, uint8_t) {}
};

using BrushHost = Registered<IBrushHost>;
