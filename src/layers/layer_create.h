// Creating layers and giving them their numbered default names, group bounds
// and group moves, and whether an item lets what lies below show through.
#pragma once

#include <string>

#include "picture/picture.h"
#include "picture/picture_forward.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Layers {

class LayersModel;

// The maker of watercolour layers (the wet-media area); without it no
// watercolour layer can be made.
class IWaterColorLayers {
public:
    virtual ~IWaterColorLayers() = default;
    // A new dry watercolour layer over `r` (canvas pixels), in no list.
    virtual Picture::layer* make(Picture::canvas*, const Rect&) { return nullptr; }
};
using WaterColorLayers = Registered<IWaterColorLayers>;

// The maker of liquid-ink layers (the wet-media area); without it no
// liquid-ink layer can be copied.
class ILiquidInkLayerMaker {
public:
    virtual ~ILiquidInkLayerMaker() = default;
    // A new liquid-ink layer without ink over `r` (canvas pixels), in no list.
    virtual Picture::layer* make(Picture::canvas*, const Rect&) { return nullptr; }
    // A copy takes the source layer's own settings (threshold, relief, light).
    virtual void copy_settings(const Picture::layer& /*from*/, Picture::layer& /*to*/) {}
};
using LiquidInkLayerMaker = Registered<ILiquidInkLayerMaker>;

// The text area moves a text layer's text; its bounds follow the laid-out
// text. Without it a text layer's bounds move alone.
class ITextLayerMoves {
public:
    virtual ~ITextLayerMoves() = default;
    // Moves the text by whole pixels and bounds the layer again; false when
    // the layer has no text to move.
    virtual bool translate_text(Picture::text_cruiser*, short /*dh*/, short /*dv*/) { return false; }
};
using TextLayerMoves = Registered<ITextLayerMoves>;

// ---- names
// The template with every "%d" replaced by one more than the highest number
// that the names of the items inside `scope` (at any depth) carry between the
// template's text before and after its first "%d"; with a null scope the
// number is 1. A template without "%d" is returned as it is. For a document
// the number is the highest it keeps for the template (Picture::canvas::
// numbered_names): the highest its names held when the template was first
// asked for, raised by every name given or noted since, and not lowered when
// a layer goes, so that naming N layers reads each name once, not N times.
std::string next_numbered_name(Picture::cruiser_group* scope, const std::string& name_template);
// The same into `out`; `out` is left alone for a template without "%d". The
// document keeps the number given.
void set_cruiser_name_to_highest_number(Picture::cruiser_group* scope, const TKvoStringUTF8& base,
                                        TKvoStringUTF8& out);
// A layer of document `c` took `name` other than by its template (read from
// a file, typed, pasted): the document's kept numbers rise to the number it
// carries.
void note_layer_name(Picture::canvas* c, const TKvoStringUTF8& name);
// A new image, watercolour or liquid-ink layer takes its default numbered name
// from the program's string list (entries 239, 631, 624 of list 1). Not
// `kept`, the name stands until the layer's own is read, and the document's
// number does not rise by it (the reader notes the name that stays).
void name_this_layer(Picture::cruiser* item, Picture::canvas* c, bool kept = true);

// ---- bounds
// A group's bounds become the union of its members' (recomputed first for
// nested containers); an image layer holding members only grows to include
// them; a whole picture and an empty group keep theirs.
void compute_group_rect(Picture::cruiser_group* group);
// Moves an item and everything inside it; image layers keep their border,
// a text layer's text moves with it.
void translate_group(Picture::cruiser* item, short dh, short dv);
bool cruiser_has_transparency(Picture::cruiser* item);
// More than one listed item selected; a selected group at the top level.
bool group_legal();
bool ungroup_legal();

// ---- creating
struct new_layer_options {
    bool watercolor = false;
    bool respect_order = false; // above the current layer instead of on top
    unsigned int fill = 0xFF000000u;
    bool select = true;
    bool undoable = true;
    bool name_it = true;
    bool exact_bounds = false;
    int offset_h = 0, offset_v = 0;
    bool record = false; // with undoable: record the create_floater token
};
// A new layer over the rectangle (canvas pixels), placed in the layer tree,
// named, selected and recorded for undo as asked; null when it can't be made
// (nothing is inserted then and no undo step is opened). A watercolour layer
// is made by the wet-media area that registers IWaterColorLayers.
Picture::cruiser* create_floater(LayersModel& model, Picture::canvas* c, int x, int y, int width, int height,
                        const new_layer_options& options);
// Places a layer made elsewhere in the tree as create_floater places its own:
// named, recorded for undo and selected as the options ask. False, with the
// layer disposed of, when the undo step can't be opened.
bool insert_floater(LayersModel& model, Picture::canvas* c, Picture::layer* l, const new_layer_options& options);
// An empty image layer over the whole canvas (or the current layer's
// selection rectangle) on the main canvas, as the New Layer command makes it,
// recorded as a create_floater token; alert 590 and null when it can't be
// made.
Picture::cruiser* do_new_floater(LayersModel& model, bool respect_order, bool watercolor = false);

} // namespace Zantiq::Orvella::Layers
