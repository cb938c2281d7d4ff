// The categories of one brush library as a content library: a category is a
// JPEG icon in the library folder with the folder of its variants beside it,
// found in the base read paths and in the user's folder, named from the
// string tables, each with its variant library. The collection holds only
// the open library.
#pragma once

#include "content/library.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Zantiq::Orvella::DataBinding {
template <class T> class ListDataSource;
}

namespace Zantiq::Orvella::BrushLib {

using Content::LibraryItem;

class BrushLibraryState;
class BrushVariantLibrary;

class BrushCategory : public Content::LibraryItem {
public:
    BrushCategory() = default;
    explicit BrushCategory(const std::wstring& key) : LibraryItem(key) {}

    BrushVariantLibrary* GetVariantLibrary() const;
    std::wstring GetUniqueId() const override { return GenerateUniqueId(-1); }
    // The variant library's name (its key while it has none).
    std::wstring GetDisplayName() const override;
    bool IsVisible() const override;
    // Never used, or first used less than a day ago.
    bool IsNew() const override;
    bool IsNewAt(int64_t now) const;
    std::string GetType() const override { return "BRUSH_CATEGORY"; }
    // Makes the variant library current with its variant chosen.
    void Select() override;
    LibraryItem* Clone() override;
    void SetVisible(bool visible) override;
    using LibraryItem::Save;
    void Save(const std::wstring&) override { SaveHeader(); }
    bool Erase() override { return true; }
    bool SaveHeader() override;
    bool Load() override;
    bool IsLocked() override { return false; }
    bool InitDisplayName_nosave(const std::wstring& name) override;
    bool ReplaceDisplayName(const std::wstring& name) override;

    int32_t orderIndex = -1;
};

class BrushCategoryLibrary : public Content::Library {
public:
    explicit BrushCategoryLibrary(BrushLibraryState& state);
    ~BrushCategoryLibrary() override;

    static BrushCategoryLibrary* Current(BrushLibraryState& state);
    // The library of this key, made and loaded when the collection lacks it.
    static BrushCategoryLibrary* Open(BrushLibraryState& state, const std::wstring& key, bool create);
    // The same, but another library is closed first (with its variant libraries).
    static BrushCategoryLibrary* SwitchTo(BrushLibraryState& state, const std::wstring& key, bool create);
    static bool SetBaseReadPaths(BrushLibraryState& state, const std::vector<std::wstring>& paths);
    // Deletes folder + name with its contents; false, with nothing else
    // changed, when the name is unsafe or the folder cannot be deleted.
    static bool Delete(const std::wstring& folder, const std::wstring& name);
    // The variant library of a category of the state's current library; null
    // when there is no current library or no such category.
    static BrushVariantLibrary* VariantLibraryOfCategory(BrushLibraryState& state, const std::wstring& category);
    // The brush libraries the selector lists, key and shown name; null before
    // the list is registered.
    static DataBinding::ListDataSource<std::wstring>* SelectorLibraryList();

    std::wstring getDefaultExt() const override { return L"brush-categories"; }
    unsigned getExportedLibraryExt() const override { return 0x4C424243; }
    std::size_t LoadLibraryFromLocation(const std::wstring&, const std::wstring& key) override {
        return LoadLibraryFromLocations(key);
    }
    std::size_t LoadDatabase(const std::wstring&, const std::wstring&) override { return 0; }
    bool MakeCurrentWithoutSelect() override;
    // The user's and the application's brushes folder.
    std::wstring GetDefaultWritePath() const override;
    std::wstring GetDefaultReadPath() const override;
    // Makes only the user's folder; the application's tree is never written.
    bool Validate() override;
    LibraryItem* CreateItem() const override { return new BrushCategory(); }
    Library* NewLibrary() const override { return new BrushCategoryLibrary(mState); }

    std::size_t LoadLibraryFromLocations(const std::wstring& key);
    void CreateCategoryItems(const std::wstring& folder);
    static void SetIcon(Content::LibraryItem* item, const std::wstring& path);
    // A new category in the user's folder of this library.
    BrushCategory* AddUserCategory(const std::wstring& name, const std::wstring& displayName);
    bool IsCategoryNameUnique(const std::wstring& name) const;
    bool generateCategoryUniqueName(const std::wstring& name, std::wstring& out) const;
    std::set<std::wstring> brushGroups() const;

    BrushLibraryState& State() const { return mState; }

private:
    // The category icons of a library folder: name to icon path.
    static std::map<std::wstring, std::wstring> CategoryIcons(const std::wstring& folder);
    void AddOrUpdateCategory(const std::wstring& icon, const std::wstring& name);
    BrushCategory* AddCategory(const std::wstring& iconPath, const std::wstring& name,
                               const std::wstring& displayName);
    BrushLibraryState& mState;
};

// A path relative to a content root made into an existing path, trying the
// base read paths from the last to the first; false (path unchanged) when
// none holds it.
bool ResolveMultiPath(const BrushLibraryState& state, std::wstring& path);
// Categories in order of their keys' wide characters.
bool less_key(const Content::LibraryItem* a, const Content::LibraryItem* b);

} // namespace Zantiq::Orvella::BrushLib
