/*
 * Turns the text typed into the brush search field into a sorted result list, and a click on a
 * result into a change of brush. A changed query goes to the search client, which answers through
 * SearchBegan and SearchResultSetFound; the latter reduces the metadata paths found to one item
 * per variant. The list holds bare pointers, either to the controller's two placeholder items or
 * to items owned by mItems, so the list must let go of items before they are destroyed. Hovering
 * over a result loads its stroke and dab previews into two images that the data sources point to.
 */
#include "brushlib/brush_search_controller.h"

#include "brushlib/brush_category_library.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_palette.h"
#include "brushlib/brush_paths.h"
#include "brushlib/brush_search_metadata.h"
#include "brushlib/brush_services.h"
#include "brushlib/brush_variant_library.h"
#include "brushlib/current_variant.h"
#include "content/content_paths.h"
#include "content/library_collection.h"
#include "databinding/events.h"
#include "databinding/item_preview_event.h"
#include "platform/strings/letter_case.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "platform/strings/kvo_string.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <map>

namespace Zantiq::Orvella::BrushLib::Search {

namespace {

namespace fs = std::filesystem;
using Platform::String::Table;

// A text of the "Search" table, looked up once for the process.
// A part of a path as a wide name, from its UTF-8 bytes: the path's own
// conversion follows the locale and throws on names outside ASCII under "C".
std::wstring sc_WideName(const fs::path& part) { return utf8_to_w(part.string()); }

// The text is kept in the caller's static string, so the returned reference stays valid. An empty
// answer is not kept for good: the table is asked again at the next call.
const std::wstring& sc_SearchText(const wchar_t* key, std::wstring& kept) {
    if (kept.empty()) kept = Table::instance()->getString(L"Search", key);
    return kept;
}

void sc_Replace(std::wstring& text, const std::wstring& placeholder, const std::wstring& value) {
    // The search resumes behind the inserted value. Otherwise a brush whose name itself contains
    // "{brush}" would be replaced without end.
    for (size_t at = text.find(placeholder); at != std::wstring::npos; at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
}

} // namespace

SearchItem::SearchItem(std::wstring key) : mKey(std::move(key)) { mIcon.makeBlankPicture(1, 1); }

std::wstring NoResultsSearchItem::GetDisplayName() const {
    static std::wstring text;
    return sc_SearchText(L"NoResults", text);
}

std::wstring InProgressSearchItem::GetDisplayName() const {
    static std::wstring text;
    return sc_SearchText(L"InProgress", text);
}

BrushSearchItem::BrushSearchItem(const std::wstring& metadataPath) : SearchItem(metadataPath) {
    const fs::path p = Content::Paths::FsPath(metadataPath);
    // The names come from the path alone: one ending in "Lib/Ink/c_Pen" plus an extension gives
    // variant "Pen", category "Ink" and library "Lib". The file is not opened.
    mVariant = sc_WideName(p.stem());
    // Cached metadata carries the "c_" prefix, which is no part of the variant's name; only a
    // leading one is removed.
    if (mVariant.rfind(L"c_", 0) == 0) mVariant.erase(0, 2);
    mCategory = sc_WideName(p.parent_path().filename());
    mLibrary = sc_WideName(p.parent_path().parent_path().filename());
}

// Leaves out the library, so variants of the same name in two libraries share a key; GetUniqueId
// tells them apart.
std::wstring BrushSearchItem::GetKey() const { return mCategory + L"|" + mVariant; }

std::wstring BrushSearchItem::GetUniqueId() const {
    return L"brush-variants|" + mLibrary + L"|" + mCategory + L"|" + mVariant;
}

std::wstring BrushSearchItem::GetVariantDisplayName() const {
    return BrushLib::BrushMetadata::GetVariantDisplayName(mCategory, mVariant);
}

std::wstring BrushSearchItem::GetCategoryDisplayName() const {
    return BrushLib::BrushMetadata::GetCategoryDisplayName(mLibrary, mCategory);
}

std::wstring BrushSearchItem::GetDisplayName() const {
    std::wstring text = Table::instance()->getString(L"Search", L"ResultDisplay_Brush");
    sc_Replace(text, L"{brush}", GetVariantDisplayName());
    sc_Replace(text, L"{category}", GetCategoryDisplayName());
    return text;
}

void BrushSearchItem::Select() { (void)BrushLib::goto_brush_by_key(mCategory, mVariant); }

std::wstring BrushSearchItem::GetBrushIconPath() const {
    std::wstring path;
    // An empty variant name with ".jpg" asks for the category's picture, so all results of one
    // category show the same icon.
    if (mCategory.empty() || !BrushLib::compute_existing_brush_file_path(mCategory, L"", L".jpg", path)) return {};
    return path;
}

const unsigned char* BrushSearchItem::GetIcon(unsigned long& size) const {
    // Encoded at the first request and kept. The returned pointer leads into mIconBytes, so it is
    // good only as long as the item lives. After a failure nothing is kept, size is left alone and
    // the next call tries again.
    if (mIconBytes.empty()) {
        const std::wstring path = GetBrushIconPath();
        if (path.empty() || !mIcon.fromFile(TKvoStringUTF8(path))) return nullptr;
        unsigned char* bytes = nullptr;
        unsigned long length = 0;
        if (!mIcon.saveToJPG(&bytes, &length) || bytes == nullptr) return nullptr;
        mIconBytes.assign(bytes, bytes + length);
        // The encoder's array belongs to the caller; its bytes have been copied by now.
        delete[] bytes;
    }
    size = static_cast<unsigned long>(mIconBytes.size());
    return mIconBytes.data();
}

SearchController& SearchController::Instance() {
    // Kept until the process ends: palettes may still ask it while they close.
    static SearchController* const controller = new SearchController;
    return *controller;
}

SearchController::SearchController()
    : mSelectionHandler("searchcontroller.onresultselection", this, &SearchController::OnSearchResultsPropertyChanged),
      mHoverResponder("searchcontroller.onresulthover", this, &SearchController::OnMouseSearchResultHover),
      mQuery("searchcontroller.querystring", std::wstring(), false),
      mResults("searchcontroller.searchresults", nullptr, false),
      mStrokeSource("searchcontroller.strokepreview", nullptr, false),
      mNibSource("searchcontroller.nibpreview", nullptr, false) {
    // The sources hold the addresses of the two member images for good. New pixels do not change
    // that address, which is why each later change of an image needs an explicit notify.
    mStrokeSource.getValueDirect() = &mStrokeImage;
    mNibSource.getValueDirect() = &mNibImage;
    mResults.PropertyChanged()->registerForEvent(&mSelectionHandler);
    mQueryBinding.bind(&mQuery, this, &SearchController::OnQueryStringChanged, false);
    mResults.addBack(&mNoResults, mNoResults.GetDisplayName());
}

// The handler is a member, so the list must drop its registration before the handler goes away.
SearchController::~SearchController() { mResults.PropertyChanged()->unregisterForEvent(&mSelectionHandler, false); }

void SearchController::ShowSingle(DataBinding::ILibraryItem* item) {
    // Clearing and adding are bracketed as one batch change. The item is stored by pointer and
    // must outlive its row, as the two placeholder members do.
    mResults.batchChange(true);
    mResults.clear();
    mResults.addBack(item, item->GetDisplayName());
    mResults.batchChange(false);
    mResults.setSelectedIndex(0);
}

void SearchController::OnQueryStringChanged(const DataBinding::IDataSource*) {
    // The client is made at the first change of the query, not together with the controller.
    if (!mClient) mClient = std::make_unique<SearchClient>(this);
    const std::wstring text = mQuery.getValue();
    // Clearing the field keeps what the list shows.
    if (!text.empty()) (void)mClient->UpdateSearchQuery(text);
}

void SearchController::SearchBegan() {
    ShowSingle(&mInProgress);
    // Both images are emptied before the sources are notified, so that viewers redraw without the
    // old preview.
    mStrokeImage.releaseMemory();
    mNibImage.releaseMemory();
    mStrokeSource.notify(nullptr);
    mNibSource.notify(nullptr);
    // Forgotten so that hovering over the brush shown last loads its preview again; the hover
    // handler skips a path it already shows.
    mPreviewPath.clear();
}

void SearchController::SearchResultSetFound(const std::vector<std::wstring>& paths) {
    using namespace BrushLib;
    BrushCategoryLibrary* library = BrushCategoryLibrary::Current(State());
    // Holds one path per variant, keyed "category/name", because the same variant can be found in
    // several places.
    std::map<std::wstring, std::wstring> chosen;
    for (const std::wstring& path : paths) {
        const fs::path p = Content::Paths::FsPath(path);
        std::wstring name = sc_WideName(p.stem());
        const bool cached = name.rfind(L"c_", 0) == 0;
        if (cached) name.erase(0, 2);
        const std::wstring category = sc_WideName(p.parent_path().filename());
        if (library) {
            // Results of a hidden category are dropped; a category the library does not know is
            // kept.
            if (Content::LibraryItem* item = library->GetItem(category); item && !item->IsVisible()) continue;
        }
        const std::wstring key = category + L"/" + name;
        auto known = chosen.find(key);
        if (known != chosen.end()) {
            // Cached metadata wins in either order: it replaces a path found earlier, and a plain
            // path found later does not displace it. Among plain paths the first one stays.
            if (cached) known->second = path;
            continue;
        }
        if (cached) {
            chosen.emplace(key, path);
            continue;
        }
        // The file that says what the user has of this variant: its cached
        // metadata, else its metadata in the user's folder.
        std::wstring governing, candidate;
        if (compute_cached_variant_path(category, name, candidate) &&
            Content::Paths::FileExists(BrushMetadata::MetadataPathOf(candidate)))
            governing = BrushMetadata::MetadataPathOf(candidate);
        else if (compute_base_variant_path(category, name, candidate, kUserDomain) &&
                 Content::Paths::FileExists(BrushMetadata::MetadataPathOf(candidate)))
            governing = BrushMetadata::MetadataPathOf(candidate);
        // A plain match counts when no file of the user's governs the variant, when it is that
        // file, or when that file matched too. Otherwise the query fits only text the user's
        // metadata has replaced, and the variant is left out.
        if (governing.empty() || Platform::SameTextIgnoringCase(governing, path) ||
            std::any_of(paths.begin(), paths.end(), [&](const std::wstring& p2) { return Platform::SameTextIgnoringCase(governing, p2); }))
            chosen.emplace(key, path);
    }
    if (chosen.empty()) {
        ShowSingle(&mNoResults);
        return;
    }
    std::vector<std::unique_ptr<BrushSearchItem>> items;
    for (const auto& entry : chosen) items.push_back(std::make_unique<BrushSearchItem>(entry.second));
    // Results that compare equal keep the map's order, so the list comes out the same for the same
    // matches.
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return CompareResults(a.get(), b.get()); });
    // The selection is dropped before the rows change, so that refilling the list does not choose
    // a brush.
    mResults.setSelectedIndex(DataBinding::NoSelection);
    mResults.batchChange(true);
    mResults.clear();
    for (const auto& item : items) mResults.addBack(item.get(), item->GetDisplayName());
    mResults.batchChange(false);
    // The old items are destroyed only here, after the list has been cleared of pointers to them;
    // moving this up would leave rows pointing at freed items.
    mItems = std::move(items);
}

