// The script line "fade": the pixels the last operation changed moved back
// towards what they were before it by a percentage, as one undo step of its
// own. Edit > Fade's dialog is in tonal/fade_dialog.h; the declaration
// (tonal/fade_declaration.cpp) makes the line, the effect's registration and
// the dialog's entry.
#pragma once

#include <cstdint>

#include "effects/effect_declaration.h"
#include "picture/database_handle.h"
#include "picture/picture_forward.h"

namespace Zantiq::Orvella::Effects {

// The token and the edit menu's name code of a fade.
inline constexpr short kFadeToken = 36;

// What the last operation saved and where: its picture, the layer when that
// is one, and its saved tiles (held, so a later step may push the entry out of
// a short undo list).
struct FadeSource {
    Picture::picture* target = nullptr;
    Picture::layer* onLayer = nullptr;
    Picture::picture_database saved;
};

// The newest step's saved pixels of an image layer or the canvas; false when
// there is no such step (nothing to fade).
bool find_fade_source(Picture::canvas* doc, FadeSource& out);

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
FadeResult fade_last_operation(Picture::canvas* doc, double fraction);

// The values of a "fade" line: the percentage, 0 to 100 in a line and in a
// stored token alike. The effect's record holds a 0 to 1 amount, not its
// line; the declaration is made over the line.
struct FadeLine {
    int16_t percentage = 50;
};

template <> const EffectDeclaration<FadeLine>& declaration<FadeLine>();
extern template class EffectDeclaration<FadeLine>;

// Writes a "fade" token of `percentage` (0 to 100) into the recording.
inline void rec_fade(int16_t percentage) { declaration<FadeLine>().record(FadeLine{percentage}); }

} // namespace Zantiq::Orvella::Effects
