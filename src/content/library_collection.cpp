// Library collections: libraries by key, the current library, the library
// list with its suspension, the preference file and item ids.
#include "content/library_collection.h"

#include "content/content_folders.h"
#include "content/content_paths.h"
#include "content/content_services.h"
#include "databinding/typed_data_source.h"
#include "platform/strings/string_conversions.h"
#include "platform/xml/xml_document.h"

#include <charconv>
#include <stdexcept>

namespace Zantiq::Orvella::DataBinding::LibraryDisplayMode {

// Each word's place in the array is its mode less one, so the array must keep the order of the
// enum: "large" sits at index 2 and gives 3.
DisplayParams ParamsFromText(const std::wstring& text) {
    DisplayParams params;
    const wchar_t* const words[] = {L"small", L"medium", L"large", L"list"};
    // One past kList; it stays when no word matches, and ModeText turns it back into empty text.
    params.mode = 5;
    for (short mode = kSmall; mode <= kList; ++mode)
        if (text == words[mode - 1]) {
            params.mode = mode;
            break;
        }
    return params;
}

std::wstring ModeText(int mode) {
    switch (mode) {
    case kSmall:
        return L"small";
    case kMedium:
        return L"medium";
    case kLarge:
        return L"large";
    case kList:
        return L"list";
    default:
        return {};
    }
}

} // namespace Zantiq::Orvella::DataBinding::LibraryDisplayMode

namespace Zantiq::Orvella::Content {

using DataBinding::ILibrary;
using DataBinding::NoSelection;

namespace {

constexpr const wchar_t* kPreferenceFolder = L"Library Preferences";
// Bounds of what a preference file may set: the modes, a palette size and
// the number of library entries read.
constexpr int kLargestPaletteSize = 1024;
// Entries past this count are skipped, while the rest of the file is still read.
constexpr std::size_t kMostLibraryEntries = 10000;

// Gathers what the parser finds, so that the collection stays untouched until the whole file has
// been read. The parameters start as the collection's current ones, and an attribute that is
// missing or refused leaves them so.
struct ParserParams {
    LibraryCollection::DisplayParams params;
    std::vector<std::map<std::string, std::string>> entries;
    std::wstring itemId;
};

// A whole decimal number in [low, high]; false for anything else.
bool ReadBounded(const std::string& text, int low, int high, int& out) {
    // from_chars takes no leading blank or plus sign and reports overflow as an error. Comparing
    // ptr with the end refuses trailing text: "32" gives 32, while "32px" stops at the "p" and
    // fails. On failure out keeps its old value.
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || ptr != end || value < low || value > high) return false;
    out = value;
    return true;
}

// Called by the parser at each opening tag, with the ParserParams given to parseXML as userData.
// Elements are told apart by name alone; their nesting is not checked.
void XMLCALL PreferenceElementStart(void* userData, const XML_Char* name, const XML_Char** atts) {
    auto* state = static_cast<ParserParams*>(userData);
    std::map<std::string, std::string> attributes;
    Platform::XML::NodeAttributes::getAttributes(atts, &attributes);
    const std::string element = name ? name : "";
    if (element == "library-view") {
        int value = 0;
        if (auto it = attributes.find("mode");
            it != attributes.end() && ReadBounded(it->second, 1, 4, value))
            state->params.mode = short(value);
        // The two arrays run in parallel, so a size and its attribute name must stand at the same
        // index. Each size is checked by itself: a bad "large" does not keep a good "small" from
        // being taken.
        int* sizes[] = {&state->params.small, &state->params.medium, &state->params.large,
                        &state->params.list};
        const char* names[] = {"small", "medium", "large", "list"};
        for (int i = 0; i < 4; ++i)
            if (auto it = attributes.find(names[i]);
                it != attributes.end() && ReadBounded(it->second, 1, kLargestPaletteSize, value))
                *sizes[i] = value;
        if (auto it = attributes.find("selected-item"); it != attributes.end())
            state->itemId = utf8_to_w(it->second);
    } else if (element == "library" && state->entries.size() < kMostLibraryEntries) {
        // The attributes are kept as text, because the key can be matched to an open library only
        // once the list is rebuilt.
        state->entries.push_back(std::move(attributes));
    }
}

} // namespace

