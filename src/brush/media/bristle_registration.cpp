// Registers the bristle, knife and spray brushes with the brush factory under
// the brush type numbers each one paints.
#include "brush/engine/brush_registry.h"
#include "brush/media/blend_bristle_brush.h"
#include "brush/media/bristle_brush.h"
#include "brush/media/knife_brush.h"
#include "brush/media/spray_brush.h"

namespace Brush = Zantiq::Orvella::Brush;

namespace Zantiq::Orvella::Brush {

// Each creator passes on the type number it was asked for, so one class can serve several numbers
// and still know which variant it is. The four lists share no number; keep them apart, since a
// number in two lists would be registered twice on the same engine.
void register_bristle_brushes(Brush::brush_engine& e) {
    for (Brush::CBrushType t : {0, 1, 9, 10, 14, 15, 34})
        register_brush_factory(e, t,
                               [](Brush::CBrushType k, Brush::CBrushGlobals* g) -> Brush::CBrush* {
                                   // The lambda captures nothing: type and globals arrive as
                                   // arguments at creation time, so the registered creator holds
                                   // no reference to the loop variable or to the engine.
                                   return CBristleBrush::Create(k, g);
                               });
    for (Brush::CBrushType t : {6, 11, 16})
        register_brush_factory(e, t,
                               [](Brush::CBrushType k, Brush::CBrushGlobals* g) -> Brush::CBrush* {
                                   return CKnifeBrush::Create(k, g);
                               });
    for (Brush::CBrushType t : {19, 20})
        register_brush_factory(e, t,
                               [](Brush::CBrushType k, Brush::CBrushGlobals* g) -> Brush::CBrush* {
                                   return CBristleBlendBrush::Create(k, g);
                               });
    // A new spray number belongs in this list and in no other.
    for (Brush::CBrushType t : {7, 12, 17})
        register_brush_factory(e, t,
                               [](Brush::CBrushType k, Brush::CBrushGlobals* g) -> Brush::CBrush* {
                                   return CSprayBrush::Create(k, g);
                               });
}

} // namespace Zantiq::Orvella::Brush
