// The variants of one brush category as a content library: found as variant
// files in the category's folder of the application's and the user's tree,
// named, given their preview icons, with the category's data (the variant
// chosen last, name, visibility, hidden variants, groups, first use, content
// links). A variant item passes a user's pick on to the current-brush switch.
#pragma once

#include "brushlib/category_data.h"
#include "brushlib/variant_header.h"
#include "content/library.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Zantiq::Orvella::BrushLib {

using Content::LibraryItem;

class BrushLibraryState;
class BrushCategory;

// One variant: its key is the variant file's name without ".xml".
class BrushVariant : public Content::LibraryItem {
public:
    BrushVariant() = default;
    explicit BrushVariant(const std::wstring& key) : LibraryItem(key) {}

    // "brush-variants|<library>|<category>|<variant>" in a variant library,
    // else the key.
    std::wstring GetUniqueId() const override;
    std::string GetType() const override { return "BRUSH_VARIANT"; }
    // Chosen in its library: its content links are installed.
    void Select() override { installContentLinks(); }
    LibraryItem* Clone() override;
    // Makes the variant the current brush when its library is the current
    // variant library of the open brush library.
    void OnUserSelected() override;
    using LibraryItem::Save;
    void Save(const std::wstring&) override {}
    bool Erase() override { return true; }
    // The header file, then the category data.
    bool SaveHeader() override;
    // The user's header, else the application's; applies a name override.
    bool Load() override;
    bool IsLocked() override { return false; }
    bool InitDisplayName_nosave(const std::wstring& name) override;
    bool ReplaceDisplayName(const std::wstring& name) override;
    // With the feature "BrushLinkedToContent": each content the variant is
    // linked to (a hose variant's nozzle) is chosen in its library, which
    // installs it; a link to content no library holds chooses nothing.
    void installContentLinks() const override;

    // The category's icon (null, size 0, without one).
    const unsigned char* GetCategoryIcon(unsigned long& size) const;
    // The variant's stroke picture (its ".stk" file) when it has one, else
    // its icon: what the brush selector's list of variants shows.
    const unsigned char* GetListPicture(unsigned long& size) const override;
    void SetStrokePicture(std::string bytes) { mStrokePicture = std::move(bytes); }

    BrushVariantHeader header;
    int32_t positionIndex = -1;

private:
    std::string mStrokePicture;
};

class BrushVariantLibrary : public Content::Library {
public:
    BrushVariantLibrary(BrushLibraryState& state, const std::wstring& brushLibraryKey);
    // Leaves the variant collection first.
    ~BrushVariantLibrary() override;

    // The library registered under the category key, else a new one made,
    // registered and loaded from location + key + "/".
    static BrushVariantLibrary* Open(BrushLibraryState& state, const std::wstring& location,
                                     const std::wstring& key, const std::wstring& brushLibraryKey,
                                     const std::wstring& displayName, bool create);
    static BrushVariantLibrary* Current(BrushLibraryState& state);

    std::wstring getDefaultExt() const override { return L"brush-variants"; }
    unsigned getExportedLibraryExt() const override { return 0x4C424252; }
    std::size_t LoadLibraryFromLocation(const std::wstring& location, const std::wstring& key) override;
    std::size_t LoadDatabase(const std::wstring&, const std::wstring&) override { return 0; }
    void Reload() override;
    // A user's pick of another variant is remembered in the category data.
    LibraryItem* Select(LibraryItem* item, bool force) override;
    // The variant chosen last, else the first visible one.
    LibraryItem* GetDefaultItem() override;
    bool MakeCurrentAndSelectItem() override;
    bool MakeCurrentWithoutSelect() override;
    void SetLibraryName(const std::wstring& name) override { SetLibraryNameAndSave(name); }
    bool SetLibraryName_nosave(const std::wstring& name) override;
    // The application's and the user's folder of the open library.
    std::wstring GetDefaultReadPath() const override;
    std::wstring GetDefaultWritePath() const override;
    // Makes only the user's folder; the application's tree is never written.
    bool Validate() override;
    LibraryItem* CreateItem() const override { return new BrushVariant(); }
    Library* NewLibrary() const override { return new BrushVariantLibrary(mState, mBrushLibraryKey); }

    bool SetLibraryNameAndSave(const std::wstring& name);
    // The category data file of the write path, else of the read path.
    bool LoadCategoryData();
    bool LoadCategoryData(const std::wstring& path);
    bool SaveCategoryData();
    bool SaveCategoryData(const std::wstring& path);
    // The variants of a folder's files (FolderEntries of the folder, listed
    // once for both), and their icons (".nib") and stroke pictures (".stk").
    void CreateVariantItems(const std::vector<std::wstring>& files, unsigned long& counter);
    void CreatePreviewIcons(const std::wstring& folder, const std::vector<std::wstring>& files);

    BrushCategory* GetCategory() const;
    void SetCategoryVisible(bool visible);
    bool IsCategoryVisible() const;

    const std::wstring& BrushLibraryKey() const { return mBrushLibraryKey; }
    const std::wstring& CurrentVariant() const { return mCurrentVariant; }
    const std::set<std::wstring>& GroupKeys() const { return mGroupKeys; }
    int64_t FirstUseTime() const { return mFirstUseTime; }
    // The stored name (empty while the key is shown).
    const std::wstring& StoredName() const { return Name(); }
    BrushLibraryState& State() const { return mState; }

private:
    BrushLibraryState& mState;
    std::wstring mBrushLibraryKey;
    std::wstring mCurrentVariant;
    std::set<std::wstring> mGroupKeys;
    int64_t mFirstUseTime = 0;
};

} // namespace Zantiq::Orvella::BrushLib