// Built on first use, so the order in which source files are initialised does not matter. The
// pointers are not owned: a collection takes itself out when it loses its last library through
// Remove, and when it is destroyed.
std::map<std::wstring, LibraryCollection*>& LibraryCollection::mLibraryCollections() {
    static std::map<std::wstring, LibraryCollection*> collections;
    return collections;
}

LibraryCollection::LibraryCollection(const std::string& name, DisplayMode mode)
    : mName(name), mList(name, nullptr, false),
      mListHandler(std::string(), this, &LibraryCollection::onPropertyChanged),
      mDisplayMode(name.empty() ? std::string() : name + "-display-mode", DisplayParams{mode}, false) {
    // mDisplayMode was built from the same mode and the default sizes, so the source and mParams
    // agree from the start.
    mParams.mode = mode;
    mList.PropertyChanged()->registerForEvent(&mListHandler);
    // Clearing a collection reads its settings through the contents manager,
    // also when a collection kept for the program's life goes at exit: the
    // manager is looked up now, so that one made on demand is made first and
    // outlives every collection.
    ContentsManager::GetInstance();
}

// Leaves the registry first, so that no item id resolves to this collection any more. Libraries
// still held are not deleted here; ClearCollection does that.
LibraryCollection::~LibraryCollection() {
    UnregisterEverywhere();
    mItemListHandler.reset();
    mList.PropertyChanged()->unregisterForEvent(&mListHandler, false);
}

// Add registers the collection under the type word of each library it is given, so one collection
// can stand under several words and the whole map is walked.
void LibraryCollection::UnregisterEverywhere() {
    auto& registry = mLibraryCollections();
    for (auto it = registry.begin(); it != registry.end();)
        it = it->second == this ? registry.erase(it) : std::next(it);
}

unsigned long LibraryCollection::RowOf(const Library* library) const {
    if (!library) return NoSelection;
    return mList.getIndexOfKey(const_cast<Library*>(library));
}

// Null for a row outside the list, which lets callers pass a row they have not checked.
Library* LibraryCollection::LibraryAtRow(unsigned long row) const {
    if (row == NoSelection || row >= mList.count()) return nullptr;
    return dynamic_cast<Library*>(mList.getKeyAtIndex(row));
}

// The key should be the one the library itself returns from GetKey, since Remove searches by that.
// An entry already under the key is replaced and its library not deleted. With updateList false,
// several libraries can be added before a single UpdateLibraryList.
void LibraryCollection::Add(const std::wstring& key, Library* library, bool updateList) {
    if (!library) return;
    mLibraryCollections()[library->getDefaultExt()] = this;
    mLibraries[key] = library;
    if (updateList) UpdateLibraryList();
}

// Takes the library out without deleting it; the object is then the caller's. False for null or a
// library whose key is not held. For the current library the result is that of SetCurrent, which
// moves to a neighbour first.
bool LibraryCollection::Remove(Library* library) {
    bool result = false;
    auto entry = library ? mLibraries.find(library->GetKey()) : mLibraries.end();
    if (entry != mLibraries.end()) {
        if (library == mCurrent) {
            if (mList.count() == 1) {
                result = SetCurrent(nullptr);
            } else {
                // The neighbour is picked while the old rows still stand: of four rows, removing
                // row 1 selects row 2, and removing row 3, the last, selects row 2 as well.
                // Without a valid selection row 0 is taken.
                const unsigned long selected = mList.getSelectedIndex();
                unsigned long next = 0;
                if (selected != NoSelection && selected < mList.count())
                    next = selected + 1 < mList.count() ? selected + 1 : selected - 1;
                result = SetCurrent(LibraryAtRow(next));
            }
        } else {
            result = true;
        }
        // The entry must go before the list is rebuilt, because the rebuild appends every library
        // still in the map.
        mLibraries.erase(entry);
        UpdateLibraryList();
    }
    // An empty collection no longer answers for its type words; the next Add registers it again.
    if (mLibraries.empty()) UnregisterEverywhere();
    return result;
}

Library* LibraryCollection::GetLibraryByKey(const std::wstring& key) const {
    const auto it = mLibraries.find(key);
    return it == mLibraries.end() ? nullptr : it->second;
}

std::vector<std::wstring> LibraryCollection::GetAllKeys() const {
    std::vector<std::wstring> keys;
    for (const auto& [key, library] : mLibraries)
        keys.push_back(library->GetKey());
    return keys;
}

