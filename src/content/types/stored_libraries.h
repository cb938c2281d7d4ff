// The libraries of looks, lightings, image portfolios and selection
// portfolios: typed libraries whose items are kept as their stored header and
// data, each type with its own collection, folders, exported file type,
// default-library names and the feature that enables it at start-up.
#pragma once

#include "content/content_library.h"
#include "content/types/lighting_item.h"
#include "content/types/look_item.h"
#include "content/types/portfolio_items.h"
#include "content/types/typed_libraries.h"

#include <string>

namespace Zantiq::Orvella::Content {

struct LookLibraryTraits;
struct LightingLibraryTraits;
struct PortfolioImageLibraryTraits;
struct PortfolioSelectionLibraryTraits;

struct LookLibraryTraits {
    using Item = Look;
    static constexpr const char* kItemType = "LOOK";
    static constexpr const char* kCollection = "look-library-list";
    static constexpr const wchar_t* kFolder = L"Looks";
    static constexpr const wchar_t* kExtension = L"look";
    static constexpr unsigned kExported = FourCC("LBLK");
    static constexpr const wchar_t* kDefaultNames = L"DefaultLookLibraries";
    static constexpr int kDefaultContentType = 6;
    static constexpr const char* kFeature = "BrushLooks";
    // Opening and switching look libraries never applies a look as a user's pick.
    static constexpr bool kNonUserSelectWhileOpening = true;
};

struct LightingLibraryTraits {
    using Item = Lighting;
    static constexpr const char* kItemType = "LIGHTING";
    static constexpr const char* kCollection = "lighting-library-list";
    static constexpr const wchar_t* kFolder = L"Lightings";
    static constexpr const wchar_t* kExtension = L"lighting";
    static constexpr unsigned kExported = FourCC("LBLT");
    static constexpr const wchar_t* kDefaultNames = L"DefaultLightingLibraries";
    // No content-type number: the default library is named in the string table.
    static constexpr int kDefaultContentType = 0;
    static constexpr const char* kFeature = "LightingLibrary";
    // Every library opened rebuilds the library list at once.
    static constexpr bool kUpdateListPerLibrary = true;
};

struct PortfolioImageLibraryTraits {
    using Item = PortfolioImage;
    static constexpr const char* kItemType = "PORTFOLIOIMAGE";
    static constexpr const char* kCollection = "portfolio-image-library-list";
    static constexpr const wchar_t* kFolder = L"Portfolio Images";
    static constexpr const wchar_t* kExtension = L"portfolioimage";
    static constexpr unsigned kExported = FourCC("LBIP");
    static constexpr const wchar_t* kDefaultNames = L"DefaultPortfolioImageLibraries";
    static constexpr int kDefaultContentType = 9;
    static constexpr const char* kFeature = "ImagePortfolio";
    // Making a library current clears the previous one's selection first,
    // also when the new one turns out empty.
    static constexpr bool kClearSelectionFirst = true;
    // The user preference naming the library made current at start-up.
    static constexpr const char* kStartupPreference = "UserLibraries/image_port_file";
};

struct PortfolioSelectionLibraryTraits {
    using Item = PortfolioSelection;
    static constexpr const char* kItemType = "PORTFOLIOSELECTION";
    static constexpr const char* kCollection = "portfolio-selection-library-list";
    static constexpr const wchar_t* kFolder = L"Portfolio Selections";
    static constexpr const wchar_t* kExtension = L"portfolioselection";
    static constexpr unsigned kExported = FourCC("LBSP");
    static constexpr const wchar_t* kDefaultNames = L"DefaultPortfolioSelectionLibraries";
    static constexpr int kDefaultContentType = 3;
    static constexpr const char* kFeature = "SelectionPortfolio";
    static constexpr bool kClearSelectionFirst = true;
    static constexpr const char* kStartupPreference = "UserLibraries/sel_port_file";
};

// The collections of these four types, each made with the medium display mode.
class StoredCollections {
public:
    StoredCollections()
        : registryFirst((LibraryCollection::mLibraryCollections(), true)),
          looks(LookLibraryTraits::kCollection, DataBinding::LibraryDisplayMode::kMedium),
          lightings(LightingLibraryTraits::kCollection, DataBinding::LibraryDisplayMode::kMedium),
          imagePortfolios(PortfolioImageLibraryTraits::kCollection, DataBinding::LibraryDisplayMode::kMedium),
          selectionPortfolios(PortfolioSelectionLibraryTraits::kCollection,
                              DataBinding::LibraryDisplayMode::kMedium) {}
    // The libraries still open go with their collections, unsaved.
    ~StoredCollections() {
        for (LibraryCollection* collection : {&looks, &lightings, &imagePortfolios, &selectionPortfolios})
            collection->ClearCollection();
    }
    StoredCollections(const StoredCollections&) = delete;
    StoredCollections& operator=(const StoredCollections&) = delete;
    bool registryFirst;
    LibraryCollection looks;
    LibraryCollection lightings;
    LibraryCollection imagePortfolios;
    LibraryCollection selectionPortfolios;
};

inline StoredCollections& StoredCollectionsOf() { return ContentOfProgram().storedCollections.get(); }

inline LibraryCollection& CollectionOf(const LookLibraryTraits*) { return StoredCollectionsOf().looks; }
inline LibraryCollection& CollectionOf(const LightingLibraryTraits*) { return StoredCollectionsOf().lightings; }
inline LibraryCollection& CollectionOf(const PortfolioImageLibraryTraits*) {
    return StoredCollectionsOf().imagePortfolios;
}
inline LibraryCollection& CollectionOf(const PortfolioSelectionLibraryTraits*) {
    return StoredCollectionsOf().selectionPortfolios;
}

using LookLibrary = TypedLibrary<LookLibraryTraits>;
using LightingLibrary = TypedLibrary<LightingLibraryTraits>;
using PortfolioImageLibrary = TypedLibrary<PortfolioImageLibraryTraits>;
using PortfolioSelectionLibrary = TypedLibrary<PortfolioSelectionLibraryTraits>;

extern template class TypedLibrary<LookLibraryTraits>;
extern template class TypedLibrary<LightingLibraryTraits>;
extern template class TypedLibrary<PortfolioImageLibraryTraits>;
extern template class TypedLibrary<PortfolioSelectionLibraryTraits>;

// The key of the library a type falls back to at start-up: the default file
// name of its content type, or for lightings the string table's
// "DefaultLightingLibrary" of "NTS_General".
template <class Traits> std::wstring StartupDefaultKey() {
    return ContentsManager::GetDefaultFileName(Traits::kDefaultContentType);
}
template <> std::wstring StartupDefaultKey<LightingLibraryTraits>();

// Opens the libraries of one of these types at start-up and, for looks and
// portfolios, switches to the library the start-up preference names (when it
// names one); false when no library of the type was opened.
template <class Traits> bool OpenStartupLibraries(const std::wstring& preferredKey = {}) {
    const bool opened = TypedLibrary<Traits>::OpenAll(StartupDefaultKey<Traits>());
    if (opened && !preferredKey.empty()) (void)TypedLibrary<Traits>::SwitchTo(preferredKey);
    return opened;
}

} // namespace Zantiq::Orvella::Content
