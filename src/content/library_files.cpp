// A library's files: its read and write folders, loading the item stores found
// there, the ordering file, writing items back, and reloading or removing.
#include "content/content_folders.h"
#include "content/content_paths.h"
#include "content/content_services.h"
#include "content/db_library_item.h"
#include "content/library.h"
#include "content/library_collection.h"
#include "platform/strings/letter_case.h"
#include "platform/strings/string_conversions.h"
#include "prefs/sqlite_wrapper.h"
#include "resources/progress.h"
#include "utility/fileutils.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace Zantiq::Orvella::Content {

const std::wstring Library::mOrderingFileName = L"Ordering.dat";
const std::wstring Library::mOrderingAbbriviationSignature = L"{:any:}|{:any:}|{:any:}|";
const std::wstring Library::mOrderingRenameSignature = L"{:rename:}|{:rename:}|{:rename:}|";

using namespace Paths;

namespace {

constexpr std::size_t kOrderingLineBuffer = 2048;

// The store files directly inside folder (extension ext, any case), sorted
// by name so that loading does not depend on the directory's order.
std::vector<std::wstring> StoreFilesIn(const std::wstring& folder, const std::wstring& ext) {
    std::vector<std::wstring> names;
    std::error_code error;
    const std::wstring wanted = L"." + Platform::LowerCaseText(ext);
    for (std::filesystem::directory_iterator it(FsPath(folder), error), end; !error && it != end;
         it.increment(error)) {
        std::error_code typeError;
        if (it->is_directory(typeError)) continue;
        const std::wstring name = utf8_to_w(it->path().filename().string());
        if (name.size() > wanted.size() &&
            Platform::LowerCaseText(name.substr(name.size() - wanted.size())) == wanted)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Tells that count rows of the store at path were skipped, and why.
void ReportUnloadedRows(const std::wstring& path, std::size_t count, const char* why) {
    ContentReporter().report("The content store " + w_to_utf8(path) + " has " +
                             std::to_string(count) + (count == 1 ? " row " : " rows ") + why +
                             "; skipped");
}

// Removes every occurrence of signature from line.
std::wstring WithoutSignature(std::wstring line, const std::wstring& signature) {
    for (std::size_t at = line.find(signature); at != std::wstring::npos;
         at = line.find(signature, at))
        line.erase(at, signature.size());
    return line;
}

} // namespace

// ---- folders ----

std::wstring Library::GetDefaultReadPath() const {
    return WithSeparator(ContentsManager::GetInstance()->GetPath(ContentDomain::Resources));
}

std::wstring Library::GetDefaultWritePath() const {
    return WithSeparator(ContentsManager::GetInstance()->GetPath(ContentDomain::Workspace));
}

std::wstring Library::GetWritePath() {
    if (mWriteFolder.empty()) {
        mWriteFolder = GetDefaultWritePath();
        if (!mKey.empty()) mWriteFolder += mKey + L"/";
    }
    return mWriteFolder;
}

std::wstring Library::GetReadPath() {
    if (mReadFolder.empty()) {
        mReadFolder = GetDefaultReadPath();
        if (!mKey.empty()) mReadFolder += mKey + L"/";
    }
    return mReadFolder;
}

bool Library::hasSingleReadWriteLocation() {
    return Platform::LowerCaseText(WithSeparator(GetReadPath())) == Platform::LowerCaseText(WithSeparator(GetWritePath()));
}

bool Library::Create(const std::wstring& name) {
    return Create(GetDefaultWritePath(), name);
}

bool Library::Create(const std::wstring& baseFolder, const std::wstring& name) {
    mReadFolder = baseFolder + name + L"/";
    mWriteFolder = mReadFolder;
    return Validate();
}

bool Library::Validate() {
    // Only the write folder: the read folder may be the program's installed
    // content, which is never changed.
    const std::wstring write = GetWritePath();
    return FolderExists(write) || MakeFolder(write);
}

// ---- loading ----

std::size_t Library::LoadLibrary(const std::wstring& baseFolder, const std::wstring& key) {
    return LoadLibraryFromLocation(baseFolder + GetKey() + L"/", key);
}

std::size_t DBLibrary::LoadLibraryFromLocation(const std::wstring& folder,
                                               const std::wstring& key) {
    SetKey(key);
    SetReadPath(folder);
    std::size_t total = 0;
    const bool folderExists = FolderExists(folder);
    if (folderExists)
        for (const std::wstring& name : StoreFilesIn(folder, getDefaultExt()))
            total += LoadDatabase(WithSeparator(folder), name);
    if (!(total != 0 && hasSingleReadWriteLocation())) {
        if (!folderExists || total == 0) {
            SetReadPath(GetWritePath());
            total = 0;
        }
        const std::wstring write = GetWritePath();
        if (FolderExists(write))
            for (const std::wstring& name : StoreFilesIn(write, getDefaultExt()))
                total += LoadDatabase(WithSeparator(write), name);
    }
    LoadOrdering();
    return total;
}

std::size_t DBLibrary::LoadDatabase(const std::wstring& folder, const std::wstring& fileName) {
    const std::wstring path = folder + fileName;
    if (!FileExists(path)) return 0;
    const DBLibraryItem::StoreListing listing = DBLibraryItem::ListStore(path);
    // The first item of each store index, for the check below.
    std::map<int, DBLibraryItem*> byIndex;
    for (std::size_t i = ItemCount(); i-- > 0;)
        if (auto* stored = dynamic_cast<DBLibraryItem*>(GetItem(i)))
            byIndex[stored->GetIndex()] = stored;
    const bool wasEmpty = ItemCount() == 0;
    const std::wstring loweredName = Platform::LowerCaseText(fileName);
    std::vector<DBLibraryItem::ListedItem> created;
    // Added in runs, their keys made unique for a whole run at once.
    std::vector<LibraryItem*> pending;
    const auto addItem = [&](int index, long long row) -> DBLibraryItem* {
        LibraryItem* item = CreateItem();
        auto* stored = dynamic_cast<DBLibraryItem*>(item);
        if (!stored) {
            delete item;
            return nullptr;
        }
        stored->SetFileName(fileName);
        stored->SetIndex(index);
        pending.push_back(stored);
        created.push_back({stored, row});
        return stored;
    };
    const auto addPending = [&] {
        AddAll(pending);
        pending.clear();
    };
    for (std::size_t i = 0; i < listing.indexes.size(); ++i) {
        const int index = listing.indexes[i];
        if (!wasEmpty) {
            auto loaded = byIndex.find(index);
            if (loaded != byIndex.end() && Platform::LowerCaseText(loaded->second->GetFileName()) == loweredName)
                continue;
        }
        addItem(index, listing.indexRows[i]);
    }
    addPending();
    // A row repeating another's index is an item of its own under the next
    // free index, kept in memory until the item is saved.
    if (!listing.repeatedRows.empty()) {
        int next = DBLibraryItem::FreeIndexFor(this, fileName, {path});
        std::size_t placed = 0;
        for (long long row : listing.repeatedRows) {
            if (next < 1) break;
            if (DBLibraryItem* stored = addItem(next, row)) stored->SetStoreRow(path, row);
            next = next == std::numeric_limits<int>::max() ? -1 : next + 1;
            ++placed;
        }
        addPending();
        if (placed > 0)
            ContentReporter().report("The content store " + w_to_utf8(path) + " has " +
                                     std::to_string(placed) + (placed == 1 ? " row" : " rows") +
                                     " repeating another row's index; given indexes of their own");
        if (placed < listing.repeatedRows.size())
            ReportUnloadedRows(path, listing.repeatedRows.size() - placed,
                               "repeating an index with no free index left for them");
    }
    // One connection per store for all new items, not one per item.
    if (!created.empty()) {
        std::vector<DBLibraryItem*> unread;
        {
            // Each header's key is checked against the others' in constant time.
            KeyCounting keys(*this);
            unread = DBLibraryItem::LoadAll(created, path, GetReadPath(), GetWritePath(), fileName);
        }
        // A row whose header no store gives is no item: it is skipped as it is.
        if (!unread.empty()) {
            DiscardNewItems(std::vector<LibraryItem*>(unread.begin(), unread.end()));
            ReportUnloadedRows(path, unread.size(), "without a readable header");
        }
    }
    return listing.indexes.size() + listing.repeatedRows.size();
}

LibraryItem* DBLibrary::GetItemByDBIndex(int index) const {
    for (std::size_t i = 0; i < ItemCount(); ++i) {
        auto* stored = dynamic_cast<DBLibraryItem*>(GetItem(i));
        if (stored && stored->GetIndex() == index) return stored;
    }
    return nullptr;
}

// ---- the ordering file ----

void Library::SaveOrdering() {
    if (mItems.empty() || !Validate()) return;
    std::ofstream file(FsPath(GetWritePath() + mOrderingFileName),
                       std::ios::binary | std::ios::trunc);
    if (!file) return;
    for (LibraryItem* item : mItems)
        if (item) file << w_to_utf8(item->GetUniqueId()) << '\n';
    SaveNameWithOrdering(file);
}

void Library::SaveAbbriviatedOrdering(const std::wstring& path) {
    if (mItems.empty()) return;
    std::ofstream file(FsPath(path), std::ios::binary | std::ios::trunc);
    if (!file) return;
    for (LibraryItem* item : mItems)
        if (item)
            file << w_to_utf8(mOrderingAbbriviationSignature) << w_to_utf8(item->GetKey()) << '\n';
}

void Library::SaveNameWithOrdering(std::ostream&) {}

void DBLibrary::SaveNameWithOrdering(std::ostream& stream) {
    if (Name().empty() || Name() == GetKey() || !NameChanged()) return;
    stream << w_to_utf8(mOrderingRenameSignature) << w_to_utf8(Name()) << '\n';
}

void Library::LoadOrdering() {
    std::ifstream file(FsPath(GetWritePath() + mOrderingFileName), std::ios::binary);
    if (!file) return;
    std::vector<LibraryItem*> placed;
    std::unordered_set<LibraryItem*> placedSet;
    std::unordered_set<std::wstring> seen;
    // Ids are computed on every call: look them up once, first item first.
    std::unordered_map<std::wstring, LibraryItem*> byId;
    for (auto it = mItems.rbegin(); it != mItems.rend(); ++it)
        if (*it) byId[(*it)->GetUniqueId()] = *it;
    std::vector<char> buffer(kOrderingLineBuffer);
    for (;;) {
        // A line longer than the buffer is cut and ends the reading.
        file.getline(buffer.data(), std::streamsize(buffer.size()));
        const bool cut =
            file.fail() && !file.eof() && file.gcount() == std::streamsize(buffer.size() - 1);
        const bool atEnd = file.eof();
        if (file.fail() && !cut && !atEnd) break;
        std::wstring line = utf8_to_w(std::string(buffer.data()));
        if (line.rfind(mOrderingRenameSignature, 0) == 0) {
            SetLibraryName_forsave(WithoutSignature(line, mOrderingRenameSignature));
        } else {
            const bool abbreviated = line.rfind(mOrderingAbbriviationSignature, 0) == 0;
            if (abbreviated) line = WithoutSignature(line, mOrderingAbbriviationSignature);
            if (seen.insert(line).second) {
                LibraryItem* item = nullptr;
                if (abbreviated) {
                    item = GetItem(line);
                } else if (auto found = byId.find(line); found != byId.end()) {
                    item = found->second;
                }
                if (item && placedSet.insert(item).second) placed.push_back(item);
            }
        }
        if (cut || atEnd) break;
    }
    if (placed.empty()) return;
    for (LibraryItem* item : mItems)
        if (!placedSet.count(item)) placed.push_back(item);
    mItems.swap(placed);
}

// ---- writing ----

std::size_t Library::Commit() {
    const std::size_t n = mItems.size();
    std::size_t written = 0;
    wk_start(std::string("Open Library Dialog|Progress"));
    const std::wstring fileName = L"Default." + getDefaultExt();
    try {
        for (std::size_t i = 0; i < n; ++i) {
            if (wk_fraction(float(double(i) / double(n)), true)) break;
            if (mItems[i]) mItems[i]->Save(fileName);
            written = i + 1;
        }
        SaveOrdering();
    } catch (...) {
        wk_done();
        throw;
    }
    wk_done();
    return written;
}

bool Library::CommitHeaderChanges() {
    bool any = false;
    for (LibraryItem* item : mItems)
        if (item && item->SaveHeader()) any = true;
    SaveOrdering();
    return any;
}

bool Library::CommitChanges(LibraryCollection& collection) {
    bool any = false;
    for (const std::wstring& key : collection.GetAllKeys())
        if (Library* library = collection.GetLibraryByKey(key))
            if (library->CommitHeaderChanges()) any = true;
    if (!any) return false;
    if (Library* current = collection.GetCurrent()) current->UpdateList();
    return true;
}

// ---- reloading and removing ----

void Library::DeleteAllItems() {
    // The rows name the items: they go first, so that no row outlives its item.
    if (mItemList.count() > 0) {
        const bool moving = mMovingSelection;
        mMovingSelection = true;
        mItemList.clear();
        mMovingSelection = moving;
    }
    std::vector<LibraryItem*> items;
    items.swap(mItems);
    for (LibraryItem* item : items)
        delete item;
}

void Library::Reload() {
    DeleteAllItems();
    LoadLibraryFromLocation(GetReadPath(), GetKey());
}

void Library::NukeOnDisk() {
    DeleteAllItems();
    const std::wstring write = GetWritePath();
    if (FolderExists(write) && !Utility::DeleteFolder(TKvoStringUTF8(write), true))
        ContentReporter().alert("library \"" + w_to_utf8(GetKey()) + "\": its folder " + w_to_utf8(write) +
                                " could not be removed");
}

void Library::ResetAndReload() {
    NonUserSelect guard(this);
    const bool moving = mMovingSelection;
    mMovingSelection = true;
    mItemList.batchChange(true);
    NukeOnDisk();
    Reload();
    UpdateList();
    mItemList.batchChange(false);
    mMovingSelection = moving;
}

} // namespace Zantiq::Orvella::Content