void LibraryCollection::ForEachLibrary(const std::function<void(Library*)>& f) {
    // Working on a copy lets f add or remove libraries without upsetting the loop. A library
    // removed meanwhile is still visited, so f must not delete one that is yet to come.
    const auto copy = mLibraries;
    for (const auto& [key, library] : copy)
        f(library);
}

void LibraryCollection::ForEachNamedLibrary(
    const std::function<void(const std::wstring&, Library*)>& f) {
    const auto copy = mLibraries;
    for (const auto& [key, library] : copy)
        f(key, library);
}

// The suspension is lifted on both ways out; an exception that skipped it would leave the list in
// its batch and the list handler detached for good.
void LibraryCollection::UpdateLibraryList() {
    SuspendDataSourceIncrement();
    try {
        populateListAndApplySetting();
    } catch (...) {
        SuspendDataSourceDecrement();
        throw;
    }
    SuspendDataSourceDecrement();
}

// Rebuilds the list from the workspace's preference file or, where there is none, from the one in
// the resources. The file decides order and visibility, the map decides which libraries exist:
// with A, B and C open and a file naming B and A, the rows become B, A, C.
void LibraryCollection::populateListAndApplySetting() {
    ParserParams state{mParams, {}, {}};
    std::wstring path = GetLibraryPreferencePath();
    if (!path.empty()) path += L"/" + utf8_to_w(mName) + L".xml";
    if (!Paths::FileExists(path)) {
        path.clear();
        try {
            const std::wstring resources =
                ContentsManager::GetInstance()->GetPath(ContentDomain::Resources);
            if (!resources.empty())
                path = resources + kPreferenceFolder + L"/" + utf8_to_w(mName) + L".xml";
        } catch (const std::logic_error&) {
        }
    }
    if (Paths::FileExists(path) &&
        !Platform::XML::parseXML(nullptr, TKvoStringUTF8(path), PreferenceElementStart, nullptr,
                                nullptr, &state)) {
        // A file that fails partway may already have delivered some entries. They are dropped
        // along with its display parameters, so the rows follow the order of the map.
        state.entries.clear();
        state.params = mParams;
    }

    // The selected library and its row are noted before the clear, since DetermineSelection needs
    // both to find the selection again in the new rows.
    ILibrary* previous = nullptr;
    const unsigned long previousIndex = mList.getSelectedIndex();
    if (previousIndex != NoSelection && previousIndex < mList.count())
        previous = mList.getKeyAtIndex(previousIndex);
    mList.batchChange(true);
    mList.clear();
    for (auto& entry : state.entries) {
        Library* library = GetLibraryByKey(utf8_to_w(entry["key"]));
        // Skips a library that is not open and a repeated key; the first entry for a key wins.
        if (!library || RowOf(library) != NoSelection) continue;
        const unsigned long row = mList.count();
        mList.addBack(library, library->GetLibraryName(), true);
        // Only the exact text "true" shows the library; an entry without the attribute hides it.
        mList.setIsEnabledAtIndex(row, entry["visible"] == "true");
    }
    for (const auto& [key, library] : mLibraries)
        if (RowOf(library) == NoSelection) mList.addBack(library, library->GetLibraryName(), true);
    // Set before the selection is determined, because GetStartupLibraryItem returns it unless
    // overridden.
    mItemId = state.itemId;
    const bool changed = DetermineSelection(previous, previousIndex);
    for (unsigned long row = 0; row < mList.count(); ++row)
        if (Library* library = LibraryAtRow(row)) library->RefreshDataSources();
    mList.batchChange(false);
    if (changed && mCurrent) {
        NonUserSelect guard(mCurrent);
        mCurrent->MakeCurrentWithoutSelect();
    }
    // Comparing first keeps the display mode source from being set again by a rebuild that changes
    // none of its values.
    if (!(state.params == mParams)) {
        mParams = state.params;
        mDisplayMode.setValue(mParams, nullptr);
    }
}

