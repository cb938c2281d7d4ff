// Digital watercolour wet paint: the state a picture carries while its wet
// plane holds paint not yet dried into its pixels, the marker plane that is
// baked at the end of every marker stroke, the compositing of wet paint over
// pixels, drying, the settled marks, and the diffusion that spreads wet paint.
//
// A wet-plane word is 0 where there is no paint. Otherwise bits 0-23 are the
// blue, green and red the paint shows over white (subtractive), bit 25 is the
// settled bit (a settled pixel gives no paint when diffusing) and bit 30 marks
// paint that the diffusion has moved (the spreading front).
//
// Compositing model (wet_paint::applyWetPaint and applyWetPaintLayer, in the
// brush library's namespace): the paint is a glaze. Each channel's absorption (ColorConverter's table A) is
// added to the absorption of the pixel under it and turned back through the
// density table D. The float argument is the wet-fringe strength: paint with
// the front bit absorbs (1 + fringe / 4) times its own absorption, so moved
// paint dries with darker edges; 0 (as for markers) composes plain glaze. The
// layer form treats a pixel's top byte as its transparency (255 clear): the
// colour is first seen over white, and the paint makes the pixel as opaque as
// its darkest channel is strong.
#pragma once

#include "picture/paint_surface.h"

#include <cstdint>

#include "brush/engine/brush_forward.h"
#include "brushdef/brushdef_forward.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Brush {

namespace wet_paint {

// The settled bit and the mark the diffusion gives every word it writes.
constexpr uint32_t kSettled = 0x02000000u;
constexpr uint32_t kFront = 0x40000000u;
constexpr uint32_t kDiffused = 0x41000000u;
constexpr int kTile = 240;
// The undo code every caller gives the wet state.
constexpr int16_t kUndoCode = 153;

// The wet-paint span composed over a pixel span in place (canvas form and
// layer form). A null or zero wet word leaves its pixel as it is. False when
// the colour-mix tables cannot be had (pixels unchanged).
bool applyWetPaint(uint32_t* pixels, const uint32_t* wet, int count, float fringe);
bool applyWetPaintLayer(uint32_t* pixels, const uint32_t* wet, int count, float fringe);

// The same step with the display's arguments (16.16 fringe), for the
// display composition's wet-paint step.
void apply_wet_paint_row(bool layer, uint32_t* pixels, const uint32_t* wet, int count, int fringe);

// What the diffusion of wet paint asks of the program: the paper grain and
// the undo of the rectangle it changes. The headless default gives flat
// grain and uses the picture model's undo directly.
class IWetDiffusionHost {
public:
    virtual ~IWetDiffusionHost() = default;
    // The paper grain of one document row for `count` columns from
    // `column`: the diffusion passes its picture's rows and columns moved by
    // the picture's origin. They may lie outside the picture.
    virtual void paper_grain(int row, int column, int count, uint8_t* out);
    // Opens and closes an undo entry saving a rectangle of the canvas or of
    // one of its layers.
    virtual bool save(Picture::canvas* c, Picture::picture* p, Rect* r, int16_t code);
    virtual void done();
};
using WetDiffusionHost = Registered<IWetDiffusionHost>;

} // namespace wet_paint

// The process-wide 16.16 wet-fringe setting passed to every compositing and
// drying call of wet paint (markers always use 0).
extern int global_wet_fringe;
// Process-wide diffusion factor: a transfer moves (difference x 6) >> 4.
extern int16_t diff_factor;

class DigitalWet {
public:
    // Stores the undo code, then makes sure the picture has the plane the
    // method (the variant's pen type) paints (wet plane for watercolour or
    // with `force_wet`, else the marker plane) and scans the wet plane when
    // one is in use.
    DigitalWet(Zantiq::Orvella::Picture::picture* p, int16_t code, bool force_wet, int method);
    DigitalWet(const DigitalWet&) = default;
    DigitalWet& operator=(const DigitalWet&) = default;
    ~DigitalWet() = default;

    // Re-creates the marker plane (marker methods) and/or the wet plane
    // (watercolour methods, or `force_wet`); the wet rectangle is cleared.
    int CreateWetDB(Zantiq::Orvella::Picture::picture* p, bool force_wet, int method);
    bool AllDry() const { return is_dry; }
    Rect* GetWetRect() { return &wet_bounds; }
    // Rescans the wet plane for the rectangle holding paint (bottom and right
    // are the last wet row and column themselves).
    void SetWetRect(Zantiq::Orvella::Picture::picture* p);
    void Translate(int dh, int dv);

