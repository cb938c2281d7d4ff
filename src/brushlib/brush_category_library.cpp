// The category library of one brush library and its category items.
#include "brushlib/brush_category_library.h"

#include "brushlib/brush_files.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_paths.h"
#include "brushlib/brush_variant_library.h"
#include "content/content_paths.h"
#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"

#include <algorithm>
#include <cwchar>
#include <map>
#include <cwctype>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace Zantiq::Orvella::BrushLib {

namespace {

// One day in seconds. IsNewAt compares with "<": a category first used at 1000 is new at 87399 and
// no longer new at 87400.
constexpr int64_t kNewCategorySeconds = 86400;
// Category icons larger than this are not icons and are not read.
constexpr std::size_t kLargestCategoryIcon = 4u << 20;

// The sizes are compared first because std::equal takes no end for `b` and would read past a
// shorter one. Characters are lowered one by one with towlower, which follows the C locale in
// force.
bool EqualIgnoringCase(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(wint_t(x)) == std::towlower(wint_t(y));
           });
}

} // namespace

// ---- BrushCategory ----

BrushVariantLibrary* BrushCategory::GetVariantLibrary() const {
    // Looks the library up by the category's key on every call and keeps no pointer, so a closed
    // variant library gives null here. An item that belongs to no category library uses the global
    // state.
    auto* owner = dynamic_cast<BrushCategoryLibrary*>(GetLibrary());
    BrushLibraryState& state = owner ? owner->State() : BrushLib::State();
    return dynamic_cast<BrushVariantLibrary*>(state.variants.GetLibraryByKey(GetKey()));
}

std::wstring BrushCategory::GetDisplayName() const {
    if (BrushVariantLibrary* variants = GetVariantLibrary()) return variants->GetLibraryName();
    return LibraryItem::GetDisplayName();
}

bool BrushCategory::IsVisible() const {
    if (BrushVariantLibrary* variants = GetVariantLibrary()) return variants->IsCategoryVisible();
    return LibraryItem::IsVisible();
}

bool BrushCategory::IsNew() const { return IsNewAt(int64_t(std::time(nullptr))); }

// Takes the time as an argument so that the rule can be asked for any moment. A first use time of
// 0 means never used; without a variant library the category is not new.
bool BrushCategory::IsNewAt(int64_t now) const {
    BrushVariantLibrary* variants = GetVariantLibrary();
    if (!variants) return false;
    const int64_t first = variants->FirstUseTime();
    return first == 0 || now - first < kNewCategorySeconds;
}

void BrushCategory::Select() {
    Content::Library* owner = GetLibrary();
    BrushVariantLibrary* variants = GetVariantLibrary();
    if (!owner || !variants) return;
    // When the owning library is inside a selection the user did not make, the variant library is
    // marked the same way. The guard has to live until the nested call returns, hence the two
    // branches.
    if (owner->NonUserSelectCount() > 0) {
        Content::NonUserSelect guard(variants);
        variants->MakeCurrentAndSelectItem();
    } else {
        variants->MakeCurrentAndSelectItem();
    }
}

// Assigns the LibraryItem part through the base class, then copies orderIndex, which that
// assignment does not reach. A new field of BrushCategory must be copied here too. The copy is
// made with new and handed to the caller.
Content::LibraryItem* BrushCategory::Clone() {
    auto* copy = new BrushCategory();
    static_cast<LibraryItem&>(*copy) = *this;
    copy->orderIndex = orderIndex;
    return copy;
}

// Stored in both places: IsVisible asks the variant library first and falls back to the item's own
// flag when there is none.
void BrushCategory::SetVisible(bool visible) {
    if (BrushVariantLibrary* variants = GetVariantLibrary()) variants->SetCategoryVisible(visible);
    LibraryItem::SetVisible(visible);
}

// The category has no header of its own: its data is saved and loaded by its variant library, and
// without one both calls return false.
bool BrushCategory::SaveHeader() {
    BrushVariantLibrary* variants = GetVariantLibrary();
    return variants && variants->SaveCategoryData();
}

bool BrushCategory::Load() {
    BrushVariantLibrary* variants = GetVariantLibrary();
    return variants && variants->LoadCategoryData();
}

// Also passes the name to the variant library, which saves it. AddCategory calls the LibraryItem
// version instead, since it only gives the new item its first name.
bool BrushCategory::InitDisplayName_nosave(const std::wstring& name) {
    if (!LibraryItem::InitDisplayName_nosave(name)) return false;
    if (BrushVariantLibrary* variants = GetVariantLibrary()) variants->SetLibraryNameAndSave(name);
    return true;
}

