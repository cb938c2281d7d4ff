// Shortcut key strings, the key-set form and files, the key-set operations
// on a scratch settings store, the Customize Keys rows with their conflict
// check, Accept, Go to Conflict and Undo, and the shortcut list in HTML.
#include "workspace/customize_keys.h"
#include "workspace/key_sets.h"
#include "workspace/shortcut_html.h"

#include "platform/strings/string_conversions.h"
#include "prefs/record_store_locations.h"
#include "prefs/settings_store.h"
#include "support/alert_recorder.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace key_sets_test {

using namespace Zantiq::Orvella::Workspace;
using orvella_test::ScopedSlot;
using orvella_test::ScratchFolder;

// Checks how key codes turn into text and bytes, then how key sets, the customizing window and the
// HTML list behave on top of them. The first two tests need no settings: they work on codes,
// tables and files in a scratch folder. The others share a fixture that puts fake settings, menus
// and dialogs into the program's slots, so a test scripts the user's answers first and then reads
// the result from the one ShortcutService. That service outlives a test, so its table is unloaded
// before and after each.
constexpr ShortcutKeyCode kCmd = kShortcutCommand, kShift = kShortcutShift, kOpt = kShortcutOption,
                          kCtl = kShortcutControl;
// A code keeps the character in its low byte and the key's number in the byte above, so this is
// key 0x60 with character 0x10. The modifiers are combined with it by OR.
constexpr ShortcutKeyCode kF5 = 0x6010;

// Reads in binary so that two files can be compared byte for byte. A file that cannot be opened
// gives an empty string, not an error.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The window's form writes the modifiers in the menus' order (Meta, Ctrl,
// Alt, Shift), the HTML list's in its own; without menus the window's form
// is made of the key list's words.
TEST(ShortcutKeyStrings, WindowAndWordFormsFollowTheirOwnOrders) {
    orvella_test::ShippedStrings strings;
    struct Case {
        ShortcutKeyCode code;
        const wchar_t* shown;
        const char* words;
    } cases[] = {
        {kCmd | 'S', L"Ctrl+S", "Ctrl+S"},
        {kShift | kOpt | kCmd | 's', L"Ctrl+Alt+Shift+S", "Ctrl+Shift+Alt+S"},
        {kOpt | kCtl | kF5, L"Meta+Alt+F5", "Alt+Meta+F5"},
        {kCmd | kOpt | kCtl | kF5, L"Meta+Ctrl+Alt+F5", "Ctrl+Alt+Meta+F5"},
        {kCmd | kShift, L"                    ", "Ctrl+Shift+"},          // no character: 20 blanks
        {0x2400 | 'x', L"Return", "Return"},                                // Return whatever its character
        {0x3500 | 0x01, L"Escape", "Escape"},
        {kShift | 0x5000 | 0x41, L"Shift+", "Shift+"},                     // a key outside the table
        {0x5000 | 0x41, L"", ""},
        {0x3120, L"Space", "Space"},
        {0, L"                    ", ""},
    };
    // Each code goes through both functions, since they differ in more than order: a code without
    // a character gives 20 blanks in the window's form but keeps its modifier words in the other.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(CreateKeyString(c.code), c.shown);
        EXPECT_EQ(GetKeyString(c.code), c.words);
        // The Mac signs for Command, Shift, Option and Control. The window's form spells modifiers
        // as words, so none of the four may turn up, whatever the code.
        for (wchar_t symbol : {L'\u2318', L'\u21E7', L'\u2325', L'\u2303'})
            EXPECT_EQ(CreateKeyString(c.code).find(symbol), std::wstring::npos);
    }
}

