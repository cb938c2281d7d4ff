// Colour Overlay as an effect of the framework, under the name
// "ColorOverlay": the picture or layer (within the selection) tinted with one
// colour, evenly or weighted by the paper grain, the image's or the clone
// source's luminance or a channel, as a dye or as an opaque coat. Its
// declaration (surface/color_overlay_declaration.cpp) makes its line
// "color_overlay_with_color" (token 353), its range check, its recorder, its
// registration, its menu item and its dialog's opacity slider; the older line
// "color_overlay" (token 18, the current colour) is made from it.
#pragma once

#include <cstdint>

#include "effects/surface/dye_weight_rows.h"
#include "effects/effect_declaration.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kColorOverlayScriptLine{"proc_color_overlay", 39, "color_overlay", -1, nullptr, -1, 18, 0x0002, 0, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kColorOverlayName = "ColorOverlay";
inline constexpr short kColorOverlayToken = 18;
inline constexpr short kColorOverlayWithColorToken = 353;
// The most source number: channel 6 of the list.
inline constexpr int16_t kMostOverlaySource = 11;

struct ColorOverlayArguments : TypedEffectArguments<ColorOverlayArguments> {
    double opacity = 0.5;                // -1 to 1; the sign chooses the hiding-power model's direction
    int16_t usingSource = kWeightUniform; // 1 to 11 (dye_weight_rows.h); 6 and up channel usingSource - 5
    int16_t model = 0;                    // 0 dye concentration, 1 hiding power
    uint32_t colour = 0;                  // 0x00RRGGBB
};

template <> const EffectDeclaration<ColorOverlayArguments>& declaration<ColorOverlayArguments>();
extern template class EffectDeclaration<ColorOverlayArguments>;

// Opacity -1 to 1, source 1 to 11, model 0 or 1, colour 0RGB; a picture or
// layer, not a channel.
class ColorOverlayEffect : public DeclaredEffectKind<ColorOverlayArguments> {
public:
    // A clone-source weight without a clone source, and a channel the list
    // lacks, weigh by the paper instead, and the record keeps the paper; a
    // channel of a kind that holds no values stops the run before its first row.
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    // Records "color_overlay_with_color"; a channel target is not recorded.
    bool record(IEffectArguments* args) override;
};

// The current colour as the overlay takes it (0x00RRGGBB).
uint32_t current_overlay_colour();

// Writes token 353 of `args` into every running recording.
inline void rec_color_overlay(const ColorOverlayArguments& args) { declaration<ColorOverlayArguments>().record(args); }

// Tints the current document (its selected image layer, or the canvas) as
// the menu item does: one undo step, redrawn and recorded; false when nothing
// was changed.
bool run_color_overlay(ColorOverlayArguments& args);

bool proc_color_overlay(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_color_overlay_with_color(short request, session_channel* channel, token_header* header, char** text,
                                   bool alternate);

// The older line "color_overlay" attached at the effects' start-up; the
// declared line is attached with the declared effects.
void attach_color_overlay_line();

} // namespace Zantiq::Orvella::Effects
