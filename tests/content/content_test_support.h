// A paper-like library and item for the content tests: items count their
// user-selection notices; the library counts how often it was made current.
// Store problems reported by the library are collected instead of printed.
#pragma once

#include "content/content_folders.h"
#include "content/content_library.h"
#include "content/content_services.h"
#include "content/db_library_item.h"
#include "content/library.h"
#include "content/library_collection.h"
#include "platform/classic/mac_types.h"
#include "support/test_support.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace content_test {

using namespace Zantiq::Orvella::Content;
using orvella_test::ScratchFolder;

class PaperItem : public DBLibraryItem {
public:
    PaperItem() = default;
    explicit PaperItem(const std::wstring& key) : DBLibraryItem(key) {}
    std::string GetType() const override { return "PAPER"; }
    void Select() override { ++selects; }
    LibraryItem* Clone() override {
        auto* copy = new PaperItem();
        *copy = *this;
        return copy;
    }
    void OnUserSelected() override { ++userSelects; }
    int selects = 0;
    int userSelects = 0;
};

class PaperLibrary : public DBLibrary {
public:
    PaperLibrary() : DBLibrary("") {}
    std::wstring getDefaultExt() const override { return L"paper"; }
    unsigned getExportedLibraryExt() const override { return FourCC("LBPR"); }
    bool MakeCurrentWithoutSelect() override {
        ++madeCurrent;
        return true;
    }
    LibraryItem* CreateItem() const override { return new PaperItem(); }
    Library* NewLibrary() const override { return new PaperLibrary(); }
    bool ReinstallEvenIfInstalled() const override { return reinstall; }
    PaperItem* Paper(std::size_t index) const { return static_cast<PaperItem*>(GetItem(index)); }
    std::vector<std::wstring> Keys() const {
        std::vector<std::wstring> keys;
        ForEachItem([&](LibraryItem* item) { keys.push_back(item->GetKey()); });
        return keys;
    }
    int madeCurrent = 0;
    bool reinstall = false;
};

// Collects the messages of the content library while it lives.
class CollectedReports : public IContentReporter {
public:
    CollectedReports() { mBefore = Registered<IContentReporter>::set(this); }
    ~CollectedReports() override { Registered<IContentReporter>::set(mBefore); }
    void report(const std::string& message) override { messages.push_back(message); }
    std::vector<std::string> messages;

private:
    IContentReporter* mBefore = nullptr;
};

// How many write transactions a store file has had: SQLite counts them in
// the file header's change counter (offset 24, big-endian), a VACUUM too.
inline uint32_t StoreWrites(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    unsigned char counter[4] = {};
    in.seekg(24);
    in.read(reinterpret_cast<char*>(counter), 4);
    return uint32_t(counter[0]) << 24 | uint32_t(counter[1]) << 16 | uint32_t(counter[2]) << 8 |
           counter[3];
}

inline std::wstring W(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// A library whose read and write folders are the given folders.
inline void PlaceLibrary(PaperLibrary& library, const std::string& read, const std::string& write) {
    library.SetReadPath(W(read + "/"));
    library.SetWritePath(W(write + "/"));
}

// A collection of paper libraries in a workspace of its own; the libraries
// are owned by the collection.
struct Papers {
    ScratchFolder scratch;
    ContentsManager manager;
    ContentsManager* before;
    LibraryCollection collection{"paper-library-list", LibraryCollection::DisplayMode::kMedium};
    Papers() {
        manager.Initialize({W(scratch.folder("app") + "/"),
                            W(scratch.folder("app/Resources") + "/"), W(scratch.path() + "/data/")},
                           kResetNone);
        before = ContentOfProgram().folders.lend(&manager);
    }
    ~Papers() {
        collection.Finalize();
        ContentOfProgram().folders.lend(before);
    }
    std::string prefsFile() const {
        return scratch.path() +
               "/data/Orvella/Content/Default/Library Preferences/paper-library-list.xml";
    }
    PaperLibrary* AddLibrary(const wchar_t* key, std::initializer_list<const wchar_t*> items) {
        auto* library = new PaperLibrary();
        library->SetKey(key);
        for (const wchar_t* item : items) {
            auto* paper = new PaperItem(item);
            paper->SetFileName(L"Default.paper");
            paper->SetIndex(int(library->ItemCount()) + 1);
            library->Add(paper, false);
        }
        collection.Add(key, library, false);
        return library;
    }
    std::vector<std::wstring> Rows() {
        std::vector<std::wstring> rows;
        for (unsigned long row = 0; row < collection.List().count(); ++row)
            rows.push_back(collection.List().getValueAtIndex(row));
        return rows;
    }
};

} // namespace content_test
