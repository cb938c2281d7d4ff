// What the areas that own the layers which are not plain pixels do for the
// layers model: shapes, text and plug-in layers drawn into pixel layers or
// turned into image layers, and the confirmation asked before such layers are
// committed. Each area registers its side at start-up; until one does, its
// layers cannot be rasterised or converted (they are left as they are) and
// nothing is asked.
#pragma once

#include "picture/picture.h"
#include "picture/picture_forward.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Layers {

// The pixel layers a text layer is drawn into; either may be null.
struct text_rendering {
    Picture::layer* text = nullptr;
    Picture::layer* shadow = nullptr;
    bool shadow_behind = false; // the shadow lies under the text
};

class IVectorLayers {
public:
    virtual ~IVectorLayers() = default;
    // A shape's fill and outline as two new scrap layers in no list (either
    // may be null); false when it can't be drawn.
    virtual bool rasterize_shape(Picture::shape*, Picture::layer** fill, Picture::layer** stroke) {
        *fill = *stroke = nullptr;
        return false;
    }
    // How many pixel layers a text layer draws into (0 for empty or invisible
    // text: 1 for the text when its opacity is above 0, 1 for a visible shadow).
    virtual int text_objects(Picture::text_cruiser*) { return 0; }
    // A text layer drawn into new scrap layers named `name`; false when it
    // can't be.
    virtual bool rasterize_text(Picture::text_cruiser*, const TKvoStringUTF8& /*name*/, text_rendering&) {
        return false;
    }
    // Replaces a layer of the owning area in its list by an image layer of the
    // same pixels; false when it can't (the layer then stays as it was).
    virtual bool shape_to_floater(Picture::shape*) { return false; }
    virtual bool plugin_to_floater(Picture::cruiser_plugin*) { return false; }
    virtual bool text_to_layers(Picture::text_cruiser*) { return false; }
    // The outlines of a text layer's characters as shapes added to a group.
    virtual bool generate_text_shapes(Picture::text_cruiser*, Picture::cruiser_group*, Picture::canvas*) { return false; }
};
using VectorLayers = Registered<IVectorLayers>;

// An owner of some of these layers that hands every other call on to the
// owner registered before it (`behind`), or to the headless default.
class ChainedVectorLayers : public IVectorLayers {
public:
    IVectorLayers* behind = nullptr;

    bool rasterize_shape(Picture::shape* s, Picture::layer** fill, Picture::layer** stroke) override {
        return next().rasterize_shape(s, fill, stroke);
    }
    int text_objects(Picture::text_cruiser* t) override { return next().text_objects(t); }
    bool rasterize_text(Picture::text_cruiser* t, const TKvoStringUTF8& name, text_rendering& out) override {
        return next().rasterize_text(t, name, out);
    }
    bool shape_to_floater(Picture::shape* s) override { return next().shape_to_floater(s); }
    bool plugin_to_floater(Picture::cruiser_plugin* p) override { return next().plugin_to_floater(p); }
    bool text_to_layers(Picture::text_cruiser* t) override { return next().text_to_layers(t); }
    bool generate_text_shapes(Picture::text_cruiser* t, Picture::cruiser_group* g, Picture::canvas* c) override {
        return next().generate_text_shapes(t, g, c);
    }

protected:
    IVectorLayers& next() {
        static IVectorLayers headless;
        return behind != nullptr ? *behind : headless;
    }
};

// The confirmation that layers which are not plain pixels will be committed.
class ICommitConfirmation {
public:
    virtual ~ICommitConfirmation() = default;
    // Asks the user; true to go on. Without a window to ask in, the
    // operation goes on as a script or headless run asked for it.
    virtual bool confirm_commit(Picture::cruiser* /*item*/) { return true; }
};
using CommitConfirmation = Registered<ICommitConfirmation>;

// True at once for a null item; otherwise what the user answers.
bool commit_all_dialog(Picture::cruiser* item);

} // namespace Zantiq::Orvella::Layers