    // The compositing step with a 16.16 fringe.
    static void ApplyWetPaint(uint32_t* pixels, uint32_t* wet, int count, int opacity);
    static void ApplyWetPaintLayer(uint32_t* pixels, uint32_t* wet, int count, int opacity);

    // Bakes the wet plane into the pixels and empties it.
    void DryAll(Zantiq::Orvella::Picture::picture* p, int opacity);
    // Bakes the marker plane into the pixels (no fringe) and empties it.
    void DryMarker(Zantiq::Orvella::Picture::picture* p);
    // Every 0 word of the database's tiles becomes 0x00FFFFFF.
    static void ActivateTransparency(Zantiq::Orvella::Picture::picture* p, Zantiq::Orvella::Picture::picture_database& db);
    // Clears (Mark) or sets (Restore) the settled bit of every wet word of the
    // wet-plane tiles a rectangle touches.
    static void MarkWetMask(Zantiq::Orvella::Picture::picture* p, const Rect* r);
    static void RestoreWetMask(Zantiq::Orvella::Picture::picture* p, const Rect* r);

    static void normalize_outside_data(uint32_t* span, int16_t count);
    // Row spans with the edge pixels repeated outside the picture (the row is
    // clamped); the put form writes only the part inside the picture.
    static void xpb_get_wet(Zantiq::Orvella::Picture::picture* p, int16_t row, int16_t column, int16_t count, uint32_t* out);
    static void xpb_get(Zantiq::Orvella::Picture::picture* p, int16_t row, int16_t column, int16_t count, uint32_t* out);
    // The put form answers whether the part inside the picture was written.
    static Zantiq::Orvella::Picture::pixel_status xpb_put(Zantiq::Orvella::Picture::picture* p, int16_t row, int16_t column, int16_t count, const uint32_t* in);

    // Stroke-end diffusion over the stroke's rectangle (or the whole picture
    // without `use_rect`), as many passes as variant `brush` diffuses after
    // a stroke, then the touched tiles settled.
    void ApplyEffects(const BrushDef::BrushDefinition& brush, Zantiq::Orvella::Picture::picture* p, Zantiq::Orvella::Picture::canvas* c, const Rect& r,
                      bool diffuse, bool use_rect);
    // The diffuse command with variant `brush`: the whole picture unsettled,
    // diffused as one undo step, and settled again.
    void PostDiffuse(const BrushDef::BrushDefinition& brush, Zantiq::Orvella::Picture::picture* p, Zantiq::Orvella::Picture::canvas* c);
    // `passes` passes over r, which comes back grown by 2 x passes and
    // clipped to the picture. False when buffers could not be had.
    bool wet_diffuse(Zantiq::Orvella::Picture::picture* p, Zantiq::Orvella::Picture::canvas* c, Rect* r, int16_t passes, bool no_undo);

    bool diffuse_pending = false;
    bool is_dry = true;
    int16_t undo_code = Zantiq::Orvella::Brush::wet_paint::kUndoCode;
    Rect wet_bounds = {0, 0, 0, 0};

private:
    static void SetSettled(Zantiq::Orvella::Picture::picture* p, const Rect* r, bool settled);
};

// The engine's slots: makes (or re-makes) the plane a wet method paints, and
// bakes the marker plane at a marker stroke's end.
void prepare_digital_wet(Zantiq::Orvella::Picture::picture* target, int method);
void dry_digital_wet_marker(Zantiq::Orvella::Picture::picture* target);
// Installs both into the stroke services, and puts the wet-paint display in
// front of the document display registered so far.
void install_digital_wet_services(Zantiq::Orvella::Brush::brush_engine& e);

// The document display's wet-paint step forwarded to the compositing model
// above: a picture's undried wet rectangle comes from its DigitalWet state,
// each wet (or marker) row is composed by apply_wet_paint_row, and the fringe
// is global_wet_fringe. Everything else the display asks goes to the display
// that was registered before it (or the headless default).
void install_wet_paint_display(Zantiq::Orvella::Brush::brush_engine& engine);

} // namespace Zantiq::Orvella::Brush
