// Plug-in layers on the host side: the lens layers' interest and pending
// rectangles, marking what changed behind a layer, and rendering the lens
// layers again before the display composites.
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "plugins/host/orvella_plugin.h"

namespace Zantiq::Orvella::Plugins::Host {

struct AI_plugin_instance;

// The registry's record of the kind that made a plug-in layer; null when the
// registry holds none (a layer naming anything else reaches no plug-in).
AI_plugin_instance* kind_record_of(Picture::cruiser_plugin* layer);
// Sends "Plugin Floater Render" for an area in the layer's coordinates to the
// plug-in that made the layer.
void pf_render(Picture::cruiser_plugin* layer, Rect* area);

// Takes a plug-in layer that was made, read or copied into the host's care
// (`parent`: its document; the active one when null). A lens is counted and
// its interest rectangle starts as the whole layer (its bounds in its own
// coordinates); a lens or a layer with kPluginHoldsUse holds its module
// loaded (the first hold sends "AI Reload Plug-in"). All of it is given back
// when the layer is destroyed. Adopting a layer again starts it afresh.
void adopt_plugin_layer(Picture::cruiser_plugin* layer, Picture::canvas* parent);
// The same for a layer with the lens flag only; other layers are left alone.
void adopt_lens_layer(Picture::cruiser_plugin* layer);
bool is_adopted(const Picture::cruiser_plugin* layer);
// Gives back what adopting took (the lens count, the module hold) for a
// layer that stops being a plug-in layer without being destroyed.
void forget_plugin_layer(const Picture::cruiser_plugin* layer);
// The document an adopted layer belongs to; null when not adopted.
Picture::canvas* parent_canvas_of(const Picture::cruiser_plugin* layer);
// The number of live lens layers.
int lens_count();
// The area beneath a lens layer its rendering depends on, and the part of it
// still to render; layer coordinates. Empty for a layer that is no lens.
Rect lens_interest(const Picture::cruiser_plugin* layer);
void set_lens_interest(Picture::cruiser_plugin* layer, const Rect& interest);
Rect lens_pending(const Picture::cruiser_plugin* layer);

// Marks `area` (canvas coordinates; the layer's bounds when null, else the
// whole canvas) changed for every visible lens layer above `layer` (from the
// bottom when null; the layer itself only with `include_layer`). Each lens
// whose interest meets the area is asked which part of it to render again;
// that part becomes pending and the area grows by it for the lenses above.
// Returns the grown area.
Rect inval_back(Picture::canvas* document, Picture::cruiser* layer, const Rect* area, bool include_layer);
// The same, then, with `invalidate_window` and an edit area, the grown area
// with 4 pixels more on every side (54 for a layer with a layer mask) is
// invalidated on screen and copied into `out`; `out` is emptied otherwise.
Rect inval_back(Picture::canvas* document, Picture::cruiser* layer, const Rect* area, bool invalidate_window, bool include_layer,
                Rect* out);

// A copy of a plug-in layer: its pixels, base picture, settings and private
// data of its own, the same kind record, and for a lens a whole-layer render
// pending. Null when the pixels could not be copied (nothing is left over).
Picture::cruiser_plugin* pf_copy(Picture::cruiser_plugin* layer);
// Lets layer duplication copy plug-in layers through pf_copy; the other
// kinds go on to the copier registered before. Once per run.
void register_plugin_layer_copies();

// The offset of a layer drag in progress; zero when none.
void set_drag_delta(int16_t dh, int16_t dv);
// Renders the pending part of every lens layer in `group`, bottom to top and
// into sub-groups; while dragging, a moved (or selected) lens renders whole
// at its dragged place. `area` (canvas coordinates) grows by what rendered.
void pf_update_lens(Picture::cruiser_group* group, Rect* area, bool moving);

// Clears the first 40 bytes of a plug-in layer message and names the layer
// in it; 1.
int pf_create_message(Picture::cruiser_plugin* layer, const char* selector, XqzFloaterMessage* message);
// "Plugin Floater Options" to the plug-in of a plug-in layer (nothing for
// any other layer).
void pf_options(Picture::cruiser* layer);
// "AI Lock Plug-in" and "AI Unlock Plug-in" for a layer's plug-in: its
// module stays loaded between them (a stroke on the layer).
void pf_lock(Picture::cruiser_plugin* layer);
void pf_unlock(Picture::cruiser_plugin* layer);
// "Plugin Floater Resize": what was added (negative: cut) on each side.
int pf_resize(Picture::cruiser_plugin* layer, int16_t top, int16_t left, int16_t bottom, int16_t right);
// Gives a layer, and everything inside a group, `document` as its canvas.
void assign_parent_pic(Picture::canvas* document, Picture::cruiser* layer);
// Whether a direct member of the group is a selected plug-in layer.
bool are_plugin_floaters(Picture::cruiser_group* group);
// The menu position of the current plug-in layer kind; -1 when there is
// none (nothing names a current kind yet, so only a kind without a name).
int get_current_pfloater();
// Whether that kind needs a selection (flag bit 0); 0 when there is none.
int cur_pfloater_needs_selection();
// The composite-method item of plug-in layers: the layers model's method.
void pf_set_composite_method(short method);

} // namespace Zantiq::Orvella::Plugins::Host
