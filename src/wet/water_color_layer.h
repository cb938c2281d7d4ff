// The watercolour layer: a layer whose pixels are rebuilt from the pigment it
// holds. Brushes put water and pigment into its planes; the classic steps or
// the lattice engine move and settle them tick by tick, and the visible image
// is drawn from the settled and the suspended pigment.
//
// Planes: `image` is the picture's pixel plane, `water` its water plane
// (floats), `paper_dye` its depth plane and `sus_dye` its wet plane (three
// 10-bit densities a word: red bits 20-29, green 10-19, blue 0-9).
#pragma once

#include <cstdint>

#include "brushdef/brushdef_forward.h"
#include "picture/layer_bounds.h"
#include "picture/picture.h"
#include "picture/picture_forward.h"
#include "platform/core/registered.h"

// Values of water_color_layer::flow_type.
enum : int32_t {
    kFlowNone = 0,
    kFlowClassic = 1,
    kFlowLatticeWatercolor = 2,
    kFlowLatticeOil = 3,
};

class water_color_layer : public Zantiq::Orvella::Picture::layer {
public:
    water_color_layer();
    // Unlinks the layer from the lattice engine.
    ~water_color_layer() override;

    // A new dry layer over `r` (canvas coordinates; null: the canvas's
    // bounds), linked into no list; null when its planes or buffers can't
    // be had.
    static water_color_layer* Create(Zantiq::Orvella::Picture::canvas* c, const Rect* r);
    // A new dry layer over the canvas grown by kNewLayerMargin on every
    // side (its origin left of and above the canvas's); as Create otherwise.
    static water_color_layer* CreateGrown(Zantiq::Orvella::Picture::canvas* c);
    // Pixels a new layer reaches beyond each side of the canvas, so that
    // paint can flow over the canvas's edges: the least margin a floating
    // layer keeps.
    static constexpr int kNewLayerMargin = Zantiq::Orvella::Picture::kBorderMinimum;
    // A new layer of the canvas placed in its layer tree (above the current
    // layer with `in_layer_order`), named, recorded for undo and made
    // current; null when it can't be made. Wet-oil layers are not made here.
    // `brush` is the brush the layer is made for: a lattice watercolour brush
    // needs the engine ready for the layer, and its delayed diffusion is the
    // layer's.
    static water_color_layer* Create(const Zantiq::Orvella::BrushDef::BrushDefinition& brush, Zantiq::Orvella::Picture::canvas* c, bool in_layer_order, bool wet_oil, Zantiq::Orvella::Picture::picture* owner);
    // A temporary layer over `owner` (null: the current layer, else the
    // canvas) into which the engine lifts the owner's pixels as wet oil;
    // null when there is no owner or the engine is not ready. The layer
    // takes the delayed diffusion of `brush`, the wet-oil brush it is for.
    static water_color_layer* CreateWetOilLayer(const Zantiq::Orvella::BrushDef::BrushDefinition& brush, Zantiq::Orvella::Picture::canvas* c, Zantiq::Orvella::Picture::picture* owner);
    // The picture wet oil is lifted from: `owner` when given, else the
    // current layer (a shape layer is replaced by a new image layer; a
    // plug-in layer gives none).
    static Zantiq::Orvella::Picture::picture* GetOwnerForNewWetOilLayer(Zantiq::Orvella::Picture::canvas* c, Zantiq::Orvella::Picture::picture* owner);
    // The engine ready for the size, and the owner lifted when given.
    bool InitLBM(int width, int height, Zantiq::Orvella::Picture::picture* owner, bool owner_is_canvas);

    // The current layer of the main document, when it is a watercolour layer
    // that is not locked; null otherwise.
    static water_color_layer* current_unlocked();
    // Whole-layer conversions of the current watercolour layer, each one
    // undoable step recorded as its script command: drying adds the
    // suspended pigment of every pixel holding water into its paper pigment
    // and clears the water; wetting lifts all paper pigment into suspension
    // and gives each pixel that had some water by the paper grain and the
    // wetness of `brush`. False (the layer, undo and script untouched) when
    // there is no such layer or its step could not be saved. `brush` is the
    // brush the conversion works for (its image is redrawn as that brush's
    // simulation draws it).
    static bool dry_water_color_layer(const Zantiq::Orvella::BrushDef::BrushDefinition& brush);
    static bool wet_entire_water_color_layer(const Zantiq::Orvella::BrushDef::BrushDefinition& brush);

