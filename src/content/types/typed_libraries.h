// The typed content libraries (papers, flow maps, nozzles, weaves, gradients
// and patterns): one
// library per sub-folder of the type's folder in the program's content (read)
// and in the user's workspace (write), all of a type in one collection with
// one current library; opening them all at start-up, switching, the panel's
// display mode, saving changed headers and shutting the type down.
#pragma once

#include "content/content_folders.h"
#include "content/content_library.h"
#include "content/db_library_item.h"
#include "content/library.h"
#include "content/library_collection.h"
#include "content/types/gradient_item.h"
#include "content/types/nozzle_item.h"
#include "content/types/paper.h"
#include "content/types/pattern_item.h"
#include "content/types/weave_item.h"
#include "content/types/typed_library_collection.h"
#include "databinding/data_source.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"

#include <memory>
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

// An item of a content type whose own behaviour belongs to an area not
// built yet: it is kept, listed, copied, ordered and exchanged as its stored header
// and data, and choosing it makes it its library's installed item.
template <class Traits> class StoredItem : public DBLibraryItem {
public:
    StoredItem() = default;
    explicit StoredItem(const std::wstring& key) : DBLibraryItem(key) {}
    std::string GetType() const override { return Traits::kItemType; }
    void Select() override {
        // A type that acts on its choice (a nozzle goes into the image hose
        // and is recorded) does so first.
        if constexpr (requires { Traits::Selected(*this); }) Traits::Selected(*this);
        if (Library* library = GetLibrary()) library->onItemInstalledId(GetUniqueId());
    }
    LibraryItem* Clone() override {
        auto copy = std::make_unique<StoredItem>();
        *copy = *this;
        copy->mFields = mFields;
        return copy.release();
    }
    std::unique_ptr<IContentCommand> GetCommand() const override;

    // The header fields of the type's own, kept as read and written back as
    // they are.
    void SaveAttributes(Attributes& attributes) const override {
        DBLibraryItem::SaveAttributes(attributes);
        for (const auto& [name, value] : mFields) attributes.emplace(name, value);
    }
    void LoadAttributes(Attributes& attributes) override {
        DBLibraryItem::LoadAttributes(attributes);
        Attributes own;
        DBLibraryItem::SaveAttributes(own);
        mFields.clear();
        for (const auto& [name, value] : attributes)
            if (!own.count(name)) mFields[name] = value;
    }
    // A field of the type's own; empty when the header has none.
    std::string Field(const std::string& name) const {
        const auto found = mFields.find(name);
        return found == mFields.end() ? std::string() : found->second;
    }
    void SetField(const std::string& name, const std::string& value) {
        mFields[name] = value;
        SetHeaderChanged(true);
    }

private:
    Attributes mFields;
};

struct NozzleLibraryTraits;
struct WeaveLibraryTraits;
struct GradientLibraryTraits;
struct PatternLibraryTraits;

struct NozzleLibraryTraits {
    using Item = Nozzle;
    static constexpr const char* kItemType = "NOZZLE";
    static constexpr const char* kCollection = "nozzle-library-list";
    static constexpr const wchar_t* kFolder = L"Nozzles";
    static constexpr const wchar_t* kExtension = L"nozzle";
    static constexpr unsigned kExported = FourCC("LBNZ");
    static constexpr const wchar_t* kDefaultNames = L"DefaultNozzleLibraries";
    static constexpr int kDefaultContentType = 8;
    static constexpr const char* kFeature = "NozzleLibrary";
};

struct WeaveLibraryTraits {
    using Item = Weave;
    static constexpr const char* kItemType = "WEAVE";
    static constexpr const char* kCollection = "weave-library-list";
    static constexpr const wchar_t* kFolder = L"Weaves";
    static constexpr const wchar_t* kExtension = L"weave";
    static constexpr unsigned kExported = FourCC("LBWV");
    static constexpr const wchar_t* kDefaultNames = L"DefaultWeaveLibraries";
    static constexpr int kDefaultContentType = 13;
    static constexpr const char* kFeature = "WeavingsLibrary";
};

struct GradientLibraryTraits {
    using Item = Gradient;
    static constexpr const char* kItemType = "GRADIENT";
    static constexpr const char* kCollection = "gradient-library-list";
    static constexpr const wchar_t* kFolder = L"Gradients";
    static constexpr const wchar_t* kExtension = L"gradient";
    static constexpr unsigned kExported = FourCC("LBGT");
    static constexpr const wchar_t* kDefaultNames = L"DefaultGradientLibraries";
    static constexpr int kDefaultContentType = 4;
    static constexpr const char* kFeature = "GradientsLibrary";
};