// Starts from one valid key set and spoils it one way at a time. The byte offsets used below hold
// only for these three names, so changing an assignment here means working out the offsets again.
TEST(KeySetForm, SavesAndReopensExactlyAndRefusesDamage) {
    ScratchFolder scratch{"orvella-keyset-"};
    const auto File = [&](const char* name) { return scratch.path() + "/" + name; };
    ShortcutTable table;
    table.assign(kCmd | 's', "MenuFile|Save");
    table.assign(kCmd | kShift | 's', "MenuFile|Save_As");
    table.assign('b', "Toolbox|Brush");
    table.assign(kCmd | 's', "MenuFile|Quit"); // takes the key from Save
    // A key belongs to one item at a time: giving it to Quit leaves Save with 0, which means no
    // shortcut. That is why three entries are written after four assignments.
    EXPECT_EQ(table.shortcutFor("MenuFile|Save"), 0u);
    EXPECT_EQ(table.itemFor(kCmd | 's'), "MenuFile|Quit");

    const std::string path = scratch.path() + "/Mine.ssk";
    std::string error;
    ASSERT_TRUE(WriteKeySetFile(path, table, error)) << error;
    ShortcutTable back;
    ASSERT_TRUE(ReadKeySetFile(path, back, error)) << error;
    EXPECT_EQ(back, table);
    const std::string again = scratch.path() + "/Again.ssk";
    ASSERT_TRUE(WriteKeySetFile(again, back, error));
    EXPECT_EQ(Slurp(again), Slurp(path)) << "the same table gives the same bytes";

    const std::vector<uint8_t> good = table.serialize();
    // Overwrites bytes of a copy in place and never lengthens it, so the offset plus the new bytes
    // must stay within the 70 bytes of the good set.
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> out = good;
        std::copy(bytes.begin(), bytes.end(), out.begin() + long(at));
        return out;
    };
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    // Takes 3 bytes off the last name: its length still says 13 while 10 bytes are left, so the
    // length is what gets refused.
    std::vector<uint8_t> cut(good.begin(), good.end() - 3);
    // One shortcut whose name is `length` bytes: the header's magic and
    // version, a count of 1, the first entry's key code.
    const auto oneNamed = [&](size_t length) {
        std::vector<uint8_t> out(good.begin(), good.begin() + 6);
        // Numbers are stored high byte first. The count is 0, 0, 0, 1, the key code is copied from
        // bytes 10 to 13, and a length of 256 becomes the bytes 1 and 0.
        out.insert(out.end(), {0, 0, 0, 1, good[10], good[11], good[12], good[13], uint8_t(length >> 8), uint8_t(length)});
        out.insert(out.end(), length, 'a');
        return out;
    };
    // A count one past the most, with bytes enough for it.
    std::vector<uint8_t> tooMany(good.begin(), good.begin() + 6);
    const uint32_t most = uint32_t(ShortcutTable::kMaxItems) + 1;
    tooMany.insert(tooMany.end(), {uint8_t(most >> 24), uint8_t(most >> 16), uint8_t(most >> 8), uint8_t(most)});
    // The smallest entry takes 7 bytes: 4 of key code, 2 of length and 1 of name. With room for
    // 8193 of them, the refusal must come from the limit on the count and not from a lack of
    // bytes.
    tooMany.resize(tooMany.size() + 7 * size_t(most));
    std::vector<uint8_t> tooLarge = good;
    // The padding is also trailing data, yet the expected message is the one about size, so the
    // size has to be checked before the entries are read.
    tooLarge.resize(ShortcutTable::kMaxBytes + 1);
    // The entries in order: "MenuFile|Quit" at 10, "MenuFile|Save_As" at 29,
    // "Toolbox|Brush" at 51, each its key code, its name's length and name.
    ASSERT_EQ(good.size(), 70u);
    // The last name one byte longer than what is left of the key set.
    const std::vector<uint8_t> longName = with(55, {0, 14});
    // Each case expects its own wording, so damage that is refused for the wrong reason fails the
    // test too.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* says; // which entry and why
    } cases[] = {
        {"empty", {}, "shorter than its header"},
        {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 8), "shorter than its header"},
        {"header without all of its count", std::vector<uint8_t>(good.begin(), good.begin() + 9),
         "shorter than its header"},
        {"magic", with(0, {'X'}), "not a key set"},
        {"version", with(5, {2}), "of version 2,"},
        {"an earlier version", with(5, {0}), "of version 0,"},
        {"count larger than the bytes", with(6, {0, 0, 0x10, 0}), "claims 4096 shortcuts, more than its 70 bytes"},
        {"count beyond any key set", with(6, {0xFF, 0xFF, 0xFF, 0xFF}), "claims 4294967295 shortcuts"},
        {"guid length past the end", with(14, {0xFF, 0xFF}), "the name of shortcut 1 has a bad length (65535)"},
        {"guid length zero", with(14, {0, 0}), "the name of shortcut 1 has a bad length (0)"},
        {"a name one byte past what is left", longName, "the name of shortcut 3 has a bad length (14)"},
        {"a name with a control character", with(20, {0x1F}), "the name of shortcut 1 holds a control character"},
        {"a name with a DEL", with(20, {0x7F}), "the name of shortcut 1 holds a control character"},
        {"a name longer than a name may be", oneNamed(ShortcutTable::kMaxGuidBytes + 1),
         "the name of shortcut 1 has a bad length (256)"},
        {"no key at all", with(10, {0, 0, 0, 0}), "shortcut 1 has a key code no key makes"},
        {"a count past the most", tooMany, "claims 8193 shortcuts"},
        {"a byte larger than the largest key set", tooLarge, "larger than any key set can be"},
        {"code with stray bits", with(10, {0x40}), "shortcut 1 has a key code no key makes"},
        {"a key of another", with(29, {good[10], good[11], good[12], good[13]}),
         "shortcut 2 repeats an item or a key of another"},
        {"trailing bytes", trailing, "1 bytes after its last shortcut"},
        {"last entry cut", cut, "the name of shortcut 3 has a bad length (13)"},
        {"last entry cut in its length", std::vector<uint8_t>(good.begin(), good.begin() + 56),
         "shortcut 3 is cut short"},
    };
    {
        // The other side of the limit: a name of 255 bytes is read, while the case above with 256
        // is refused.
        const std::vector<uint8_t> longest = oneNamed(ShortcutTable::kMaxGuidBytes);
        ShortcutTable read;
        EXPECT_TRUE(ShortcutTable::parse(longest.data(), longest.size(), read, error)) << "the longest name: " << error;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as a filled table, so a parse that cleared it or stored a few entries before
        // failing would show in the comparison below.
        ShortcutTable kept = table;
        // Without this, the message left by the case before could satisfy the search.
        error.clear();
        EXPECT_FALSE(ShortcutTable::parse(c.bytes.data(), c.bytes.size(), kept, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(kept, table) << "a refused key set changes nothing";
    }
    // The largest key set reads whole; a file of 4 or 16 MB is refused by
    // its size before any of it is read.
    ShortcutTable largest;
    // Key number and character together differ for every i: i % 200 + 1 runs from 1 to 200, and i
    // / 200 + 1 goes up each time that wraps. With i = 401 they are 2 and 3. A repeated pair would
    // take the key from an earlier item and leave the table short of its most.
    for (size_t i = 0; i < ShortcutTable::kMaxItems; ++i)
        largest.assign(kCmd | ShortcutKeyCode(i % 200 + 1) << 8 | ShortcutKeyCode(i / 200 + 1), std::string(200, 'a') + std::to_string(i));
    ASSERT_TRUE(WriteKeySetFile(File("Largest.ssk"), largest, error));
    ASSERT_TRUE(ReadKeySetFile(File("Largest.ssk"), back, error)) << error;
    EXPECT_EQ(back, largest);
    for (size_t megabytes : {4u, 16u}) {
        std::vector<uint8_t> big = good;
        // The file still begins with a complete, valid key set, so its contents alone do not
        // explain the expected message about size.
        big.resize(megabytes << 20);
        { std::ofstream(File("Big.ssk"), std::ios::binary).write(reinterpret_cast<const char*>(big.data()), std::streamsize(big.size())); }
        // The stream above is closed at the end of its own block, so the whole file is written
        // before it is read here.
        EXPECT_FALSE(ReadKeySetFile(File("Big.ssk"), back, error));
        EXPECT_NE(error.find("larger"), std::string::npos) << error;
    }
    // Two entries with one key.
    ShortcutTable two;
    two.assign('a', "A|a");
    two.assign('b', "B|b");
    std::vector<uint8_t> dup = two.serialize();
    // Skips the 10 byte header, the first entry of 6 + 3 bytes and 3 bytes of the second key code,
    // reaching its low byte at 22. Turning that 'b' into 'a' repeats the key while the names still
    // differ.
    dup[10 + 6 + 3 + 3] = 'a';
    EXPECT_FALSE(ShortcutTable::parse(dup.data(), dup.size(), two, error));
}

// The settings of a scratch workspace, the menus of a small program and
// dialogs that answer as told.
struct ScratchSettings : Zantiq::Orvella::Prefs::IWorkspaceContent {
    explicit ScratchSettings(std::string folder) : folder(std::move(folder)) {}
    TKvoStringUTF8 GetUserFolderPath() override { return TKvoStringUTF8(folder.c_str()); }
    TKvoStringUTF8 GetDefaultFileName(int, int) override { return TKvoStringUTF8("Settings.sqlite"); }
    std::string folder;
};

// Menus held in plain maps that a test fills and changes directly. An item is known by its title,
// and it opens a submenu when a bar has the same name.
struct FakeMenus : IShortcutMenus {
    std::map<std::string, MenuBarRecord> bars;
    std::map<std::string, std::wstring> titles;
    std::map<std::string, ShortcutKeyCode> defaults;
    bool light = false;
    int changes = 0;
    std::map<std::string, MenuBarRecord> menuBars() override { return bars; }
    // The separator is known although it has no title. The second field names the submenu:
    // "MenuFile|Scripts" gives its own name back, "MenuFile|New" an empty string.
    std::optional<MenuItemRecord> itemForGuid(const std::string& guid) override {
        if (!titles.count(guid) && guid != "MenuFile|(-") return std::nullopt;
        return MenuItemRecord{guid, bars.count(guid) ? guid : std::string()};
    }
    // Leaves the title untouched and returns false for an item without one, as with the separator.
    bool itemTitle(const std::string& guid, bool, std::wstring& title) override {
        const auto found = titles.find(guid);
        if (found == titles.end()) return false;
        title = found->second;
        return true;
    }
    std::map<std::string, ShortcutKeyCode> defaultShortcuts() override { return defaults; }
    void shortcutsChanged() override { ++changes; }
    bool lightEdition() override { return light; }

    // Replaces the whole record, so the read-only and indented lists of a bar must be set after
    // this call or they are lost.
    void bar(const std::string& name, std::vector<std::string> items) { bars[name] = {name, std::move(items), {}, {}, {}}; }
};

struct FakeDialogs : IKeySetDialogs {
    std::vector<std::string> paths; // answers, in order; "" cancels
    bool confirmAnswer = true;
    std::vector<std::wstring> reports;
    // Uses up one answer for each dialog. An empty list counts as a cancel too, so a dialog the
    // test did not plan for is cancelled and does not reuse an old path.
    bool next(std::string& path) {
        if (paths.empty()) return false;
        path = paths.front();
        paths.erase(paths.begin());
        return !path.empty();
    }
    // Save and open dialogs draw from the same list, so the answers must stand in the order in
    // which the dialogs will appear.
    bool savePath(const std::wstring&, const std::wstring&, uint32_t, std::string& path) override { return next(path); }
    bool openPath(const std::wstring&, std::string& path) override { return next(path); }
    bool confirm(const std::wstring&) override { return confirmAnswer; }
    void report(const std::wstring& text) override { reports.push_back(text); }
};

// Member order matters here. The settings need the scratch folder to exist, and each slot comes
// after the object whose address it takes, so the slot is destroyed before that object.
class KeySetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        menus.bar("MainOrvellaMenuBar", {"Menu|File", "Menu|Edit"});
        // Five items of which three should be listed: the separator and the submenu without items
        // are there to be left out.
        menus.bar("Menu|File", {"MenuFile|New", "MenuFile|(-", "MenuFile|Save", "MenuFile|Export", "MenuFile|Scripts"});
        menus.bar("MenuFile|Export", {}); // an empty submenu is not listed
        menus.bar("MenuFile|Scripts", {"MenuScripts|Record"});
        menus.bar("Menu|Edit", {"MenuEdit|Undo", "MenuEdit|Locked"});
        // A read-only item with a default key, so that a typed key can run into a holder that may
        // not lose it.
        menus.bars["Menu|Edit"].readOnly = {"MenuEdit|Locked"};
        menus.bar("Toolbox", {"Toolbox|Brush", "Toolbox|Eraser"});
        menus.bars["Toolbox"].indented = {"Toolbox|Eraser"};
        // The title of Save carries an ampersand and angle brackets for the HTML test, which looks
        // for them escaped.
        menus.titles = {{"Menu|File", L"File"},         {"Menu|Edit", L"Edit"},         {"MenuFile|New", L"New"},
                        {"MenuFile|Save", L"Save & <Keep>"}, {"MenuFile|Export", L"Export"}, {"MenuFile|Scripts", L"Scripts"},
                        {"MenuScripts|Record", L"Record"}, {"MenuEdit|Undo", L"Undo"},  {"MenuEdit|Locked", L"Locked"},
                        {"Toolbox|Brush", L"Brush"},    {"Toolbox|Eraser", L"Eraser"}};
        menus.defaults = {{"MenuFile|New", kCmd | 'n'}, {"MenuFile|Save", kCmd | 's'}, {"MenuEdit|Undo", kCmd | 'z'},
                          {"MenuEdit|Locked", kCmd | 'l'}, {"Toolbox|Brush", 'b'}};
        // Drops a table that an earlier test may have left in the service, so the next lookup
        // starts from this test's settings and menus.
        ShortcutService::instance().unload();
    }
    // Runs before the fixture's members are destroyed, so the fake settings and menus are still in
    // their slots during the unload.
    void TearDown() override { ShortcutService::instance().unload(); }
    ShortcutService& service() { return ShortcutService::instance(); }
    std::string File(const std::string& name) { return scratch.path() + "/" + name; }

    orvella_test::ShippedStrings strings;
    ScratchFolder scratch{"orvella-keys-"};
    ScratchSettings settings{scratch.folder("workspace") + "/"};
    ScopedSlot<Zantiq::Orvella::Prefs::WorkspaceContentSlot> settingsSlot{&settings};
    FakeMenus menus;
    ScopedSlot<ShortcutMenus> menusSlot{&menus};
    FakeDialogs dialogs;
    ScopedSlot<KeySetDialogs> dialogsSlot{&dialogs};
};

