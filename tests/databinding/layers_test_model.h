// A small in-memory layer tree for the layers data source tests: layers and
// groups with the fields the panel reads, the layers model and layer
// services over them, and a stand-in for the layer-operations module that
// answers the data source's nine requests by changing the tree.
#pragma once

#include "databinding/layer_item.h"
#include "databinding/layers_data_source.h"
#include "databinding/layers_model.h"
#include "platform/image/image_buffer.h"
#include "platform/strings/string_conversions.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The test tree's layers stand in for the picture library's own.
namespace Zantiq::Orvella::Picture {

// Declared ahead because cruiser keeps a pointer to its parent group while the group itself
// derives from cruiser.
class cruiser_group;

// A layer of the test tree.
class cruiser {
public:
    // The virtual destructor lets MemoryLayers destroy groups through pointers to cruiser, and
    // makes the type polymorphic, which the dynamic_cast tests for groups throughout rely on.
    virtual ~cruiser() = default;
    std::string name;
    bool wholePicture = false;
    // Nesting level: 1 at the top level, parent's depth plus 1 below it. insert and move keep it
    // in step with parent; code that changes parent directly must do the same.
    int16_t depth = 1;
    bool selected = false;
    bool secondMark = false;
    bool hidden = false;
    bool locked = false;
    bool open = false;
    bool hasMask = false;
    bool maskEnabled = true;
    // Null for a top-level layer. It must name the group whose children list holds this layer,
    // since remove and move use it to find the list to erase from.
    cruiser_group* parent = nullptr;
};

// A group of the test tree; holds its children in order.
class cruiser_group : public cruiser {
public:
    // Pointers only; the layers are owned by MemoryLayers::mOwned.
    std::vector<cruiser*> children;
};

} // namespace Zantiq::Orvella::Picture

namespace Zantiq::Orvella::DataBinding::Testing {

// The tree, the model and the layer services; installs itself while alive.
class MemoryLayers : public ILayerFields, public ILayerItemServices {
public:
    // Both slots point at this object from here on, so one instance should live at a time: the
    // destructor sets them to null whichever instance they hold.
    MemoryLayers() {
        LayerFieldsSlot::set(this);
        LayerItemServices::set(this);
    }
    ~MemoryLayers() override {
        LayerFieldsSlot::set(nullptr);
        LayerItemServices::set(nullptr);
        // Layers go the way the layers model lets them go.
        for (auto& layer : mOwned)
            LayerListItem::LayerGone(layer.get());
    }

    Picture::cruiser* addLayer(const std::string& name, Picture::cruiser_group* parent = nullptr) {
        return insert(std::make_unique<Picture::cruiser>(), name, parent);
    }
    Picture::cruiser_group* addGroup(const std::string& name, Picture::cruiser_group* parent = nullptr) {
        // The static_cast is sound because insert returns the very object it was handed, here a
        // cruiser_group.
        return static_cast<Picture::cruiser_group*>(insert(std::make_unique<Picture::cruiser_group>(), name, parent));
    }

    // Takes the layer (and a group's children) out of the tree and destroys it.
    void remove(Picture::cruiser* layer) {
        if (auto* group = dynamic_cast<Picture::cruiser_group*>(layer)) {
            // Each recursive call erases the child from this same vector through child->parent,
            // which is what ends the loop. A child with a wrong parent would keep it running
            // forever.
            while (!group->children.empty())
                remove(group->children.back());
        }
        std::erase(siblings(layer->parent), layer);
        // The order matters: the layer leaves its sibling list first, LayerGone then gets a
        // pointer that is still valid, and only the erase from mOwned destroys the object.
        LayerListItem::LayerGone(layer);
        std::erase_if(mOwned, [&](const auto& owned) { return owned.get() == layer; });
    }