struct PatternLibraryTraits {
    using Item = Pattern;
    static constexpr const char* kItemType = "PATTERN";
    static constexpr const char* kCollection = "pattern-library-list";
    static constexpr const wchar_t* kFolder = L"Patterns";
    static constexpr const wchar_t* kExtension = L"pattern";
    static constexpr unsigned kExported = FourCC("LBPT");
    static constexpr const wchar_t* kDefaultNames = L"DefaultPatternLibraries";
    static constexpr int kDefaultContentType = 12;
    static constexpr const char* kFeature = "PatternLibrary";
};

template <class Traits> class TypedLibrary;
using GradientCollection =
    TypedLibraryCollection<Gradient, TypedLibrary<GradientLibraryTraits>>;

// The collections of the typed libraries, one per type, each made with the
// medium display mode.
class TypedCollections {
public:
    TypedCollections()
        : registryFirst((LibraryCollection::mLibraryCollections(), true)),
          papers(PaperLibraryTraits::kCollection, DataBinding::LibraryDisplayMode::kMedium),
          flowMaps(FlowMapLibraryTraits::kCollection, DataBinding::LibraryDisplayMode::kMedium),
          nozzles(NozzleLibraryTraits::kCollection, DataBinding::LibraryDisplayMode::kMedium),
          weaves(WeaveLibraryTraits::kCollection, DataBinding::LibraryDisplayMode::kMedium),
          gradients(GradientLibraryTraits::kCollection, DataBinding::LibraryDisplayMode::kMedium),
          patterns(PatternLibraryTraits::kCollection, DataBinding::LibraryDisplayMode::kMedium) {}
    // The libraries still open go with their collections, unsaved.
    ~TypedCollections() {
        for (LibraryCollection* collection : {&papers, &flowMaps, &nozzles, &weaves,
                                              static_cast<LibraryCollection*>(&gradients), &patterns})
            collection->ClearCollection();
    }
    TypedCollections(const TypedCollections&) = delete;
    TypedCollections& operator=(const TypedCollections&) = delete;
    // The registry of every collection is made first, so it outlives these.
    bool registryFirst;
    // Whether the panels show the libraries as a list.
    DataBinding::DataSource<bool> viewLibrariesAsList{"library-list-view", false, false};
    LibraryCollection papers;
    LibraryCollection flowMaps;
    LibraryCollection nozzles;
    LibraryCollection weaves;
    // Gradients share their selected item through a named id source.
    GradientCollection gradients;
    LibraryCollection patterns;

    LibraryCollection& Of(const PaperLibraryTraits*) { return papers; }
    LibraryCollection& Of(const FlowMapLibraryTraits*) { return flowMaps; }
    LibraryCollection& Of(const NozzleLibraryTraits*) { return nozzles; }
    LibraryCollection& Of(const WeaveLibraryTraits*) { return weaves; }
    LibraryCollection& Of(const GradientLibraryTraits*) { return gradients; }
    LibraryCollection& Of(const PatternLibraryTraits*) { return patterns; }
};

inline TypedCollections& Collections() {
    return ContentOfProgram().typedCollections.get();
}

// The collection of a type, found by its traits; the types kept elsewhere
// (stored_libraries.h) add their own overloads.
template <class Traits> LibraryCollection& CollectionOf(const Traits* traits) { return Collections().Of(traits); }

