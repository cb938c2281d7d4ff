// Super Soften as an effect of the framework, under the name "SuperSoften":
// its argument record and the effect that runs canvasedit's soften passes.
// Its declaration (focus/super_soften_declaration.cpp) makes its line
// "super_soften" (token 127), its range check, its recorder, its
// registration, its menu item and its dialog's controls.
#pragma once

#include <cstdint>

#include "canvasedit/super_soften.h"
#include "effects/effect_declaration.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kSuperSoftenName = "SuperSoften";
// The line's token, also the undo code of a run.
inline constexpr short kSuperSoftenToken = 127;
// The most radius a script line or token carries, in 16.16 pixels.
inline constexpr int32_t kMostSuperSoftenRadius = 10000 * 65536;

// Its dialog (made from the declaration): the layout, the kept radius in
// pixels (3 at first and after Reset) and the kept wrap switch (off).
inline constexpr const wchar_t* kSuperSoftenLayout = L"EffectsManager/FX SuperSoften Dialog";
inline constexpr const char* kSuperSoftenPixelsName = "SuperSoften-Dialog-Pixels";
inline constexpr const char* kSuperSoftenWrapName = "SuperSoften-Dialog-WrapAround";

// A slider's pixels as a 16.16 radius: toward zero of v x 65536 + 0.5, held to
// the 32 bits (not a number: 0).
int32_t super_soften_radius_of(float pixels);

// The record the manager runs Super Soften with: the header and canvasedit's
// plain values (radius 16.16, wraps; its target is set from the header),
// over which the line is written.
struct SuperSoftenArguments : TypedEffectArguments<SuperSoftenArguments>, CanvasEdit::SuperSoftenArguments {
    using DeclaredLine = CanvasEdit::SuperSoftenArguments;
};

template <> const EffectDeclaration<SuperSoftenArguments>& declaration<SuperSoftenArguments>();
extern template class EffectDeclaration<SuperSoftenArguments>;

// A radius of 0 to 10000 pixels; a picture, not a channel.
class SuperSoftenEffect : public DeclaredEffectKind<SuperSoftenArguments> {
public:
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    // Records "super_soften"; a channel target is not recorded.
    bool record(IEffectArguments* args) override;
    // The passes write past the rectangle by up to 2.42 radii: the whole
    // target is saved for undo and kept in the source copy.
    int maxGrowLayerWithSelection() override { return 16000; }
    int maxGrowWithSelection() override { return 16000; }
};

// The line "super_soften radius R wraps W" (token 127): the radius in pixels
// (held to 0 to 10000, 16.16 in the token after the wrap switch) and the wrap
// switch (0 to 255); a token's value outside its range is refused.
inline const Script::TokenDescriptor<CanvasEdit::SuperSoftenArguments>& super_soften_line() {
    return declaration<SuperSoftenArguments>().line;
}

// Records token 127 with the arguments' wrap switch (as 1 or 0) and radius.
inline void rec_super_soften(const CanvasEdit::SuperSoftenArguments& arguments) {
    declaration<SuperSoftenArguments>().record(arguments);
}

// The script command of token 127: "super_soften radius %8.3f wraps %d";
// playback runs the effect through the manager and records it again.
bool proc_super_soften(short request, session_channel* channel, token_header* header, char** text, bool alternate);
// Reads token 127's fields (after its header) into `args`; false, `args`
// untouched, when one is missing or out of range.
bool read_super_soften_token(session_channel* channel, SuperSoftenArguments& args);

// Runs Super Soften on the current document through the manager, as the menu
// item and playback do: one undo step, redraw, recorded. False when nothing
// was changed.
bool run_super_soften_effect(int32_t radius, bool wraps);

} // namespace Zantiq::Orvella::Effects
