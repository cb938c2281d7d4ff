// Opening, switching and shutting down the paper and flow map libraries.
#include "content/types/typed_libraries.h"
#include "content/types/stored_libraries.h"
#include "content/types/script_item.h"
#include "content/types/script_icons.h"

#include "content/content_folders.h"
#include "content/content_paths.h"
#include "content/content_services.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace Zantiq::Orvella::Content {

namespace {

// The sub-folders of a folder, in the order the file system lists them.
std::vector<std::wstring> SubFolders(const std::wstring& folder) {
    std::vector<std::wstring> names;
    std::error_code error;
    // A missing folder gives an empty list. If the listing fails part way, the loop ends and the
    // names gathered so far are still returned.
    if (!Paths::FolderExists(folder)) return names;
    for (std::filesystem::directory_iterator it(Paths::FsPath(folder), error), end; !error && it != end;
         it.increment(error)) {
        // Kept apart from the loop's own error code, so an entry whose kind can't be read is
        // skipped instead of ending the whole listing.
        std::error_code kind;
        if (it->is_directory(kind)) names.push_back(utf8_to_w(it->path().filename().string()));
    }
    return names;
}

std::wstring StringTableText(const std::wstring& category, const std::wstring& key) {
    return Platform::String::Table::instance()->getString(category, key);
}

// The departures of a type from the family, off unless its traits say so.
template <class Traits> constexpr bool kGuardsOpening = requires { requires Traits::kNonUserSelectWhileOpening; };
// The inner requires tests the value, so a type that lacks the flag and a type that sets it to
// false both come out as off.
template <class Traits> constexpr bool kListPerLibrary = requires { requires Traits::kUpdateListPerLibrary; };
template <class Traits> constexpr bool kClearsFirst = requires { requires Traits::kClearSelectionFirst; };

// A guard over the library for the types whose opening selects as the program.
template <class Traits> NonUserSelect OpeningGuard(Library* library) {
    return NonUserSelect(kGuardsOpening<Traits> ? library : nullptr);
}

// A new library of the key, loaded by `load` under the opening guard and
// added to the collection; a load that throws leaves nothing behind and
// passes the exception on.
template <class Traits, class Load>
TypedLibrary<Traits>* AddLoadedLibrary(LibraryCollection& collection, const std::wstring& key, bool updateList,
                                       Load load) {
    // Held by a bare pointer until the collection gets it below, so every early way out has to
    // delete it.
    auto* made = new TypedLibrary<Traits>();
    NonUserSelect guard = OpeningGuard<Traits>(made);
    made->SetKey(key);
    try {
        load(*made);
    } catch (...) {
        // The guard is declared outside the try and outlives this block while still pointing at
        // the library, so it has to let go before the delete.
        guard.detatch();
        delete made;
        throw;
    }
    collection.Add(key, made, updateList);
    return made;
}

} // namespace

// The program's folder is read before the user's, and a key already in the collection is not
// loaded again. With program folders A and B and user folders B and C, the passes add 2 and 1, and
// B stays the program's library.
template <class Traits> bool TypedLibrary<Traits>::OpenAll(const std::wstring& defaultKey) {
    // Made only to ask for the two folder paths, which are virtual members; it is never added to
    // the collection.
    TypedLibrary probe;
    long added = OpenAllInFolder(probe.GetDefaultReadPath(), true);
    added += OpenAllInFolder(probe.GetDefaultWritePath(), false);
    // Counts only libraries new to the collection, so a repeated call with everything already open
    // gives false and leaves the current library alone.
    if (added == 0) return false;
    LibraryCollection& collection = Collection();
    // Types without the per-library flag were added with the list update held back, so the list is
    // rebuilt here once for all of them.
    collection.UpdateLibraryList();
    if (collection.GetCurrent()) return true;
    Library* fallback = collection.GetLibraryByKey(defaultKey);
    if (!fallback) return false;
    // No item is selected here; callers such as OpenAndInstall do that afterwards.
    fallback->MakeCurrentWithoutSelect();
    return true;
}