DataBinding::ILibraryItem* SearchController::GetSearchItem(const std::wstring& uniqueId) const {
    for (unsigned long i = 0; i < mResults.count(); ++i) {
        DataBinding::ILibraryItem* item = mResults.getKeyAtIndex(i);
        if (item == nullptr || item->GetUniqueId() != uniqueId) continue;
        // The no-results row is a message and not a brush, so it is never handed out.
        return dynamic_cast<NoResultsSearchItem*>(item) ? nullptr : item;
    }
    return nullptr;
}

void SearchController::OnSearchResultsPropertyChanged(const DataBinding::IEventSender* sender,
                                                      const DataBinding::IEventArguments* arguments) {
    const auto* changed = dynamic_cast<const DataBinding::PropertyChangedEventArgs*>(arguments);
    if (!changed || changed->propertyName() != DataBinding::ListProperty::kSelection) return;
    if (dynamic_cast<const DataBinding::ListDataSource<DataBinding::ILibraryItem*>*>(sender) != &mResults) return;
    // Dropping the selection raises this event too; without a row inside the list there is nothing
    // to choose.
    if (mResults.getSelectedIndex() >= mResults.count()) return;
    // The placeholder rows are of other types and fail the cast, so ShowSingle can select its row
    // without changing the brush.
    if (auto* item = dynamic_cast<BrushSearchItem*>(mResults.getSelectedKey())) item->Select();
}

