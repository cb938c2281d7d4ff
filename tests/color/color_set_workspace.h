// What the colour-set tests start from: the colour area registered, one set
// of named colours to edit, and a scratch workspace whose colour-set folders
// the sets are written into and read from.
#pragma once

#include "color_fixture.h"

#include "color/color_area.h"
#include "color/color_set_storage.h"
#include "color/color_sets.h"
#include "content/content_folders.h"
#include "content/content_library.h"
#include "content/types/color_set_library.h"
#include "support/test_support.h"

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>

namespace color_test {

// Widens byte by byte, so it suits ASCII text only: a two-byte UTF-8 letter would become two
// characters.
inline std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// A file that cannot be opened reads as an empty string; binary mode keeps the line ends as they
// were written.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Makes the area's only set one of these named colours.
inline void OneSet(const wchar_t* name, std::initializer_list<std::pair<const wchar_t*, uint32_t>> colours,
                   long selected = -1) {
    using namespace Zantiq::Orvella::Color;
    ColorSets& s = ColorSets::instance();
    s.sets.assign(1, ColorSet{});
    // Set before currentSet() is used, since the old index may lie past the one set that is left.
    s.current = 0;
    s.currentSet().name = name;
    for (auto [colourName, colour] : colours) {
        ColorSetEntry entry;
        entry.name = colourName;
        entry.colour = colour;
        s.currentSet().addAndIndex(entry);
    }
    s.currentSet().selected = selected;
    // Building the set must not count as an edit to be written at quit.
    s.color_set_changes = false;
    // Comes last, so that the shown colours and the library take the finished set with its
    // selection.
    s.publish();
}

} // namespace color_test

class ColorSetStorage : public color_test::ColorTest {
protected:
    void SetUp() override {
        ColorTest::SetUp();
        Zantiq::Orvella::Color::RegisterColorArea();
    }
    void TearDown() override {
        // Publishing a set also gives it a library, so the sets are reset first and the collection
        // is cleared after that.
        color_test::OneSet(L"Start", {});
        Zantiq::Orvella::Content::ColorSetLibrary::Collection().ClearCollection();
        ColorTest::TearDown();
    }
    void OpenWorkspace() {
        Zantiq::Orvella::Content::ContentRoots roots{color_test::Wide(scratch.folder("app") + "/"),
                                    color_test::Wide(scratch.folder("app/Resources") + "/"),
                                    color_test::Wide(scratch.folder("data") + "/")};
        // A failed assertion here leaves only this helper; the calling test runs on.
        ASSERT_EQ(manager.Initialize(roots, Zantiq::Orvella::Content::kResetNone), 0);
    }
    std::string UserSets() { return w_to_utf8(Zantiq::Orvella::Content::ColorSetLibrary().GetDefaultWritePath()); }
    std::string ProgramSets() { return w_to_utf8(Zantiq::Orvella::Content::ColorSetLibrary().GetDefaultReadPath()); }
    static std::string w_to_utf8(const std::wstring& w) { return std::string(w.begin(), w.end()); }

    orvella_test::ScratchFolder scratch{"orvella-colour-sets-"};
    Zantiq::Orvella::Content::ContentsManager manager;
    // Members are destroyed in reverse order, so the loan ends before the manager it points to,
    // and the scratch folder goes after both.
    orvella_test::ScopedLoan<Zantiq::Orvella::Content::ContentPart<Zantiq::Orvella::Content::ContentsManager>> managerSlot{
        Zantiq::Orvella::Content::ContentOfProgram().folders, &manager};
};
