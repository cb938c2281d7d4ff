// The ends the plug-in layers' dialogs show on their sliders (the metal,
// liquid lens, brightness and contrast, tear, burn and bevel layers'): each
// dialog states them beside its sources, and a link joined in front of the
// effects' dialog layouts answers them to the layout files' sliders.
#pragma once

namespace Zantiq::Orvella::App {

// Joins the link in front of the registered dialog layouts, after the
// effects registered theirs; joining again changes nothing.
void join_plugin_slider_ends();

} // namespace Zantiq::Orvella::App