// Follows one workspace through a whole session and into the next. The steps build on each other:
// Ctrl+J, given to Save in the second set, is the mark that tells the two sets apart later on.
TEST_F(KeySetsTest, NewOpenSwitchDeleteAndOkKeepTheSetsInTheSettings) {
    KeySets sets;
    sets.list();
    ASSERT_EQ(sets.sets().size(), 1u) << "a workspace without key sets gets one";
    EXPECT_EQ(sets.sets()[0].name, L"Default");

    // New duplicates the active table, changes included.
    service().AssignShortcut(kCmd | 'k', "MenuFile|New");
    dialogs.paths = {File("Second.ssk")};
    ASSERT_TRUE(sets.makeNew());
    ASSERT_EQ(sets.sets().size(), 2u);
    EXPECT_EQ(sets.current(), 1u);
    EXPECT_EQ(sets.sets()[1].name, L"Second.ssk");
    EXPECT_EQ(service().ShortcutForItem("MenuFile|New"), kCmd | 'k');

    // Switching stores the set left and loads the one chosen.
    service().AssignShortcut(kCmd | 'j', "MenuFile|Save");
    ASSERT_TRUE(sets.switchTo(0));
    EXPECT_EQ(service().ShortcutForItem("MenuFile|Save"), kCmd | 's');
    EXPECT_FALSE(sets.switchTo(0)) << "the current set again does nothing";
    ASSERT_TRUE(sets.switchTo(1));
    EXPECT_EQ(service().ShortcutForItem("MenuFile|Save"), kCmd | 'j');

    // A cancelled dialog and a damaged file change nothing; the damage is told.
    dialogs.paths = {""};
    EXPECT_FALSE(sets.open());
    { std::ofstream(File("Bad.ssk")) << "not a key set"; }
    dialogs.paths = {File("Bad.ssk")};
    EXPECT_FALSE(sets.open());
    EXPECT_EQ(sets.sets().size(), 2u);
    EXPECT_EQ(sets.current(), 1u);
    // One report for two failed attempts: the damaged file is told, the cancelled dialog is not.
    ASSERT_EQ(dialogs.reports.size(), 1u);
    EXPECT_NE(dialogs.reports[0].find(L"Bad.ssk"), std::wstring::npos) << w_to_utf8(dialogs.reports[0]);

    // OK remembers the current set for the next start.
    sets.ok();
    // Throws away the table in memory, so the Ctrl+J found next must come from the settings and
    // from the set that was current at OK.
    service().unload();
    EXPECT_EQ(service().ShortcutForItem("MenuFile|Save"), kCmd | 'j');
    // A second object with no memory of the first. It learns the sets and the current one from the
    // settings, as a new start would.
    KeySets later;
    later.list();
    EXPECT_EQ(later.current(), 1u);

    // The first set cannot be deleted; another can.
    ASSERT_TRUE(later.switchTo(0));
    EXPECT_FALSE(later.remove());
    ASSERT_TRUE(later.switchTo(1));
    ASSERT_TRUE(later.remove());
    EXPECT_EQ(later.sets().size(), 1u);
    EXPECT_EQ(later.current(), 0u);
    // The first object still holds its old list, which is where the id of the deleted set comes
    // from. The record itself must be gone from the settings.
    EXPECT_FALSE(OrvellaSettings::ExistsByOstAndId(kKeySetRecordType, sets.sets()[1].id));

    // Open reads a saved set back.
    dialogs.paths = {File("Saved.ssk")};
    later.save();
    // Saving used up the first answer, so the same path is given again for the open dialog.
    dialogs.paths = {File("Saved.ssk")};
    ASSERT_TRUE(later.open());
    EXPECT_EQ(later.sets().back().name, L"Saved.ssk");
}

