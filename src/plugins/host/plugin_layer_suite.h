// The plug-in layer suite ("XQZ Plugin Floater Suite"): plug-ins register
// their layer kinds, make plug-in layers and drive them (settings, interest
// rectangle, pixels, base picture, undo, stored defaults). Every layer a
// plug-in hands back is confirmed to be a plug-in layer of the active
// document, and every rectangle, size and length is checked, before use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "picture/picture_forward.h"
#include "platform/core/registered.h"
#include "plugins/host/orvella_plugin.h"
#include "plugins/host/suite_row.h"

namespace Zantiq::Orvella::Plugins::Host {

struct AI_plugin_instance;

const void* xqzFloaterInit();
const void* xqzFloaterInitCFM();

// The suite table's row.
inline constexpr SuiteRow kFloaterSuiteRow{kXqzFloaterSuite, 1, 21, xqzFloaterInit,
                                           xqzFloaterInitCFM};
// The functions in slot order.
const XqzFloaterSuite& floater_suite_functions();

// Files a registered layer kind in menu order: by name, equal names in the
// order they came. Called by the registry for every layer kind.
void add_plugin_floater(AI_plugin_instance* record);
// The menu position of the kind with that identifier; -1 when none.
int getMenuIdByIdentifier(std::string_view identifier);
// The first kind in menu order with that identifier; null when none.
AI_plugin_instance* lookup_plugin_floater(std::string_view identifier);

// The plug-in layer a plug-in named, when it is one of the active
// document's layers; null for anything else (never read through first).
Picture::cruiser_plugin* confirmed_plugin_layer(const void* reference);
// 0 for such a layer, else 'PARM'; no alert.
int32_t is_valid_pfloater(const void* reference);

// Saves the tiles of a picture-change undo record's picture that touch
// `rect` into the record before the plug-in changes them (colour and
// temporary planes). 'DOC?' without a document, 'CANT' without an open undo
// entry, 'PARM' for a record that is not one of that entry's.
int32_t pf_tileundorect(void* record, int16_t plane, const XqzRect* rect);

// The number of plug-in layers made through the suite in this run.
int npfloaters();

// What the suite asks of the parts of the program above plug-in hosting.
// Default (headless): no tool to choose, the canvas size cannot change, no
// selection floats and no layer is committed.
class ILayerSuiteHost {
public:
    virtual ~ILayerSuiteHost() = default;
    // The layer adjuster becomes the current tool (a new layer was made).
    virtual void choose_layer_tool() {}
    // Adds (or, negative, cuts) the amounts on each side of the canvas;
    // false when it cannot.
    virtual bool change_canvas_size(Picture::canvas*, int /*top*/, int /*left*/, int /*bottom*/, int /*right*/) {
        return false;
    }
    // Floats the canvas's selection into a new current layer; null without a
    // selection or when it cannot.
    virtual Picture::layer* float_selection(Picture::canvas*) { return nullptr; }
    // Asks whether to turn a layer that is no image layer into one before a
    // plug-in layer of the kind named `kind` is made from it, and does it on
    // agreement; false when declined or not done.
    virtual bool commit_to_image_layer(Picture::cruiser*, const std::u32string& /*kind*/) { return false; }
};
using LayerSuiteHost = Registered<ILayerSuiteHost>;

} // namespace Zantiq::Orvella::Plugins::Host
