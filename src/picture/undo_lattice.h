// The lattice watercolour engine and the current brush as undo sees them.
// A lattice stroke changes the engine's own databases (three of water, two
// pairs of pigment, two pairs of oil) and its wet-oil layer besides the
// layer's planes; its undo entry saves them by area or on first touch, and
// undo and redo exchange them back. The engine and the brush library register
// their implementations; without them no brush is a lattice brush and the
// engine has no databases, so entries save and exchange only the planes.
#pragma once

#include <cstdint>

#include "picture/database_handle.h"

namespace Zantiq::Orvella::Picture {

class canvas;
class layer;
class picture;
class undo_stack_entry;

// The process-wide lattice watercolour engine.
class ILatticeWatercolor {
public:
    virtual ~ILatticeWatercolor() = default;
    // Whether the current stroke created the wet-oil layer.
    virtual bool IsNewOilLayer() { return false; }
    // Settles the running simulation into its layer.
    virtual void Finalize(bool, bool /*render*/) {}
    virtual bool DatabasesAreCreated() { return false; }
    // Whether the engine's databases exist for a layer of this size.
    virtual bool IsReady(int /*width*/, int /*height*/, bool) { return false; }
    // The engine's databases: water 0 to 2, pigment 0 to 3 and oil 0 to 3
    // (two pairs each); null when it has none.
    virtual picture_database* water_database(int /*index*/) { return nullptr; }
    virtual picture_database* pigment_database(int /*index*/) { return nullptr; }
    virtual picture_database* oil_database(int /*index*/) { return nullptr; }
    // The picture the engine's wet oil was lifted from (whose pixels the
    // oil is rendered into), or null.
    virtual picture* wet_oil_layer() { return nullptr; }
    // After an undo: removes the wet layer that the undone stroke created.
    virtual void UndoTempWCLayer() {}
    // Reset the engine's watercolour or oil state after its databases were
    // exchanged.
    virtual void UndoWCReset() {}
    virtual void UndoOilReset() {}
    // After undo or redo exchanged the planes of a watercolour layer that
    // the classic simulation paints: its wet state follows its water again.
    virtual void UndoWetState(layer*) {}
    // water_color_layer::Create: a new watercolour layer of the canvas (with
    // `oil`, the engine's wet-oil layer, shaped after `model`), made current;
    // null when it cannot be made.
    virtual layer* create_water_color_layer(canvas*, bool, bool /*oil*/, picture* /*model*/) {
        return nullptr;
    }
};

// The current brush definition.
class ILatticeBrush {
public:
    virtual ~ILatticeBrush() = default;
    // BrushDefinition::is_LBM_watercolor of the current brush.
    virtual bool is_LBM_watercolor() { return false; }
    virtual int32_t dab_type() { return 0; }
    // The brush method ("pen-type").
    virtual int16_t method() { return 0; }
};

// Finalises the engine (Finalize(true, false)).
void lattice_finalize();

// Whether the current brush paints wet oil with the engine: dab type below 6
// or 48, 49, 50 or 52, with method 30.
bool lattice_oil_brush();

// Gives a layer entry that is opened for a lattice stroke its lattice
// databases, at the layer's size, when the current brush is a lattice brush
// and the entry saves the layer's planes (not a mask); sets the lbm flags.
// False when a database could not be made.
bool init_lattice_databases(undo_stack_entry* entry, canvas* c, layer* l, bool mask);

// Saves the tile range (rows top..bottom, columns left..right) of the
// engine's databases and of the target's planes into a lattice entry, as the
// entry's flags say. False when a tile could not be saved.
bool save_lattice_pixels(undo_stack_entry* entry, picture* target, int top, int left, int bottom,
                         int right);

// What follows the exchange of a pixel entry: after undoing the stroke that
// made the wet-oil layer, the engine removes it; otherwise the engine is
// finalised when the exchange asked for it, at once or, with
// `deferred_finalize`, by the caller (a group, once after its members).
void lattice_after_exchange(const undo_stack_entry* entry, bool undoing, bool finalize,
                            bool* deferred_finalize);

} // namespace Zantiq::Orvella::Picture
