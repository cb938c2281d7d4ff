// Place Elements as an effect of the framework, under the name
// "PlaceElements" (undo code and token 261): a sphere of spheres painted with
// the current brush, one dab an element from the farthest to the nearest,
// sized by depth and shaded by a light from above; the settings the program
// keeps between runs, and the writing of its token. Its declaration
// (esoterica/place_elements_declaration.cpp) makes its range check, its
// recorded line, its registration and its menu item, which opens the dialog
// (esoterica/place_elements_dialog.h).
#pragma once

#include <cstdint>
#include <vector>

#include "effects/effect_declaration.h"
#include "effects/effects_manager.h"
#include "imaging/sphere_elements.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kPlaceElementsName = "PlaceElements";
inline constexpr short kPlaceElementsToken = 261;

struct PlaceElementsArguments : TypedEffectArguments<PlaceElementsArguments> {
    Imaging::SphereElementSettings settings;
    // The seed of the layout's first points.
    int32_t layoutSeed = 1;
    // The elements are given (a played token's) and are painted as they are.
    bool elementsGiven = false;
    // The elements the last run painted, farthest first, and what a run
    // laid them out for: a run lays them out again only when the layout's
    // settings, its seed or the target's rectangle changed.
    std::vector<Imaging::SphereElement> elements;
    bool laidOut = false;
    Imaging::SphereElementSettings laidOutSettings;
    int32_t laidOutSeed = 0;
    Rect laidOutRect{0, 0, 0, 0};
};

template <> const EffectDeclaration<PlaceElementsArguments>& declaration<PlaceElementsArguments>();
extern template class EffectDeclaration<PlaceElementsArguments>;

// Takes and records "place_elements" of what `place_elements_taken` takes.
class PlaceElementsEffect : public DeclaredEffectKind<PlaceElementsArguments> {
public:
    // Lays the elements out over the target's rectangle in canvas pixels
    // (the canvas, or the image layer's planes) unless they are given, then
    // paints one dab of the current brush variant at each into the target;
    // the user may stop either part. False when the arguments are refused,
    // the target is a channel, the drawing target cannot be set up (alert
    // 606), the elements are too many (alert 11) or the user stopped.
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection,
                 bool dialogFlag) override;
    // A dab may land anywhere on the target: the whole of it is kept.
    int maxGrowLayerWithSelection() override { return 16000; }
    int maxGrowWithSelection() override { return 16000; }
};

// Whether the effect takes the record: the settings in their ranges (for a
// layout, an oversizing above 0) and given elements each one that can be
// painted. A recording writes the settings and the elements painted.
bool place_elements_taken(const PlaceElementsArguments& args);

// The settings the dialog opens with: the last ones confirmed or played
// while the program runs, else the defaults (a part of the program's
// DialogMemory).
struct PlaceElementsMemory {
    Imaging::SphereElementSettings settings;
};
PlaceElementsMemory& place_elements_memory();

// A seed for a new layout from the tick count.
int32_t place_elements_seed();

// Writes the token of the settings and elements into `channel`, or into
// every running recording when it is null.
void put_place_elements_token(session_channel* channel, const Imaging::SphereElementSettings& settings,
                              const std::vector<Imaging::SphereElement>& elements);

// Paints given elements on the current document with the settings' shading
// as one undo step and records them, as dabs of `brush` (the brush the
// played line was handed); false when nothing was changed.
bool play_place_elements(const Imaging::SphereElementSettings& settings,
                         std::vector<Imaging::SphereElement> elements, Brush::IChosenBrush* brush);

// The script line "place_elements" (place_elements_script.cpp): read, printed
// with the elements as "hex_data" lines, listed and played.
bool proc_place_elements(short request, session_channel* channel, token_header* header, char** text,
                         bool alternate);

} // namespace Zantiq::Orvella::Effects