// Tries in turn the startup item, the library selected before, the library now at its old row, and
// the last row. If row 2 of three was selected and its library is gone, two rows remain, 2 is out
// of range and row 1 is taken. With nothing selected before and no startup item found, no library
// becomes current. True when the current library changed.
bool LibraryCollection::DetermineSelection(ILibrary* previous, unsigned long previousIndex) {
    const std::wstring id = GetStartupLibraryItem();
    if (!id.empty()) {
        // Without the fallback an id that no longer resolves gives null, not some other selected
        // item. The id may also lead into another collection, hence the check that the library is
        // in this list.
        LibraryItem* item = lookUpLibraryItemByItemId(id, true);
        Library* library = item ? item->GetLibrary() : nullptr;
        if (library && RowOf(library) != NoSelection) {
            NonUserSelect guard(library);
            const bool result = SetCurrent(library);
            library->RefreshDataSources();
            library->Select(item, false);
            return result;
        }
    }
    // The cast reads the object, so a library taken out of the map must stay alive until the
    // rebuild is over.
    const auto* previousLibrary = dynamic_cast<const Library*>(previous);
    const unsigned long previousRow = RowOf(previousLibrary);
    if (previousRow != NoSelection) {
        if (previousRow == mList.getSelectedIndex()) return false;
        return SetCurrent(LibraryAtRow(previousRow));
    }
    if (previousIndex != NoSelection && previousIndex < mList.count())
        return SetCurrent(LibraryAtRow(previousIndex));
    if (mList.count() > 0 && previousIndex != NoSelection)
        return SetCurrent(LibraryAtRow(mList.count() - 1));
    return SetCurrent(nullptr);
}

// Returns whether the current library changed. The row is selected even when it did not, because a
// rebuild may have moved the library to another row.
bool LibraryCollection::SetCurrent(Library* library) {
    const bool changes = library != mCurrent;
    if (changes && mCurrent) mCurrent->clearInstalledItem();
    // Assigned before the list selection, so that if onPropertyChanged is called for that
    // selection, it finds the chosen library already current and does nothing.
    mCurrent = library;
    mList.setSelectedIndex(RowOf(library));
    if (!changes) return false;
    // The handler follows the current library's item list. It is taken off the old event before it
    // is destroyed, as the event was given its plain pointer.
    if (mItemListHandler && mItemListEvent)
        mItemListEvent->unregisterForEvent(mItemListHandler.get(), false);
    mItemListHandler.reset();
    mItemListEvent = nullptr;
    if (!mCurrent) return true;
    mCurrent->MakeCurrentWithoutSelect();
    if (DataBinding::PropertyChangedEvent* event = mCurrent->List().PropertyChanged()) {
        mItemListHandler = std::make_unique<DataBinding::EventHandler<LibraryCollection>>(
            std::string(), this, &LibraryCollection::onLibraryPropertyChanged);
        event->registerForEvent(mItemListHandler.get());
        mItemListEvent = event;
    }
    if (LibraryItem* item = mCurrent->GetSelected(true)) StoreItemId(item->GetUniqueId());
    return true;
}

void LibraryCollection::StoreItemId(const std::wstring& id) {
    // Selecting the same item again does not rewrite the file, and an empty id never erases the
    // remembered one.
    if (id.empty() || id == mItemId) return;
    mItemId = id;
    writeSettingsFile();
}

std::wstring LibraryCollection::GetCurrentItemId() {
    if (!mCurrent) return {};
    LibraryItem* item = mCurrent->GetSelected(true);
    return item ? item->GetUniqueId() : std::wstring();
}

void LibraryCollection::setDisplayMode(DisplayMode mode) {
    if (mode == mParams.mode) return;
    // mParams is changed first because writeSettingsFile takes the mode from there, not from the
    // display mode source.
    mParams.mode = mode;
    mDisplayMode.setValue(mParams, nullptr);
    writeSettingsFile();
}

bool LibraryCollection::IsLibraryVisible(const ILibrary* library) const {
    const unsigned long row = mList.getIndexOfKey(const_cast<ILibrary*>(library));
    return row != NoSelection && mList.getIsEnabledAtIndex(row);
}

void LibraryCollection::SetLibraryVisible(ILibrary* library, bool visible) {
    // A library that is not in the list is passed over. The preference file is not written here
    // but in onPropertyChanged, on a change of the enabled items; during a suspension that handler
    // is detached.
    const unsigned long row = mList.getIndexOfKey(library);
    if (row == NoSelection) return;
    mList.setIsEnabledAtIndex(row, visible);
}

