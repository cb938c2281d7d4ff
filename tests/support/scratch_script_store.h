// A script library in a scratch content folder, current while the object
// lives, for tests, fuzz targets and benchmarks that record and play
// library sessions; with the by-number questions those tests ask of it.
#pragma once

#include "content/content_folders.h"
#include "content/content_library.h"
#include "content/types/script_item.h"
#include "platform/core/registered.h"
#include "platform/strings/string_conversions.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvella_test {

// Replaces parts of the program's shared content state with members of this object and puts the
// former ones back at the end. The constructor lends a contents manager if none is lent yet, then
// a set of script collections, and only then creates a library, adds it and makes it current; the
// destructor goes the other way. The static members work through the ScriptStore functions and use
// no object, while MakeNewScript and LookupNamedScript work on this object's own library. Each
// object hands back what it found, so nested ones must end in the reverse order of their making.
class ScratchScriptStore {
public:
    using ScriptItemLibrary = Zantiq::Orvella::Content::ScriptItemLibrary;

    // `folder` (which must exist) holds the content folders; the library is
    // named `key`; an empty key makes no library.
    explicit ScratchScriptStore(const std::string& folder, const std::wstring& key = L"Test Scripts") {
        using namespace Zantiq::Orvella::Content;
        // A test that set up content folders of its own keeps them.
        if (ContentOfProgram().folders.lent() == nullptr) {
            mManagerBefore = ContentOfProgram().folders.lend(&mManager);
            mOwnManager = true;
            // With folder "/tmp/x" the roots are "/tmp/x/app/", "/tmp/x/app/Resources/" and
            // "/tmp/x/data/"; folder is therefore given without a closing slash.
            const ContentRoots roots{utf8_to_w(folder + "/app/"), utf8_to_w(folder + "/app/Resources/"),
                                     utf8_to_w(folder + "/data/")};
            if (mManager.Initialize(roots, kResetNone) != 0) throw std::runtime_error("no content folders");
        }
        // Lent even when the test keeps its own contents manager, so the scripts made here stay
        // apart from the collections that were lent before.
        mCollectionsBefore = ContentOfProgram().scriptCollections.lend(&mCollections);
        // mLibrary stays null from here on, so get() returns null and neither MakeNewScript nor
        // LookupNamedScript, which dereference it, may be called.
        if (key.empty()) return;
        auto library = std::make_unique<ScriptItemLibrary>();
        library->SetKey(key);
        if (!library->Create(library->GetDefaultWritePath(), key)) throw std::runtime_error("no script library");
        // Until this point a failed Create frees the library through the unique_ptr; afterwards
        // this class holds a plain pointer and never deletes it itself.
        mLibrary = library.release();
        ScriptItemLibrary::Collection().Add(key, mLibrary, false);
        // An empty script library may be current: it is recorded into.
        ScriptItemLibrary::Collection().SetCurrent(mLibrary);
    }
    ~ScratchScriptStore() {
        using namespace Zantiq::Orvella::Content;
        // Cleared while the collections and the folders are still lent; both are handed back
        // before the members themselves are destroyed, so the program keeps no pointer to them.
        mCollections.scripts.ClearCollection();
        ContentOfProgram().scriptCollections.lend(mCollectionsBefore);
        // Without a manager of its own mManagerBefore is null, and lending that would take away
        // the one the test had set up.
        if (mOwnManager) ContentOfProgram().folders.lend(mManagerBefore);
    }
    // The program holds the addresses of this object's members, and a copy's destructor would hand
    // the former state back a second time.
    ScratchScriptStore(const ScratchScriptStore&) = delete;
    ScratchScriptStore& operator=(const ScratchScriptStore&) = delete;

    ScriptItemLibrary* get() const { return mLibrary; }

    static bool HasScript(short number) {
        return Zantiq::Orvella::Content::ScriptStore::GetItemByScriptNo(number) != nullptr;
    }
    static std::vector<unsigned char> ReadScriptBytes(short number) {
        return Zantiq::Orvella::Content::ScriptStore::ReadScriptBytes(number);
    }
    static std::string GetDisplayName(short number) {
        return Zantiq::Orvella::Content::ScriptStore::GetScriptName(number);
    }
    static short GetNumberScripts() {
        return short(Zantiq::Orvella::Content::ScriptStore::GetNumberScripts());
    }
    // The numbers of every script, in ascending order.
    static std::vector<short> ScriptNumbers() {
        namespace store = Zantiq::Orvella::Content::ScriptStore;
        std::vector<short> numbers;
        // Index order need not be number order, hence the sort below: items numbered 3, 1, 2 come
        // out as 1, 2, 3. An index without an item is skipped.
        for (long i = 0; i < store::GetNumberScripts(); ++i)
            if (auto* script = store::GetNthItem(static_cast<unsigned long>(i))) numbers.push_back(script->GetScriptNo(false));
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }
    static short GetSelected() { return Zantiq::Orvella::Content::ScriptStore::Current(); }
    static void SetSelected(short number) { Zantiq::Orvella::Content::ScriptStore::SelectScript(number); }
    // A new empty script, selected and current.
    short MakeNewScript() { return Zantiq::Orvella::Content::ScriptStore::MakeNewScript(*mLibrary); }
    static void SetScriptName(short number, const unsigned char* name) {
        Zantiq::Orvella::Content::ScriptStore::SetScriptName(number, name);
    }
    short LookupNamedScript(const std::string& name) {
        return Zantiq::Orvella::Content::ScriptStore::LookupNamedScript(*mLibrary, name);
    }
    // The same by a length-prefixed name.
    short LookupNamedScript(const unsigned char* name) {
        // The first byte is the length and no terminator is needed: 3, 'a', 'b', 'c' becomes
        // "abc", and a first byte of 0 an empty name.
        return LookupNamedScript(std::string(reinterpret_cast<const char*>(name + 1), name[0]));
    }
    static int16_t GetScriptFlags(short number) { return Zantiq::Orvella::Content::ScriptStore::GetScriptFlags(number); }
    static void SetScriptFlags(short number, int16_t bits) {
        Zantiq::Orvella::Content::ScriptStore::SetScriptFlags(number, bits);
    }
    static bool GetScriptHeader(short number, Zantiq::Orvella::Content::StoredScriptHeader& out) {
        return Zantiq::Orvella::Content::ScriptStore::GetScriptHeader(number, out);
    }
    static void PutScriptHeader(short number, const Zantiq::Orvella::Content::StoredScriptHeader& header) {
        Zantiq::Orvella::Content::ScriptStore::PutScriptHeader(number, header);
    }
    static bool GetDataMapEntry(short number, uint16_t page, Zantiq::Orvella::Content::StoredScriptMapEntry& out) {
        return Zantiq::Orvella::Content::ScriptStore::GetDataMapEntry(number, page, out);
    }
    static int32_t GetScriptSize(short number) { return Zantiq::Orvella::Content::ScriptStore::GetScriptSize(number); }

private:
    Zantiq::Orvella::Content::ContentsManager mManager;
    Zantiq::Orvella::Content::ContentsManager* mManagerBefore = nullptr;
    bool mOwnManager = false;
    Zantiq::Orvella::Content::ScriptCollections mCollections;
    Zantiq::Orvella::Content::ScriptCollections* mCollectionsBefore = nullptr;
    ScriptItemLibrary* mLibrary = nullptr;
};

} // namespace orvella_test
