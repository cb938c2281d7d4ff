// The rows of the layers panel: one list item per layer or layer group, which
// answers the panel's questions about its layer and turns the panel's
// requests into calls on the layers data source.
#pragma once

#include "databinding/layers_model.h"
#include "platform/image/image_forward.h"

#include <concepts>
#include <string>

namespace Zantiq::Orvella::DataBinding {

class ILayersDataSource;
class LayersDataSource;
class IGroupItem;
class GroupItem;

// The operations of every row.
class ILayerListItem {
public:
    virtual ~ILayerListItem() = default;
    virtual ILayersDataSource* GetDataSource() = 0;
    virtual void SetDataSource(ILayersDataSource* source) = 0;
    virtual IGroupItem* GetParent() const = 0;
    virtual void SetParent(IGroupItem* group) = 0;
    virtual std::wstring GetName() const = 0;
    virtual bool IsVisible() const = 0;
    virtual bool IsLocked() const = 0;
    virtual bool IsSelected() const = 0;
    virtual bool IsFloatingPicture() const = 0;
    virtual bool IsExpanded() const = 0;
    virtual bool IsLayerMaskApplied() const = 0;
    virtual bool LayerMaskHasFocus() const = 0;
    virtual std::wstring Description() const = 0;
    virtual int GetLayerType() const = 0;
    virtual int GetItemIndentationLevel() const = 0;
    // The thumbnail of the layer or, with mask, of its mask (not owned).
    virtual Platform::ImageBuffer* GetThumbnail(bool mask) const = 0;
    virtual void SetFocusedItem(bool mask) const = 0;
    virtual bool IsLayerMaskDisabled() const = 0;
    virtual void SetName(const std::wstring& name) = 0;
    virtual void SetVisibility(bool visible) = 0;
    virtual void SetLocked(bool locked) = 0;
    virtual void SetSelected(bool select) = 0;
    virtual void ExtendIntoExistingSelection() = 0;
    virtual void RemoveFromExistingSelection() = 0;
    virtual void SetExpanded(bool open) = 0;
    virtual void ShowAttributesDialog() = 0;
    virtual void LayerContentSelect() = 0;
    virtual void LayerContentAddSelect() = 0;
    virtual void LayerContentSubtractSelect() = 0;
    virtual void LayerContentIntersectSelect() = 0;
};

// A row that stands for a layer group.
class IGroupItem : public virtual ILayerListItem {
public:
    virtual void Dispose() = 0;
};

// A row that stands for a layer.
class ILayerItem : public virtual ILayerListItem {
public:
    virtual void Dispose() = 0;
};

// The shared implementation of the rows. Items are identities, referred to
// by address: never copied. Every live item is known to the library, so that
// a layer, group item or data source going away is dropped from the items
// that point at it, and an item going away is dropped from the last result
// of the data sources.
class LayerListItem : public virtual ILayerListItem {
public:
    LayerListItem();
    explicit LayerListItem(Picture::cruiser* layer);
    ~LayerListItem() override;
    LayerListItem(const LayerListItem&) = delete;
    LayerListItem& operator=(const LayerListItem&) = delete;

    operator Picture::cruiser*() const { return mLayer; }

    ILayersDataSource* GetDataSource() override;
    // Keeps the source when it is a LayersDataSource, else null.
    void SetDataSource(ILayersDataSource* source) override;
    IGroupItem* GetParent() const override;
    // Keeps the group when it is a GroupItem, else null.
    void SetParent(IGroupItem* group) override;
    std::wstring GetName() const override;
    bool IsVisible() const override;
    bool IsLocked() const override;
    bool IsSelected() const override;
    bool IsFloatingPicture() const override { return false; }
    bool IsExpanded() const override { return false; }
    bool IsLayerMaskApplied() const override { return false; }
    bool LayerMaskHasFocus() const override { return false; }
    std::wstring Description() const override;
    int GetLayerType() const override;
    int GetItemIndentationLevel() const override;
    Platform::ImageBuffer* GetThumbnail(bool mask) const override;
    void SetFocusedItem(bool mask) const override;
    bool IsLayerMaskDisabled() const override { return false; }
    void SetName(const std::wstring& name) override;
    void SetVisibility(bool visible) override;
    void SetLocked(bool locked) override;
    void SetSelected(bool select) override;
    void ExtendIntoExistingSelection() override;
    void RemoveFromExistingSelection() override;
    void SetExpanded(bool) override {}
    void ShowAttributesDialog() override;
    void LayerContentSelect() override;
    void LayerContentAddSelect() override;
    void LayerContentSubtractSelect() override;
    void LayerContentIntersectSelect() override;

    // The layers model calls this for every layer it destroys: items that
    // wrap it lose their layer and answer as items without one.
    static void LayerGone(const Picture::cruiser* layer);
    // Every item attached to the data source that is going away loses it.
    static void DataSourceGone(const LayersDataSource* source);

protected:
    Picture::cruiser* layer() const { return mLayer; }
    LayersDataSource* dataSource() const { return mDataSource; }
    // The layer's fields; false without a layer.
    bool readLayer(LayerFields& fields) const;

private:
    friend class GroupItem;

    Picture::cruiser* mLayer = nullptr;
    LayersDataSource* mDataSource = nullptr;
    GroupItem* mParent = nullptr;
};

// The row of a layer group; its layer is a cruiser_group.
class GroupItem : public IGroupItem, public LayerListItem {
public:
    GroupItem() = default;
    // Made where the layers model is known (cruiser_group complete).
    template <class Group>
    requires std::same_as<Group, Picture::cruiser_group>
    explicit GroupItem(Group* group) : LayerListItem(static_cast<Picture::cruiser*>(group)) {}
    // Items that name this group as parent lose it; kept descriptions drop it.
    ~GroupItem() override;

    template <class Group>
    requires std::same_as<Group, Picture::cruiser_group>
    operator Group*() const { return static_cast<Group*>(layer()); }

    bool IsExpanded() const override;
    int GetItemIndentationLevel() const override;
    void SetExpanded(bool open) override;
    // Destroys the item (made with new).
    void Dispose() override;
};

// The row of a layer.
class LayerItem : public ILayerItem, public LayerListItem {
public:
    LayerItem() = default;
    explicit LayerItem(Picture::cruiser* layer) : LayerListItem(layer) {}

    bool IsFloatingPicture() const override;
    bool IsLayerMaskApplied() const override;
    bool LayerMaskHasFocus() const override;
    bool IsLayerMaskDisabled() const override;
    // Destroys the item (made with new).
    void Dispose() override;
};

} // namespace Zantiq::Orvella::DataBinding
