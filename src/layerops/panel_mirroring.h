// Panel operations for changes made by the shapes and masks areas: a new
// shape layer made and shown on top (CreateRawShape), a layer mask created or
// taken off a layer (LayerMaskOperation), and a layer's thumbnail reported
// stale (InvalidateThumbnail). The shapes and masks areas make and own their
// objects; they reach these operations through the registered interfaces
// below, and until they exist nothing is made.
#pragma once

#include <cstdint>

#include "layerops/layer_operation.h"
#include "platform/binding/data_binding_events.h"
#include "platform/core/registered.h"

struct mask_entry;

namespace Zantiq::Orvella::LayerOps {

// The shapes area's maker of shape layers (in no list).
class IShapeMaker {
public:
    virtual ~IShapeMaker() = default;
    virtual Picture::shape* make_shape(Picture::canvas*, const Rect*, int16_t /*kind*/, uint64_t /*points*/, int16_t /*flags*/) {
        return nullptr;
    }
};
using ShapeMaker = Registered<IShapeMaker>;

// The masks area: a new layer mask over a rectangle filled with a value, and
// the canvas's channel selection moved off a mask that leaves.
class ILayerMaskMaker {
public:
    virtual ~ILayerMaskMaker() = default;
    virtual bool create_layer_mask(Picture::cruiser*, const Rect&, uint8_t /*fill*/) { return false; }
    virtual void mask_leaving(Picture::canvas*, Picture::cruiser*) {}
    // A layer's layer mask loaded into the canvas selection by a combination
    // mode; false when nothing was loaded.
    virtual bool load_mask_to_selection(Picture::canvas*, Picture::cruiser*, short /*mode*/) { return false; }
    // The canvas's layer-mask channel: the first entry of its channel list
    // that is a layer mask; null when it has none (headless: never one).
    virtual mask_entry* layer_mask_channel(Picture::canvas*) { return nullptr; }
    // Shows the layers panel's layer-mask context menu for the panel item
    // that asked; false when no menu was shown (headless: none).
    virtual bool show_layer_mask_menu(const DataBinding::IEventSender*) { return false; }
    // While the current layer's mask is the current channel, Delete Layer
    // deletes that mask instead (undoably): true when it did. Headless: no
    // channel is ever current, so never.
    virtual bool delete_current_layer_mask(Picture::canvas*) { return false; }
};

// The layer operations' named events: "onLayerMaskMenu", which the layers
// panel sends for a right-click on a layer mask, shows the masks area's
// context menu. Made with the other layer operations and kept for the
// program's life.
class LayerOperationsDispatcher {
public:
    static constexpr const char* kLayerMaskMenuEvent = "onLayerMaskMenu";
    LayerOperationsDispatcher();
    LayerOperationsDispatcher(const LayerOperationsDispatcher&) = delete;
    LayerOperationsDispatcher& operator=(const LayerOperationsDispatcher&) = delete;
    void OnLayerMaskContextMenu(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments*);

private:
    DataBinding::EventHandler<LayerOperationsDispatcher> mLayerMaskMenu;
};
using LayerMaskMaker = Registered<ILayerMaskMaker>;

class CreateRawShape : public BaseLayerOperation {
public:
    CreateRawShape(Picture::canvas* c, const Rect* bounds, int16_t kind, uint64_t points, int16_t flags = -1)
        : BaseLayerOperation(c), mBounds(bounds), mKind(kind), mPoints(points), mFlags(flags) {}
    OperationChangeDescription operator()(LayersDataSource* source) override;
    operator Picture::shape*() const { return mResult; }

private:
    const Rect* mBounds;
    int16_t mKind;
    uint64_t mPoints;
    int16_t mFlags;
    Picture::shape* mResult = nullptr;
};

enum class MaskAction : uint8_t { create = 0, remove = 1, report = 2 };

class LayerMaskOperation : public BaseLayerOperation {
public:
    LayerMaskOperation(Picture::canvas* c, Picture::cruiser* item, const Rect& first, const Rect& second, uint8_t fill,
                       MaskAction action)
        : BaseLayerOperation(c), mItem(item), mFirst(first), mSecond(second), mFill(fill), mAction(action) {}
    OperationChangeDescription operator()(LayersDataSource* source) override;
    // The mask taken off by a removal; the caller keeps it (for undo).
    layer_mask* detached() const { return mDetached; }

private:
    Picture::cruiser* mItem;
    Rect mFirst, mSecond;
    uint8_t mFill;
    MaskAction mAction;
    layer_mask* mDetached = nullptr;
};

class InvalidateThumbnail : public BaseLayerOperation {
public:
    InvalidateThumbnail(Picture::canvas* c, Picture::cruiser* item, bool mask) : BaseLayerOperation(c), mItem(item), mMask(mask) {}
    OperationChangeDescription operator()(LayersDataSource* source) override;

private:
    Picture::cruiser* mItem;
    bool mMask;
};

} // namespace Zantiq::Orvella::LayerOps