template <class Traits> class TypedLibrary : public DBLibrary {
public:
    using Item = typename Traits::Item;

    TypedLibrary() : DBLibrary("") {}
    ~TypedLibrary() override { Collection().Remove(this); }

    // The type's collection.
    static LibraryCollection& Collection() { return CollectionOf(static_cast<const Traits*>(nullptr)); }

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
    // Makes the library under the key current and installs its selected
    // item; false when there is none or it is empty.
    static bool SwitchTo(const std::wstring& key);
    // Discards the user library under the key (after the confirmation) and
    // deletes it; false when it was not discarded.
    static bool RemoveLibrary(const std::wstring& key);
    // Papers only: converts the legacy paper library file at path into a new
    // library under the key and makes it current (legacy_paper_converter.cpp).
    static bool ImportLegacy(const std::wstring& path, const std::wstring& key);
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
using NozzleLibrary = TypedLibrary<NozzleLibraryTraits>;
using WeaveLibrary = TypedLibrary<WeaveLibraryTraits>;
using GradientLibrary = TypedLibrary<GradientLibraryTraits>;
using PatternLibrary = TypedLibrary<PatternLibraryTraits>;

template <>
bool TypedLibrary<PaperLibraryTraits>::ImportLegacy(const std::wstring& path, const std::wstring& key);

extern template class TypedLibrary<PaperLibraryTraits>;
extern template class TypedLibrary<FlowMapLibraryTraits>;
extern template class TypedLibrary<NozzleLibraryTraits>;
extern template class TypedLibrary<WeaveLibraryTraits>;
extern template class TypedLibrary<GradientLibraryTraits>;
extern template class TypedLibrary<PatternLibraryTraits>;

// The kept command of a typed item: opens its library (making it current
// when it is not) and selects (installs) the item by key.
template <class Traits> class SelectItemCommand : public IContentCommand {
public:
    SelectItemCommand(std::wstring library, std::wstring item) : mLibrary(std::move(library)), mItem(std::move(item)) {}
    bool Run() override {
        TypedLibrary<Traits>* library = TypedLibrary<Traits>::Open(mLibrary);
        LibraryItem* item = library ? library->GetItem(mItem) : nullptr;
        if (!item) return false;
        if (TypedLibrary<Traits>::Current() != library && !library->MakeCurrentWithoutSelect()) return false;
        // An item already selected is installed again.
        if (library->GetSelected(true) == item) item->Select();
        else if (library->Select(item, false) != item) return false;
        return true;
    }
    std::wstring Text() const override { return std::wstring(Traits::kExtension) + L"|" + mLibrary + L"|" + mItem; }

private:
    std::wstring mLibrary;
    std::wstring mItem;
};

// The command of an item in a library of the type; null outside one.
template <class Traits> std::unique_ptr<IContentCommand> CommandFor(const LibraryItem& item) {
    const Library* library = item.GetLibrary();
    if (!library) return nullptr;
    return std::make_unique<SelectItemCommand<Traits>>(library->GetKey(), item.GetKey());
}

template <class Traits> std::unique_ptr<IContentCommand> StoredItem<Traits>::GetCommand() const {
    return CommandFor<Traits>(*this);
}

// The kept command of a text form ("<type word>|<library key>|<item key>",
// as IContentCommand::Text gives it) for a typed library's item; null for
// another type word, a missing part or a key with a further "|".
std::unique_ptr<IContentCommand> ContentCommandFromText(const std::wstring& text);

// Opens the paper and flow map libraries at start-up and installs the
// selected paper and flow map of the current libraries, so strokes carry
// grain from the first one; false when no paper library could be opened.
bool OpenGrainLibraries();

// Opens the libraries of one stored-item type (nozzles, weaves, gradients,
// patterns) at start-up; false when none was opened.
template <class Traits> bool OpenStoredLibraries() {
    return TypedLibrary<Traits>::OpenAll(ContentsManager::GetDefaultFileName(Traits::kDefaultContentType));
}

// The current library of a type whose items the user makes (scripts,
// looks); when there is none, the user's library under `key` is made empty
// (or found) and made current, since a first capture or recording needs
// one. Unlike other libraries an empty one may be current here. Null with
// the reason in `error` when it cannot be made.
template <class Traits> TypedLibrary<Traits>* EnsureCurrentLibrary(const std::wstring& key, std::string* error) {
    using L = TypedLibrary<Traits>;
    if (L* current = L::Current()) return current;
    LibraryCollection& collection = L::Collection();
    if (auto* existing = dynamic_cast<L*>(collection.GetLibraryByKey(key))) {
        collection.SetCurrent(existing);
        return existing;
    }
    auto library = std::make_unique<L>();
    library->SetKey(key);
    if (!library->Create(library->GetDefaultWritePath(), key)) {
        if (error) *error = "The library \"" + w_to_utf8(key) + "\" could not be made in the user's content folder.";
        return nullptr;
    }
    L* added = library.release();
    // Listed at once, so that the panels following the list see it.
    collection.Add(key, added, true);
    collection.SetCurrent(added);
    return added;
}

} // namespace Zantiq::Orvella::Content
