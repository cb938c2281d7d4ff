// The variant script lines: their bytes and text, the brush they select on
// playback, the variant a body carries written only into the user's tree,
// and the lines and tokens refused for names or lengths that could harm.
#include "brushdef/brush_definition_neighbours.h"
#include "brushlib/brush_methods.h"
#include "brush/engine/brush_dynamics.h"
#include "brush/engine/engine_host.h"
#include "brushlib/brush_variant_library.h"
#include "brushlib/current_variant.h"
#include "brushlib/library_opening.h"
#include "support/scratch_script_store.h"
#include "brushlib/variant_tokens.h"
#include "brushlib_fixture.h"
#include "resources/category_names.h"
#include "script/playback.h"
#include "script/recording.h"
#include "script/script_fixture.h"
#include "script/vocabulary.h"
#include "support/session_text.h"

#include "support/current_brush.h"
#include <cstring>
#include <filesystem>

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace brushlib_test {

using orvella_test::session_from_text;
using orvella_test::session_to_text;

// Fixture for the variant script tests: it installs the script and brush state over a small brush
// library on disk. Tests turn script text into token bytes with Bytes, run them through Play, then
// look at active_brush, state, host.reports and the files. Much of this state is global, so a
// value left behind by one test would reach the next unless TearDown undoes it.
class VariantTokens : public BrushLibraryTest {
protected:
    // The fatal check on initialize_scripts leaves this method early, and the test framework still
    // calls TearDown then. Cleanup there therefore has to cope with a setup that stopped before
    // the brush was initialised, the variant scripts were attached or scripts was created.
    void SetUp() override {
        BrushLibraryTest::SetUp();
        // The slot holds the address of a member of this fixture, so TearDown has to clear it
        // before the fixture object is destroyed. It is set before the script tables are built so
        // that alerts from the rest of the setup also reach the recorder.
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
        reset_session_channels();
        script_sessions().session_storage_type = 0;
        ASSERT_TRUE(initialize_scripts());
        brush_init();
        set_build_brush_enabled(false);
        // Attached once the script tables exist, and detached in TearDown before
        // terminate_script_tables removes them.
        AttachVariantScripts();
        StartContents();
        scripts = std::make_unique<orvella_test::ScratchScriptStore>(std::string());
        // A category is an icon file beside a folder of the same name that holds its variants. The
        // number given to VariantText becomes the brush radius, and it differs for every file here
        // (5, 7, 3, 9), so a test can tell from the radius alone which file was loaded.
        AppFile("Lib/Alpha.jpg", "alpha icon");
        AppFile("Lib/Alpha/One.xml", VariantText(5));
        AppFile("Lib/Alpha/Two.xml", VariantText(7));
        // The dash in this category's name matters: a test plays a line that says Pens/Inks and
        // expects to arrive here.
        AppFile("Lib/Pens-Inks.jpg", "pens icon");
        AppFile("Lib/Pens-Inks/Nib.xml", VariantText(3));
        AppFile("Lib/Beta.jpg", "beta icon");
        AppFile("Lib/Beta/Three.xml", VariantText(9));
        aborted = false;
    }
    void TearDown() override {
        DetachVariantScripts();
        set_build_brush_enabled(true);
        brush_terminate();
        kill_all_sessions();
        terminate_script_tables();
        scripts.reset();
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
        aborted = false;
        BrushLibraryTest::TearDown();
    }
    static std::vector<unsigned char> Bytes(const std::string& text, bool* ok = nullptr) {
        return session_from_text(text, ok);
    }
    // Puts the two opening lines of a script in front of the given lines, converts the whole to
    // bytes and plays it. Text that does not parse fails the test at once without stopping it,
    // while the return value speaks for the playback alone. Tests that expect a refusal at
    // playback therefore still need lines that parse.
    bool Play(const std::string& lines, int version = 9) {
        bool ok = false;
        const auto bytes = Bytes("is_orvella_3\nscript_version_number version " + std::to_string(version) + "\n" + lines, &ok);
        EXPECT_TRUE(ok) << lines;
        return PlayBytes(bytes);
    }
    static bool PlayBytes(const std::vector<unsigned char>& bytes) {
        return playback_session(bytes.data(), bytes.size(), "brush", false);
    }
    // Builds the hex_data lines for n copies of one byte, 64 bytes to a line. For n = 65 the outer
    // loop runs at 0 and 64, giving one full line and one with a single pair; n = 0 gives an empty
    // string.
    static std::string Body(std::size_t n, char fill = 'A') {
        std::string line;
        for (std::size_t at = 0; at < n; at += 64) {
            line += "  hex_data  ";
            for (std::size_t i = at; i < std::min(n, at + 64); ++i) {
                char pair[3];
                // The cast to unsigned char comes first because a plain char may be signed: 0x80
                // would otherwise widen to FFFFFF80, and the three-byte buffer would keep just FF.
                std::snprintf(pair, sizeof pair, "%02X", unsigned(static_cast<unsigned char>(fill)));
                line += pair;
            }
            line += "\n";
        }
        return line;
    }
    std::string UserPath(const std::string& relative) { return userBrushes + "Lib/" + relative; }

    orvella_test::RecordingAlertPresenter alerts;
    std::unique_ptr<orvella_test::ScratchScriptStore> scripts;
};

// Each name is stored as a count byte followed by its characters, with a zero added when that
// makes an odd number of bytes. So abc takes 3 + 1 = 4 bytes and needs no padding, ab takes 3 and
// is padded to 4, and an empty name is a zero count plus a zero pad.
TEST_F(VariantTokens, NamesArePaddedToEvenLengthsAndReadBack) {
    struct Case {
        const char* line;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        {"variant \"abc\" \"d\" \"efg\"",
         {0, 4, 0, 0, 0, 0, 0, 20, 3, 'a', 'b', 'c', 1, 'd', 3, 'e', 'f', 'g'}},
        {"variant \"ab\" \"\" \"cd\"", {0, 4, 0, 0, 0, 0, 0, 18, 2, 'a', 'b', 0, 0, 0, 2, 'c', 'd', 0}},
    };
    for (const Case& c : cases) {
        bool ok = false;
        auto bytes = Bytes(std::string(c.line) + "\n", &ok);
        ASSERT_TRUE(ok) << c.line;
        // A fatal check, because the comparison below builds an iterator range up to the expected
        // length and would run past the end of a shorter result.
        ASSERT_GE(bytes.size(), c.bytes.size());
        // The byte order of the header is the stream's; the names follow unswapped.
        EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 8, bytes.begin() + long(c.bytes.size())),
                  std::vector<unsigned char>(c.bytes.begin() + 8, c.bytes.end()))
            << c.line;
        // The padding must not show in the text: reading back goes by the count byte, so the line
        // returns exactly as it was written.
        EXPECT_EQ(session_to_text(bytes), std::string(c.line) + "\n");
    }
}

