// The user's colour-set files: an exported set imports back exactly (names
// in any script, variances, the set's name), importing numbers a taken name
// and records the switch, files without colours leave nothing behind, the
// legacy form keeps names to 255 bytes, appending honours the lock, and the
// quit stops when a changed set cannot be written.
#include "color_set_workspace.h"

#include "app/missing_services.h"
#include "color/color_set_files.h"
#include "color/color_set_scripts.h"
#include "content/content_services.h"
#include "platform/strings/string_conversions.h"
#include "prefs/user_prefs.h"

#include <filesystem>

namespace UserPreferences = Zantiq::Orvella::Prefs::UserPreferences;

using namespace color_test;
using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::Color;
using Zantiq::Orvella::Content::ColorSetLibrary;

namespace {

// Keeps the messages in order, so the tests can count them and search their text.
struct KeptReports : Content::IContentReporter {
    void report(const std::string& message) override { texts.push_back(message); }
    std::vector<std::string> texts;
};

// Counts the direct entries, folders included. The error-code overloads do not throw for a folder
// that cannot be read: a missing one counts as 0, and an error on the way ends the count.
std::size_t FilesIn(const std::string& folder) {
    std::error_code error;
    std::size_t n = 0;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) ++n;
    return n;
}

} // namespace

class ColorSetFiles : public ColorSetStorage {
protected:
    void SetUp() override {
        ColorSetStorage::SetUp();
        attach_color_set_script_handlers();
        OpenWorkspace();
    }
    // A file outside the workspace, as the user would choose it.
    std::wstring Outside(const std::string& name, const std::string& text) {
        return utf8_to_w(scratch.write("outside/" + name, text));
    }
    KeptReports reports;
    // Declared after the reporter it points to, so the slot is destroyed first and does not
    // outlast it.
    orvella_test::ScopedSlot<Registered<Content::IContentReporter>> reportSlot{&reports};
};

TEST_F(ColorSetFiles, AnExportedSetImportsBackExactly) {
    // The names cover accented letters, Chinese characters, an emoji that takes four bytes in
    // UTF-8, and an empty name, which must stay empty.
    OneSet(L"Höstfärger 秋", {{L"Röd ä", 0xC81E28u}, {L"緑の葉 🍃", 0x00A000u}, {L"", 0x123456u}});
    ColorSet& set = ColorSets::instance().currentSet();
    // A variance of 1.0 is stored as 65536. 12345 is about 0.188 and 65536 * 3 + 7 is just over 3,
    // so two decimals in the file would not bring them back exactly. The negative values, about
    // -0.1 and exactly -0.25, check that the sign survives.
    set.entries[0].hv = 12345, set.entries[0].sv = 49152, set.entries[1].vv = 65536 * 3 + 7;
    set.entries[2].sv = -6554, set.entries[2].hv = -16384;
    // A copy, because the reference above points into the shared sets, which the import changes.
    const ColorSet before = set;
    const std::wstring file = utf8_to_w(scratch.folder("outside") + "/Höst 秋.colors");
    ASSERT_TRUE(export_color_set_file(KeyOfSet(set), file));
    ASSERT_TRUE(import_color_set_file(file, false));

    const ColorSet& back = ColorSets::instance().currentSet();
    // The key comes from the file's name, while the name shown comes from inside the file, so the
    // two differ after this import.
    EXPECT_EQ(back.key, L"Höst 秋");
    EXPECT_EQ(back.name, before.name);
    ASSERT_EQ(back.entries.size(), before.entries.size());
    for (std::size_t i = 0; i < back.entries.size(); ++i) {
        const ColorSetEntry &a = back.entries[i], &b = before.entries[i];
        EXPECT_EQ(a.name, b.name) << i;
        EXPECT_EQ(a.colour, b.colour) << i;
        EXPECT_EQ(std::make_tuple(a.hv, a.sv, a.vv), std::make_tuple(b.hv, b.sv, b.vv)) << i;
    }
    EXPECT_TRUE(reports.texts.empty());
}

