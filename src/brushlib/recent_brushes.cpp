// The recent brushes: the id list and its file, the shown items rebuilt
// from it, and the ids dropped when their variants go.
#include "brushlib/recent_brushes.h"

#include "brushlib/brush_library_state.h"
#include "brushlib/brush_paths.h"
#include "brushlib/brush_variant_library.h"
#include "brushlib/current_variant.h"
#include "content/content_paths.h"
#include "content/library_collection.h"

#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"
#include "platform/xml/xml_document.h"

#include <algorithm>
#include <vector>

namespace Zantiq::Orvella::BrushLib {
namespace {

// Holds the variant ids, most recent first, and derives the shown items from them. The methods
// that record, load or drop brushes edit only the ids; the list change this raises runs
// onBrushesReloaded, which fills the items again. Changes in the category list or in a watched
// list lead to a check that drops ids no longer found. A pick among the items is turned into
// category and variant keys and passed to goto_brush_by_key. The constructor reads the file, while
// writing it takes a call to serialize.
constexpr const char* kRootElement = "recent-brushes";
constexpr const char* kBrushElement = "brush";

// Arguments of another type, or null, fail the cast and count as no list change, as does a change
// of another property such as the selection.
bool IsListChange(const DataBinding::IEventArguments* arguments) {
    const auto* changed = dynamic_cast<const DataBinding::PropertyChangedEventArgs*>(arguments);
    return changed && changed->propertyName() == DataBinding::ListProperty::kList;
}

} // namespace

RecentBrushes::RecentBrushes(BrushLibraryState& state) : mState(state) {
    mRelayer.bind(state.categories.List().PropertyChanged(), this, &RecentBrushes::onBrushesExistingChanged);
    mRelayer.bind(ids.PropertyChanged(), this, &RecentBrushes::onRecentBrushIdsChanged);
    mRelayer.bind(items.PropertyChanged(), this, &RecentBrushes::onRecentBrushesChanged);
    // Runs after the bindings, so that the list change made by filling the ids already reaches the
    // handler that builds the items.
    deserialize();
}

RecentBrushes::~RecentBrushes() = default;

void RecentBrushes::watch(DataBinding::INotifyPropertyChanged* list) {
    if (list) mRelayer.bind(list->PropertyChanged(), this, &RecentBrushes::onBrushesExistingChanged);
}

// Clamped before the cast: a maximum of -1 would otherwise become a huge unsigned number and the
// trimming loops would never remove anything.
unsigned long RecentBrushes::limit() { return static_cast<unsigned long>(std::max(0, maximum.getValue())); }

// An empty result means that the user domain has no root; serialize and deserialize then stop
// before touching a file or the ids.
std::wstring RecentBrushes::getFilePath() const {
    std::wstring root;
    if (!DomainRoot(kUserDomain, root)) return std::wstring();
    return root + L"RecentBrushes.xml";
}

bool RecentBrushes::serialize() {
    const std::wstring path = getFilePath();
    if (path.empty()) return false;
    Platform::XML::Document document;
    Platform::XML::Node* root = document.create(kRootElement);
    // The elements are written in list order, which is how the order of use survives to the next
    // read.
    for (unsigned long i = 0; i < ids.count(); ++i) {
        const std::wstring id = ids.getKeyAtIndex(i);
        if (id.empty()) continue;
        Platform::XML::Node* brush = root->children.create(kBrushElement);
        brush->value = w_to_utf8(id);
    }
    if (document.save(TKvoStringUTF8(w_to_utf8(path).c_str()))) return true;
    Host().report("The list of recent brushes could not be written to \"" + w_to_utf8(path) + "\".");
    return false;
}

void RecentBrushes::deserialize() {
    const std::wstring path = getFilePath();
    if (path.empty() || !Content::Paths::FileExists(path)) return;
    Platform::XML::Document document;
    std::vector<std::wstring> read;
    // A document that loads but has no root element is treated as damaged too.
    const bool loaded = document.load(TKvoStringUTF8(w_to_utf8(path).c_str())) && document.root;
    if (loaded) {
        for (Platform::XML::Node* child : document.root->children) {
            if (!child || child->name != kBrushElement) continue;
            if (read.size() >= kMostRecentIdsRead) break;
            read.push_back(utf8_to_w(child->value));
        }
    } else {
        // A damaged file starts an empty list; it is written whole at the next save.
        Host().report("The list of recent brushes in \"" + w_to_utf8(path) +
                      "\" is damaged and could not be read; the list starts empty.");
    }
    // validateBrushIds opens and closes a batch of its own inside this one when it drops an id.
    ids.batchChange(true);
    ids.clear();
    // The file holds no names, so the id stands in as the name. The maximum is not applied here:
    // with a maximum of 10 and 25 valid ids, 25 stay in the list and at most 10 are shown.
    for (const std::wstring& id : read) ids.addBack(id, id, true);
    validateBrushIds();
    ids.batchChange(false);
}

void RecentBrushes::validateBrushIds() {
    bool removed = false;
    // The index moves on only past a kept id, because a removal brings the next one to the same
    // place. With A, X, B and X gone: A is kept at 0, X is removed at 1, then B is checked at 1.
    for (unsigned long i = 0; i < ids.count();) {
        const std::wstring id = ids.getKeyAtIndex(i);
        if (!id.empty() && Content::LibraryCollection::lookUpLibraryItemByItemId(id, true)) {
            ++i;
            continue;
        }
        // Opened at the first removal, so a pass that drops nothing leaves the list alone and
        // causes no rebuild.
        if (!removed) ids.batchChange(true);
        removed = true;
        ids.remove_at(i);
    }
    if (removed) ids.batchChange(false);
}

void RecentBrushes::onBrushesReloaded() {
    items.batchChange(true);
    items.clear();
    for (unsigned long i = 0; i < ids.count(); ++i) {
        // The strict lookup: an id that names no variant is left out rather
        // than shown as the chosen variant.
        Content::LibraryItem* item = Content::LibraryCollection::lookUpLibraryItemByItemId(ids.getKeyAtIndex(i), true);
        // A hidden variant is skipped but its id stays. Trimming comes after this, so hidden ones
        // use up no place: 12 ids with 2 hidden still fill a strip of 10.
        if (item && item->IsVisible()) items.addBack(item, item->GetDisplayName(), true);
    }
    while (items.count() > limit()) items.remove_at(items.count() - 1);
    items.batchChange(false);
}

void RecentBrushes::addCurrentBrush() {
    BrushVariantLibrary* variants = BrushVariantLibrary::Current(mState);
    if (!variants) return;
    if (Content::LibraryItem* item = variants->GetSelected(true)) addBrush(item);
}

void RecentBrushes::addBrush(Content::LibraryItem* item) {
    if (!item) return;
    const std::wstring id = item->GetUniqueId();
    if (id.empty()) return;
    // Already the most recent: nothing changes and the strip is not rebuilt.
    if (ids.count() > 0 && ids.getKeyAtIndex(0) == id) return;
    ids.batchChange(true);
    const unsigned long at = ids.getIndexOfKey(id);
    // The old entry goes before the new one is added, so the id is listed once: A, B, C becomes C,
    // A, B when C is used again.
    if (at != DataBinding::NoSelection) ids.remove_at(at);
    ids.addFront(id, item->GetDisplayName(), true);
    while (ids.count() > limit()) ids.remove_at(ids.count() - 1);
    ids.batchChange(false);
}

void RecentBrushes::onRecentBrushesChanged(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments) {
    const auto* changed = dynamic_cast<const DataBinding::PropertyChangedEventArgs*>(arguments);
    if (mChoosing || !changed || changed->propertyName() != DataBinding::ListProperty::kSelection) return;
    const unsigned long at = items.getSelectedIndex();
    if (at == DataBinding::NoSelection || at >= items.count()) return;
    const auto* variant = dynamic_cast<const BrushVariant*>(items.getKeyAtIndex(at));
    const auto* library = variant ? dynamic_cast<const BrushVariantLibrary*>(variant->GetLibrary()) : nullptr;
    // Both keys are copied before the selection is cleared, so the jump below depends on neither
    // the index nor the item. An item that is no variant gives an empty category and no jump.
    const std::wstring category = library ? library->GetKey() : std::wstring(), key = variant ? variant->GetKey() : std::wstring();
    // Clearing the selection raises this same event; the flag makes the nested call return at
    // once.
    mChoosing = true;
    items.setSelectedIndex(DataBinding::NoSelection);
    mChoosing = false;
    if (!category.empty()) (void)goto_brush_by_key(category, key);
}

void RecentBrushes::onBrushesExistingChanged(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    validateBrushIds();
}

void RecentBrushes::onRecentBrushIdsChanged(const DataBinding::IEventSender*,
                                            const DataBinding::IEventArguments* arguments) {
    if (IsListChange(arguments)) onBrushesReloaded();
}

} // namespace Zantiq::Orvella::BrushLib