TEST_F(KeySetsTest, AFiftiethSetIsRefusedWithAMessage) {
    KeySets sets;
    sets.list();
    std::string error;
    ASSERT_TRUE(service().ExportActiveKeySet(File("One.ssk"), error));
    // The default set plus 48 opened ones make 49, the most allowed. Opening the same file over
    // and over works, because sets may share a name.
    for (int i = 1; i < 49; ++i) {
        dialogs.paths = {File("One.ssk")};
        ASSERT_TRUE(sets.open()) << i;
    }
    ASSERT_EQ(sets.sets().size(), 49u);
    dialogs.paths = {File("One.ssk")};
    EXPECT_FALSE(sets.open());
    dialogs.paths = {File("Two.ssk")};
    EXPECT_FALSE(sets.makeNew());
    // The answer is still waiting, which proves that the limit was checked before the dialog was
    // asked.
    EXPECT_EQ(dialogs.paths.size(), 1u) << "no dialog is shown for a set that cannot be listed";
    ASSERT_EQ(dialogs.reports.size(), 2u);
    EXPECT_NE(dialogs.reports[0].find(L"49"), std::wstring::npos);
}

TEST_F(KeySetsTest, RowsListTheMenusWithoutSeparatorsOrEmptySubmenus) {
    CustomizeKeysController window;
    const CustomizeKeysRows& app = window.page(CustomizeKeysController::kApplicationMenus);
    ASSERT_EQ(app.size(), 2u);
    ASSERT_EQ(app[0]->children.size(), 3u);
    EXPECT_EQ(app[0]->children[0]->title, L"New");
    EXPECT_EQ(app[0]->children[0]->keyString, L"Ctrl+N");
    // Scripts is fifth in the menu but third here, after New and Save, because the separator and
    // the empty Export submenu take no row.
    EXPECT_EQ(app[0]->children[2]->title, L"Scripts");
    EXPECT_EQ(app[0]->children[2]->children.size(), 1u);
    EXPECT_TRUE(app[1]->children[1]->readOnly);
    const CustomizeKeysRows& tools = window.page(CustomizeKeysController::kTools);
    ASSERT_EQ(tools.size(), 2u);
    EXPECT_TRUE(tools[1]->isIndent);
    EXPECT_TRUE(window.page(CustomizeKeysController::kOther).empty());

    // Set before the second window is built. The light edition keeps the application menus but has
    // no rows for the tools.
    menus.light = true;
    CustomizeKeysController light;
    EXPECT_EQ(light.page(CustomizeKeysController::kApplicationMenus).size(), 2u);
    EXPECT_TRUE(light.page(CustomizeKeysController::kTools).empty());
}