void SearchController::OnMouseSearchResultHover(const DataBinding::IEventSender*,
                                                const DataBinding::IEventArguments* arguments) {
    const auto* preview = dynamic_cast<const DataBinding::LibraryItemPreviewEventArgs*>(arguments);
    if (!preview) return;
    // The event carries only an id, which is resolved to the library's own variant; anything that
    // is not a brush variant is ignored.
    const auto* variant = dynamic_cast<const BrushLib::BrushVariant*>(
        Content::LibraryCollection::lookUpLibraryItemByItemId(preview->itemId(), false));
    BrushLib::VariantPreviewInfo info;
    if (!variant || !BrushLib::GetInfoForVariant(*variant, info)) return;
    // Moving about on the same result sends no second read of the same files.
    if (info.strokePreview.empty() || info.strokePreview == mPreviewPath) return;
    mPreviewPath = info.strokePreview;
    // Viewers are told only after a successful read, and the stroke and dab images are handled
    // independently of each other.
    if (BrushLib::PreviewWriter().readPreview(info.strokePreview, mStrokeImage)) mStrokeSource.notify(nullptr);
    if (!info.dabPreview.empty() && BrushLib::PreviewWriter().readPreview(info.dabPreview, mNibImage))
        mNibSource.notify(nullptr);
}