// Returns false when the name is the one already shown, and then marks and saves nothing.
bool BrushCategory::ReplaceDisplayName(const std::wstring& name) {
    // The key names the category's folder: a rename changes only the shown name.
    if (name == GetDisplayName()) return false;
    LibraryItem::InitDisplayName_nosave(name);
    SetDisplayNameEdited(true);
    SetHeaderChanged(true);
    if (BrushVariantLibrary* variants = GetVariantLibrary()) variants->SetLibraryNameAndSave(name);
    return true;
}

// ---- BrushCategoryLibrary ----

BrushCategoryLibrary::BrushCategoryLibrary(BrushLibraryState& state)
    : Library(std::string()), mState(state) {}

// Takes the library out of the collection so that no pointer to it stays there. The state is held
// by reference and must outlive the library.
BrushCategoryLibrary::~BrushCategoryLibrary() { mState.categories.Remove(this); }

BrushCategoryLibrary* BrushCategoryLibrary::Current(BrushLibraryState& state) {
    return dynamic_cast<BrushCategoryLibrary*>(state.categories.GetCurrent());
}

namespace {

// A library object of that key, named from the string table, not loaded.
BrushCategoryLibrary* MakeCategoryLibrary(BrushLibraryState& state, const std::wstring& key, bool create) {
    // The key is set before anything else uses it. A key listed in the string table marks a
    // default library and gives its shown name; for another key the name is left as it is.
    auto* library = new BrushCategoryLibrary(state);
    library->SetKey(key);
    if (create) library->Create(key);
    bool found = false;
    const std::wstring name =
        Platform::String::Table::instance()->getString(L"DefaultBrushLibraries", key, found);
    if (found) {
        library->SetLibraryName(name);
        library->SetDefault(true);
    }
    return library;
}

// Loads before adding, so the library joins the collection and becomes current with its categories
// already in it. While it loads, Current() does not return it yet.
BrushCategoryLibrary* LoadAndMakeCurrent(BrushLibraryState& state, BrushCategoryLibrary* library) {
    const std::wstring key = library->GetKey();
    library->LoadLibraryFromLocations(key);
    state.categories.Add(key, library, true);
    state.categories.SetCurrent(library);
    return library;
}

} // namespace

// A library already in the collection is returned as it is, neither reloaded nor made current. An
// unsafe key gives null before any object is made.
BrushCategoryLibrary* BrushCategoryLibrary::Open(BrushLibraryState& state, const std::wstring& key, bool create) {
    if (Content::Library* existing = state.categories.GetLibraryByKey(key))
        return dynamic_cast<BrushCategoryLibrary*>(existing);
    if (!IsSafeBrushName(key)) return nullptr;
    return LoadAndMakeCurrent(state, MakeCategoryLibrary(state, key, create));
}

BrushCategoryLibrary* BrushCategoryLibrary::SwitchTo(BrushLibraryState& state, const std::wstring& key,
                                                     bool create) {
    if (Content::Library* existing = state.categories.GetLibraryByKey(key))
        return dynamic_cast<BrushCategoryLibrary*>(existing);
    if (!state.categories.GetCurrent()) return Open(state, key, create);
    if (!IsSafeBrushName(key)) return nullptr;
    // The key has been checked by now, so an unsafe name leaves the open library untouched. From
    // here both collections are emptied: the categories first, then their variant libraries.
    BrushCategoryLibrary* library = MakeCategoryLibrary(state, key, create);
    state.categories.ClearCollection();
    state.variants.ClearCollection();
    // The saved list of the old library's variant libraries must not come back.
    const std::wstring preferences = state.categories.GetLibraryPreferencePath();
    if (!preferences.empty()) {
        std::error_code error;
        std::filesystem::remove(Content::Paths::FsPath(preferences + L"/brush-variant-library-list.xml"), error);
    }
    return LoadAndMakeCurrent(state, library);
}

// The order of the roots matters: the first one gives a library its read path, while later ones
// win where several hold the same file. Libraries that are already loaded do not change until they
// load again.
bool BrushCategoryLibrary::SetBaseReadPaths(BrushLibraryState& state, const std::vector<std::wstring>& paths) {
    state.baseReadPaths = paths;
    return true;
}

// The name must be safe and the joined path must lie in the user's tree before anything is
// removed. A folder that is already absent is no error for remove_all.
bool BrushCategoryLibrary::Delete(const std::wstring& folder, const std::wstring& name) {
    if (!IsSafeBrushName(name)) return false;
    const std::wstring path = Content::Paths::WithSeparator(folder) + name;
    if (!InsideUserBrushTree(path)) return false;
    std::error_code error;
    std::filesystem::remove_all(Content::Paths::FsPath(path), error);
    if (error || Content::Paths::FolderExists(path)) return false;
    // Only a library gone from disk leaves the selector's list of libraries.
    if (auto* list = SelectorLibraryList()) list->remove(name);
    return true;
}