// Runs one window through every outcome of a typed key. The order matters: most steps start from
// the shortcuts that the undo or the ended edit before them put back.
TEST_F(KeySetsTest, ATypedShortcutIsCheckedAcceptedAndUndone) {
    CustomizeKeysController window;
    auto row = [&](const char* guid) { return window.findRow(guid, nullptr); };

    // The shortcut the item has: no conflict, accepted as is.
    window.beginEdit(row("MenuFile|New"));
    window.typed(kCmd | 'n');
    EXPECT_FALSE(window.conflictShown());
    EXPECT_EQ(service().ShortcutForItem("MenuFile|New"), kCmd | 'n');

    // A free key is accepted at once and undone.
    window.typed(kCmd | 'e');
    EXPECT_EQ(service().ShortcutForItem("MenuFile|New"), kCmd | 'e');
    EXPECT_TRUE(window.undoEnabled());
    window.undo();
    EXPECT_EQ(service().ShortcutForItem("MenuFile|New"), kCmd | 'n');
    EXPECT_FALSE(window.undoEnabled());

    // A key held by a read-only item: its message, no Accept; the end of
    // the edit shows the old shortcut again.
    window.typed(kCmd | 'l');
    EXPECT_TRUE(window.conflictShown());
    // The message is built from a text with a placeholder, which must have been replaced by the
    // title of the item holding the key.
    EXPECT_EQ(window.conflictText().find(L"{command}"), std::wstring::npos);
    EXPECT_NE(window.conflictText().find(L"Locked"), std::wstring::npos);
    EXPECT_FALSE(window.acceptEnabled());
    // The refused key was never stored, but the row may still show it. Ending the edit brings the
    // row back in line with the table.
    window.endEditing();
    EXPECT_EQ(row("MenuFile|New")->keyString, L"Ctrl+N");
    EXPECT_EQ(service().ShortcutForItem("MenuEdit|Locked"), kCmd | 'l');

    // A key held by another item: Accept takes it; Undo gives both back.
    window.beginEdit(row("MenuFile|New"));
    window.typed(kCmd | 'z');
    ASSERT_TRUE(window.acceptEnabled());
    window.accept();
    EXPECT_EQ(service().ShortcutForItem("MenuFile|New"), kCmd | 'z');
    // Taking the key leaves its former holder with none, so one accept changes two items and the
    // single undo below has to restore both.
    EXPECT_EQ(service().ShortcutForItem("MenuEdit|Undo"), 0u);
    window.undo();
    EXPECT_EQ(service().ShortcutForItem("MenuFile|New"), kCmd | 'n');
    EXPECT_EQ(service().ShortcutForItem("MenuEdit|Undo"), kCmd | 'z');

    // Go to Conflict on another page: that page shows, its holder is edited.
    window.beginEdit(row("MenuFile|New"));
    window.typed('b');
    // Goes further than showing the holder: the holder gives up its key, and the edit moves to it,
    // so the next typed key belongs to Brush and not to New.
    const auto holder = window.goToConflict();
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->guid, "Toolbox|Brush");
    EXPECT_EQ(window.shownPage(), CustomizeKeysController::kTools);
    EXPECT_EQ(service().ShortcutForItem("Toolbox|Brush"), 0u);
    window.typed('r');
    EXPECT_EQ(service().ShortcutForItem("Toolbox|Brush"), ShortcutKeyCode('r'));

    // A key that cannot be read: 20 blanks, and the item loses its shortcut.
    window.beginEdit(row("MenuFile|Save"));
    // Code 0 stands for no key. It is stored like a free key, without a conflict, and clears the
    // Ctrl+S that Save had.
    window.typed(0);
    EXPECT_EQ(service().ShortcutForItem("MenuFile|Save"), 0u);
    EXPECT_EQ(row("MenuFile|Save")->keyString, std::wstring(20, L' '));

    // Defaults after the caution; Cancel goes back to the table at opening.
    window.defaults();
    EXPECT_EQ(service().ShortcutForItem("MenuFile|Save"), kCmd | 's');
    window.beginEdit(row("MenuFile|Save"));
    window.typed(kCmd | 'q');
    // Ctrl+Q was already in the active table, since a free key is stored as soon as it is typed.
    // Cancel therefore has to put back the table of the window's opening, which here equals the
    // defaults.
    window.cancel();
    EXPECT_EQ(service().ShortcutForItem("MenuFile|Save"), kCmd | 's');
    EXPECT_EQ(service().ShortcutForItem("MenuFile|New"), kCmd | 'n');
}

