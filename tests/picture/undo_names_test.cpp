// Edit-menu names of undo entries: the name handle before the custom name
// before the keyed caption, the alternative names of the layer-order
// commands, groups named by their members, and the Undo and Redo item texts.
#include <cstring>
#include <string>

#include "picture/undo_names.h"
#include "platform/classic/memory.h"
#include "undo_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace {

// Captions as "<key>", so that the tests see which key was asked.
class KeyCaptions : public Picture::IUIItemStrings {
public:
    // Widens the key one character at a time, which is enough for the plain ASCII keys expected
    // here, and reports success for every key, so no lookup falls through to an empty name.
    bool GetUIItemString(const std::string& key, std::wstring& text) override {
        text = L"<" + std::wstring(key.begin(), key.end()) + L">";
        return true;
    }
};

// The size counts the terminating null, so a two-letter name takes three wide characters. The
// bytes go to *h, the block itself, since a Handle points to the block's pointer. The name must
// not be null, because wcslen reads it.
wchar_t** NameHandle(const wchar_t* name) {
    const size_t bytes = (std::wcslen(name) + 1) * sizeof(wchar_t);
    Handle h = NewHandle(Size(bytes));
    std::memcpy(*h, name, bytes);
    return reinterpret_cast<wchar_t**>(h);
}

class UndoNamesTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        Registered<Picture::IUIItemStrings>::set(&captions);
    }
    // Clears the registration first, since it points at a member of this fixture that is about to
    // be destroyed.
    void TearDown() override {
        Registered<Picture::IUIItemStrings>::set(nullptr);
        UndoTest::TearDown();
    }
    KeyCaptions captions;
};

TEST_F(UndoNamesTest, EntryNamesFollowTheirPriority) {
    struct Case {
        const char* what;
        const wchar_t* handle;
        const wchar_t* custom;
        short code;
        bool variant, primary;
        std::wstring name;
    };
    // The first three rows take away one name source at a time; an empty custom name counts as
    // none. The rest vary the flags: a variant that is not primary turns 94 into 4, 64 into 8 and
    // 31 into 7, while 50 has no alternative and stays 50.
    const Case cases[] = {
        {"handle first", L"Handle name", L"Custom", 94, true, false, L"Handle name"},
        {"then the custom name", nullptr, L"Custom", 94, true, false, L"Custom"},
        {"then the keyed caption", nullptr, L"", 39, false, false, L"<ScriptExtName|39>"},
        {"alternative of a variant", nullptr, L"", 94, true, false, L"<ScriptExtName|4>"},
        {"alternative of 64", nullptr, L"", 64, true, false, L"<ScriptExtName|8>"},
        {"alternative of 31", nullptr, L"", 31, true, false, L"<ScriptExtName|7>"},
        {"primary keeps its own", nullptr, L"", 94, true, true, L"<ScriptExtName|94>"},
        {"no alternative", nullptr, L"", 50, true, false, L"<ScriptExtName|50>"},
        {"not a variant", nullptr, L"", 95, false, false, L"<ScriptExtName|95>"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The entry owns its name handle and frees it with itself.
        Picture::undo_stack_entry entry;
        entry.name_handle = k.handle ? NameHandle(k.handle) : nullptr;
        entry.custom_name = k.custom;
        entry.name_code = k.code;
        entry.name_variant = k.variant;
        entry.name_primary = k.primary;
        EXPECT_EQ(undo_entry_name(&entry), k.name);
    }
    EXPECT_EQ(Picture::undo_entry_name(nullptr), L"");
}

TEST_F(UndoNamesTest, GroupsAreNamedByTheirNewestMember) {
    Picture::group_undo_stack_entry group(7);
    // With no members the group falls back to the caption of its own code, 7.
    EXPECT_EQ(undo_entry_name(&group), L"<ScriptExtName|7>");
    auto* older = new Picture::undo_stack_entry();
    older->custom_name = L"Older";
    auto* newer = new Picture::undo_stack_entry();
    newer->custom_name = L"Transform";
    // insqueue puts the element right after its first argument, so inserting at the head twice
    // leaves newer in front of older.
    insqueue(&group.members, &older->link);
    insqueue(&group.members, &newer->link);
    EXPECT_EQ(undo_entry_name(&group), L"Transform");
}

TEST_F(UndoNamesTest, MenuItemsNameTheLatestEntryOrSayThereIsNone) {
    std::wstring text;
    // The result says whether there is an entry to name; the text is filled in either way, even
    // for a null canvas.
    EXPECT_FALSE(Picture::undo_menu_text(nullptr, false, text));
    EXPECT_EQ(text, L"<UndoPaste|Cannot_Undo>");
    Picture::canvas* c = Document(100, 100);
    EXPECT_FALSE(Picture::undo_menu_text(c, false, text));
    EXPECT_EQ(text, L"<UndoPaste|Cannot_Undo>");
    EXPECT_FALSE(Picture::undo_menu_text(c, true, text));
    EXPECT_EQ(text, L"<UndoPaste|Cannot_Redo>");
    ASSERT_TRUE(init_other_undo(c, Picture::undo_op::layer_opacity, 98, false));
    Picture::done_with_undo();
    EXPECT_TRUE(Picture::undo_menu_text(c, false, text));
    EXPECT_EQ(text, L"<UndoPaste|Undo_> <ScriptExtName|98>");
    // Undoing moves the only entry to the redo side, so the same code 98 now appears under Redo
    // while Undo has nothing left.
    Picture::undo(false);
    EXPECT_FALSE(Picture::undo_menu_text(c, false, text));
    EXPECT_EQ(text, L"<UndoPaste|Cannot_Undo>");
    EXPECT_TRUE(Picture::undo_menu_text(c, true, text));
    EXPECT_EQ(text, L"<UndoPaste|Redo_> <ScriptExtName|98>");
}

TEST_F(UndoNamesTest, WithoutRegisteredCaptionsKeyedNamesAreEmpty) {
    // Only the keyed caption needs the registered strings; a custom name is returned without a
    // lookup.
    Registered<Picture::IUIItemStrings>::set(nullptr);
    Picture::undo_stack_entry entry;
    entry.name_code = 98;
    EXPECT_EQ(undo_entry_name(&entry), L"");
    entry.custom_name = L"Own";
    EXPECT_EQ(undo_entry_name(&entry), L"Own");
}

} // namespace
