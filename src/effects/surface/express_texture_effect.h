// Express Texture as an effect of the framework, under the name
// "ExpressTexture": the target becomes a grey, high-contrast rendering of its
// brightness offset by a texture (the paper grain, the image's or the clone
// source's luminance, or a channel of the channel list). Its declaration
// (surface/express_texture_declaration.cpp) makes its line "express_texture"
// (token 149), its range check, its registration and its menu item; its
// dialog is surface/express_texture_dialog.h.
#pragma once

#include <cstdint>

#include "effects/effect_declaration.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kExpressTextureName = "ExpressTexture";
// The token, and the undo code of a run.
inline constexpr short kExpressTextureToken = 149;

// The texture sources: 1 the paper grain, 2 the image's luminance, 3 the
// clone source's; 5 and above channel number source - 4 of the channel list.
inline constexpr int16_t kExpressFromPaper = 1, kExpressFromImage = 2,
                         kExpressFromCloneSource = 3, kExpressFromChannel = 5;
// The greatest threshold, grain and contrast.
inline constexpr double kMostExpressTexture = 4.0;

struct ExpressTextureArguments : TypedEffectArguments<ExpressTextureArguments> {
    int16_t usingSource = kExpressFromPaper;
    double thresh1 = 1.1;  // the threshold: 255 times it is taken off
    double thresh2 = 0.8;  // the texture's weight
    double contrast = 3.0; // its square stretches the result
};

template <> const EffectDeclaration<ExpressTextureArguments>& declaration<ExpressTextureArguments>();
extern template class EffectDeclaration<ExpressTextureArguments>;

class ExpressTextureEffect : public DeclaredEffectKind<ExpressTextureArguments> {
public:
    // Works on the channel or layer mask being edited, the mask bytes while
    // the transparency is, else the colours. A channel the list lacks, or of
    // a kind without values, stops the run before its first row.
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection,
                 bool dialogFlag) override;
};

// Writes the token of `args` into every running recording.
inline void rec_express_texture(const ExpressTextureArguments& args) {
    declaration<ExpressTextureArguments>().record(args);
}

// Expresses the current document (the channel being edited, its selected
// image layer, or the canvas) without the dialog: one undo step, redrawn and
// recorded; false when nothing was changed.
bool run_express_texture(const ExpressTextureArguments& args);

// The settings of a run without the dialog: the values the dialog keeps in
// its sources ("express-texture-threshold", "express-texture-grain",
// "express-texture-contrast") while they are registered, else the defaults;
// the paper as the source.
ExpressTextureArguments express_texture_menu_settings();

} // namespace Zantiq::Orvella::Effects