template <class Traits>
long TypedLibrary<Traits>::OpenAllInFolder(const std::wstring& folder, bool isDefault) {
    LibraryCollection& collection = Collection();
    const std::size_t before = collection.GetAllKeys().size();
    const std::wstring base = Paths::WithSeparator(folder);
    for (const std::wstring& key : SubFolders(folder)) {
        Library* library = collection.GetLibraryByKey(key);
        if (!library) {
            library = AddLoadedLibrary<Traits>(collection, key, kListPerLibrary<Traits>,
                                               [&](TypedLibrary& made) { made.LoadLibrary(base, key); });
        }
        // The guard inside AddLoadedLibrary ended with that call, so a new one covers the naming
        // below, also for libraries that were already open.
        const NonUserSelect guard = OpeningGuard<Traits>(library);
        if (isDefault && dynamic_cast<TypedLibrary*>(library)) {
            // The folder name serves as the string table key for the name shown. The pass over the
            // user's folder skips this, so a library first found in the program's folder keeps its
            // name and default mark.
            library->SetLibraryName(StringTableText(Traits::kDefaultNames, key));
            library->SetDefault(true);
        }
    }
    return long(collection.GetAllKeys().size() - before);
}

template <class Traits> TypedLibrary<Traits>* TypedLibrary<Traits>::Open(const std::wstring& key) {
    LibraryCollection& collection = Collection();
    if (Library* found = collection.GetLibraryByKey(key)) return dynamic_cast<TypedLibrary*>(found);
    // A key is one folder name: a path that would leave the type folder opens nothing.
    if (key.empty() || key == L"." || key == L".." || key.find(L'/') != std::wstring::npos) return nullptr;
    // A key that isn't open yet is loaded from the program's folder only; a user library is found
    // above once OpenAll has added it. What the load throws reaches the caller.
    return AddLoadedLibrary<Traits>(collection, key, true,
                                    [&](TypedLibrary& made) { made.LoadLibrary(made.GetDefaultReadPath(), key); });
}

template <class Traits>
TypedLibrary<Traits>* TypedLibrary<Traits>::Open(const std::wstring& folder, const std::wstring& key, bool create,
                                                 bool updateList) {
    LibraryCollection& collection = Collection();
    // A library already open under the key wins, and folder, create and updateList then have no
    // effect. The result is null if it is of another type.
    if (Library* found = collection.GetLibraryByKey(key)) return dynamic_cast<TypedLibrary*>(found);
    return AddLoadedLibrary<Traits>(collection, key, updateList, [&](TypedLibrary& made) {
        if (create) made.Create(Paths::WithSeparator(folder), key);
        made.LoadLibrary(Paths::WithSeparator(folder), key);
    });
}

template <class Traits> bool TypedLibrary<Traits>::MakeCurrentWithoutSelect() {
    LibraryCollection& collection = Collection();
    Library* current = collection.GetCurrent();
    // Libraries are compared by key, not by address. Asking for the current one again succeeds at
    // once, with its selection untouched and no list update.
    if (GetKey() == (current ? current->GetKey() : std::wstring())) return true;
    const NonUserSelect guard = OpeningGuard<Traits>(this);
    // Portfolios lose the old selection before the empty check, so a refused switch clears it too.
    // Other types clear it further down, once the switch is certain.
    if (kClearsFirst<Traits> && current) current->Select(nullptr, false);
    bool result = false;
    // An empty library is refused with a message and the previous one stays current.
    // EnsureCurrentLibrary gets round this rule by calling SetCurrent itself.
    if (ItemCount() == 0) {
        ContentReporter().report(w_to_utf8(StringTableText(L"Error Messages", L"Can't Load Empty")));
    } else {
        if (!kClearsFirst<Traits> && current) current->Select(nullptr, false);
        collection.SetCurrent(this);
        result = true;
    }
    UpdateList();
    return result;
}

// Also installs the selected item again when the library was already current, because the call
// below then returns true. A library with no selected item still counts as success.
template <class Traits> bool TypedLibrary<Traits>::MakeCurrentAndSelectItem() {
    const bool made = MakeCurrentWithoutSelect();
    if (made)
        if (LibraryItem* item = GetSelected(false)) item->Select();
    return made;
}

template <class Traits> void TypedLibrary<Traits>::onItemInstalledId(const std::wstring& id) {
    // The base call comes first because the lookup below reads the installed id back from the
    // library rather than using the argument.
    Library::onItemInstalledId(id);
    if (auto* item = dynamic_cast<Item*>(GetItemByUniqueId(InstalledItemId())))
        ContentPanels().updateSelectors(getExportedLibraryExt(), item);
}

template <class Traits> void TypedLibrary<Traits>::SetDisplayMode(int mode) {
    // Modes outside the small to list range are ignored, which keeps the cast below within the
    // enumeration.
    if (mode < DataBinding::LibraryDisplayMode::kSmall || mode > DataBinding::LibraryDisplayMode::kList) return;
    Collection().setDisplayMode(DataBinding::LibraryDisplayMode::DisplayMode(mode));
}

// Looks only among libraries already open and loads nothing; an unknown key gives false.
template <class Traits> bool TypedLibrary<Traits>::SwitchTo(const std::wstring& key) {
    Library* library = Collection().GetLibraryByKey(key);
    return library && library->MakeCurrentAndSelectItem();
}