BrushVariantLibrary* BrushCategoryLibrary::VariantLibraryOfCategory(BrushLibraryState& state,
                                                                   const std::wstring& category) {
    BrushCategoryLibrary* categories = Current(state);
    auto* item = categories ? dynamic_cast<BrushCategory*>(categories->GetItem(category)) : nullptr;
    return item ? item->GetVariantLibrary() : nullptr;
}

DataBinding::ListDataSource<std::wstring>* BrushCategoryLibrary::SelectorLibraryList() {
    return dynamic_cast<DataBinding::ListDataSource<std::wstring>*>(
        DataBinding::DataSourceRegistry::instance()->find(std::string("brush-category-library-list"), false));
}

// Collects categories from the base roots first and from the user's folder last, so a user's icon
// replaces one from a root. The ordering is loaded at the end, when the items it orders exist.
// Returns the number of categories.
std::size_t BrushCategoryLibrary::LoadLibraryFromLocations(const std::wstring& key) {
    SetKey(key);
    const std::wstring brushes = BrushesFolderName();
    if (!mState.baseReadPaths.empty())
        SetReadPath(Content::Paths::WithSeparator(mState.baseReadPaths.front()) + brushes + L"/");
    if (IsSafeBrushName(key)) {
        // Every root's categories, in key order; a later root's icon replaces
        // an earlier one's.
        std::map<std::wstring, std::wstring> icons;
        for (const std::wstring& root : mState.baseReadPaths) {
            const std::wstring folder = Content::Paths::WithSeparator(root) + brushes + L"/" + key + L"/";
            for (const auto& [name, icon] : CategoryIcons(folder)) icons[name] = icon;
        }
        for (const auto& [name, icon] : icons) AddOrUpdateCategory(icon, name);
    }
    const std::wstring write = GetWritePath();
    // No root holds a category, so the user's folder takes over as read path and the roots shrink
    // to the one above it. With brushes folder B and key K, "/u/B/K/" becomes "/u/". A path
    // without that tail is used whole; the size test keeps the subtraction from wrapping.
    if (ItemCount() == 0) {
        SetReadPath(write);
        std::wstring root = write;
        const std::wstring tail = brushes + L"/" + key + L"/";
        if (tail.size() < root.size() && root.compare(root.size() - tail.size(), tail.size(), tail) == 0)
            root.resize(root.size() - tail.size());
        mState.baseReadPaths.assign(1, root);
    }
    if (Content::Paths::FolderExists(write)) CreateCategoryItems(write);
    LoadOrdering();
    return ItemCount();
}

std::map<std::wstring, std::wstring> BrushCategoryLibrary::CategoryIcons(const std::wstring& folder) {
    std::map<std::wstring, std::wstring> icons;
    const std::wstring base = Content::Paths::WithSeparator(folder);
    for (const std::wstring& fileName : FolderEntries(base, false)) {
        const std::wstring name = WithoutExtension(fileName);
        if (ExtensionOf(fileName) == L"jpg" && IsSafeBrushName(name)) icons[name] = base + fileName;
    }
    return icons;
}

void BrushCategoryLibrary::CreateCategoryItems(const std::wstring& folder) {
    for (const auto& [name, icon] : CategoryIcons(folder)) AddOrUpdateCategory(icon, name);
}

// A category already there only gets the new icon and keeps its name and place. A new one takes
// its shown name from the "categories" table, then from the table named after this library, and
// else shows its key.
void BrushCategoryLibrary::AddOrUpdateCategory(const std::wstring& icon, const std::wstring& name) {
    if (LibraryItem* existing = GetItem(name)) {
        SetIcon(existing, icon);
        return;
    }
    std::wstring shown = name;
    bool found = false;
    Platform::String::Table* strings = Platform::String::Table::instance();
    std::wstring text = strings->getString(L"categories", name, found);
    if (!found) text = strings->getString(GetKey() + L" - Brush Categories", name, found);
    if (found) shown = text;
    AddCategory(icon, name, shown);
}

