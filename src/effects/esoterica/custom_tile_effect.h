// Custom Tile as an effect of the framework, under the name "CustomTile": the
// effect that cuts the target into flat tiles of their average colour
// separated by grout, and its recorder of "custom_tile" (token 276). Its
// dialog is in esoterica/custom_tile_dialog.h.
#pragma once

#include "effects/effects_manager.h"
#include "effects/fill/fill_tile_arguments.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kCustomTileName = "CustomTile";
inline constexpr short kCustomTileToken = 276;

class CustomTileEffect : public Effect {
public:
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    // Records the token of what execute takes; false (nothing written) otherwise.
    bool record(IEffectArguments* args) override;
    // Every field within the ranges of the script line, the selection type at
    // most 42 (negative: one tile).
    bool acceptsArguments(const IEffectArguments* args) override;
};

// Writes the token of `args` into every running recording.
void rec_ct(const CustomTileEffectArguments& args);

// The handler of the line "custom_tile" and its token.
bool proc_custom_tile(short request, session_channel* channel, token_header* header, char** text, bool alternate);
void attach_custom_tile_script();

// The script line attached.
void attach_custom_tile_effect();

} // namespace Zantiq::Orvella::Effects
