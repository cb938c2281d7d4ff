// The palette side of the brush's classic controls: every slider, check box
// and popup of the brush settings table that has a command runs its action
// when a settled change arrives by the control's command name, and every
// slider's live step and the value it edits are registered under the
// procedure names of its row, for the slider lookups.
#pragma once

#include <cstdint>
#include <span>

// A command of the table whose action and procedures another panel attaches
// (or will, once it is built), with the reason.
struct BrushControlLeftOut {
    int16_t command;
    const char* reason;
};
std::span<const BrushControlLeftOut> brush_controls_left_out();

// An expression popup's item chosen (the item from 0, the controller + 1
// stored): the brush settings row of the controller field, as the popup's
// command does it. A row that is no expression popup does nothing.
void choose_expression_popup(int16_t setting, int16_t item);

// Attaches the controls' palette actions and procedures; once at start-up.
void attach_brush_control_commands();