void BrushCategoryLibrary::SetIcon(Content::LibraryItem* item, const std::wstring& path) {
    if (!item) return;
    std::string bytes;
    ReadBrushFile(path, bytes, kLargestCategoryIcon);
    item->SetIcon(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

BrushCategory* BrushCategoryLibrary::AddCategory(const std::wstring& iconPath, const std::wstring& name,
                                                 const std::wstring& displayName) {
    if (!IsSafeBrushName(name)) return nullptr;
    auto* item = static_cast<BrushCategory*>(CreateItem());
    item->SetFileName(name + L".jpg");
    item->SetKey(name);
    // The count before Add, so the first category gets 0, the next 1.
    item->orderIndex = int32_t(ItemCount());
    item->LibraryItem::InitDisplayName_nosave(displayName);
    Add(item, false);
    SetIcon(item, iconPath);
    // Everything up to and including the last slash: "/b/Oils.jpg" gives "/b/". Without a slash
    // rfind returns npos, npos + 1 wraps to 0 and the folder is empty.
    const std::wstring folder = iconPath.substr(0, iconPath.rfind(L'/') + 1);
    BrushVariantLibrary::Open(mState, folder, name, GetKey(), displayName, false);
    return item;
}

// Expects the icon at write + name + ".jpg" beforehand: it reads the icon from there and creates
// none. Null when the name is unsafe, in use, or leads outside the user's tree.
BrushCategory* BrushCategoryLibrary::AddUserCategory(const std::wstring& name, const std::wstring& displayName) {
    if (!IsSafeBrushName(name) || GetItem(name)) return nullptr;
    const std::wstring write = Content::Paths::WithSeparator(GetWritePath());
    if (!InsideUserBrushTree(write + name)) return nullptr;
    BrushCategory* item = AddCategory(write + name + L".jpg", name, displayName);
    Content::Library::CommitChanges(mState.categories);
    return item;
}

// Compares with the keys, not the shown names, of the current library, which need not be this one.
// Without a current library the answer is false.
bool BrushCategoryLibrary::IsCategoryNameUnique(const std::wstring& name) const {
    BrushCategoryLibrary* current = Current(mState);
    if (!current) return false;
    bool unique = true;
    current->ForEachItem([&](LibraryItem* item) {
        if (item && EqualIgnoringCase(item->GetKey(), name)) unique = false;
    });
    return unique;
}

bool BrushCategoryLibrary::generateCategoryUniqueName(const std::wstring& name, std::wstring& out) const {
    if (!Current(mState)) return false;
    if (IsCategoryNameUnique(name)) {
        out = name;
        return true;
    }
    // The first free number from 2 to 999 is added in three digits: if "Oils" is taken, "Oils 002"
    // is tried, then "Oils 003". When all are taken `out` stays unchanged.
    for (int n = 2; n <= 999; ++n) {
        wchar_t digits[8];
        std::swprintf(digits, 8, L" %03d", n);
        const std::wstring candidate = name + digits;
        if (IsCategoryNameUnique(candidate)) {
            out = candidate;
            return true;
        }
    }
    return false;
}

// A group used by several categories appears once. Categories without a variant library add
// nothing.
std::set<std::wstring> BrushCategoryLibrary::brushGroups() const {
    std::set<std::wstring> groups;
    ForEachItem([&](LibraryItem* item) {
        auto* category = dynamic_cast<BrushCategory*>(item);
        if (BrushVariantLibrary* variants = category ? category->GetVariantLibrary() : nullptr)
            groups.insert(variants->GroupKeys().begin(), variants->GroupKeys().end());
    });
    return groups;
}

bool BrushCategoryLibrary::MakeCurrentWithoutSelect() {
    return MakeCurrentInCollection(mState.categories, *this, "brush library", "category");
}

std::wstring BrushCategoryLibrary::GetDefaultWritePath() const {
    std::wstring path;
    compute_brushes_path(path, kUserDomain);
    return path;
}

std::wstring BrushCategoryLibrary::GetDefaultReadPath() const {
    std::wstring path;
    compute_brushes_path(path, kApplicationDomain);
    return path;
}

bool BrushCategoryLibrary::Validate() {
    const std::wstring write = GetWritePath();
    return Content::Paths::FolderExists(write) || MakeUserBrushFolder(write);
}

// An absolute path that exists is accepted as it stands. Otherwise the roots are tried from the
// last, which matches LoadLibraryFromLocations, where a later root's icon wins.
bool ResolveMultiPath(const BrushLibraryState& state, std::wstring& path) {
    if (!path.empty() && path.front() == L'/' && Content::Paths::FileExists(path)) return true;
    for (auto root = state.baseReadPaths.rbegin(); root != state.baseReadPaths.rend(); ++root) {
        const std::wstring candidate = Content::Paths::WithSeparator(*root) + path;
        if (Content::Paths::FileExists(candidate)) {
            path = candidate;
            return true;
        }
    }
    return false;
}

// Both pointers are read without a test, so neither may be null.
bool less_key(const Content::LibraryItem* a, const Content::LibraryItem* b) {
    return a->KeyRef() < b->KeyRef();
}

} // namespace Zantiq::Orvella::BrushLib