TEST_F(VariantTokens, ABodyIsWrittenAsLinesOfSixtyFourBytes) {
    // 65 is one more than a full line, so the text has a second hex_data line holding one pair. It
    // is also odd, which makes the token carry a padding byte that must not come back as a 66th
    // byte of data.
    const std::string text = "variant_body \"Lib\" \"Alpha\" \"New\" size 65\n" + Body(65);
    bool ok = false;
    const auto bytes = Bytes(text, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(session_to_text(bytes), text);
    // Blanks between the pairs are read as well.
    const auto spaced = Bytes("variant_body \"L\" \"C\" \"V\" size 2\n  hex_data  41 42\n", &ok);
    ASSERT_TRUE(ok);
    // Blanks are accepted on input but not kept, so the text written back differs from the text
    // read: 41 42 returns as 4142.
    EXPECT_EQ(session_to_text(spaced), "variant_body \"L\" \"C\" \"V\" size 2\n  hex_data  4142\n");
}

TEST_F(VariantTokens, MalformedLinesAreRefused) {
    // A name's length is kept in a single byte, which can count to 255. A name of 256 characters
    // is the shortest that cannot be stored.
    const std::string longName(256, 'x');
    // The braced list needs one element type, which is why the plain literals are wrapped in
    // std::string; the entry built from longName already is one. Each line breaks a single rule,
    // such as a missing name, a trailing word, a size out of range, absent data, a wrong data
    // keyword or a digit that is not hexadecimal.
    for (const std::string& line : {
             std::string("variant \"a\" \"b\"\n"),
             std::string("variant \"a\" \"b\" \"c\" extra\n"),
             "variant \"" + longName + "\" \"b\" \"c\"\n",
             std::string("variant_body \"a\" \"b\" \"c\" size 1000001\n"),
             std::string("variant_body \"a\" \"b\" \"c\" size -1\n"),
             std::string("variant_body \"a\" \"b\" \"c\" size 2\n"),
             std::string("variant_body \"a\" \"b\" \"c\" size 2\n  other  4142\n"),
             std::string("variant_body \"a\" \"b\" \"c\" size 2\n  hex_data  4G42\n"),
             std::string("restore_current_variant now\n"),
         }) {
        // Starts as true so that the check passes only if the conversion itself reports the
        // refusal.
        bool ok = true;
        Bytes(line, &ok);
        EXPECT_FALSE(ok) << line;
    }
}

TEST_F(VariantTokens, PlayingAVariantLineMakesThatBrushCurrent) {
    ASSERT_TRUE(open_brush_library(L"Lib", false));
    ASSERT_TRUE(Play("variant \"Lib\" \"Beta\" \"Three\"\n"));
    // Radius 9 belongs to Beta/Three alone among the fixture's files, so this shows that the
    // definition was loaded and not merely that the names in state changed.
    EXPECT_FLOAT_EQ(active_brush().bdef.radius, 9.0f);
    EXPECT_EQ(state.installed_category, L"Beta");
    EXPECT_EQ(state.installed_variant, L"Three");
    // A category recorded with a slash is looked up with a dash.
    ASSERT_TRUE(Play("variant \"Lib\" \"Pens/Inks\" \"Nib\"\n"));
    EXPECT_FLOAT_EQ(active_brush().bdef.radius, 3.0f);
}

// A script of an older version names a variant by the name it was shown
// by: found in a category the table of older category names knows, the
// line selects it by its key; in a category the table does not know it is
// not looked for.
TEST_F(VariantTokens, AVariantRenamedSinceTheScriptIsFoundByItsShownName) {
    ASSERT_TRUE(open_brush_library(L"Lib", false));
    auto* variants = dynamic_cast<BrushVariantLibrary*>(state.variants.GetLibraryByKey(L"Alpha"));
    ASSERT_NE(variants, nullptr);
    ASSERT_NE(variants->GetItem(L"Two"), nullptr);
    // Changes only the shown name. The key stays Two, after the file Two.xml, so the two ways of
    // naming this variant now differ and the lookups below can tell them apart.
    variants->GetItem(L"Two")->InitDisplayName_nosave(L"Second");
    std::wstring name = L"Second";
    // The name is passed by reference and is both input and output: a match replaces it with the
    // variant's key. Without a match it has to stay as it was, which the next check confirms.
    EXPECT_FALSE(is_legacy_variant(L"Lib", L"Alpha", name)) << "the category is not an older one";
    EXPECT_EQ(name, L"Second");

    auto* names = CCategoryNameLookupTable::getInstance();
    names->add(0, 0, "Alpha");
    // The lookup table is a single shared instance that outlives this test. Clearing it through a
    // scope guard also covers an early return from a failed ASSERT, so that Alpha does not remain
    // an older category for later tests.
    orvella_test::AtScopeExit forget([&] { names->clear(); });
    struct Case {
        const wchar_t* category;
        const wchar_t* variant;
        bool found;
        const wchar_t* key;
    } cases[] = {
        {L"Alpha", L"Second", true, L"Two"}, // by the name it is shown by
        {L"Alpha", L"One", true, L"One"},    // by its key
        {L"Alpha", L"Third", false, L"Third"},
        {L"Nowhere", L"Second", false, L"Second"},
    };
    // Second in Alpha must come back as Two, while One is already a key and comes back unchanged.
    // The two failing rows differ in cause: Third is missing from a known category, and Nowhere is
    // a category the table does not hold.
    for (const Case& c : cases) {
        std::wstring variant = c.variant;
        EXPECT_EQ(is_legacy_variant(L"Lib", c.category, variant), c.found) << U(c.variant);
        EXPECT_EQ(variant, c.key);
    }
    // The lambda gives the call a named string of its own to write to, since the name argument
    // cannot be a temporary.
    EXPECT_FALSE([&] {
        std::wstring variant = L"Second";
        return is_legacy_variant(L"Missing", L"Alpha", variant);
    }()) << "a library the program does not ship";

    // Another brush is made current first, so the radius of 7 checked below can only come from the
    // line that names the variant as Second.
    ASSERT_TRUE(Play("variant \"Lib\" \"Beta\" \"Three\"\n"));
    ASSERT_TRUE(Play("variant \"Lib\" \"Alpha\" \"Second\"\n"));
    EXPECT_FLOAT_EQ(active_brush().bdef.radius, 7.0f);
    EXPECT_EQ(state.installed_category, L"Alpha");
    EXPECT_EQ(state.installed_variant, L"Two");
}

// A variant line that makes a cloning brush current stops the playback
// while there is no clone source, and plays on once there is one.
TEST_F(VariantTokens, ACloningVariantNeedsACloneSource) {
    AppFile("Lib/Beta/Cloner.xml", VariantText(4, [](BrushDef::BrushDefinition& b) { b.clone_sample = 1; }));
    ASSERT_TRUE(open_brush_library(L"Lib", false));
    // The variant exists and its line is well formed; what stops the playback is its clone_sample
    // setting while no host offers a clone source.
    EXPECT_FALSE(Play("variant \"Lib\" \"Beta\" \"Cloner\"\n"));
    ASSERT_FALSE(host.reports.empty());
    EXPECT_NE(host.reports.back().find("clone source"), std::string::npos) << host.reports.back();

    struct WithSource : Brush::IBrushDynamicsHost {
        bool has_clone_source() override { return true; }
    } source;
    Brush::BrushDynamicsHost::set(&source);
    // Declared after source so that it runs first when the test ends: the slot is emptied before
    // the object it points to is destroyed.
    orvella_test::AtScopeExit unset([] { Brush::BrushDynamicsHost::set(nullptr); });
    // The refused playback above may have left the flag set and has left a report. Both are
    // cleared so that the second run is judged by itself and any message printed on failure is its
    // own.
    aborted = false;
    host.reports.clear();
    EXPECT_TRUE(Play("variant \"Lib\" \"Beta\" \"Cloner\"\n")) << (host.reports.empty() ? "" : host.reports.back());
    EXPECT_EQ(state.installed_variant, L"Cloner");
}

TEST_F(VariantTokens, NamesThatCouldLeaveTheBrushTreeStopThePlayback) {
    ASSERT_TRUE(open_brush_library(L"Lib", false));
    // Selecting a valid variant first gives the refused lines something to leave untouched. After
    // each of them the library must still be Lib and the variant One, so a bad name may not change
    // the selection even in part.
    ASSERT_TRUE(Play("variant \"Lib\" \"Alpha\" \"One\"\n"));
    for (const char* line : {"variant \"Lib\" \"..\" \"One\"\n", "variant \"..\" \"Alpha\" \"One\"\n",
                             "variant \"Lib\" \"Alpha\" \"..\"\n", "variant \"Lib\" \".\" \"One\"\n"}) {
        host.reports.clear();
        aborted = false;
        EXPECT_FALSE(Play(line)) << line;
        EXPECT_EQ(state.brush_library_name, L"Lib") << line;
        EXPECT_EQ(state.installed_variant, L"One") << line;
        EXPECT_FALSE(host.reports.empty()) << line;
    }
}

TEST_F(VariantTokens, ABodyCreatesAMissingVariantOnlyInTheUsersTree) {
    ASSERT_TRUE(open_brush_library(L"Lib", false));
    const std::string data = VariantText(12);
    std::string hex;
    for (unsigned char c : data) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", unsigned(c));
        hex += pair;
    }
    std::string lines = "variant_body \"Lib\" \"Alpha\" \"Carried\" size " + std::to_string(data.size()) + "\n";
    // 128 hex digits are 64 bytes, the same line length the text writer uses. The last line takes
    // whatever is left, because substr stops at the end of the string.
    for (std::size_t at = 0; at < hex.size(); at += 128) lines += "  hex_data  " + hex.substr(at, 128) + "\n";
    // The body line has to come before the variant line: Carried does not exist until the body has
    // been played, so the selection depends on it.
    ASSERT_TRUE(Play(lines + "variant \"Lib\" \"Alpha\" \"Carried\"\n"));
    EXPECT_EQ(Read(UserPath("Alpha/Carried.xml")), data);
    EXPECT_FALSE(std::filesystem::exists(appResources + "/Brushes/Lib/Alpha/Carried.xml"));
    EXPECT_FLOAT_EQ(active_brush().bdef.radius, 12.0f);
    // An existing variant is left as it is.
    ASSERT_TRUE(Play("variant_body \"Lib\" \"Alpha\" \"One\" size 4\n  hex_data  41424344\n"));
    // The four bytes ABCD are not a brush definition, and the same data is refused under a new
    // name in the next test. Here the line succeeds because One already exists in the program's
    // own tree, so the data is passed over and no copy appears in the user's tree.
    EXPECT_FALSE(std::filesystem::exists(UserPath("Alpha/One.xml")));
}