// Suspensions nest: only the first detaches the handler and opens the batch, and only the matching
// last decrement undoes it. While detached, changes to the list neither write the preference file
// nor switch libraries.
void LibraryCollection::SuspendDataSourceIncrement() {
    if (mSuspension == 0) {
        mList.PropertyChanged()->unregisterForEvent(&mListHandler, false);
        mList.batchChange(true);
    }
    ++mSuspension;
}

void LibraryCollection::SuspendDataSourceDecrement() {
    // A decrement without an increment is ignored, so the count cannot fall below zero.
    if (mSuspension <= 0) return;
    if (--mSuspension > 0) return;
    // The batch closes while the collection's own handler is still off, so anything the list
    // reports at that point does not come back here. The listeners of both sources are then
    // notified once for the whole suspension.
    mList.batchChange(false);
    mList.PropertyChanged()->registerForEvent(&mListHandler);
    mList.notify(nullptr);
    mDisplayMode.notify(nullptr);
}

void LibraryCollection::onPropertyChanged(const DataBinding::IEventSender*,
                                          const DataBinding::IEventArguments* arguments) {
    const auto* changed = dynamic_cast<const DataBinding::PropertyChangedEventArgs*>(arguments);
    if (!changed) return;
    if (changed->propertyName() == DataBinding::ListProperty::kSelection) {
        Library* chosen = dynamic_cast<Library*>(mList.getSelectedKey());
        // If the chosen library cannot be made current, the one before is made current again.
        if (chosen && chosen != mCurrent && !chosen->MakeCurrentWithoutSelect() && mCurrent)
            mCurrent->MakeCurrentWithoutSelect();
    } else if (changed->propertyName() == DataBinding::ListProperty::kItemsEnabled) {
        writeSettingsFile();
    }
}

void LibraryCollection::onLibraryPropertyChanged(const DataBinding::IEventSender* sender,
                                                 const DataBinding::IEventArguments* arguments) {
    const auto* changed = dynamic_cast<const DataBinding::PropertyChangedEventArgs*>(arguments);
    if (!changed || changed->propertyName() != DataBinding::ListProperty::kSelection) return;
    const auto* list = dynamic_cast<const Library::ItemList*>(sender);
    if (!list) return;
    const DataBinding::ILibraryItem* item = list->getSelectedKey();
    // A list with nothing selected leaves the remembered item as it is.
    if (item) StoreItemId(item->GetUniqueId());
}

void LibraryCollection::onSelectedLibraryItemChanged(const std::wstring& id) {
    StoreItemId(id);
}

void LibraryCollection::ClearCollection() {
    std::map<std::wstring, Library*> libraries;
    // Emptying the map first makes the rebuild produce an empty list. The libraries are deleted
    // last: SetCurrent still calls the current one, and the list holds their pointers until it is
    // rebuilt.
    libraries.swap(mLibraries);
    SetCurrent(nullptr);
    UpdateLibraryList();
    for (auto& [key, library] : libraries)
        delete library;
}

void LibraryCollection::Finalize() {
    SetCurrent(nullptr);
    // The ordering has to be saved before ClearCollection deletes the libraries.
    for (auto& [key, library] : mLibraries)
        library->SaveOrdering();
    ClearCollection();
}

void LibraryCollection::SaveCollection() {
    ForEachLibrary([](Library* library) {
        if (library) library->Commit();
    });
}

// Empty when the workspace has no path or its lookup throws a logic_error; reading then turns to
// the resources, and writing does nothing. The folder comes without a closing separator, which
// callers add.
std::wstring LibraryCollection::GetLibraryPreferencePath() const {
    try {
        const std::wstring folder =
            ContentsManager::GetInstance()->GetPath(ContentDomain::Workspace);
        if (folder.empty()) return {};
        return Paths::WithSeparator(folder) + kPreferenceFolder;
    } catch (const std::logic_error&) {
        return {};
    }
}

