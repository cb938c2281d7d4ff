// The palette side of the dab shape, bristle, spacing, placement and clone
// sliders: a settled change that arrives by the slider's command name sets
// the value and ends the change (recording it), and the slider lookups find
// each slider's live step and the global it edits.
#pragma once

// Attaches the sliders' palette actions and procedures; once at start-up.
void attach_shape_slider_commands();