TEST_F(VariantTokens, ABodyIsRefusedForBadNamesCategoriesOrData) {
    ASSERT_TRUE(open_brush_library(L"Lib", false));
    // The lines fail for different reasons: path steps in the category or library name, a category
    // that does not exist, and, in the last one, good names with data that is no brush definition.
    for (const char* line : {
             "variant_body \"Lib\" \"..\" \"Escape\" size 4\n  hex_data  41424344\n",
             "variant_body \"..\" \"..\" \"Escape\" size 4\n  hex_data  41424344\n",
             "variant_body \"Lib\" \"Alpha/../..\" \"Escape\" size 4\n  hex_data  41424344\n",
             "variant_body \"Lib\" \"Nowhere\" \"Escape\" size 4\n  hex_data  41424344\n",
             "variant_body \"Lib\" \"Alpha\" \"Garbage\" size 4\n  hex_data  41424344\n",
         }) {
        host.reports.clear();
        aborted = false;
        EXPECT_FALSE(Play(line)) << line;
        EXPECT_FALSE(host.reports.empty()) << line;
    }
    EXPECT_FALSE(std::filesystem::exists(UserPath("Alpha/Garbage.xml")));
    // Refusing the line is not enough; the missing category's folder must not have been created on
    // the way either.
    EXPECT_FALSE(std::filesystem::exists(UserPath("Nowhere")));
    // This is where Lib/../Escape.xml and Lib/Alpha/../../Escape.xml would both land, one level
    // above the library folder.
    EXPECT_FALSE(std::filesystem::exists(userBrushes + "Escape.xml"));
}