    // Moves the layer into the group (null: top level) at the index.
    void move(Picture::cruiser* layer, Picture::cruiser_group* destination, unsigned long index) {
        // Erased before inserting, so the index counts positions without the layer. In A, B, C,
        // moving A to index 2 leaves B, C and then gives B, C, A. The destination must not be the
        // layer itself or lie inside it, or setDepth would recurse without end.
        std::erase(siblings(layer->parent), layer);
        std::vector<Picture::cruiser*>& into = siblings(destination);
        // An index past the end is clamped and appends. The explicit size_t lets std::min compare
        // an unsigned long with size(), whose types differ on some platforms.
        into.insert(into.begin() + std::min<std::size_t>(index, into.size()), layer);
        layer->parent = destination;
        // The whole subtree is renumbered: a group dropped into a group of depth 1 becomes 2, and
        // its children 3.
        setDepth(layer, destination ? destination->depth + 1 : 1);
    }

    // Names in tree order, a group before its children.
    std::vector<std::string> order() const {
        std::vector<std::string> names;
        // A std::function rather than auto, because the lambda has to call itself by name; it
        // captures itself and names by reference and is used only within this call. A group G
        // holding A and B, followed by C, gives G, A, B, C.
        std::function<void(const std::vector<Picture::cruiser*>&)> walk =
            [&](const std::vector<Picture::cruiser*>& layers) {
                for (Picture::cruiser* layer : layers) {
                    names.push_back(layer->name);
                    if (auto* group = dynamic_cast<Picture::cruiser_group*>(layer)) walk(group->children);
                }
            };
        walk(mTop);
        return names;
    }

    // Returns a snapshot, so later changes to the layer need a new read. maskEnabled is not part
    // of it and is answered by isLayerMaskDisabled.
    LayerFields readLayer(const Picture::cruiser& layer) const override {
        LayerFields fields;
        fields.name = layer.name;
        fields.wholePicture = layer.wholePicture;
        fields.depth = layer.depth;
        fields.selected = layer.selected;
        fields.secondSelectionMark = layer.secondMark;
        fields.open = layer.open;
        fields.hidden = layer.hidden;
        fields.locked = layer.locked;
        fields.hasMask = layer.hasMask;
        return fields;
    }

    // Gives -1 for null, 2 for a group and 1 for any other layer.
    int getCruiserType(Picture::cruiser* layer) override {
        if (!layer) return -1;
        return dynamic_cast<Picture::cruiser_group*>(layer) ? 2 : 1;
    }
    // All layers share the one preview buffer, and all masks the other, so a returned pointer
    // tells a test which kind of image was asked for but not which layer. The buffers live as long
    // as this object.
    Platform::ImageBuffer* getCruiserPreview(Picture::cruiser* layer) override {
        return layer ? &preview : nullptr;
    }
    Platform::ImageBuffer* getLayerMaskPreview(Picture::cruiser* layer) override {
        return layer && layer->hasMask ? &maskPreview : nullptr;
    }
    bool isLayerMaskFocused(Picture::cruiser* layer) override {
        // The hasMask check comes on top of the pointer match, so a layer set in focusedMask
        // without a mask still reads as not focused.
        return layer && layer->hasMask && layer == focusedMask;
    }
    // Only records the mask flag of each call, in order; the layer is ignored and focusedMask
    // stays as the test set it.
    void setFocusedItem(Picture::cruiser*, bool mask) override { focusCalls.push_back(mask); }
    bool isLayerMaskDisabled(Picture::cruiser* layer) override {
        // A null layer or one without a mask counts as disabled, so false means there is a mask
        // and it is enabled.
        return !layer || !layer->hasMask || !layer->maskEnabled;
    }
    bool isFloatingPicture(Picture::cruiser* layer) override { return layer && layer == floating; }

