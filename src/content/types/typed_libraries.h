// The libraries of the grain content types (papers and flow maps): one
// library per sub-folder of the type's folder in the program's content (read)
// and in the user's workspace (write), all of a type in one collection with
// one current library; opening them all at start-up, switching, the panel's
// display mode, saving changed headers and shutting the type down.
#pragma once

#include "content/library.h"
#include "content/library_collection.h"
#include "content/types/paper.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"

#include <string>

namespace Zantiq::Orvella::Content {

// What sets one typed library apart: names, folders and its item class.
struct PaperLibraryTraits {
    using Item = Paper;
    static constexpr const char* kCollection = "paper-library-list";
    static constexpr const wchar_t* kFolder = L"Papers";
    static constexpr const wchar_t* kExtension = L"paper";
    static constexpr unsigned kExported = FourCC("LBPR");
    static constexpr const wchar_t* kDefaultNames = L"DefaultPaperLibraries";
    static constexpr int kDefaultContentType = 7;
};

struct FlowMapLibraryTraits {
    using Item = FlowMap;
    static constexpr const char* kCollection = "flowmap-library-list";
    static constexpr const wchar_t* kFolder = L"Flow Maps";
    static constexpr const wchar_t* kExtension = L"flowmap";
    static constexpr unsigned kExported = FourCC("LBFM");
    static constexpr const wchar_t* kDefaultNames = L"DefaultFlowMapLibraries";
    static constexpr int kDefaultContentType = 31;
};

// The collections of the typed libraries, one per type, each made with the
// medium display mode.
class TypedCollections {
public:
    TypedCollections()
        : registryFirst((LibraryCollection::mLibraryCollections(), true)),
          papers(PaperLibraryTraits::kCollection, DataBinding::LibraryDisplayMode::kMedium),
          flowMaps(FlowMapLibraryTraits::kCollection, DataBinding::LibraryDisplayMode::kMedium) {}
    // The libraries still open go with their collections, unsaved.
    ~TypedCollections() {
        papers.ClearCollection();
        flowMaps.ClearCollection();
    }
    TypedCollections(const TypedCollections&) = delete;
    TypedCollections& operator=(const TypedCollections&) = delete;
    // The registry of every collection is made first, so it outlives these.
    bool registryFirst;
    LibraryCollection papers;
    LibraryCollection flowMaps;

    LibraryCollection& Of(const PaperLibraryTraits*) { return papers; }
    LibraryCollection& Of(const FlowMapLibraryTraits*) { return flowMaps; }
};

inline TypedCollections& Collections() {
    return Registered<TypedCollections>::get();
}

template <class Traits> class TypedLibrary : public DBLibrary {
public:
    using Item = typename Traits::Item;

    TypedLibrary() : DBLibrary("") {}
    ~TypedLibrary() override { Collection().Remove(this); }

    // The type's collection.
    static LibraryCollection& Collection() { return Collections().Of(static_cast<const Traits*>(nullptr)); }

    // Opens every library of the application's and the user's type folder;
    // false when neither added one, or when none is current afterwards and
    // the default key names none.
    static bool OpenAll(const std::wstring& defaultKey);
    static long OpenAllInFolder(const std::wstring& folder, bool isDefault);
    static TypedLibrary* Open(const std::wstring& key);
    static TypedLibrary* Open(const std::wstring& folder, const std::wstring& key, bool create, bool updateList);
    static TypedLibrary* Current() { return dynamic_cast<TypedLibrary*>(Collection().GetCurrent()); }
    static bool CommitChanges() { return Library::CommitChanges(Collection()); }
    static void Finalize() { Collection().Finalize(); }
    // The display-mode commands (1 small, 2 medium, 3 large, 4 list) and
    // whether a command's mode is the one in use.
    static void SetDisplayMode(int mode);
    static bool DisplayModeChecked(int mode) { return Collection().getDisplayMode() == mode; }

    std::wstring getDefaultExt() const override { return Traits::kExtension; }
    unsigned getExportedLibraryExt() const override { return Traits::kExported; }
    bool MakeCurrentAndSelectItem() override;
    bool MakeCurrentWithoutSelect() override;
    std::wstring GetDefaultWritePath() const override {
        return Library::GetDefaultWritePath() + Traits::kFolder + L"/";
    }
    std::wstring GetDefaultReadPath() const override {
        return Library::GetDefaultReadPath() + Traits::kFolder + L"/";
    }
    void onItemInstalledId(const std::wstring& id) override;
    LibraryItem* CreateItem() const override { return new Item(); }
    Library* NewLibrary() const override { return new TypedLibrary(); }
};

using PaperLibrary = TypedLibrary<PaperLibraryTraits>;
using FlowMapLibrary = TypedLibrary<FlowMapLibraryTraits>;

extern template class TypedLibrary<PaperLibraryTraits>;
extern template class TypedLibrary<FlowMapLibraryTraits>;

// Opens the paper and flow map libraries at start-up and installs the
// selected paper and flow map of the current libraries, so strokes carry
// grain from the first one; false when no paper library could be opened.
bool OpenGrainLibraries();

} // namespace Zantiq::Orvella::Content