TEST_F(VariantTokens, ABodyTokenWhoseLengthsDisagreeIsNotRead) {
    bool ok = false;
    auto bytes = Bytes("variant_body \"L\" \"C\" \"V\" size 2\n  hex_data  4142\n", &ok);
    ASSERT_TRUE(ok);
    // The names' length word claims more than the names hold.
    auto wrongNames = bytes;
    // The word at offsets 8 and 9 gives the size of the three names together. They take two bytes
    // each, so it was 6, and the changed byte makes it claim more than the token contains.
    wrongNames[9] = 40;
    EXPECT_EQ(session_to_text(wrongNames).find("variant_body"), std::string::npos);
    // The token claims far more data than any variant holds.
    auto huge = bytes;
    // Offsets 4 to 7 hold the length of the whole token. Changing its first byte makes the token
    // claim more than the buffer holds, and no data line may be produced from it.
    huge[4] = 0x7F;
    EXPECT_EQ(session_to_text(huge).find("hex_data"), std::string::npos);
}

TEST_F(VariantTokens, SelectingRecordsTheVariantAndItsChangedSettings) {
    ASSERT_TRUE(open_brush_library(L"Lib", false));
    {
        // A channel collects what is recorded while it lives, so each block has its own and
        // compares just the text of its own step.
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(address_variant(L"Lib", L"Beta", L"Three", false));
        EXPECT_EQ(channel.text(), "variant \"Lib\" \"Beta\" \"Three\"\n");
    }
    // Moves the current brush away from its file, so the complete recording below has a changed
    // setting to report after the line that names the variant.
    active_brush().bdef.opacity = 0.5f;
    {
        orvella_test::RecordingChannel channel;
        rec_current_variant_complete();
        const std::string text = channel.text();
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // text begins with the variant line. Other lines may follow it, unlike the exact
        // comparison in the first block.
        EXPECT_EQ(text.rfind("variant \"Lib\" \"Beta\" \"Three\"\n", 0), 0u) << text;
        EXPECT_NE(text.find("concentration"), std::string::npos) << text;
    }
    // A switch of the current variant is recorded as well.
    {
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(goto_brush_by_key(L"Alpha", L"Two"));
        EXPECT_EQ(channel.text().rfind("variant \"Lib\" \"Alpha\" \"Two\"\n", 0), 0u);
    }
    // An unknown category falls back to the default one and the variant is still looked for there.
    EXPECT_FALSE(address_variant(L"Lib", L"Gamma", L"Nothing", true));
    EXPECT_FALSE(host.reports.empty());
    // An empty variant name is accepted when the category exists.
    EXPECT_TRUE(address_variant(L"Lib", L"Alpha", L"", false));
}