void LibraryCollection::writeSettingsFile() {
    const std::wstring folder = GetLibraryPreferencePath();
    if (folder.empty() || mName.empty() || !Paths::MakeFolder(folder)) return;
    Platform::XML::Document document;
    Platform::XML::Node* view = document.create("settings")->children.create("library-view");
    view->attributes.set("mode", std::to_string(static_cast<unsigned short>(mParams.mode)));
    view->attributes.set("small", std::to_string(mParams.small));
    view->attributes.set("medium", std::to_string(mParams.medium));
    view->attributes.set("large", std::to_string(mParams.large));
    view->attributes.set("list", std::to_string(mParams.list));
    const std::wstring id = GetStartupLibraryItem();
    if (!id.empty()) view->attributes.set("selected-item", w_to_utf8(id));
    // Rows are written in list order, and that order is what the next rebuild restores.
    for (unsigned long row = 0; row < mList.count(); ++row) {
        const Library* library = LibraryAtRow(row);
        if (!library) continue;
        Platform::XML::Node* entry = view->children.create("library");
        entry->attributes.set("key", w_to_utf8(library->GetKey()));
        entry->attributes.set("visible", mList.getIsEnabledAtIndex(row) ? "true" : "false");
    }
    const std::wstring path = folder + L"/" + utf8_to_w(mName) + L".xml";
    // A file there that does not read (the settings were taken as they stood)
    // is the user's: it is set aside, not written over.
    std::error_code error;
    Platform::XML::Document stored;
    if (Paths::FileExists(path) && std::filesystem::file_size(Paths::FsPath(path), error) > 0 && !error &&
        !stored.load(TKvoStringUTF8(path))) {
        const std::string aside = Paths::KeepAside(w_to_utf8(path));
        const std::string what = "The library settings file " + w_to_utf8(path) + " could not be read; it is kept ";
        // If the unreadable file cannot be set aside, writing stops here, so its content is not
        // lost.
        if (aside.empty()) {
            ContentReporter().report(what + "as it is, and the settings were not written.");
            return;
        }
        ContentReporter().report(what + "as " + aside + ", and the settings are written in its place.");
    }
    document.save(TKvoStringUTF8(path));
}

// ---- item ids ----

LibraryItem* LibraryCollection::lookUpLibraryItemByItemId(const std::wstring& id, bool noFallback) {
    const std::vector<std::wstring> tokens = SplitIdTokens(id);
    // Three tokens are the least, since a brush variant's library is named by the third.
    if (tokens.size() < 3) return nullptr;
    auto& registry = mLibraryCollections();
    const auto collectionOf = [&](const std::wstring& type) -> LibraryCollection* {
        const auto it = registry.find(type);
        return it == registry.end() ? nullptr : it->second;
    };
    LibraryItem* found = nullptr;
    // A variant's id names its category second and its library third, and the category must be
    // open as well. Any other type names its library second.
    if (tokens[0] == L"brush-variants") {
        LibraryCollection* categories = collectionOf(L"brush-categories");
        LibraryCollection* variants = collectionOf(tokens[0]);
        if (categories && categories->GetLibraryByKey(tokens[1]) && variants)
            if (Library* library = variants->GetLibraryByKey(tokens[2]))
                found = library->GetItemByUniqueId(id);
    } else if (LibraryCollection* collection = collectionOf(tokens[0])) {
        if (Library* library = collection->GetLibraryByKey(tokens[1]))
            found = library->GetItemByUniqueId(id);
    }
    if (found) return found;
    // With the fallback, an id that finds no item gives the selected item of the current library
    // in the collection of that type.
    if (noFallback) return nullptr;
    LibraryCollection* collection = collectionOf(tokens[0]);
    if (!collection || !collection->mCurrent) return nullptr;
    return collection->mCurrent->GetSelected(false);
}

bool LibraryCollection::selectLibraryItemByItemId(const std::wstring& id) {
    const std::vector<std::wstring> tokens = SplitIdTokens(id);
    // Selecting asks for exactly four tokens, where the lookup above is content with three or
    // more.
    if (tokens.size() != 4) return false;
    auto& registry = mLibraryCollections();
    // A type whose collection has gone (or never came) selects nothing.
    const auto it = registry.find(tokens[0]);
    if (it == registry.end() || it->second == nullptr) return false;
    Library* library = it->second->GetLibraryByKey(tokens[1]);
    return library && library->SelectByUniqueID(id) != nullptr;
}

void LibraryCollection::onGlobalSelectionChanged(const DataBinding::IDataSource* source) {
    // A source that holds no text is ignored, and the outcome of the selection is not passed on.
    const auto* text = dynamic_cast<const DataBinding::TypedDataSource<std::wstring>*>(source);
    if (text) selectLibraryItemByItemId(text->getValue());
}

} // namespace Zantiq::Orvella::Content