int SearchController::CompareResultsCaseInsensitive(std::wstring a, std::wstring b) {
    // ASCII letters only: the order must not follow the process's locale.
    auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c; };
    // Works on the by-value copies, leaving the callers' names as they are. "Ink Pen" and "ink
    // pen" compare equal, while letters outside A to Z keep their case and sort by code.
    std::transform(a.begin(), a.end(), a.begin(), lower);
    std::transform(b.begin(), b.end(), b.begin(), lower);
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool SearchController::CompareResults(const DataBinding::ILibraryItem* a, const DataBinding::ILibraryItem* b) {
    const auto* x = dynamic_cast<const BrushSearchItem*>(a);
    const auto* y = dynamic_cast<const BrushSearchItem*>(b);
    // Items that are not brush results are never ordered before anything, which leaves the sort
    // free of contradictions.
    if (!x || !y) return false;
    const int byCategory = CompareResultsCaseInsensitive(x->GetCategoryDisplayName(), y->GetCategoryDisplayName());
    // The category decides first: "Zed" in "Ink" comes before "Air" in "Oil". Variant names matter
    // only within equal category names.
    if (byCategory != 0) return byCategory < 0;
    return CompareResultsCaseInsensitive(x->GetVariantDisplayName(), y->GetVariantDisplayName()) < 0;
}

void InstallBrushSearch() {
    // Registers the index first; the call after it creates the controller with its named data
    // sources, if that has not happened yet.
    BrushLib::RegisterBrushSearchIndex();
    (void)SearchController::Instance();
}

} // namespace Zantiq::Orvella::BrushLib::Search
