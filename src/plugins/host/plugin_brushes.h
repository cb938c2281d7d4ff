// Plug-in brushes on the host side: which registered plug-in brush the
// current brush definition selects, the one plug-in brush kept locked while
// it is the active brush, its options, and the settings it keeps in brush
// variants (and those a variant keeps for a plug-in layer kind).
#pragma once

#include "brush/engine/brush_forward.h"
#include "brushdef/brushdef_forward.h"

#include <string_view>

namespace Zantiq::Orvella::Plugins::Host {

struct AI_plugin_instance;

// The active plug-in brush, or null. Only this one is locked.
AI_plugin_instance* plugin_brush_pcp();
// The active plug-in brush becomes the one the owner's brush selects: by its
// method type (100 and up) first, else by its stroke type (10 and up). The
// old one is unlocked (the stroke procedures it put into the owner's engine
// removed) and the new one locked when they differ.
void update_plugin_brushes(Brush::IActiveBrushOwner& owner);
// The method brush of that identifier becomes the method of the owner's
// brush and the active plug-in brush; false (nothing changed) for none or a
// stroke brush.
bool set_plugin_brush_by_identifier(Brush::IActiveBrushOwner& owner, std::string_view identifier);
// Whether `brush` uses a plug-in brush and one is active.
bool plugin_brush_is_active(const Brush::ActiveBrush& brush);
bool plugin_brush_is_loaded(std::string_view identifier);
bool plugin_brush_options();
bool plugin_brush_has_options();
bool plugin_brush_is_used(const BrushDef::BrushDefinition* definition);
// Re-binds the definition's plug-in method or stroke type to the menu number
// the brush of that identifier has now; true when it did.
bool set_brush_type(std::string_view identifier, BrushDef::BrushDefinition* definition);
// Stores the active plug-in brush's identifier and settings into a
// definition, or hands a definition's settings to it, when `brush` uses it.
void plugin_brush_variant_save(const Brush::ActiveBrush& brush, BrushDef::BrushDefinition& definition);
void plugin_brush_variant_load(const Brush::ActiveBrush& brush, const BrushDef::BrushDefinition& definition);
void pf_variant_load(const BrushDef::BrushDefinition& definition);

// Registers the plug-in brushes for the brush definition and libraries.
void register_plugin_brushes();

} // namespace Zantiq::Orvella::Plugins::Host
