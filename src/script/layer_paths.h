// Selecting layers by a recorded layer path: "/", list positions separated
// by ",", and after a position optionally "/" and a path inside the layer
// group at that position. Positions count a layer list from its last element
// towards its first, 1, 2, 3, ..., except that the first element is 0.
#pragma once

#include "platform/core/registered.h"

#include <string>

namespace Zantiq::Orvella::Script {

// What selecting by layer path needs of the document's layers. A layer is an
// opaque handle; null as a group names the document's own layer list. The
// default answers as a program without a document: every list is empty.
class IScriptLayers {
public:
    using layer = const void*;
    virtual ~IScriptLayers() = default;
    virtual bool HasCurrentLayer() { return false; }
    // Redraws the document's selection rectangle.
    virtual void InvalidateSelection() {}
    // No current floating layer and no selected layers.
    virtual void DeselectAll() {}
    // Elements of a list, first to last.
    virtual int Count(layer /*group*/) { return 0; }
    virtual layer At(layer /*group*/, int /*index*/) { return nullptr; }
    virtual bool IsGroup(layer) { return false; }
    virtual void OpenGroup(layer) {}
    virtual bool HasCurrentFloating() { return false; }
    // Makes the layer current; when its item-mask flag is set its protect and
    // inverted values become the document's current item-mask values first.
    virtual void MakeCurrent(layer) {}
    virtual void Select(layer) {}
    // Resets the mask list and the floater state after a selection by path.
    virtual void ResetMasksAndFloaters() {}
};

// Registered by the library that implements it; tests register their own.
using ScriptLayersSlot = Registered<IScriptLayers>;
IScriptLayers& ScriptLayers();

// The list index named by a position in a list of `count` elements, or -1.
int layer_position_index(int count, long position);

} // namespace Zantiq::Orvella::Script

// Deselects, then selects the layers the path names; true on success. The
// empty path selects nothing and succeeds.
bool set_float_path(const std::string& path);
// The same inside a group, for the rest of a path (starting at its "/").
bool float_select_path(Zantiq::Orvella::Script::IScriptLayers::layer group, const std::string& rest);