    Platform::ImageBuffer preview;
    Platform::ImageBuffer maskPreview;
    Picture::cruiser* focusedMask = nullptr;
    Picture::cruiser* floating = nullptr;
    std::vector<bool> focusCalls;

private:
    // Takes ownership and appends the layer as the last child of the parent, or last at the top
    // level when the parent is null. The raw pointer is taken first because made is empty after
    // the move.
    Picture::cruiser* insert(std::unique_ptr<Picture::cruiser> made, const std::string& name, Picture::cruiser_group* parent) {
        Picture::cruiser* layer = made.get();
        layer->name = name;
        layer->parent = parent;
        layer->depth = parent ? parent->depth + 1 : 1;
        siblings(parent).push_back(layer);
        mOwned.push_back(std::move(made));
        return layer;
    }
    // Returns a reference to the live list, so callers edit the tree through it. This is the one
    // place where a null parent is turned into the top level.
    std::vector<Picture::cruiser*>& siblings(Picture::cruiser_group* parent) {
        return parent ? parent->children : mTop;
    }
    static void setDepth(Picture::cruiser* layer, int16_t depth) {
        layer->depth = depth;
        if (auto* group = dynamic_cast<Picture::cruiser_group*>(layer))
            for (Picture::cruiser* child : group->children)
                setDepth(child, int16_t(depth + 1));
    }

    // Owns every layer whatever its nesting, while mTop and the children lists only point to them.
    // A layer leaving the tree for good must go from both, as in remove.
    std::vector<std::unique_ptr<Picture::cruiser>> mOwned;
    std::vector<Picture::cruiser*> mTop;
};

// A layer operation: a call that changes the tree and describes the change.
struct TestOperation {
    // Must be set before the operation is called, as an empty std::function throws. The operations
    // below capture locals by reference, so they are valid only during the call that builds them.
    std::function<Layers::OperationChangeDescription(LayersDataSource*)> run;
    bool allow = true;
    Layers::OperationChangeDescription operator()(LayersDataSource* source) { return run(source); }
    bool allowNotification() const { return allow; }
};

// The layer-operations module in small: wraps layers in items, subscribes to
// the nine requests and carries them out on the tree through
// PerformOperation.
class TestLayerOperations {
public:
    TestLayerOperations(LayersDataSource& source, MemoryLayers& layers)
        : mSource(source), mLayers(layers) {
        using Self = TestLayerOperations;
        // Pairs each request event with the member that carries it out; supporting another request
        // takes one more row and a handler of the same signature.
        const std::pair<Event*, void (Self::*)(const IEventSender*, const IEventArguments*)>
            table[] = {
                {&source.mNameChangeRequested, &Self::onName},
                {&source.mVisibilityChangeRequested, &Self::onVisibility},
                {&source.mLockChangeRequested, &Self::onLock},
                {&source.mSelectedChangeRequested, &Self::onSelected},
                {&source.mExpandedChangeRequested, &Self::onExpanded},
                {&source.mMoveChangeRequested, &Self::onMove},
            };
        for (const auto& [event, proc] : table) {
            // Handlers are held by unique_ptr so that the addresses given to registerForEvent stay
            // the same when the vector grows.
            mHandlers.push_back(std::make_unique<EventHandler<Self>>(std::string(), this, proc));
            event->registerForEvent(mHandlers.back().get());
        }
    }
    ~TestLayerOperations() {
        // Cleared by hand because members are destroyed only after this body, which would leave
        // the handlers, bound to this object, in place while the items are being disposed.
        mHandlers.clear();
        // disposeWrapper removes the entry it is given, so taking the first one each time empties
        // the map without holding an iterator across the erase.
        while (!mWrappers.empty())
            disposeWrapper(mWrappers.begin()->first);
    }

