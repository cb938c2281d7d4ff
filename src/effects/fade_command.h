// Edit > Fade and the script line "fade": the pixels the last operation
// changed moved back towards what they were before it by a percentage, as
// one undo step of its own. Its dialog is not built yet: the menu item fades
// by the percentage last played (50 at start-up).
#pragma once

#include <cstdint>

class canvas;

namespace Zantiq::Orvella::Effects {

// The token and the edit menu's name code of a fade.
inline constexpr short kFadeToken = 36;

// What the menu item fades by: the percentage of the last "fade" line played.
struct FadeMemory {
    static constexpr int16_t kDefaultPercentage = 50;
    int16_t percentage = kDefaultPercentage;
};
FadeMemory& fade_memory();

enum class FadeResult : uint8_t {
    kFaded,
    kNothingToFade, // no document, or its last step saved no pixels of an image layer or the canvas
    kCancelled,     // the user stopped it; the document is as before
    kFailed,        // its undo step could not be opened or a tile not had; the document is as before
};

// Fades the last operation of `doc` by `fraction` (0 to 1, held to it): each
// pixel of the tiles its undo step saved moves from its present value towards
// the saved one, the colour alone on the canvas, the mask byte too on a layer.
// The fade is an undo step of its own; a stop the user asks for during it
// takes it back whole.
FadeResult fade_last_operation(canvas* doc, double fraction);

// Edit > Fade: fades the main document by the remembered percentage and
// records the step.
void fade_menu_command();

// Writes a "fade" token of `percentage` (0 to 100) into the recording.
void rec_fade(int16_t percentage);

// Attaches the "fade" line's handler.
void attach_fade_command();

} // namespace Zantiq::Orvella::Effects
