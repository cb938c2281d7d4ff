// A content library opened on a damaged item store: any bytes as the user's
// store file of a library, loaded (indexes, headers, previews), the start of
// every item's data read at once and then every item's data, the first and
// last items' headers changed and saved, a new item saved, the order written
// and read back and every other item deleted at once. SQLite's errors are
// the store's exceptions; anything else is a fault, and so are two items on
// one index, a new item saved under an index another row of the store holds,
// a data start that is not what the data begins with, and a store file that
// reading changed.
#include "content/content_services.h"
#include "content/db_library_item.h"
#include "content/library.h"
#include "platform/classic/mac_types.h"
#include "prefs/sqlite_wrapper.h"

#include "fuzz_support.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace Zantiq::Orvella::Content;

class FuzzItem : public DBLibraryItem {
public:
    std::string GetType() const override { return "PAPER"; }
    void Select() override {}
    LibraryItem* Clone() override { return new FuzzItem(); }
};

class FuzzLibrary : public DBLibrary {
public:
    FuzzLibrary() : DBLibrary("") {}
    std::wstring getDefaultExt() const override { return L"paper"; }
    unsigned getExportedLibraryExt() const override { return FourCC("LBPR"); }
    bool MakeCurrentWithoutSelect() override { return true; }
    LibraryItem* CreateItem() const override { return new FuzzItem(); }
    Library* NewLibrary() const override { return new FuzzLibrary(); }
};

// Store problems are expected here; they are not printed for every input.
class QuietReporter : public IContentReporter {
public:
    void report(const std::string&) override {}
};

// Stops the run when two items of the library share a store index.
void RequireDistinctIndexes(const FuzzLibrary& library) {
    std::set<int> indexes;
    library.ForEachItem([&indexes](LibraryItem* item) {
        auto* stored = dynamic_cast<DBLibraryItem*>(item);
        if (stored && stored->GetIndex() != -1 && !indexes.insert(stored->GetIndex()).second)
            std::abort();
    });
}

// Stops the run when a row of the store other than the item's own holds its
// index (read from the rows, not through the store's index).
void RequireOwnIndex(const std::string& path, const DBLibraryItem& item) {
    CppSQLite3DBEx db(true);
    if (!db.open(path.c_str())) std::abort();
    CppSQLite3Statement count =
        db.compileStatement("SELECT count(*) FROM items NOT INDEXED WHERE item_index = ?;");
    count.bind(1, item.GetIndex());
    if (count.execQuery().getIntField(0) != 1) std::abort();
}

std::string FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QuietReporter quiet;
    Registered<IContentReporter>::set(&quiet);
    static const std::string folder = orvella_fuzz::ScratchFolder() + "/library/";
    const std::string path = folder + "Default.paper";
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        std::remove((path + suffix).c_str());
    std::remove((folder + "Ordering.dat").c_str());
    orvella_fuzz::WriteFile(path, data, size);
    const std::wstring wide(folder.begin(), folder.end());
    FuzzLibrary library;
    library.SetWritePath(wide);
    try {
        library.LoadLibraryFromLocation(wide, L"K");
        library.UpdateList();
        std::vector<DBLibraryItem*> stored;
        library.ForEachItem([&stored](LibraryItem* item) {
            if (auto* each = dynamic_cast<DBLibraryItem*>(item)) stored.push_back(each);
        });
        const std::vector<DBLibraryItem::DataStart> starts = DBLibraryItem::ReadDataStarts(stored, 8);
        for (std::size_t i = 0; i < stored.size(); ++i) {
            unsigned long length = 0;
            const unsigned char* bytes = stored[i]->GetData(length);
            if (!starts[i].known) continue;
            if (starts[i].size != length) std::abort();
            if (!std::equal(starts[i].bytes.begin(), starts[i].bytes.end(), bytes) ||
                starts[i].bytes.size() != std::min<std::size_t>(length, 8))
                std::abort();
        }
        RequireDistinctIndexes(library);
        if (FileBytes(path) != orvella_fuzz::Text(data, size)) std::abort();
        if (LibraryItem* first = library.GetItem(std::size_t(0))) {
            first->SetKey(L"changed");
            first->SaveHeader();
        }
        if (library.ItemCount() > 1) {
            LibraryItem* last = library.GetItem(library.ItemCount() - 1);
            last->SetKey(L"last");
            last->SaveHeader();
        }
        LibraryItem* added = library.AddNewItem(L"new", L"");
        added->Save(L"Default.paper");
        RequireOwnIndex(path, *static_cast<DBLibraryItem*>(added));
        RequireDistinctIndexes(library);
        library.SaveOrdering();
        library.LoadOrdering();
        std::vector<LibraryItem*> everyOther;
        for (std::size_t i = 0; i < library.ItemCount(); i += 2) everyOther.push_back(library.GetItem(i));
        library.DeleteItems(everyOther);
        RequireDistinctIndexes(library);
        if (library.List().count() != library.ItemCount()) std::abort();
    } catch (const CppSQLite3Exception&) {
    }
    Registered<IContentReporter>::set(nullptr);
    return 0;
}