// Answers one plug-in identifier with method 120.
class OnePlugin : public BrushDef::IPluginBrushes {
public:
    bool set_plugin_brush_by_identifier(const unsigned char* name) override {
        // The name is a counted string: the first byte is the length and the characters follow
        // without a terminator, so the comparison must take its length from name[0]. Any other
        // name returns false and leaves the brush alone.
        if (std::string(reinterpret_cast<const char*>(name + 1), name[0]) != "Sparkle") return false;
        active_brush().bdef.pen_type = 120;
        return true;
    }
};

TEST_F(VariantTokens, APluginMethodLineSelectsItsPlugInOrThePlainMethod) {
    OnePlugin plugins;
    orvella_test::ScopedSlot<Registered<BrushDef::IPluginBrushes>> slot{&plugins};
    bool ok = false;
    const auto bytes = Bytes("plugin_method \"Sparkle\"\n", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(session_to_text(bytes), "plugin_method \"Sparkle\"\n");
    // Starts from a method that is neither 120 nor 2, so both results below have to come from
    // playback.
    active_brush().bdef.pen_type = 5;
    ASSERT_TRUE(Play("plugin_method \"Sparkle\"\n"));
    EXPECT_EQ(active_brush().bdef.pen_type, 120);
    // The same plug-in method again stays that method.
    ASSERT_TRUE(Play("plugin_method \"Sparkle\"\n"));
    EXPECT_EQ(active_brush().bdef.pen_type, 120);
    ASSERT_TRUE(Play("plugin_method \"Unknown\"\n"));
    // No plug-in answers to this name, yet the playback succeeds. The method falls from 120 to 2
    // instead of keeping the plug-in method that was current before.
    EXPECT_EQ(active_brush().bdef.pen_type, 2);
}

TEST_F(VariantTokens, RestoreLinePutsTheVariantBackToItsFile) {
    ASSERT_TRUE(open_brush_library(L"Lib", false));
    ASSERT_TRUE(address_variant(L"Lib", L"Beta", L"Three", false));
    // A radius unlike the 9 in the file, so the restore has something to undo.
    active_brush().bdef.radius = 40.0f;
    ASSERT_TRUE(Play("restore_current_variant\n"));
    EXPECT_FLOAT_EQ(active_brush().bdef.radius, 9.0f);
    // Created after the playback, so it holds only what the direct call to
    // rec_restore_current_variant writes.
    orvella_test::RecordingChannel channel;
    rec_restore_current_variant();
    EXPECT_EQ(channel.text(), "restore_current_variant\n");
}

// Answers "Sparkle" as the current plug-in brush.
class CurrentSparkle : public BrushDef::IPluginBrushes {
public:
    const unsigned char* current_plugin_brush_name() const override {
        // The escape \x07 is the length byte of the counted string. A hex escape takes in every
        // hex digit after it, which works here because S is not one; a name starting with A to F
        // would need the literal split. The literal has static storage, so the returned pointer
        // stays valid.
        return reinterpret_cast<const unsigned char*>("\x07Sparkle");
    }
};

// The method popups record a changed method into running recordings.
TEST_F(VariantTokens, MethodChangesAreRecordedUnlessAPreviewStrokeIsDrawn) {
    active_brush().bdef.pen_type = 1;
    // This first refresh runs outside any channel and brings the popups in line with method 1. The
    // refresh inside the channel then finds nothing changed and must record nothing.
    inval_method_popup();
    {
        orvella_test::RecordingChannel channel;
        inval_method_popup();
        EXPECT_EQ(channel.text(), "") << "a refresh that changes nothing records nothing";
    }
    {
        orvella_test::RecordingChannel channel;
        set_brush_method(3);
        methods_respond_proc_2();
        EXPECT_NE(channel.text(), "");
    }
    EXPECT_EQ(active_brush().bdef.pen_type, 17);
    {
        struct Previewing : Brush::IEngineVariantHost {
            bool doing_stroke_preview() override { return true; }
        } previewing;
        // The previous host is kept and put back before the block ends, since previewing is a
        // local object and the slot must not keep its address. While it is installed the method
        // still changes, from 17 to 32, and only the recording is held back.
        Brush::IEngineVariantHost* before = Brush::EngineVariantHost::set(&previewing);
        orvella_test::RecordingChannel channel;
        set_brush_submethod(1);
        methods_respond_proc();
        Brush::EngineVariantHost::set(before);
        EXPECT_EQ(channel.text(), "");
    }
    EXPECT_EQ(active_brush().bdef.pen_type, 32);
    // A plug-in category without a plug-in brush is recorded as the soft cover.
    std::string plugin;
    {
        orvella_test::RecordingChannel channel;
        set_brush_method(kPluginMethodCategory);
        methods_respond_proc_2();
        plugin = channel.text();
    }
    std::string softCover;
    {
        orvella_test::RecordingChannel channel;
        // The expected text is made by recording method 2 directly, so the comparison does not
        // depend on how a method change is spelled in a script.
        rec_short_parameter_change(kParamMethod, 2);
        softCover = channel.text();
    }
    EXPECT_EQ(plugin, softCover);
    EXPECT_EQ(active_brush().bdef.pen_type, 100);
    // With a plug-in brush current, the plug-in method is recorded by its name.
    CurrentSparkle plugins;
    orvella_test::ScopedSlot<Registered<BrushDef::IPluginBrushes>> slot{&plugins};
    {
        orvella_test::RecordingChannel channel;
        // The method goes from 100 to 101 now that a plug-in brush is current, and the recording
        // carries that brush's name instead of the soft cover used above.
        set_brush_submethod(1);
        methods_respond_proc();
        plugin = channel.text();
    }
    EXPECT_EQ(active_brush().bdef.pen_type, 101);
    EXPECT_NE(plugin.find("Sparkle"), std::string::npos) << plugin;
}

// Every form of the variant, body and plug-in method lines and of damaged
// tokens of theirs: the token's bytes, the script list, the text written
// back, the alerts, and the lines refused.
TEST_F(VariantTokens, LineFormsAreKeptByteForByte) {
    // Each row gives the line, then whether it is accepted with its bytes and list, then the text
    // written back, then the alert. In 15@8+4 the 8 is a name's offset and the 4 its padded size.
    // An odd body gets a zero at the end, and reading back drops one final zero from the even
    // data: 4100 returns as size 1, while 414200 is stored as 41420000 and returns whole as size
    // 3.
    const orvella_test::LineRecordCase lines[] = {
        {"variant \"abc\" \"d\" \"efg\"\n",
         {{true, "000400000000001203616263016403656667",
           "15@8+4 0..0 0..0 0..0 ;15@12+2 0..0 0..0 0..0 ;15@14+4 0..0 0..0 0..0 ;\n"},
          {"variant \"abc\" \"d\" \"efg\"\n#0",
           "15@8+4 0..0 0..0 0..0 ;15@12+2 0..0 0..0 0..0 ;15@14+4 0..0 0..0 0..0 ;\n"},
          ""}},
        {"variant \"\" \"\" \"\"\n",
         {{true, "000400000000000E000000000000",
           "15@8+2 0..0 0..0 0..0 ;15@10+2 0..0 0..0 0..0 ;15@12+2 0..0 0..0 0..0 ;\n"},
          {"variant \"\" \"\" \"\"\n#0",
           "15@8+2 0..0 0..0 0..0 ;15@10+2 0..0 0..0 0..0 ;15@12+2 0..0 0..0 0..0 ;\n"},
          ""}},
        {"variant \"a\" \"b\"\n",
         {{false, "", ""}, {"#0", ""}, "The action could not be completed, and the message that explains why is missing from the program's texts. The alert log names the missing message."}},
        {"variant \"a\" \"b\" \"c\" more\n",
         {{false, "", ""}, {"#0", ""}, "The action could not be completed, and the message that explains why is missing from the program's texts. The alert log names the missing message."}},
        {"variant a \"b\" \"c\"\n",
         {{false, "", ""}, {"#0", ""}, "The action could not be completed, and the message that explains why is missing from the program's texts. The alert log names the missing message."}},
        {"variant_body \"L\" \"C\" \"V\" size 0\n",
         {{true, "00A40000000000100006014C01430156",
           "15@10+2 0..0 0..0 0..0 ;15@12+2 0..0 0..0 0..0 ;15@14+2 0..0 0..0 0..0 ;\n"},
          {"variant_body \"L\" \"C\" \"V\" size 0\n#0",
           "15@10+2 0..0 0..0 0..0 ;15@12+2 0..0 0..0 0..0 ;15@14+2 0..0 0..0 0..0 ;\n"},
          ""}},
        {"variant_body \"L\" \"C\" \"V\" size 2\n  hex_data  4142\n",
         {{true, "00A40000000000120006014C014301564142",
           "15@10+2 0..0 0..0 0..0 ;15@12+2 0..0 0..0 0..0 ;15@14+2 0..0 0..0 0..0 ;\n"},
          {"variant_body \"L\" \"C\" \"V\" size 2\n  hex_data  4142\n#0",
           "15@10+2 0..0 0..0 0..0 ;15@12+2 0..0 0..0 0..0 ;15@14+2 0..0 0..0 0..0 ;\n"},
          ""}},
        {"variant_body \"L\" \"C\" \"V\" size 3\n  hex_data  414243\n",
         {{true, "00A40000000000140006014C0143015641424300",
           "15@10+2 0..0 0..0 0..0 ;15@12+2 0..0 0..0 0..0 ;15@14+2 0..0 0..0 0..0 ;\n"},
          {"variant_body \"L\" \"C\" \"V\" size 3\n  hex_data  414243\n#0",
           "15@10+2 0..0 0..0 0..0 ;15@12+2 0..0 0..0 0..0 ;15@14+2 0..0 0..0 0..0 ;\n"},
          ""}},
        {"variant_body \"L\" \"C\" \"V\" size 2\n  hex_data  4100\n",
         {{true, "00A40000000000120006014C014301564100",
           "15@10+2 0..0 0..0 0..0 ;15@12+2 0..0 0..0 0..0 ;15@14+2 0..0 0..0 0..0 ;\n"},
          {"variant_body \"L\" \"C\" \"V\" size 1\n  hex_data  41\n#0",
           "15@10+2 0..0 0..0 0..0 ;15@12+2 0..0 0..0 0..0 ;15@14+2 0..0 0..0 0..0 ;\n"},
          ""}},
        {"variant_body \"L\" \"C\" \"V\" size 3\n  hex_data  414200\n",
         {{true, "00A40000000000140006014C0143015641420000",
           "15@10+2 0..0 0..0 0..0 ;15@12+2 0..0 0..0 0..0 ;15@14+2 0..0 0..0 0..0 ;\n"},
          {"variant_body \"L\" \"C\" \"V\" size 3\n  hex_data  414200\n#0",
           "15@10+2 0..0 0..0 0..0 ;15@12+2 0..0 0..0 0..0 ;15@14+2 0..0 0..0 0..0 ;\n"},
          ""}},
        {"variant_body \"L\" \"C\" \"V\" size 2 more\n  hex_data  4142\n",
         {{false, "", ""}, {"#0", ""}, "The action could not be completed, and the message that explains why is missing from the program's texts. The alert log names the missing message."}},
        {"variant_body \"L\" \"C\" \"V\" size -2\n",
         {{false, "", ""}, {"#0", ""}, "The action could not be completed, and the message that explains why is missing from the program's texts. The alert log names the missing message."}},
        {"variant_body \"L\" \"C\" \"V\" size 1000001\n",
         {{false, "", ""}, {"#0", ""}, "The action could not be completed, and the message that explains why is missing from the program's texts. The alert log names the missing message."}},
        {"variant_body \"L\" \"C\" \"V\" size\n",
         {{false, "", ""}, {"#0", ""}, "The action could not be completed, and the message that explains why is missing from the program's texts. The alert log names the missing message."}},
        {"variant_body \"L\" \"C\" size 2\n  hex_data  4142\n",
         {{false, "", ""}, {"#0", ""}, "The action could not be completed, and the message that explains why is missing from the program's texts. The alert log names the missing message."}},
        {"variant_body \"L\" \"C\" \"V\" size 4\n  hex_data  4142\n",
         {{false, "", ""}, {"#0", ""}, "The action could not be completed, and the message that explains why is missing from the program's texts. The alert log names the missing message."}},
        {"plugin_method \"Sample Brush\"\n",
         {{true, "011F0000000000160C53616D706C6520427275736800",
           "15@8+14 0..0 0..0 0..0 ;\n"},
          {"plugin_method \"Sample Brush\"\n#0",
           "15@8+14 0..0 0..0 0..0 ;\n"},
          ""}},
        {"plugin_method \"\"\n",
         {{true, "011F00000000000A0000",
           "15@8+2 0..0 0..0 0..0 ;\n"},
          {"plugin_method \"\"\n#0",
           "15@8+2 0..0 0..0 0..0 ;\n"},
          ""}},
        {"plugin_method\n",
         {{false, "", ""}, {"#0", ""}, "The action could not be completed, and the message that explains why is missing from the program's texts. The alert log names the missing message."}},
        {"plugin_method \"a\" more\n",
         {{false, "", ""}, {"#0", ""}, "The action could not be completed, and the message that explains why is missing from the program's texts. The alert log names the missing message."}},
        {"plugin_method a\n",
         {{false, "", ""}, {"#0", ""}, "The action could not be completed, and the message that explains why is missing from the program's texts. The alert log names the missing message."}},
    };
    // The expectation is not fatal, so one differing row does not hide the others, and the message
    // names the line concerned.
    for (const auto& c : lines) EXPECT_EQ(orvella_test::session_line_record(c.line, alerts.shown), c.record) << c.line;
    // Adjacent hex literals join into one stream, and the second literal is usually a whole token
    // that shows where reading goes on after the damaged one. After a body of 8 bytes the next
    // body starts at 8, so its first name is listed at 8 + 10 = 18; after one of 10 bytes it is
    // listed at 20.
    const orvella_test::TokenRecordCase tokens[] = {
        // A variant token of its header alone, then a whole one.
        {"0004000000000008" "000400000000000E016101620163", {{"variant \"\" \"\" \"\"\n#6", "15@8+2 0..0 0..0 0..0 ;15@10+2 0..0 0..0 0..0 ;15@12+2 0..0 0..0 0..0 ;\n15@16+2 0..0 0..0 0..0 ;15@18+2 0..0 0..0 0..0 ;15@20+2 0..0 0..0 0..0 ;\n"}, 1}},
        // A variant token of two names.
        {"000400000000000C01610162" "000400000000000E016101620163", {{"variant \"a\" \"b\" \"\"\n#6", "15@8+2 0..0 0..0 0..0 ;15@10+2 0..0 0..0 0..0 ;15@12+2 0..0 0..0 0..0 ;\n15@20+2 0..0 0..0 0..0 ;15@22+2 0..0 0..0 0..0 ;15@24+2 0..0 0..0 0..0 ;\n"}, 1}},
        // Body: the names' size says 8 where the names take 6.
        {"00A40000000000180008016101620163" "0000000000000000", {{"#3", "refused\n"}, 0}},
        // Body: the header alone, then a whole body.
        {"00A4000000000008" "00A40000000000120006016101620163" "4142", {{"#3", "refused\n15@18+2 0..0 0..0 0..0 ;15@20+2 0..0 0..0 0..0 ;15@22+2 0..0 0..0 0..0 ;\n"}, 0}},
        // Body: a negative names' size.
        {"00A4000000000012FFFE0161016201634142", {{"#3", "refused\n"}, 0}},
        // Body: the names' size only.
        {"00A400000000000A0000" "00A40000000000100006016101620163", {{"#3", "refused\n15@20+2 0..0 0..0 0..0 ;15@22+2 0..0 0..0 0..0 ;15@24+2 0..0 0..0 0..0 ;\n"}, 0}},
        // Plug-in method: the header alone, then a whole one.
        {"011F000000000008" "011F00000000000C03616263", {{"#3", "refused\n15@16+4 0..0 0..0 0..0 ;\n"}, 0}},
        // Plug-in method: a name longer than its token.
        {"011F00000000000A0561" "011F00000000000C03616263", {{"plugin_method \"a\x01""\x1F""\"\n#6", "15@8+2 0..0 0..0 0..0 ;\n15@18+4 0..0 0..0 0..0 ;\n"}, 1}},
        // Plug-in method: bytes after the name.
        {"011F00000000001001610000AAAAAAAA", {{"plugin_method \"a\"\n#6", "15@8+8 0..0 0..0 0..0 ;\n"}, 0}},
    };
    // A body is refused when the size word for its names does not fit them: 8 where they take 6,
    // or FFFE, which is -2 as a signed word. Spare bytes after a plug-in name are tolerated: the
    // token of 16 bytes still reads as the name a, with 8 bytes listed from offset 8.
    for (const auto& c : tokens) EXPECT_EQ(orvella_test::session_token_record(c.hex, alerts.shown), c.record) << c.hex;
}

} // namespace brushlib_test
