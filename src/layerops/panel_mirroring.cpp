// Panel operations for shapes, layer masks and thumbnails.
#include "layerops/panel_mirroring.h"

#include <algorithm>

#include "picture/canvas.h"
#include "picture/masks_neighbour.h"
#include "platform/classic/quickdraw.h"

namespace Zantiq::Orvella::LayerOps {
using DataBinding::ILayerListItem;

// The shape is made first, then linked and wrapped. mResult is set only at the very end, so after
// any early return the conversion to a shape pointer gives null.
OperationChangeDescription CreateRawShape::operator()(LayersDataSource* source) {
    if (mCanvas == nullptr) return {};
    Picture::shape* made = ShapeMaker::get().make_shape(mCanvas, mBounds, mKind, mPoints, mFlags);
    if (made == nullptr) return {};
    // The top of the stacking order is the end of the list.
    insqueue(mCanvas->children.prev, &made->link);
    DataBinding::LayerListItem* item = Panel().WrapperForCruiser(made);
    // Without a panel item the link is taken back and both pointers are nulled, so the shape is in
    // no list, just as the maker delivered it.
    if (item == nullptr) {
        Utility::remqueue(&made->link);
        made->link.next = made->link.prev = nullptr;
        return {};
    }
    item->SetDataSource(source);
    mResult = made;
    // The end of the list is the top of the stack, which is reported as index 0.
    return {Layers::kOperationDone, Layers::kChangeInserted, static_cast<ILayerListItem*>(item), 0ul};
}

OperationChangeDescription LayerMaskOperation::operator()(LayersDataSource*) {
    ILayerListItem* item = mItem ? Panel().WrapperForExistingCruiser(mItem) : nullptr;
    Layers::OperationResult result = Layers::kOperationNothingDone;
    switch (mAction) {
    case MaskAction::create:
        if (mItem == nullptr) break;
        // The cached mask is dropped before the check for an existing mask, so this happens even
        // when the result is "nothing done".
        mItem->cache_dirty = true;
        mItem->lm_cache = nullptr;
        if (mItem->mask == nullptr) {
            // The new mask covers both rectangles: rows 0 to 10 and 5 to 20 give 0 to 20.
            const Rect both = UnitedRects(mFirst, mSecond);
            if (LayerMaskMaker::get().create_layer_mask(mItem, both, mFill)) result = Layers::kOperationDone;
        }
        break;
    case MaskAction::remove:
        if (mCanvas == nullptr || mItem == nullptr || mItem->mask == nullptr) break;
        // Must run while the layer still holds its mask, because only the canvas and the layer are
        // passed.
        LayerMaskMaker::get().mask_leaving(mCanvas, mItem);
        mDetached = mItem->mask;
        mItem->mask = nullptr;
        mCanvas->Invalidate();
        mCanvas->changes = true;
        Registered<Picture::IMasks>::get().mask_list_reset();
        result = Layers::kOperationDone;
        break;
    case MaskAction::report:
        result = Layers::kOperationDone;
        break;
    }
    // Every action ends here, so a refused one still names its item. The last value is true only
    // for a create.
    return {result, Layers::kChangeLayerMask, item, mAction == MaskAction::create};
}

OperationChangeDescription InvalidateThumbnail::operator()(LayersDataSource*) {
    ILayerListItem* item = mItem ? Panel().WrapperForExistingCruiser(mItem) : nullptr;
    return {Layers::kOperationDone, Layers::kChangeThumbnail, item, mMask};
}

LayerOperationsDispatcher::LayerOperationsDispatcher()
    : mLayerMaskMenu(kLayerMaskMenuEvent, this, &LayerOperationsDispatcher::OnLayerMaskContextMenu) {}

void LayerOperationsDispatcher::OnLayerMaskContextMenu(const DataBinding::IEventSender* sender,
                                                       const DataBinding::IEventArguments*) {
    (void)LayerMaskMaker::get().show_layer_mask_menu(sender);
}

} // namespace Zantiq::Orvella::LayerOps