    // The item of the layer, made (with its parents) on first request.
    LayerListItem* wrapper(Picture::cruiser* layer) {
        if (!layer) return nullptr;
        const auto found = mWrappers.find(layer);
        if (found != mWrappers.end()) return found->second;
        LayerListItem* item;
        if (auto* group = dynamic_cast<Picture::cruiser_group*>(layer))
            item = new GroupItem(group);
        else
            item = new LayerItem(layer);
        // Stored before the calls below, so a lookup of this layer made during them finds this
        // item instead of making a second one.
        mWrappers[layer] = item;
        item->SetDataSource(&mSource);
        // Recursion climbs the tree: for a layer in a top-level group it makes the group's item,
        // then stops at the null parent, which yields a null item parent.
        item->SetParent(dynamic_cast<GroupItem*>(wrapper(layer->parent)));
        return item;
    }
    void disposeWrapper(Picture::cruiser* layer) {
        const auto found = mWrappers.find(layer);
        if (found == mWrappers.end()) return;
        LayerListItem* item = found->second;
        // The entry goes before Dispose runs, so the map never offers an item that is being
        // disposed. The item pointer was copied out above since the erase invalidates found.
        mWrappers.erase(found);
        if (auto* group = dynamic_cast<GroupItem*>(item))
            group->Dispose();
        else
            dynamic_cast<LayerItem*>(item)->Dispose();
    }

    // Deletes a layer as an operation: announces the removal while the item
    // still stands, then drops the item and the layer.
    Layers::OperationChangeDescription deleteLayer(Picture::cruiser* layer) {
        TestOperation operation{[&](LayersDataSource*) {
            // wrapper makes the item if nobody has asked for it yet, so the removal can be
            // described for any layer.
            return Layers::OperationChangeDescription(Layers::kOperationDone,
                                                      Layers::kChangeRemoved, wrapper(layer));
        }};
        const Layers::OperationChangeDescription result = mSource.PerformOperation(operation);
        disposeWrapper(layer);
        mLayers.remove(layer);
        return result;
    }

    std::vector<std::string> log;

private:
    template <class Args> const Args* argumentsOf(const IEventArguments* arguments) {
        // Yields null when the event arrives with another argument type, which the handlers treat
        // as a request to ignore.
        return dynamic_cast<const Args*>(arguments);
    }
    Layers::OperationChangeDescription
    perform(std::function<Layers::OperationChangeDescription()> change) {
        // Adapts a change that needs no data source to the call PerformOperation expects, leaving
        // allow at true.
        TestOperation operation{[&](LayersDataSource*) { return change(); }};
        return mSource.PerformOperation(operation);
    }
    static Picture::cruiser* layerOf(LayerListItem* item) {
        return item ? static_cast<Picture::cruiser*>(*item) : nullptr;
    }

