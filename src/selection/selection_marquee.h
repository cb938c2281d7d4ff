// The marquee of a document's selection (shown, hidden, retraced), the
// position readouts, the presence tests of path selections and current
// layers, how an effect applies to the selection (`selection_effect`), and the
// switch to a selection tool. The path selections, the readouts and the tools
// belong to areas above this one, reached through the two interfaces below.
#pragma once

#include <string>

#include "picture/picture.h"
#include "picture/picture_forward.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Selection {

// The path selections of a picture (the masks area registers them). Until
// it does there are no path selections: the flag that the mask holds
// rendered paths stands for the rendered paths, and none is selected.
class IPathSelections {
public:
    virtual ~IPathSelections() = default;
    // A path selection, or a member of a path-selection group at any depth, is
    // rendered into the mask (selected for editing).
    virtual bool are_rendered_friskets(const Picture::picture* p) { return p != nullptr && p->has_path_selection; }
    virtual bool are_selected_friskets(const Picture::picture*) { return false; }
    // Shows or hides the path selections' hot spots in the document's window.
    virtual void set_frisket_hotspot_display(Picture::canvas*, bool) {}
    // Frees every path selection of a queue, leaving it empty; and makes `to`
    // a deep copy of `from`. Headless no path selection exists, so there is
    // nothing to free or copy.
    virtual void free_frisket_queue(Utility::queue*) {}
    virtual void copy_frisket_queue(Utility::queue* /*from*/, Utility::queue* /*to*/) {}
    // Unlinks and frees every path selection of a queue whose bounds,
    // rounded to whole pixels, do not overlap `r`; how many went.
    virtual int remove_friskets_outside(Utility::queue* /*q*/, const Rect& /*r*/) { return 0; }
};
using PathSelections = Registered<IPathSelections>;

// The window's readouts and menus and the tool framework as the selection
// state reaches them; headless, nothing is shown and no tool is current.
class ISelectionViews {
public:
    virtual ~ISelectionViews() = default;
    // The selection's (or the selected layers') position and size readout;
    // `dragging` while a drag is in progress.
    virtual void update_selection_rect_info(const Rect&, bool /*dragging*/) {}
    virtual void update_floater_rect_info(const Rect&, bool /*dragging*/) {}
    virtual void update_menu_category(short /*category*/, bool /*on*/) {}
    // The current tool's number (-1 for none) and making a tool current.
    virtual int current_tool() { return -1; }
    virtual void set_tool(int) {}
};
using SelectionViews = Registered<ISelectionViews>;

// Tool numbers the selection state knows.
enum : int {
    kToolLayerAdjuster = 2,
    kToolRectSelection = 4,
    kToolOvalSelection = 5,
    kToolLasso = 6,
    kToolPolygonSelection = 7,
    kToolMagicWand = 8,
    kToolPathAdjuster = 10,
};

bool are_rendered_friskets(const Picture::picture* p);
bool are_selected_friskets(const Picture::picture* p);
// A document canvas with a current layer.
bool is_floating(const Picture::canvas* c);

// How an effect applies: through the selection mask (rectangular false), to
// the current layer, to the current channel, with nothing restricting it.
struct selection_effect_target {
    bool rectangular = false;
    bool on_layer = false;
    bool on_channel = false;
    bool whole = false;
};
// Prepares the working rectangle of an effect (`selection_rect`, its form
// relative to the current layer in `effect_rect`, its window form in
// `marquee_rect`) and tells how the effect must be applied. A floating
// selection inside the current image layer is dropped first unless
// `keep_floating`. All false, nothing changed, for a null canvas or one that
// is not a document.
selection_effect_target selection_effect(Picture::canvas* c, bool keep_floating);

// The rectangle the selection readout shows: the rectangle of a rectangle
// selection, the bounds of rendered paths while the selection is active;
// empty otherwise (a pixel selection alone shows nothing).
Rect selection_info_rect(const Picture::canvas* c);
void update_rt_corner_info(bool dragging);
// The readout of the union of the selected layers' rectangles.
void update_layer_corner_info(bool dragging);

// Shows or hides the marquee of a document; the first show traces the whole
// mask, hiding redraws where the marquee was.
void set_marquee_state(Picture::canvas* c, bool show);
// The same, recorded as show_marquee / hide_marquee.
void do_set_marquee_state(Picture::canvas* c, bool show);
// Redraws the window area of the main canvas's selection.
void remove_marquee();
// Redraws the window area of a document's selection, its rectangle and its
// mask's bounds, so that a marquee drawn there goes with the selection.
void erase_marquee(Picture::canvas* c);
// The menu text of the marquee toggle ("Hide Marquee" while it is shown).
std::wstring reset_show_hide_sel_marquee();

// Makes the rectangular selection tool current unless a layer or selection
// tool already is.
void force_floating_tool();

} // namespace Zantiq::Orvella::Selection
