// Custom Tile as an effect of the framework, under the name "CustomTile": the
// effect that cuts the target into flat tiles of their average colour
// separated by grout. Its declaration (esoterica/custom_tile_declaration.cpp)
// makes its line "custom_tile" (token 276), its range check, its recorder, its
// registration and its menu item; its dialog is in esoterica/custom_tile_dialog.h.
#pragma once

#include "effects/effect_declaration.h"
#include "effects/fill/fill_tile_arguments.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kCustomTileName = "CustomTile";
inline constexpr short kCustomTileToken = 276;

template <> const EffectDeclaration<CustomTileEffectArguments>& declaration<CustomTileEffectArguments>();
extern template class EffectDeclaration<CustomTileEffectArguments>;

// Every field within the ranges of the script line, the selection type at
// most 42 (negative: one tile).
class CustomTileEffect : public DeclaredEffectKind<CustomTileEffectArguments> {
public:
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
};

// Writes the line "custom_tile" of `args` into every running recording, its
// angle and scale in whole units.
inline void rec_ct(const CustomTileEffectArguments& args) { declaration<CustomTileEffectArguments>().record(args); }

} // namespace Zantiq::Orvella::Effects
