// Building the engine's brushes again after their paint changed outside the
// brush (the colour mixer's wells), so the media tools reload it.
#pragma once

// When the current brush's dab type is an engine dab type (8 or above), sets
// every selected media tool up again; otherwise does nothing.
void set_up_new_brushes();