    void onName(const IEventSender*, const IEventArguments* arguments) {
        const auto* args = argumentsOf<StringLayerEventArgs>(arguments);
        // Requests without a usable item return before logging, so log lists accepted requests
        // only.
        if (!args || !layerOf(args->Item())) return;
        log.push_back("name");
        const std::string name = w_to_utf8(args->Argument());
        perform([&] {
            layerOf(args->Item())->name = name;
            return Layers::OperationChangeDescription(Layers::kOperationDone,
                                                      Layers::kChangeAttributes, args->Item());
        });
    }
    // Shared by the on/off requests: the member pointer picks the field, and invert is for a field
    // that means the opposite of the argument. Showing a hidden layer arrives as true, is stored
    // as hidden = false and is still described with true.
    void onFlag(const IEventArguments* arguments, bool Picture::cruiser::*field, bool invert,
                Layers::ChangeDescription change, const char* tag) {
        const auto* args = argumentsOf<BoolLayerEventArgs>(arguments);
        if (!args || !layerOf(args->Item())) return;
        // Logged before the change is tried, so a request that finds the value already set leaves
        // a log entry too, though its operation returns a default description and touches nothing.
        log.push_back(tag);
        perform([&] {
            Picture::cruiser* layer = layerOf(args->Item());
            const bool value = invert ? !args->Argument() : args->Argument();
            if (layer->*field == value)
                return Layers::OperationChangeDescription(); // nothing to do
            layer->*field = value;
            return Layers::OperationChangeDescription(Layers::kOperationDone, change, args->Item(),
                                                      args->Argument());
        });
    }
    void onVisibility(const IEventSender*, const IEventArguments* arguments) {
        onFlag(arguments, &Picture::cruiser::hidden, true, Layers::kChangeVisibility, "visibility");
    }
    void onLock(const IEventSender*, const IEventArguments* arguments) {
        onFlag(arguments, &Picture::cruiser::locked, false, Layers::kChangeLocked, "lock");
    }
    void onExpanded(const IEventSender*, const IEventArguments* arguments) {
        onFlag(arguments, &Picture::cruiser::open, false, Layers::kChangeExpanded, "expanded");
    }
    void onSelected(const IEventSender*, const IEventArguments* arguments) {
        const auto* args = argumentsOf<SelectionEventArgs>(arguments);
        if (!args || !layerOf(args->Item())) return;
        log.push_back("selected");
        Picture::cruiser* target = layerOf(args->Item());
        // A plain selection first clears the others, announced as one change.
        if (!args->ExtendExistingSelection()) {
            // The filter covers only the clearing loop. It must be popped before the target's own
            // change below, which would otherwise fall under the same two disallowed kinds.
            mSource.PushFilter();
            mSource.Filter().Disallow(Layers::kChangeSelected);
            mSource.Filter().Disallow(Layers::kChangeSelectionExtended);
            for (const auto& [layer, item] : mWrappers) {
                // The target is skipped so that it is not cleared and set again. The loop walks
                // mWrappers, so it reaches only layers that already have an item.
                if (layer == target || !layer->selected) continue;
                // The init captures copy the structured bindings into ordinary variables for the
                // lambda.
                perform([&, layer = layer, item = item] {
                    layer->selected = false;
                    return Layers::OperationChangeDescription(Layers::kOperationDone,
                                                              Layers::kChangeSelected, item);
                });
            }
            mSource.PopFilter();
        }
        perform([&] {
            // SelectItem can be false, so the same path also deselects the target; extending
            // leaves the other layers as they are and changes only the kind announced.
            target->selected = args->SelectItem();
            return Layers::OperationChangeDescription(Layers::kOperationDone,
                                                      args->ExtendExistingSelection()
                                                          ? Layers::kChangeSelectionExtended
                                                          : Layers::kChangeSelected,
                                                      args->Item());
        });
    }
    void onMove(const IEventSender*, const IEventArguments* arguments) {
        const auto* args = argumentsOf<MoveLayerEventArgs>(arguments);
        // The count is tested before the first element is read. Only that first source item is
        // moved, even when the request carries more.
        if (!args || args->SourceItemsCount() == 0 || !layerOf(args->SourceItems()[0])) return;
        log.push_back("move");
        LayerListItem* item = args->SourceItems()[0];
        GroupItem* destination = args->Destination();
        // A null destination stays null and means the top level, both for the tree and for the
        // item's parent.
        Picture::cruiser_group* group = destination ? static_cast<Picture::cruiser_group*>(*destination) : nullptr;
        perform([&] {
            mLayers.move(layerOf(item), group, args->InsertionIndex());
            // The item's parent is changed together with the tree, inside the operation, so both
            // agree by the time the description is returned.
            item->SetParent(destination);
            return Layers::OperationChangeDescription(Layers::kOperationDone, Layers::kChangeMoved,
                                                      item, destination, args->InsertionIndex());
        });
    }

    // Source and tree are held by reference and must outlive this object.
    LayersDataSource& mSource;
    MemoryLayers& mLayers;
    // At most one item per layer; entries are added by wrapper and leave through disposeWrapper,
    // which also disposes the item.
    std::map<Picture::cruiser*, LayerListItem*> mWrappers;
    std::vector<std::unique_ptr<EventHandler<TestLayerOperations>>> mHandlers;
};

} // namespace Zantiq::Orvella::DataBinding::Testing
