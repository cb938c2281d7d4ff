// The fill of the main canvas's current target (the canvas, the current
// layer or the current channel) filled inside the selection with the current
// fill source at the fill opacity, the same fill of a given picture rectangle
// (for a dialog's preview), and a two-colour checkerboard written into one
// plane of a picture.
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "resample/pixel_loads.h"

namespace Zantiq::Orvella::Selection {
class FillPreview;
}

namespace Zantiq::Orvella::CanvasEdit {

// The undo code of a fill (the number of its "fill" token).
inline constexpr short kFillUndoCode = 48;
// A kind that keeps the current fill source.
inline constexpr int16_t kKeepFillSource = -1;
// The fill sources that produce pixels: 0 the colour, 1 the gradient, 2 the
// clone source, 3 the weave.
inline constexpr int16_t kLastFillSource = 3;
// The alert of a fill that could not be done.
inline constexpr short kFillFailedAlert = 11;
// The alert (list 111) of a fill from the clone source when there is none.
inline constexpr short kFillAlertList = 111, kNoCloneSourceToFillIndex = 53;

// The Fill effect's arguments, as its "edit_fill" token carries them.
struct FillEffectArguments {
    int16_t fill_with = 0;
    float amount = 1.0f;  // the opacity, 0..1
    uint32_t colour = 0; // 0x00RRGGBB
};

// What a fill keeps between fills and what it writes before each fill:
// the opacity every fill composites at, the document and picture filled,
// the fill rectangle (in the target's coordinates), the colour and the seed
// point (the rectangle's centre). Main thread only.
class FillState {
public:
    double fill_opacity() const { return mOpacity; }
    // Held to 0..1; a value that is not a number counts as 1.
    void set_fill_opacity(double opacity);

    Picture::canvas* pb_buffer = nullptr;
    Picture::picture* pb_picture = nullptr;
    Rect totrect{0, 0, 0, 0};
    uint32_t fill_pix = 0;
    int16_t gseedx = 0, gseedy = 0;
    // Where a previewed fill shows its rows (a dialog's preview); null: a
    // preview fill fails.
    Selection::FillPreview* preview = nullptr;

private:
    double mOpacity = 1.0;
};
FillState& fill_state();

// Fills the main canvas's current target. `kind` -1 keeps the fill source;
// another kind is the source for this fill only. With `undo` the fill is one
// undo step (code 48); with `preview` the rows go to the fill state's
// preview. The preserve-transparency setting and the fill source are the
// same afterwards as before. True when something was filled; a fill from
// the clone source when there is none says so and fills nothing.
bool do_fill(int16_t kind, bool preview, bool undo);
// The same with `colour` (0x00RRGGBB) as the fill colour instead of the
// current colour.
bool do_fill_with_colour(int16_t kind, bool preview, bool undo, uint32_t colour);
// Fills rectangle `r` of `target` (the fill state's document or one of its
// layers) with the current source at the fill opacity, the seed point taken
// from the fill state's rectangle. No alert; false when the fill failed.
bool fill_rect(Picture::picture* target, const Rect& r, bool preview, bool undo);
// Every pixel of plane `plane` of `p` gets `first` where ((x + 1) / square)
// and ((y + 1) / square) are both even or both odd, else `second`. Nothing
// for a null or empty picture or a square below 1.
void fill_with_checkerboard(Picture::picture* p, PictureLayerType plane, uint32_t first, uint32_t second, int16_t square);

// Whether fill source `kind` can fill now: the clone source needs one. With
// `say` a missing clone source is told to the user.
bool fill_source_ready(int16_t kind, bool say);

// The Fill effect's fills. The effect first makes `fill_with` the paint
// bucket's fill source (it stays so) and sets the fill state's colour,
// rectangle and seed point (the rectangle's centre, each coordinate divided
// toward zero) as a bucket fill does.
void prepare_effect_fill(int16_t fill_with, uint32_t colour, const Rect& r);
// Each fills rectangle `r` (target coordinates, held to the target and the
// canvas) of `target`, the main canvas or one of its layers, from the current
// fill source at `opacity` (0..1). They save no undo, preview nothing and
// redraw nothing: the effects framework does that. False when the source
// cannot be had or started, or a row could not be read or written.
// Through the selection mask.
bool effect_fill_frisket(Picture::picture* target, const Rect& r, double opacity);
// Uniformly over the rectangle.
bool effect_fill_selection(Picture::picture* target, const Rect& r, double opacity);
// The source's luminance into the current channel (the rectangle moved onto
// the canvas), else into the target's transparency byte; with
// `obey_selection` what the selection protects keeps its old values.
bool effect_fill_mask(Picture::picture* target, const Rect& r, double opacity, bool obey_selection);

// Makes the fill-source menu items and the fill's script
// handlers reachable; registers the document's self-fill.
void attach_fill();

} // namespace Zantiq::Orvella::CanvasEdit