TEST_F(ColorSetFiles, ImportingTwiceMakesTwoSetsAndRecordsEachSwitch) {
    const std::wstring file = Outside("Autumn.colors", "R:200, G:030, B:040 HV:0.00, SV:0.00, VV:0.00 Rust\n");
    // Neither value is what an import leaves behind, so the checks at the end can tell that both
    // were reset.
    ColorSets::instance().ct_rows = 1;
    ColorSets::instance().color_set_changes = true;
    Recording recording;
    ASSERT_TRUE(import_color_set_file(file, false));
    ASSERT_TRUE(import_color_set_file(file, false));
    // The recording holds the key each import ended up with, so the second line names Autumn-1 and
    // not the file that was chosen.
    EXPECT_EQ(recording.text(), "open_color_set \"Autumn\"\nopen_color_set \"Autumn-1\"\n");
    EXPECT_TRUE(std::filesystem::exists(UserSets() + "Autumn.colors"));
    EXPECT_TRUE(std::filesystem::exists(UserSets() + "Autumn-1.colors"));
    ASSERT_NE(ColorSetLibrary::Current(), nullptr);
    EXPECT_EQ(ColorSetLibrary::Current()->GetKey(), L"Autumn-1");
    const ColorSets& s = ColorSets::instance();
    EXPECT_EQ(KeyOfSet(s.sets[s.current]), L"Autumn-1");
    ASSERT_EQ(s.sets[s.current].entries.size(), 1u);
    EXPECT_EQ(s.sets[s.current].entries[0].name, L"Rust");
    EXPECT_EQ(s.colours.count(), 1u) << "the panel shows the imported set";
    // The display starts again from its defaults.
    EXPECT_EQ(s.ct_rows, 10);
    EXPECT_FALSE(s.color_set_changes);
}

TEST_F(ColorSetFiles, AFileWithoutColoursLeavesNoCopyAndNoSet) {
    const std::wstring sparse = utf8_to_w(scratch.write("outside/Huge.colors", "R:1, G:2, B:3 x\n"));
    // The file starts with a good colour line and is then stretched to one byte over the limit, so
    // its size is the reason to refuse it, not its first line.
    std::filesystem::resize_file(std::filesystem::path(::w_to_utf8(sparse)),
                                 std::uintmax_t(ColorSetLibrary::kMostFileBytes) + 1);
    const struct {
        const char* what;
        std::wstring path;
    } cases[] = {
        {"not a colour set", Outside("Picture.colors", "\x89PNG\r\n\x1a\n binary")},
        {"empty", Outside("Empty.colors", "")},
        {"only a name", Outside("Named.colors", "{Name-tag}:Nothing\n")},
        {"missing", utf8_to_w(scratch.path() + "/outside/none.colors")},
        {"a folder", utf8_to_w(scratch.folder("outside/Folder.colors"))},
        {"larger than a colour set", sparse},
    };
    // Counted before the loop, so each case is compared with the same state and a leftover from an
    // earlier case would show too.
    const std::size_t sets = ColorSets::instance().sets.size();
    const std::size_t files = FilesIn(UserSets());
    for (const auto& c : cases) {
        reports.texts.clear();
        EXPECT_FALSE(import_color_set_file(c.path, false)) << c.what;
        EXPECT_FALSE(append_color_set_file(c.path)) << c.what;
        EXPECT_EQ(FilesIn(UserSets()), files) << c.what << ": no copy is left";
        EXPECT_EQ(ColorSets::instance().sets.size(), sets) << c.what;
        // One report comes from the import and one from the append; the list is emptied at the
        // start of each case.
        EXPECT_EQ(reports.texts.size(), 2u) << c.what << ": the user is told";
    }
}

