// Composite control updates: the enablers that switch a whole family of
// brush or layer controls on or off at once (each a fixed list of update
// categories), and the rectangle readouts that show the rectangle being
// dragged in the Info palette and the navigator while a tool that edits such
// a rectangle is current.
#pragma once

#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Commands {

// What the enablers and readouts ask of areas not in this library. Default
// (none of them there): no clone type uses four source points, and the
// colour panel, Info palette and navigator are absent.
class IControlGroupNeighbours {
public:
    virtual ~IControlGroupNeighbours() = default;
    // The number of source points of the current clone type.
    virtual short clone_max() { return 0; }
    // The current-colour panel's clone-source colour mode.
    virtual void SetClonesourceColorMode(bool) {}
    // The Info palette's readout rectangle.
    virtual void InfoPal_SetSelRect(const Rect&) {}
    // The navigator's readout rectangle, its width and height recomputed.
    virtual void SetNavigatorRect(const Rect&) {}
};

} // namespace Zantiq::Orvella::Commands

// Each switches its categories, in order, as enable_disable_objects_in_updt_cat
// does (the state is cached, every registered control is told).
void enable_disable_rake_controls(bool enable, bool flag);
void enable_disable_wet_controls(bool enable, bool flag);
// Also "4-Point Tiling", enabled only with a clone type of four source
// points, and the clone-source colour mode.
void enable_disable_clone_controls(bool enable, bool flag);
void enable_disable_bristle_controls(bool enable, bool flag);
void enable_disable_floater_controls(bool enable, bool flag);

// The rectangle goes to the Info palette and the navigator, and the Info
// readout categories are told, only while the current tool edits that kind
// of rectangle: layers (tools 2, 13, 14), selections (4, 5, 9, 10), paths (10).
void update_floater_rect_info(Rect rect, bool flag);
void update_selection_rect_info(Rect rect, bool flag);
void update_path_rect_info(Rect rect, bool flag);
