// Plug-in layers on the host side: the lens layers' interest and pending
// rectangles, marking what changed behind a layer, and rendering the lens
// layers again before the display composites.
#pragma once

#include <cstdint>

#include "platform/classic/mac_types.h"

class canvas;
class cruiser;
class cruiser_group;
class cruiser_plugin;

namespace Zantiq::Orvella::PluginHost {

struct AI_plugin_instance;

// The registry's record of the kind that made a plug-in layer; null when the
// registry holds none (a layer naming anything else reaches no plug-in).
AI_plugin_instance* kind_record_of(cruiser_plugin* layer);
// Sends "Plugin Floater Render" for an area in the layer's coordinates to the
// plug-in that made the layer.
void pf_render(cruiser_plugin* layer, Rect* area);

// Makes `layer` a lens layer: it is counted, and its interest rectangle
// starts as the whole layer (its bounds in its own coordinates). A layer
// without the lens flag is left alone. Forgotten when the layer is destroyed.
void adopt_lens_layer(cruiser_plugin* layer);
// The number of live lens layers.
int lens_count();
// The area beneath a lens layer its rendering depends on, and the part of it
// still to render; layer coordinates. Empty for a layer that is no lens.
Rect lens_interest(const cruiser_plugin* layer);
void set_lens_interest(cruiser_plugin* layer, const Rect& interest);
Rect lens_pending(const cruiser_plugin* layer);

// Marks `area` (canvas coordinates; the layer's bounds when null, else the
// whole canvas) changed for every visible lens layer above `layer` (from the
// bottom when null; the layer itself only with `include_layer`). Each lens
// whose interest meets the area is asked which part of it to render again;
// that part becomes pending and the area grows by it for the lenses above.
// Returns the grown area.
Rect inval_back(canvas* document, cruiser* layer, const Rect* area, bool include_layer);

// A copy of a plug-in layer: its pixels, base picture, settings and private
// data of its own, the same kind record, and for a lens a whole-layer render
// pending. Null when the pixels could not be copied (nothing is left over).
cruiser_plugin* pf_copy(cruiser_plugin* layer);
// Lets layer duplication copy plug-in layers through pf_copy; the other
// kinds go on to the copier registered before. Once per run.
void register_plugin_layer_copies();

// The offset of a layer drag in progress; zero when none.
void set_drag_delta(int16_t dh, int16_t dv);
// Renders the pending part of every lens layer in `group`, bottom to top and
// into sub-groups; while dragging, a moved (or selected) lens renders whole
// at its dragged place. `area` (canvas coordinates) grows by what rendered.
void pf_update_lens(cruiser_group* group, Rect* area, bool moving);

} // namespace Zantiq::Orvella::PluginHost
