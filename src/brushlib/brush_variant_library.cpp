// The variant library of one brush category and its variant items.
#include "brushlib/brush_variant_library.h"

#include "brushlib/brush_category_library.h"
#include "brushlib/brush_files.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_paths.h"
#include "brushlib/current_variant.h"
#include "content/content_paths.h"
#include "content/library_collection.h"
#include "platform/services/app_services.h"
#include "platform/strings/letter_case.h"
#include "platform/strings/string_table.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <cwctype>

namespace Zantiq::Orvella::BrushLib {

namespace {

std::wstring FolderWithSeparator(const std::wstring& folder) {
    return Content::Paths::WithSeparator(folder);
}

// Preview icons larger than this are not icons and are not read.
constexpr std::size_t kLargestIconFile = 4u << 20;

// The feature under which choosing a variant chooses the content it is linked to.
constexpr const char* kBrushLinkedToContent = "BrushLinkedToContent";

} // namespace

// ---- BrushVariant ----

std::wstring BrushVariant::GetUniqueId() const {
    // The id joins four parts with bars, from the widest to the narrowest: the library's default
    // extension, the brush library's key, the category's key and the variant's key. With library
    // key Lib, category Pens and variant Soft it ends in "Lib|Pens|Soft". An item that is in no
    // variant library has only its bare key, which is then not unique across categories.
    const auto* library = dynamic_cast<const BrushVariantLibrary*>(GetLibrary());
    if (!library) return GetKey();
    return library->getDefaultExt() + L"|" + library->BrushLibraryKey() + L"|" + library->GetKey() +
           L"|" + GetKey();
}

Content::LibraryItem* BrushVariant::Clone() {
    auto* copy = new BrushVariant();
    // The base assignment covers only the LibraryItem part. The variant's own fields are copied
    // one by one below, so a field added to BrushVariant needs its own line here or clones lose
    // it. The caller receives a bare pointer from new.
    static_cast<LibraryItem&>(*copy) = *this;
    copy->positionIndex = positionIndex;
    copy->header = header;
    copy->mStrokePicture = mStrokePicture;
    return copy;
}

void BrushVariant::OnUserSelected() {
    auto* library = dynamic_cast<BrushVariantLibrary*>(GetLibrary());
    // The brush is chosen below by category and variant key alone, with no library named. Both
    // this variant library and the category's library must therefore be the current ones, or the
    // keys could name a brush somewhere else. Otherwise the pick does nothing.
    if (!library || library != BrushVariantLibrary::Current(library->State())) return;
    BrushCategory* category = library->GetCategory();
    if (!category || category->GetLibrary() != BrushCategoryLibrary::Current(library->State())) return;
    goto_brush_by_key(category->GetKey(), GetKey());
}

bool BrushVariant::SaveHeader() {
    // The key becomes part of the header's file name, so a key that is not a safe name is refused
    // before anything is written.
    if (!IsSafeBrushName(GetKey())) return false;
    if (!header.Save(GetWritePath(), GetKey())) return false;
    auto* library = dynamic_cast<BrushVariantLibrary*>(GetLibrary());
    if (!library) return false;
    library->SaveCategoryData();
    return true;
}

bool BrushVariant::Load() {
    if (!IsSafeBrushName(GetKey())) return false;
    // The header in the user's folder wins. Only when it cannot be loaded is the one beside the
    // variant in the read folder tried, so for key Soft that is "Soft.header" there.
    bool read = header.Load(GetWritePath(), GetKey());
    if (!read) {
        const std::wstring fallback = FolderWithSeparator(GetReadPath()) + GetKey() + L".header";
        if (!Content::Paths::FileExists(fallback)) return false;
        read = header.fromXML(fallback);
    }
    if (read && header.hasNameOverride) {
        // The base method is called by name on purpose: this class's own InitDisplayName_nosave
        // clears hasNameOverride, which would turn the user's rename back into a plain default
        // name.
        LibraryItem::InitDisplayName_nosave(header.nameOverride);
        SetDisplayNameEdited(true);
    }
    return read;
}

bool BrushVariant::InitDisplayName_nosave(const std::wstring& name) {
    if (!LibraryItem::InitDisplayName_nosave(name)) return false;
    header.nameOverride = name;
    // A name set this way is an initial one, such as that from the string table, and not a rename.
    // The flag is cleared so that Load does not later treat the stored name as the user's.
    header.hasNameOverride = false;
    return true;
}

bool BrushVariant::ReplaceDisplayName(const std::wstring& name) {
    // The key names the variant's files: a rename changes only the shown name.
    if (name == GetDisplayName()) return false;
    LibraryItem::InitDisplayName_nosave(name);
    SetDisplayNameEdited(true);
    header.nameOverride = name;
    header.hasNameOverride = true;
    // The library is told last, when the item and its header already agree on the new name.
    if (Content::Library* library = GetLibrary()) library->ItemWasRenamed(this);
    return true;
}

void BrushVariant::installContentLinks() const {
    if (_AppServices()->FeatureEnabled(kBrushLinkedToContent)) {
        ContentLinks links;
        fillContentLinks(links);
        // Each link is a pair of a default id and a current id; only the current one is looked up.
        // Content that is not found, or that belongs to no library, is passed over without a
        // report.
        for (const auto& [defaultId, currentId] : links) {
            Content::LibraryItem* content = Content::LibraryCollection::lookUpLibraryItemByItemId(currentId, true);
            Content::Library* library = content ? content->GetLibrary() : nullptr;
            if (!library) continue;
            // Chosen in its library, made current so that its panel shows
            // it; chosen again when it is already, so that it is installed
            // afresh. A library that cannot be made current, or will not
            // choose it, leaves the brush without it: that is said.
            const bool current = library->MakeCurrentWithoutSelect();
            bool chosen = true;
            // Selecting an item that is already selected goes through the item itself, and chosen
            // stays true because that path gives no result to compare. Otherwise the library must
            // answer with the very item asked for, or the report below is made.
            if (library->GetSelected(true) == content) content->Select();
            else chosen = library->Select(content, false) == content;
            if (!current || !chosen)
                Host().report("The brush variant \"" + w_to_utf8(GetDisplayName()) + "\" uses \"" +
                              w_to_utf8(content->GetDisplayName()) + "\", which could not be chosen in the library \"" +
                              w_to_utf8(library->GetLibraryName()) + "\".");
        }
    }
    // The base class's part runs whether or not the feature is enabled.
    Content::LibraryItem::installContentLinks();
}

const unsigned char* BrushVariant::GetListPicture(unsigned long& size) const {
    // The stroke picture is preferred and the icon stands in when there is none. The pointer
    // returned below leads into mStrokePicture, so it is good only until that picture is replaced
    // or the variant is deleted.
    if (mStrokePicture.empty()) return GetIcon(size);
    size = static_cast<unsigned long>(mStrokePicture.size());
    return reinterpret_cast<const unsigned char*>(mStrokePicture.data());
}

const unsigned char* BrushVariant::GetCategoryIcon(unsigned long& size) const {
    // Set first, so that a null answer comes with a size of zero when there is no library or
    // category.
    size = 0;
    const auto* library = dynamic_cast<const BrushVariantLibrary*>(GetLibrary());
    const BrushCategory* category = library ? library->GetCategory() : nullptr;
    return category ? category->GetIcon(size) : nullptr;
}

// ---- BrushVariantLibrary ----

BrushVariantLibrary::BrushVariantLibrary(BrushLibraryState& state, const std::wstring& brushLibraryKey)
    : Library(std::string()), mState(state), mBrushLibraryKey(brushLibraryKey) {}

BrushVariantLibrary::~BrushVariantLibrary() { mState.variants.Remove(this); }

BrushVariantLibrary* BrushVariantLibrary::Open(BrushLibraryState& state, const std::wstring& location,
                                               const std::wstring& key,
                                               const std::wstring& brushLibraryKey,
                                               const std::wstring& displayName, bool create) {
    // A key that is already open gives back the existing library, and the other arguments,
    // including the location and the display name, are then ignored.
    if (Content::Library* existing = state.variants.GetLibraryByKey(key))
        return dynamic_cast<BrushVariantLibrary*>(existing);
    if (!IsSafeBrushName(key)) return nullptr;
    auto* library = new BrushVariantLibrary(state, brushLibraryKey);
    library->SetKey(key);
    if (create) library->Create(FolderWithSeparator(location), key);
    // Name and registration come before loading because LoadCategoryData needs both: it compares
    // the stored name with the present one, and it reads and sets the visibility through the
    // state's collection.
    library->SetLibraryName_nosave(displayName);
    state.variants.Add(key, library, true);
    library->LoadLibrary(FolderWithSeparator(location), key);
    library->RefreshDataSources();
    return library;
}

BrushVariantLibrary* BrushVariantLibrary::Current(BrushLibraryState& state) {
    return dynamic_cast<BrushVariantLibrary*>(state.variants.GetCurrent());
}

std::size_t BrushVariantLibrary::LoadLibraryFromLocation(const std::wstring& location,
                                                         const std::wstring& key) {
    SetKey(key);
    SetReadPath(location);
    // One counter runs through both folders, so positions continue from the first to the second.
    // With three variants in the read folder (0 to 2) and a user's folder holding one of the same
    // name and one new, the new one gets 3 and the method returns 4.
    unsigned long counter = 0;
    if (Content::Paths::FolderExists(location)) {
        const std::vector<std::wstring> files = FolderEntries(location, false);
        CreateVariantItems(files, counter);
        CreatePreviewIcons(location, files);
    }
    const std::wstring write = GetWritePath();
    // When both paths are the same folder it has been read already. Otherwise the user's folder is
    // read second, so its pictures replace those of the first folder for the same variant.
    if (GetReadPath() != write) {
        // A category with nothing in its read folder lives wholly in the user's tree, so reading
        // moves there too.
        if (counter == 0) SetReadPath(write);
        if (Content::Paths::FolderExists(write)) {
            const std::vector<std::wstring> files = FolderEntries(write, false);
            CreateVariantItems(files, counter);
            CreatePreviewIcons(write, files);
        }
    }
    LoadOrdering();
    // The category data hides items and attaches links by key, so it is read only after the items
    // of both folders exist. The user's file is preferred and the read folder's is the fallback.
    if (!LoadCategoryData(FolderWithSeparator(write) + L"Category.data"))
        LoadCategoryData(FolderWithSeparator(GetReadPath()) + L"Category.data");
    ReloadItems();
    return counter;
}

void BrushVariantLibrary::CreateVariantItems(const std::vector<std::wstring>& files, unsigned long& counter) {
    Platform::String::Table* strings = Platform::String::Table::instance();
    for (const std::wstring& name : files) {
        if (Platform::LowerCaseText(ExtensionOf(name)) != L"xml") continue;
        // Files that start with "c_" are the user's cached copies of variants, not variants of
        // their own. The test is case-sensitive, unlike the two beside it.
        if (name.compare(0, 2, L"c_") == 0) continue;
        if (Platform::LowerCaseText(name) == L"categorydata.xml") continue;
        const std::wstring key = WithoutExtension(name);
        // The user's file of a variant the application ships is the same
        // variant (its own default), not a second one.
        if (!IsSafeBrushName(key) || GetItem(key)) continue;
        auto* item = static_cast<BrushVariant*>(CreateItem());
        item->SetFileName(name);
        item->SetKey(key);
        // Only accepted files reach this line, so skipped ones leave no gap in the positions.
        item->positionIndex = int32_t(counter++);
        bool found = false;
        const std::wstring shown = strings ? strings->getString(L"variants", key, found) : std::wstring();
        // Without an entry for the key in the "variants" table the item keeps the name it already
        // has.
        if (found) item->InitDisplayName_nosave(shown);
        Add(item, false);
    }
}

void BrushVariantLibrary::CreatePreviewIcons(const std::wstring& folder, const std::vector<std::wstring>& files) {
    const std::wstring base = FolderWithSeparator(folder);
    for (const std::wstring& name : files) {
        const std::wstring extension = Platform::LowerCaseText(ExtensionOf(name));
        if (extension != L"nib" && extension != L"stk") continue;
        // A picture belongs to the variant whose key equals its file name without the extension.
        // The items must therefore be created first, and a picture without a variant is skipped.
        LibraryItem* item = GetItem(WithoutExtension(name));
        if (!item) continue;
        std::string bytes;
        ReadBrushFile(base + name, bytes, kLargestIconFile);
        if (extension == L"nib") {
            item->SetIcon(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        } else if (auto* variant = dynamic_cast<BrushVariant*>(item)) {
            // A stroke picture that cannot be read leaves the one read before.
            if (!bytes.empty()) variant->SetStrokePicture(std::move(bytes));
        }
    }
}

void BrushVariantLibrary::Reload() {
    // While the guard stands, the selection made at the end is not the user's, so Select does not
    // write it to the category data.
    Content::NonUserSelect guard(this);
    List().batchChange(true);
    std::wstring remembered;
    // The key is remembered instead of the item, because the items are about to be deleted and
    // pointers to them would dangle.
    if (ItemCount() > 0)
        if (LibraryItem* selected = GetSelected(false)) remembered = selected->GetKey();
    DeleteAllItems();
    LoadLibraryFromLocation(GetReadPath(), GetKey());
    UpdateList();
    if (LibraryItem* item = remembered.empty() ? nullptr : GetItem(remembered))
        if (Current(mState) == this) Select(item, false);
    List().batchChange(false);
}

Content::LibraryItem* BrushVariantLibrary::Select(LibraryItem* item, bool force) {
    LibraryItem* before = GetSelected(true);
    LibraryItem* result = Library::Select(item, force);
    // The choice is stored only when the user made it, the library accepted this very item, and it
    // is a change or was forced. The key test below then avoids writing the file when the same
    // variant is chosen again.
    if (NonUserSelectCount() == 0 && item && result == item && (result != before || force)) {
        const std::wstring key = item->GetKey();
        if (!key.empty() && key != mCurrentVariant) {
            mCurrentVariant = key;
            SaveCategoryData();
        }
    }
    return result;
}

Content::LibraryItem* BrushVariantLibrary::GetDefaultItem() {
    if (!mCurrentVariant.empty())
        if (LibraryItem* item = GetItem(mCurrentVariant)) return item;
    return Library::GetDefaultItem();
}

bool BrushVariantLibrary::MakeCurrentAndSelectItem() {
    const bool made = Library::MakeCurrentAndSelectItem();
    // Zero means not used yet. The time is set once and only in memory here; it reaches the disk
    // with the next SaveCategoryData.
    if (made && mFirstUseTime == 0 && NonUserSelectCount() == 0) mFirstUseTime = int64_t(std::time(nullptr));
    return made;
}

bool BrushVariantLibrary::MakeCurrentWithoutSelect() {
    return MakeCurrentInCollection(mState.variants, *this, "brush category", "variant");
}

bool BrushVariantLibrary::SetLibraryName_nosave(const std::wstring& name) {
    // False means nothing changed, which lets SetLibraryNameAndSave skip writing the file.
    if (name == GetLibraryName()) return false;
    Library::SetLibraryName_nosave(name);
    return true;
}

bool BrushVariantLibrary::SetLibraryNameAndSave(const std::wstring& name) {
    if (!SetLibraryName_nosave(name)) return false;
    SaveCategoryData();
    return true;
}

std::wstring BrushVariantLibrary::GetDefaultReadPath() const {
    std::wstring path;
    compute_library_path(mBrushLibraryKey, path, kApplicationDomain);
    return path;
}

std::wstring BrushVariantLibrary::GetDefaultWritePath() const {
    std::wstring path;
    compute_library_path(mBrushLibraryKey, path, kUserDomain);
    return path;
}

bool BrushVariantLibrary::Validate() {
    const std::wstring write = GetWritePath();
    // The folder is created only when it is missing, so true means that it existed or could be
    // made.
    return Content::Paths::FolderExists(write) || MakeUserBrushFolder(write);
}

bool BrushVariantLibrary::LoadCategoryData() {
    if (LoadCategoryData(FolderWithSeparator(GetWritePath()) + L"Category.data")) return true;
    return LoadCategoryData(FolderWithSeparator(GetReadPath()) + L"Category.data");
}

bool BrushVariantLibrary::LoadCategoryData(const std::wstring& path) {
    const std::wstring shown = GetLibraryName();
    const bool visible = IsCategoryVisible();
    // The data starts from the present values, so whatever the reader leaves alone keeps its
    // value.
    CategoryData data;
    data.visible = visible;
    data.firstUseTime = mFirstUseTime;
    data.groupKeys = mGroupKeys;
    const bool read = open_category_data_from_XML(path, data, shown);
    mFirstUseTime = data.firstUseTime;
    mGroupKeys = data.groupKeys;
    if (!read) return false;
    mCurrentVariant = data.currentVariant;
    std::vector<std::wstring> hidden = data.hiddenKeys;
    // Sorted for the binary search below.
    std::sort(hidden.begin(), hidden.end());
    ForEachItem([&](LibraryItem* item) {
        if (!item) return;
        const bool isHidden = std::binary_search(hidden.begin(), hidden.end(), item->GetKey());
        // Equal values mean a mismatch: a visible item (true) that is listed as hidden (true) must
        // change. Items not in the list become visible again, and those already right are left
        // alone.
        if (item->IsVisible() == isHidden) item->SetVisible(!isHidden);
    });
    ForEachItem([&](LibraryItem* item) {
        if (!item) return;
        if (auto it = data.contentLinks.find(item->GetKey()); it != data.contentLinks.end())
            item->addContentLinks(it->second);
    });
    if (!data.nameOverride.empty() && data.nameOverride != shown) SetLibraryName_nosave(data.nameOverride);
    // Compared with the visibility taken before reading, so the collection is only called on a
    // real change.
    if (data.visible != visible) SetCategoryVisible(data.visible);
    return true;
}

bool BrushVariantLibrary::SaveCategoryData() {
    return SaveCategoryData(FolderWithSeparator(GetWritePath()) + L"Category.data");
}

bool BrushVariantLibrary::SaveCategoryData(const std::wstring& path) {
    // The data is built afresh from the items and members, so a field added to CategoryData must
    // be filled here as well as taken over in LoadCategoryData, or a save drops it. Only hidden
    // variants and those with links are listed.
    CategoryData data;
    ForEachItem([&](LibraryItem* item) {
        if (item && !item->IsVisible()) data.hiddenKeys.push_back(item->GetKey());
    });
    ForEachItem([&](LibraryItem* item) {
        if (!item) return;
        Content::LibraryItem::ContentLinks links;
        item->fillContentLinks(links);
        if (!links.empty()) {
            ContentLinkList& into = data.contentLinks[item->GetKey()];
            into.insert(into.end(), links.begin(), links.end());
        }
    });
    data.currentVariant = mCurrentVariant;
    data.nameOverride = StoredName();
    data.visible = IsCategoryVisible();
    data.firstUseTime = mFirstUseTime;
    data.groupKeys = mGroupKeys;
    return save_category_data(path, data);
}

BrushCategory* BrushVariantLibrary::GetCategory() const {
    // A category and its variant library share one key. The category is looked up each time
    // through the brush library's key instead of being held, and the answer is null while that
    // library is not in the collection.
    Content::Library* library = mState.categories.GetLibraryByKey(mBrushLibraryKey);
    return library ? dynamic_cast<BrushCategory*>(library->GetItem(GetKey())) : nullptr;
}

// The visibility is kept by the state's collection, not in this object, so the library must be
// registered there for it to take effect.
void BrushVariantLibrary::SetCategoryVisible(bool visible) { mState.variants.SetLibraryVisible(this, visible); }

bool BrushVariantLibrary::IsCategoryVisible() const { return mState.variants.IsLibraryVisible(this); }

} // namespace Zantiq::Orvella::BrushLib
