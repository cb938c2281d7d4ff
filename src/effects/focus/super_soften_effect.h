// Super Soften as an effect of the framework, under the name "SuperSoften":
// its argument record, the effect that runs canvasedit's soften passes and
// records token 127 and the script command "super_soften", run through the
// effects manager.
#pragma once

#include <cstdint>

#include "canvasedit/super_soften.h"
#include "effects/effects_manager.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kSuperSoftenName = "SuperSoften";
// The most radius a script line or token carries, in 16.16 pixels.
inline constexpr int32_t kMostSuperSoftenRadius = CanvasEdit::kMostSoftenRadius;

// The record the manager runs Super Soften with: the header and canvasedit's
// plain values (radius 16.16, wraps; its target is set from the header).
struct SuperSoftenArguments : TypedEffectArguments<SuperSoftenArguments>, CanvasEdit::SuperSoftenArguments {};

class SuperSoftenEffect : public Effect {
public:
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    bool record(IEffectArguments* args) override;
    // The passes write past the rectangle by up to 2.42 radii: the whole
    // target is saved for undo and kept in the source copy.
    int maxGrowLayerWithSelection() override { return 16000; }
    int maxGrowWithSelection() override { return 16000; }
    // A radius of 0 to 10000 pixels; a picture, not a channel.
    bool acceptsArguments(const IEffectArguments* args) override;
};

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

// The script command; the menu item opens the dialog (tonal/super_soften_dialog.h).
void attach_super_soften_effect();

} // namespace Zantiq::Orvella::Effects