template <class Traits> bool TypedLibrary<Traits>::RemoveLibrary(const std::wstring& key) {
    Library* library = Collection().GetLibraryByKey(key);
    // The order matters: the library must exist, then be discardable, and only then is the discard
    // tried. A failure at one step leaves the library undeleted.
    if (!library || !Collection().IsDiscardable(key) || !Collection().DiscardLibrary(library)) return false;
    delete library;
    return true;
}

// The member templates are defined in this file alone, so a new library type needs its own line
// here to link.
template class TypedLibrary<PaperLibraryTraits>;
template class TypedLibrary<FlowMapLibraryTraits>;
template class TypedLibrary<NozzleLibraryTraits>;
template class TypedLibrary<WeaveLibraryTraits>;
template class TypedLibrary<GradientLibraryTraits>;
template class TypedLibrary<PatternLibraryTraits>;
template class TypedLibrary<LookLibraryTraits>;
template class TypedLibrary<LightingLibraryTraits>;
template class TypedLibrary<PortfolioImageLibraryTraits>;
template class TypedLibrary<PortfolioSelectionLibraryTraits>;
template class TypedLibrary<ScriptLibraryTraits>;

namespace {

template <class Traits>
bool MakeCommandIf(const std::wstring& type, const std::wstring& library, const std::wstring& item,
                   std::unique_ptr<IContentCommand>& out) {
    // Once one type has matched, later calls leave the command as it is, so the calls can simply
    // be made in a row.
    if (out || type != Traits::kExtension) return false;
    out = std::make_unique<SelectItemCommand<Traits>>(library, item);
    return true;
}

} // namespace

// For "paper|Basic|Rough" the bars are at 5 and 11, so the type is the first 5 characters, the
// library is the 5 from position 6, and the item starts at 12.
std::unique_ptr<IContentCommand> ContentCommandFromText(const std::wstring& text) {
    const std::size_t first = text.find(L'|');
    // Without a first bar the search is skipped, since adding 1 to npos would wrap to 0 and search
    // from the start again.
    const std::size_t second = first == std::wstring::npos ? first : text.find(L'|', first + 1);
    if (second == std::wstring::npos || text.find(L'|', second + 1) != std::wstring::npos) return nullptr;
    const std::wstring type = text.substr(0, first);
    const std::wstring library = text.substr(first + 1, second - first - 1);
    const std::wstring item = text.substr(second + 1);
    // An empty type word needs no test here: it matches no type and ends as null.
    if (library.empty() || item.empty()) return nullptr;
    std::unique_ptr<IContentCommand> command;
    MakeCommandIf<PaperLibraryTraits>(type, library, item, command);
    MakeCommandIf<FlowMapLibraryTraits>(type, library, item, command);
    MakeCommandIf<NozzleLibraryTraits>(type, library, item, command);
    MakeCommandIf<WeaveLibraryTraits>(type, library, item, command);
    MakeCommandIf<GradientLibraryTraits>(type, library, item, command);
    MakeCommandIf<PatternLibraryTraits>(type, library, item, command);
    MakeCommandIf<LookLibraryTraits>(type, library, item, command);
    MakeCommandIf<LightingLibraryTraits>(type, library, item, command);
    MakeCommandIf<PortfolioImageLibraryTraits>(type, library, item, command);
    MakeCommandIf<PortfolioSelectionLibraryTraits>(type, library, item, command);
    // A script's command plays it once it is selected.
    if (!command && type == ScriptLibraryTraits::kExtension) command = std::make_unique<PlayScriptCommand>(library, item);
    return command;
}

namespace {

// Opens one grain type's libraries and installs the current library's selected item.
template <class Traits> bool OpenAndInstall() {
    const std::wstring defaultKey = ContentsManager::GetDefaultFileName(Traits::kDefaultContentType);
    const bool opened = TypedLibrary<Traits>::OpenAll(defaultKey);
    // Runs whatever OpenAll returned, so a library that was already current gets its item
    // installed too.
    if (auto* current = TypedLibrary<Traits>::Current())
        if (LibraryItem* item = current->GetSelected(false)) item->Select();
    return opened;
}

} // namespace

bool OpenGrainLibraries() {
    const bool papers = OpenAndInstall<PaperLibraryTraits>();
    // The flow map result is dropped on purpose of the return value: only papers decide it, and
    // flow maps are opened even when papers fail.
    OpenAndInstall<FlowMapLibraryTraits>();
    return papers;
}

} // namespace Zantiq::Orvella::Content
