// The layers panel's rows: answers read from the layers model and the layer
// services, requests forwarded to the layers data source, and the table of
// live items that keeps their pointers from outliving what they point at.
#include "databinding/layer_item.h"

#include "databinding/binding_services.h"
#include "databinding/layers_data_source.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"

#include <algorithm>
#include <vector>

namespace Zantiq::Orvella::DataBinding {
namespace {

// Every live item. Main thread only; never freed.
std::vector<LayerListItem*>& liveItems() {
    static auto* const items = new std::vector<LayerListItem*>;
    return *items;
}

} // namespace

LayerListItem::LayerListItem() {
    liveItems().push_back(this);
}

LayerListItem::LayerListItem(Picture::cruiser* layer) : mLayer(layer) {
    liveItems().push_back(this);
}

LayerListItem::~LayerListItem() {
    std::erase(liveItems(), this);
    const ILayerListItem* self = this;
    LayersDataSource::ItemGone(self, nullptr);
}

void LayerListItem::LayerGone(const Picture::cruiser* layer) {
    if (!layer) return;
    for (LayerListItem* item : liveItems())
        if (item->mLayer == layer) item->mLayer = nullptr;
}

void LayerListItem::DataSourceGone(const LayersDataSource* source) {
    if (!source) return;
    for (LayerListItem* item : liveItems())
        if (item->mDataSource == source) item->mDataSource = nullptr;
}

bool LayerListItem::readLayer(LayerFields& fields) const {
    if (!mLayer) return false;
    fields = LayersModel().readLayer(*mLayer);
    return true;
}

ILayersDataSource* LayerListItem::GetDataSource() {
    return mDataSource;
}

void LayerListItem::SetDataSource(ILayersDataSource* source) {
    mDataSource = dynamic_cast<LayersDataSource*>(source);
}

IGroupItem* LayerListItem::GetParent() const {
    return mParent;
}

void LayerListItem::SetParent(IGroupItem* group) {
    mParent = dynamic_cast<GroupItem*>(group);
}

std::wstring LayerListItem::GetName() const {
    LayerFields fields;
    if (!readLayer(fields)) return std::wstring();
    if (fields.wholePicture) {
        Platform::String::Table* table = BindingServices()->stringTable();
        return table ? table->getString(std::string("Str#|400_123")) : std::wstring();
    }
    return utf8_to_w(fields.name);
}

bool LayerListItem::IsVisible() const {
    LayerFields fields;
    return readLayer(fields) && !fields.hidden;
}

bool LayerListItem::IsLocked() const {
    LayerFields fields;
    return readLayer(fields) && fields.locked;
}

bool LayerListItem::IsSelected() const {
    LayerFields fields;
    return readLayer(fields) && (fields.selected || fields.secondSelectionMark);
}

std::wstring LayerListItem::Description() const {
    LayerFields fields;
    if (!readLayer(fields)) return std::wstring();
    std::wstring text;
    if (fields.depth > 1) text.append(static_cast<std::size_t>(fields.depth - 1), L'+');
    text += L' ';
    text += GetName();
    text += L' ';
    text += L"open(";
    text += fields.open ? L'Y' : L'N';
    text += L") ";
    text += L"selected(";
    text += fields.selected ? L'Y' : L'N';
    text += L") ";
    return text;
}

int LayerListItem::GetLayerType() const {
    return LayerServices().getCruiserType(mLayer);
}

int LayerListItem::GetItemIndentationLevel() const {
    LayerFields fields;
    if (!readLayer(fields) || fields.depth == 0) return 0;
    return fields.depth - 1;
}

Platform::ImageBuffer* LayerListItem::GetThumbnail(bool mask) const {
    ILayerItemServices& services = LayerServices();
    return mask ? services.getLayerMaskPreview(mLayer) : services.getCruiserPreview(mLayer);
}

void LayerListItem::SetFocusedItem(bool mask) const {
    LayerServices().setFocusedItem(mLayer, mask);
}

void LayerListItem::SetName(const std::wstring& name) {
    if (mDataSource) mDataSource->SetName(this, name);
}

void LayerListItem::SetVisibility(bool visible) {
    if (mDataSource) mDataSource->SetVisibility(this, visible);
}

void LayerListItem::SetLocked(bool locked) {
    if (mDataSource) mDataSource->SetLocked(this, locked);
}

void LayerListItem::SetSelected(bool select) {
    if (mDataSource) mDataSource->SetSelected(this, select);
}

void LayerListItem::ExtendIntoExistingSelection() {
    if (mDataSource) mDataSource->SelectionExtend(this);
}

void LayerListItem::RemoveFromExistingSelection() {
    if (mDataSource) mDataSource->SelectionRetract(this);
}

void LayerListItem::ShowAttributesDialog() {
    if (mDataSource) mDataSource->ShowAttributesDialogFor(this);
}

void LayerListItem::LayerContentSelect() {
    if (mDataSource) mDataSource->LayerContentSelectFor(this);
}

void LayerListItem::LayerContentAddSelect() {
    if (mDataSource) mDataSource->LayerContentAddSelectFor(this);
}

void LayerListItem::LayerContentSubtractSelect() {
    if (mDataSource) mDataSource->LayerContentSubtractSelectFor(this);
}

void LayerListItem::LayerContentIntersectSelect() {
    if (mDataSource) mDataSource->LayerContentIntersectSelectFor(this);
}

GroupItem::~GroupItem() {
    for (LayerListItem* item : liveItems())
        if (item->mParent == this) item->mParent = nullptr;
    const IGroupItem* self = this;
    LayersDataSource::ItemGone(nullptr, self);
}

bool GroupItem::IsExpanded() const {
    LayerFields fields;
    return readLayer(fields) && fields.open;
}

int GroupItem::GetItemIndentationLevel() const {
    LayerFields fields;
    return readLayer(fields) ? fields.depth : 0;
}

void GroupItem::SetExpanded(bool open) {
    if (LayersDataSource* source = dataSource()) source->SetExpanded(this, open);
}

void GroupItem::Dispose() {
    delete this;
}

bool LayerItem::IsFloatingPicture() const {
    return LayerServices().isFloatingPicture(layer());
}

bool LayerItem::IsLayerMaskApplied() const {
    LayerFields fields;
    return readLayer(fields) && fields.hasMask;
}

bool LayerItem::LayerMaskHasFocus() const {
    return LayerServices().isLayerMaskFocused(layer());
}

bool LayerItem::IsLayerMaskDisabled() const {
    return LayerServices().isLayerMaskDisabled(layer());
}

void LayerItem::Dispose() {
    delete this;
}

} // namespace Zantiq::Orvella::DataBinding
