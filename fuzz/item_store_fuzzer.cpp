// A content library opened on a damaged item store: any bytes as the user's
// store file of a library, loaded (indexes, headers, previews), every item's
// data read, one item's header changed and saved, a new item saved and the
// order written and read back. SQLite's errors are the store's exceptions;
// anything else is a fault.
#include "content/content_services.h"
#include "content/db_library_item.h"
#include "content/library.h"
#include "platform/classic/mac_types.h"
#include "prefs/sqlite_wrapper.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstdio>
#include <string>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QuietReporter quiet;
    Registered<IContentReporter>::set(&quiet);
    static const std::string folder = orvella_fuzz::ScratchFolder() + "/library/";
    const std::string path = folder + "Default.paper";
    std::remove((path + "-journal").c_str());
    std::remove((folder + "Ordering.dat").c_str());
    orvella_fuzz::WriteFile(path, data, size);
    const std::wstring wide(folder.begin(), folder.end());
    FuzzLibrary library;
    library.SetWritePath(wide);
    try {
        library.LoadLibraryFromLocation(wide, L"K");
        library.UpdateList();
        library.ForEachItem([](LibraryItem* item) {
            unsigned long length = 0;
            if (auto* stored = dynamic_cast<DBLibraryItem*>(item)) (void)stored->GetData(length);
        });
        if (LibraryItem* first = library.GetItem(std::size_t(0))) {
            first->SetKey(L"changed");
            first->SaveHeader();
        }
        LibraryItem* added = library.AddNewItem(L"new", L"");
        added->Save(L"Default.paper");
        library.SaveOrdering();
        library.LoadOrdering();
    } catch (const CppSQLite3Exception&) {
    }
    Registered<IContentReporter>::set(nullptr);
    return 0;
}