    // Takes `wet_rect`, `dry` and `flow_type` from the water the layer's
    // water plane holds (as after a document is read or an undo exchanged
    // the planes): the rectangle around every pixel holding water, dry when
    // there is none. A row that cannot be read counts as wet throughout.
    void TakeWetStateFromWater();

    bool init_layers();
    // Rebuilds `image` inside `r` (layer pixels; null: the whole layer);
    // with `touch`, the image tiles under the wet rectangle are saved for
    // undo first. False when a row of the image could not be written (the
    // paint stays in the layer's planes; a later redraw shows it). The
    // lattice engine draws it when `brush` is a lattice brush.
    bool draw_R(const Zantiq::Orvella::BrushDef::BrushDefinition& brush, const Rect* r, bool touch);
    // One tick of the simulation that owns the wet paint, run for `brush`
    // (the settings it flows with, and the simulation it asks for);
    // `changed` gets the area it changed. True when a tick ran.
    bool suspension_loop(const Zantiq::Orvella::BrushDef::BrushDefinition& brush, Rect* changed, bool check_switch);
    // The classic simulation's tick is a deposit step and then a diffusion
    // step (`diffuse_step_small` with the brush's accurate diffusion), each
    // with the settings of `brush`. Each answers false when a tile could not
    // be saved, read or written; the paint of such a row stays as it was and
    // stays wet.
    bool deposit_step(const Zantiq::Orvella::BrushDef::BrushDefinition& brush);
    bool diffuse_step(const Zantiq::Orvella::BrushDef::BrushDefinition& brush);
    bool diffuse_step_small(const Zantiq::Orvella::BrushDef::BrushDefinition& brush);
    // Brings the wind table up to date with `brush`.
    static void use_directional_diffusion_tables(const Zantiq::Orvella::BrushDef::BrushDefinition& brush);
    // The simulation `brush` paints with becomes the layer's.
    void SetFlowType(const Zantiq::Orvella::BrushDef::BrushDefinition& brush);
    // When `brush` asks for another simulation than the one holding the
    // layer's wet paint, that paint is finished first; true when it was.
    bool CheckForWetMediaSwitch(const Zantiq::Orvella::BrushDef::BrushDefinition& brush, bool after_auto_painting);
    void SetAnimationTimer(bool) {}
    void PoseAsFloatingPictureType(bool pose) override;
    bool Commit() override;
    // A row that may start left of the layer or run past its right edge;
    // false when the store could not write it.
    bool put_extended(Zantiq::Orvella::RIP::IPictureDatabase* db, int16_t row, int16_t column, int16_t count,
                      const uint32_t* pixels);

    Zantiq::Orvella::RIP::IPictureDatabase* image() const { return pixel_db.get(); }
    Zantiq::Orvella::RIP::IPictureDatabase* water() const { return water_db.get(); }
    Zantiq::Orvella::RIP::IPictureDatabase* paper_dye() const { return depth_db.get(); }
    Zantiq::Orvella::RIP::IPictureDatabase* sus_dye() const { return wet_db.get(); }

    // Layer-local rectangle of wet paint (empty: top and left 32767,
    // bottom and right -32768).
    Rect wet_rect = {32767, 32767, -32768, -32768};
    uint8_t delayed_diffusion = 0;
    uint8_t is_wet_oil = 0;
    uint32_t last_stroke_ticks = 0;
    // The user has been told that the image could not be redrawn; cleared
    // by the next redraw that succeeds, so one failure is told once.
    bool unrendered_reported = false;
    // The same for a classic tick that could not read or write its rows.
    bool tick_failure_reported = false;
    int32_t flow_type = kFlowNone;
    uint8_t dry = 1;
    uint8_t lattice_unfinalized = 0;

    static const int16_t* atab;
    static const uint8_t* dtab;
};

// The layer as a watercolour layer, or null.
water_color_layer* as_water_color_layer(Zantiq::Orvella::Picture::cruiser* item);