TEST_F(KeySetsTest, TheHtmlListEscapesTitlesAndFollowsTheActiveTable) {
    CustomizeKeysController window;
    // Assigned after the window was built and not through it, so the list can show this key only
    // if it follows the active table.
    service().AssignShortcut(kCmd | kShift | 'r', "MenuScripts|Record");
    dialogs.paths = {File("Shortcuts.html")};
    window.exportHtml();
    const std::string html = Slurp(File("Shortcuts.html"));
    EXPECT_NE(html.find("Save &amp; &lt;Keep&gt;</td><td class=\"key\">Ctrl+S</td>"), std::string::npos) << html;
    EXPECT_EQ(html.find("<Keep>"), std::string::npos);
    EXPECT_NE(html.find("<tr class=\"submenu\"><td colspan=\"2\">Scripts</td></tr>"), std::string::npos);
    EXPECT_NE(html.find(">Record</td><td class=\"key\">Ctrl+Shift+R<"), std::string::npos);
    // An indented item gets three hard spaces before its title, and an item without a shortcut
    // gets an empty cell without the key class.
    EXPECT_NE(html.find("<tr><td>&nbsp;&nbsp;&nbsp;Eraser</td><td></td></tr>"), std::string::npos);
    EXPECT_NE(html.find("<tr class=\"menu\"><td colspan=\"2\">Edit</td></tr>"), std::string::npos);
    // The closing tag and its newline are 8 characters, so finding them at size - 8 means that
    // nothing follows and the file was written to its end.
    EXPECT_EQ(html.rfind("</html>\n"), html.size() - 8);

    menus.light = true;
    CustomizeKeysController light;
    const std::string lightHtml = ShortcutListHtml(light.pages(), true);
    EXPECT_EQ(lightHtml.find("<h2>Tools"), std::string::npos);
    EXPECT_NE(lightHtml.find("<h2>Application Menus"), std::string::npos);

    // A file that cannot be written is told, not silent.
    dialogs.paths = {scratch.path() + "/missing/folder/x.html"};
    window.exportHtml();
    // Exactly one report also shows that the successful export above gave none.
    ASSERT_EQ(dialogs.reports.size(), 1u);
}

} // namespace key_sets_test