TEST_F(ColorSetFiles, TheLegacyFormKeepsNamesTo255Bytes) {
    // Each é takes two bytes, so the odd limit of 255 falls inside a character: 127 of them fill
    // 254 bytes and the next would end at 256.
    std::string longName;
    for (int i = 0; i < 200; ++i) longName += "é"; // 400 bytes
    const std::wstring file =
        Outside("Old.colors", "R:001, G:002, B:003 " + longName + "\nR:004, G:005, B:006 short\n");
    ASSERT_TRUE(import_color_set_file(file, true));
    const ColorSet& legacy = ColorSets::instance().currentSet();
    ASSERT_EQ(legacy.entries.size(), 2u);
    // Cut before the character that would not fit whole.
    EXPECT_EQ(::w_to_utf8(legacy.entries[0].name), longName.substr(0, 254));
    // The rest of the long name must be skipped up to the line's end, or it would spoil the entry
    // that follows.
    EXPECT_EQ(legacy.entries[1].name, L"short");
    // The same file without the legacy flag keeps the whole name, so the limit belongs to that
    // form alone.
    ASSERT_TRUE(import_color_set_file(file, false));
    EXPECT_EQ(::w_to_utf8(ColorSets::instance().currentSet().entries[0].name), longName);
}

TEST_F(ColorSetFiles, AppendingAddsTheColoursUnlessTheSetIsLocked) {
    OneSet(L"Mine", {{L"red", 0xFF0000u}});
    // The variance 0.50 is read as 0.5 * 65536 = 32768. The second line ends after its variances,
    // which gives a colour with an empty name.
    const std::wstring file = Outside("More.colors", "R:000, G:255, B:000 HV:0.50, SV:0.00, VV:0.00 green\n"
                                                     "R:000, G:000, B:255 HV:0.00, SV:0.00, VV:0.00\n");
    ColorSets& s = ColorSets::instance();
    // The file is a good one and is accepted below once the lock is off, so the lock alone causes
    // this refusal.
    s.color_set_locked = true;
    EXPECT_FALSE(append_color_set_file(file));
    EXPECT_EQ(s.currentSet().entries.size(), 1u);
    s.color_set_locked = false;
    ASSERT_TRUE(append_color_set_file(file));
    ASSERT_EQ(s.currentSet().entries.size(), 3u);
    EXPECT_EQ(s.currentSet().entries[1].name, L"green");
    EXPECT_EQ(s.currentSet().entries[1].hv, 32768);
    EXPECT_EQ(s.currentSet().entries[2].colour, 0x0000FFu);
    EXPECT_TRUE(s.currentSet().entries[2].name.empty());
    EXPECT_TRUE(s.color_set_changes);
    // The panel's own list has to follow the set: one colour from before and two appended.
    EXPECT_EQ(s.colours.count(), 3u);
}

TEST_F(ColorSetFiles, TheQuitStopsWhenAChangedSetCannotBeWritten) {
    OneSet(L"First", {{L"red", 0xFF0000u}});
    ColorSets& s = ColorSets::instance();
    // Without this mark there would be nothing to write, and the quit would go ahead without
    // trying the file.
    s.color_set_changes = true;
    // A folder where the set's file belongs: the file cannot be written.
    const std::string file = UserSets() + "First.colors";
    std::filesystem::create_directories(file);
    // False tells the caller not to quit. The mark stays set, so a later attempt tries to write
    // again.
    EXPECT_FALSE(Registered<App::IColorState>::get().test_color_set_changes());
    EXPECT_TRUE(s.color_set_changes) << "the sets are still to be written";
    ASSERT_EQ(reports.texts.size(), 1u);
    EXPECT_NE(reports.texts[0].find("First"), std::string::npos);

    // This removes the empty folder and frees the path, so the same call now succeeds and writes
    // the file.
    std::filesystem::remove(file);
    EXPECT_TRUE(Registered<App::IColorState>::get().test_color_set_changes());
    EXPECT_NE(ReadFile(file).find("R:255"), std::string::npos);
    EXPECT_FALSE(s.color_set_changes);
    EXPECT_STREQ(UserPreferences::color_set_file().get().GetUTF8(), "First");

    // Nothing changed: only the current set is remembered.
    OneSet(L"Second", {});
    EXPECT_TRUE(Registered<App::IColorState>::get().test_color_set_changes());
    // No file appears for a set without changes, though the preference still moves on to its key.
    EXPECT_FALSE(std::filesystem::exists(UserSets() + "Second.colors"));
    EXPECT_STREQ(UserPreferences::color_set_file().get().GetUTF8(), "Second");
}
