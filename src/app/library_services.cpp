// The library items of the interface's panels, reached by item id: their
// icons and names, a double-click, the brush a variant selects, and items
// moved or copied onto others.
#include "app/app_services_impl.h"

#include "brushlib/brush_variant_library.h"
#include "brushlib/current_variant.h"
#include "brushlib/variant_transfer.h"
#include "content/library.h"
#include "content/library_collection.h"

namespace Zantiq::Orvella::App {
namespace {

Content::LibraryItem* Resolve(const std::wstring& id) {
    return Content::LibraryCollection::lookUpLibraryItemByItemId(id, false);
}

bool IntoBuffer(const unsigned char* bytes, unsigned long size, Framework::MemoryBuffer& out) {
    if (!bytes) return false;
    out.data = bytes;
    out.size = size;
    return true;
}

// Copies the source item into the target's library at the target's place.
// The copy is saved before it is placed; false when it cannot be added.
Content::LibraryItem* CopyOnto(Content::LibraryItem* source, Content::LibraryItem* target) {
    Content::Library* library = target->GetLibrary();
    Content::LibraryItem* copy = source->Clone();
    if (!copy) return nullptr;
    library->Add(copy, false);
    copy->Save();
    library->RepositionItemOnItemByUUID(copy->GetUniqueId(), target->GetUniqueId());
    return copy;
}

// Both items lie in libraries of one kind.
bool SameKind(Content::LibraryItem* source, Content::LibraryItem* target) {
    if (!source || !target || !source->GetLibrary() || !target->GetLibrary()) return false;
    return source->GetLibrary()->getDefaultExt() == target->GetLibrary()->getDefaultExt();
}

// A brush variant's copy is its files, which a cloned item does not carry:
// variants go to other categories by the variant copy, never by a clone.
BrushLib::BrushVariant* AsVariant(Content::LibraryItem* item) {
    return dynamic_cast<BrushLib::BrushVariant*>(item);
}

// The variant copied (or moved) with its files into the category of the
// target, then placed at the target's place.
bool TransferVariant(Content::LibraryItem* from, Content::LibraryItem* onto, bool move) {
    Content::Library* into = onto->GetLibrary();
    // The category reloads its items when the copy arrives: only ids last.
    const std::wstring fromCategory = from->GetLibrary()->GetKey(), key = from->GetKey();
    const std::wstring place = onto->GetUniqueId();
    std::wstring made;
    const bool done = move ? BrushLib::MoveBrushToCategory(fromCategory, key, into->GetKey(), &made)
                           : BrushLib::CopyBrushToCategory(fromCategory, key, into->GetKey(), false, &made);
    if (!done) return false;
    if (Content::LibraryItem* copy = into->GetItem(made))
        into->RepositionItemOnItemByUUID(copy->GetUniqueId(), place);
    return true;
}

} // namespace

bool AppServicesImpl::requestLibraryItemIcon(const std::wstring& id, Framework::MemoryBuffer& out) {
    Content::LibraryItem* item = Resolve(id);
    if (!item) return false;
    unsigned long size = 0;
    const unsigned char* bytes = item->GetIcon(size);
    return IntoBuffer(bytes, size, out);
}

bool AppServicesImpl::requestLibraryItemSecondaryIcon(const std::wstring& id, Framework::MemoryBuffer& out) {
    auto* variant = dynamic_cast<BrushLib::BrushVariant*>(Resolve(id));
    if (!variant) return false;
    unsigned long size = 0;
    const unsigned char* bytes = variant->GetCategoryIcon(size);
    return IntoBuffer(bytes, size, out);
}

bool AppServicesImpl::requestLibraryNameFromLibraryItemId(const std::wstring& id, std::wstring& name) {
    Content::LibraryItem* item = Resolve(id);
    if (!item || !item->GetLibrary()) return false;
    name = item->GetLibrary()->GetLibraryName();
    return true;
}

bool AppServicesImpl::requestItemNameFromLibraryItemId(const std::wstring& id, std::wstring& name) {
    Content::LibraryItem* item = Resolve(id);
    if (!item) return false;
    name = item->GetDisplayName();
    return true;
}

bool AppServicesImpl::libraryItemDoubleClick(const std::wstring& id) {
    Content::LibraryItem* item = Resolve(id);
    if (!item) return false;
    item->OnDoubleClick();
    return true;
}

void AppServicesImpl::selectBrush(const std::wstring& id) {
    auto* variant = dynamic_cast<BrushLib::BrushVariant*>(Resolve(id));
    if (!variant || !variant->IsVisible() || !variant->GetLibrary()) return;
    // A variant that cannot be installed is reported where it is read.
    (void)BrushLib::goto_brush_by_key(variant->GetLibrary()->GetKey(), variant->GetKey());
}

bool AppServicesImpl::moveLibraryItem(std::wstring source, std::wstring target) {
    if (source == target) return false;
    Content::LibraryItem* from = Resolve(source);
    Content::LibraryItem* onto = Resolve(target);
    if (!SameKind(from, onto)) return false;
    if (from->GetLibrary() == onto->GetLibrary())
        return onto->GetLibrary()->RepositionByUUID(from->GetUniqueId(), onto->GetUniqueId(), false);
    if (AsVariant(from)) return TransferVariant(from, onto, true);
    if (!CopyOnto(from, onto)) return false;
    from->GetLibrary()->DeleteItemByUUID(from->GetUniqueId());
    return true;
}

bool AppServicesImpl::copyLibraryItem(std::wstring source, std::wstring target) {
    Content::LibraryItem* from = Resolve(source);
    Content::LibraryItem* onto = Resolve(target);
    if (!SameKind(from, onto)) return false;
    if (AsVariant(from)) return TransferVariant(from, onto, false);
    return CopyOnto(from, onto) != nullptr;
}

bool AppServicesImpl::brushVariantCanBeMovedToCategory(std::wstring variant, std::wstring category) {
    Content::LibraryItem* item = Resolve(variant);
    Content::LibraryItem* into = Resolve(category);
    if (!item || !into || !item->GetLibrary()) return false;
    const std::wstring from = item->GetLibrary()->GetKey();
    return !from.empty() && !into->GetKey().empty() && from != into->GetKey();
}

bool AppServicesImpl::moveBrushVariant(std::wstring variant, std::wstring category) {
    Content::LibraryItem* item = Resolve(variant);
    Content::LibraryItem* into = Resolve(category);
    if (!AsVariant(item) || !into || !item->GetLibrary()) return false;
    return BrushLib::MoveBrushToCategory(item->GetLibrary()->GetKey(), item->GetKey(), into->GetKey());
}

bool AppServicesImpl::copyBrushVariant(std::wstring variant, std::wstring category) {
    Content::LibraryItem* item = Resolve(variant);
    Content::LibraryItem* into = Resolve(category);
    if (!AsVariant(item) || !into || !item->GetLibrary()) return false;
    return BrushLib::CopyBrushToCategory(item->GetLibrary()->GetKey(), item->GetKey(), into->GetKey(), false);
}

} // namespace Zantiq::Orvella::App
