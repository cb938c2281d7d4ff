/*
 * Paints a stroke as one continuous ribbon, handing each pair of samples to a CMappedStroke as a
 * segment with a radius, opacity and colour at both ends. SetUpToolStroke fixes the base colour
 * and creates that stroke, PaintFirstPoint fills the paint well and the starting radius,
 * PaintNextPoint draws a segment, and EndStroke closes the ribbon and releases it. The colour,
 * well and radius left by one segment are kept in members and begin the next, so the calls have to
 * come in that order.
 */
#include "brush/media/rendered_brush.h"

#include <cmath>

#include "brush/engine/animation_fraction.h"
#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_dynamics.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/brush_tool_host.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/pixel_wells.h"
#include "brush/media/airbrush_common.h"
#include "picture/canvas.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;

namespace Zantiq::Orvella::Brush {

namespace {

// Animator controllers the ribbon reads.
constexpr int kRenderedSizeController = 2;
constexpr int kRenderedOpacityController = 7;
// Bits of behavior_flags inverting the size and opacity expressions.
constexpr int32_t kInvertSize = 8;
constexpr int32_t kInvertOpacity = 256;

// Whether the paint under the brush feeds the well's bleed for the current
// variant; always so for the ribbon's own dab type.
bool rendered_pickup_applies(const Brush::brush_def_record& b) {
    const int dab = b.dab_type, pen = b.pen_type;
    auto one_of = [](int v, std::initializer_list<int> set) {
        for (int s : set)
            if (v == s) return true;
        return false;
    };
    // This test needs a listed dab type together with a listed pen type; in the one below a single
    // match is enough.
    if ((dab < 6 || one_of(dab, {48, 49, 50, 52})) &&
        one_of(pen, {1, 2, 4, 5, 8, 11, 12, 13, 14, 17, 18, 31, 32, 33, 46}))
        return true;
    return pen >= 100 || b.stroke_type >= 10 || one_of(dab, {8, 9, 10, 11, 18, 36, 37, 38});
}

// Grows `into` by r, where an empty r changes nothing and an empty `into` is replaced, so that
// just painted areas count.
void rendered_join(Utility::CRect& into, const Utility::CRect& r) {
    if (r.IsEmpty()) return;
    if (into.IsEmpty())
        into = r;
    else
        into.Add(r);
}

// From 16.16 to pixels: 98304 becomes 1.5. The caller has to make sure that the point isn't null.
Utility::CPoint2D rendered_position(const Brush::BrushTrackingState* s) {
    return Utility::CPoint2D{float(s->point->x) / 65536.0f, float(s->point->y) / 65536.0f};
}

} // namespace

Brush::CBrush* CRenderedBrush::Create(Brush::CBrushType type, Brush::CBrushGlobals* globals) {
    if (type != kRenderedBrushType) return nullptr;
    return new CRenderedBrush(type, globals);
}

CRenderedBrush::CRenderedBrush(Brush::CBrushType type, Brush::CBrushGlobals* globals)
    : CBitmapBrush(type, globals) {}

CRenderedBrush::~CRenderedBrush() = default;

CPixel CRenderedBrush::GetColor() { return CPixel(globals ? globals->color : 0u); }

void CRenderedBrush::DoSetUp() {
    // The random variation is drawn once per stroke, so the ribbon keeps one base colour from end
    // to end.
    base_ = CPixel(GetRandomRGBColor(GetColor(), tool_engine(), painting()));
    current_ = base_;
}

void CRenderedBrush::SetUpToolStroke(Picture::picture* picture_, Picture::canvas* canvas_, mask_entry* entry) {
    // Has to run before the stroke is created below, which takes base_.
    DoSetUp();
    target = picture_;
    target_canvas = canvas_;
    mask = entry;
    stroke_.reset(CMappedStroke::Create(stroke(), picture_, canvas_, entry, base_));
    stroke_rect_ = Utility::CRect{0, 0, 0, 0};
    const Brush::brush_def_record& b = brush();
    // Stored as 16.16, rounded to nearest: an opacity of 0.5 becomes 32768.
    set_brush_state_opacity(brush_state(), int(b.opacity * 65536.0f + 0.5f));
    set_brush_state_grain(b, brush_state(), int(b.grain * 65536.0f + 0.5f));
}

void CRenderedBrush::PaintFirstPoint(Brush::BrushTrackingState*,
                                     Brush::BrushTrackingState* current) {
    if (current == nullptr || current->point == nullptr) return;
    // Nothing is painted here; the first ribbon segment comes with the next sample.
    well_ = CPixel(Zantiq::Orvella::Brush::Wells::Initialize(painting(), current->point, base_, brush().clone_sample, false));
    current_ = well_;
    // The first segment starts at the first sample's own radius, not at
    // whatever the last stroke ended with.
    const Brush::brush_def_record& b = brush();
    const float f = animation_fraction_unit(tool_engine(), b, b.radius_animator, kInvertSize,
                                            b.direction_size, 0, current, kRenderedSizeController);
    // f moves the radius between its minimum and full size: with a minimum fraction of 0.25, f at
    // 0.5 and a radius of 20 it is (0.25 + 0.75 * 0.5) * 20 = 12.5.
    previous_radius_ = (b.min_radius_fraction + (1 - b.min_radius_fraction) * f) * b.radius;
}

// Draws the segment from previous to current. The order matters: the paint underneath is picked up
// before the ribbon covers it, the well then gives the colour, the segment is drawn, and the
// picked paint goes into the well for the next one.
void CRenderedBrush::PaintNextPoint(Brush::BrushTrackingState* previous,
                                    Brush::BrushTrackingState* current, Brush::BlendMode,
                                    Utility::CRect& changed) {
    if (!stroke_ || current == nullptr || current->point == nullptr) return;
    // Without an earlier sample the segment has no length and both ends lie on the current one.
    if (previous == nullptr || previous->point == nullptr) previous = current;
    const Brush::brush_def_record& b = brush();

    const float f = animation_fraction_unit(tool_engine(), b, b.radius_animator, kInvertSize,
                                            b.direction_size, 0, current, kRenderedSizeController);
    const float radius = (b.min_radius_fraction + (1 - b.min_radius_fraction) * f) * b.radius;
    // Worked out again from the previous sample, unlike the radius, which is carried in a member.
    // Not const, because the alpha wells may change it below.
    float previous_opacity =
        animation_fraction_unit(tool_engine(), b, b.opacity_animator, kInvertOpacity,
                                b.direction_opacity, 0, previous, kRenderedOpacityController) *
        b.opacity;
    float current_opacity =
        animation_fraction_unit(tool_engine(), b, b.opacity_animator, kInvertOpacity,
                                b.direction_opacity, 0, current, kRenderedOpacityController) *
        b.opacity;
    // The colour the last segment ended on, saved before current_ is replaced, so that this one
    // starts where that one stopped.
    uint32_t before = current_;

    const Utility::CPoint2D from = rendered_position(previous), to = rendered_position(current);
    const bool pickup = rendered_pickup_applies(b);
    const bool alpha_wells = pickup && b.use_alpha_wells;
    Brush::IBrushToolHost& host = Brush::BrushToolHost::get();
    uint32_t picked = 0;
    if (target != nullptr) {
        if (alpha_wells && !brush_state().pick_up_underlying) {
            // The paint averaged under the whole dab, its transparency kept.
            float min_alpha = 1.0f;
            // The fraction is dropped before the shift, so the averaged area has a whole-pixel
            // radius: 12.7 is passed as 12.0.
            const int32_t r16 = int32_t(int(radius)) << 16;
            picked = Brush::BrushDynamicsHost::get().load_averaged_pixel_alpha_pickup_min_alpha(
                target, short(current->point->x >> 16), short(current->point->y >> 16), r16,
                min_alpha);
        } else {
            picked = host.tmap_alpha(target, current->point->x, current->point->y);
        }
    }

    // The clone source's colour at the sample, or the stroke's base colour.
    const CPixel source = spray_clone_color(stroke().engine, stroke().host, b, to.x, to.y, base_);
    current_ = CPixel(Zantiq::Orvella::Brush::Wells::Preprocess(stroke().engine, b, source, well_,
                                                                b.resat, current));

    Utility::CRect line;
    line.Nullify();
    const bool colour = stroke().do_color, depth = stroke().do_depth;
    // Colour and depth are two passes over the same segment. The stroke's state is saved before
    // the first and restored before the second, so both start from the same place; what the depth
    // pass leaves is kept for the next segment.
    if (colour && depth) {
        TMappedStrokeState saved;
        stroke_->SaveState(saved);
        Utility::CRect r;
        stroke_->RenderLine(from, to, previous_radius_, radius, previous_opacity, current_opacity, before,
                            current_, r, false);
        rendered_join(line, r);
        stroke_->RestoreState(saved);
        stroke_->RenderLine(from, to, previous_radius_, radius, previous_opacity, current_opacity, before,
                            current_, r, true);
        rendered_join(line, r);
    } else if (colour) {
        uint32_t paint = current_;
        // Alpha wells may change both opacities and both colours, so this works on local copies.
        if (alpha_wells)
            Zantiq::Orvella::Brush::Wells::UpdateOpacitiesAndColorsForAlphaWells(previous_opacity, before, current_opacity, paint);
        // The adjusted colour is kept, since the well below and the next segment's start both read
        // it.
        current_ = CPixel(paint);
        stroke_->RenderLine(from, to, previous_radius_, radius, previous_opacity, current_opacity, before,
                            current_, line, false);
    } else if (depth) {
        stroke_->RenderLine(from, to, previous_radius_, radius, previous_opacity, current_opacity, before,
                            current_, line, true);
    }

    well_ = CPixel(
        Zantiq::Orvella::Brush::Wells::Postprocess(stroke().engine, b, current_, picked, current));
    rendered_join(changed, line);
    // Updated after drawing, because the segment above still needed the old radius at its start.
    previous_radius_ = radius;
    rendered_join(stroke_rect_, changed);
}

// Draws the ribbon's closing piece, with the same save and restore between colour and depth as in
// PaintNextPoint. If no stroke is open, just the base class's ending runs.
void CRenderedBrush::EndStroke(Utility::CRect& changed) {
    changed.Nullify();
    if (stroke_) {
        const bool colour = stroke().do_color, depth = stroke().do_depth;
        Utility::CRect r;
        if (colour && depth) {
            TMappedStrokeState saved;
            stroke_->SaveState(saved);
            stroke_->RenderLineEnd(r, false);
            rendered_join(changed, r);
            stroke_->RestoreState(saved);
            stroke_->RenderLineEnd(r, true);
            rendered_join(changed, r);
        } else if (colour) {
            stroke_->RenderLineEnd(r, false);
            rendered_join(changed, r);
        } else if (depth) {
            stroke_->RenderLineEnd(r, true);
            rendered_join(changed, r);
        }
        // Puts the stroke's base colour into the brush state in place of whatever the wells mixed
        // last.
        if (colour) brush_state().cur_color = base_.value;
        rendered_join(stroke_rect_, changed);
        // Released after the last pass; PaintNextPoint then returns early until SetUpToolStroke
        // makes a new stroke.
        stroke_.reset();
    }
    CBitmapBrush::EndStroke(changed);
}

void register_rendered_brush(Brush::brush_engine& e) {
    // Until this has run, the engine has no factory from here for the ribbon's brush type. The
    // lambda captures nothing and passes on Create's answer, which is null for another type.
    register_brush_factory(e, kRenderedBrushType,
                           [](Brush::CBrushType k, Brush::CBrushGlobals* g) -> Brush::CBrush* {
                               return CRenderedBrush::Create(k, g);
                           });
}

} // namespace Zantiq::Orvella::Brush
