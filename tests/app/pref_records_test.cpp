// The preference records: a round trip through the settings file, records
// that are missing, short, long or too old giving way to the stored defaults
// (reported unless simply missing), the shape flags repaired on load, and a
// damaged settings file or workspace folder that still lets the program
// start.
#include "app_fixture.h"

#include "app/prefs_host.h"
#include "app/ui_strings_link.h"
#include "commands/ui_item_strings.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/undo.h"
#include "picture/undo_names.h"
#include "prefs/prefs_dialog_host.h"
#include "platform/classic/memory.h"
#include "shapes/shape_defaults.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include "support/test_support.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Shapes = Zantiq::Orvella::Shapes;
namespace PrefsDialog = Zantiq::Orvella::Prefs::PrefsDialog;

namespace app_test {
namespace {

using namespace Zantiq::Orvella::App;

void Store(UInt32 type, SInt16 id, const std::vector<uint8_t>& bytes, const char* name = "") {
    Handle h = NewHandle(Size(bytes.size()));
    ASSERT_NE(h, nullptr);
    std::memcpy(*h, bytes.data(), bytes.size());
    const bool stored = OrvellaSettings::UpdateByOstAndId(h, type, id, TKvoStringUTF8(name));
    DisposeHandle(h);
    ASSERT_TRUE(stored);
}

std::optional<std::vector<uint8_t>> Stored(UInt32 type, SInt16 id) {
    Handle h = OrvellaSettings::GetByOstAndId(type, id);
    if (!h) return std::nullopt;
    std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
    DisposeHandle(h);
    return bytes;
}

std::vector<uint8_t> Memory() {
    return std::vector<uint8_t>(prefs, prefs + kPrefsRecordSize);
}

using PrefRecords = ShellFolder;

TEST_F(PrefRecords, DefaultsFollowTheirTable) {
    const std::vector<uint8_t> d = DefaultPrefsRecord();
    ASSERT_EQ(d.size(), kPrefsRecordSize);
    EXPECT_EQ(d[0], 9);
    EXPECT_EQ(d[1], 13);
    EXPECT_EQ(RecordU32(d.data(), 644), 81920u);
    EXPECT_EQ(RecordU16(d.data(), 650), 1);
    float scale = 0;
    std::memcpy(&scale, d.data() + 656, 4);
    EXPECT_EQ(scale, 1.0f);
    EXPECT_EQ(d[661], 1);
    EXPECT_EQ(d[676], 0x67) << "quick clone leaves its source open";
    EXPECT_EQ(RecordU32(d.data(), 678), 0x2A63B5u);
    EXPECT_EQ(RecordU16(d.data(), 698), 5);
    EXPECT_STREQ(reinterpret_cast<const char*>(d.data() + 580), "Orvella Colors");
    EXPECT_EQ(d[714], 1);

    std::set<std::string> names{"DisableBrushGhost"};
    Zantiq::Orvella::App::setFeaturesEnabled(names);
    EXPECT_EQ(DefaultPrefsRecord()[661], 0);
}

// A long content name keeps its terminating NUL and no half character.
TEST_F(PrefRecords, ContentNamesAreCutToTheirField) {
    struct LongNames : IContentDefaults {
        TKvoStringUTF8 GetDefaultFileName(int) override {
            TKvoStringUTF8 s;
            s.FromUTF8((std::string(62, 'a') + "\xC3\xA9" + "tail").c_str());
            return s;
        }
    } names;
    const std::vector<uint8_t> d = [&] {
        orvella_test::ScopedSlot<Registered<IContentDefaults>> defaults(&names);
        return DefaultPrefsRecord();
    }();
    for (std::size_t offset : {4, 388, 452, 516, 580}) {
        EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(d.data() + offset)), 62u) << offset;
        EXPECT_EQ(d[offset + 63], 0) << offset;
    }
}

TEST_F(PrefRecords, RoundTripThroughTheSettingsFile) {
    load_prefs(); // a first start: defaults, stored, nothing to report
    EXPECT_TRUE(reporter.lines.empty());
    EXPECT_EQ(Memory(), DefaultPrefsRecord());
    EXPECT_EQ(Stored(kPrefsRecordType, kPrefsRecordId), DefaultPrefsRecord());

    prefs[kPrefsPreserveTransparency] = 1;
    prefs[kPrefsPickUpUnderlying] = 1;
    SetRecordU32(prefs, 644, 0xDEADBEEF); // a field only stored
    std::memcpy(prefs + 4, "Rough Paper", 12);
    const std::vector<uint8_t> changed = Memory();
    write_prefs_records();
    EXPECT_FALSE(std::filesystem::exists(SettingsFile() + ".tmp"));

    std::memset(prefs, 0, kPrefsRecordSize);
    load_prefs();
    EXPECT_EQ(Memory(), changed);
    EXPECT_TRUE(get_prefs_preserve_transparency());
    EXPECT_TRUE(reporter.lines.empty());
}

TEST_F(PrefRecords, UnusableRecordsGiveWayToTheDefaults) {
    std::vector<uint8_t> old = DefaultPrefsRecord();
    old[0] = 8;
    old[kPrefsPreserveTransparency] = 1;
    std::vector<uint8_t> shortRecord = DefaultPrefsRecord();
    shortRecord.pop_back();
    std::vector<uint8_t> longRecord = DefaultPrefsRecord();
    longRecord.push_back(0);
    const struct {
        const char* what;
        std::vector<uint8_t> stored;
    } cases[] = {{"version 8", old}, {"715 bytes", shortRecord}, {"717 bytes", longRecord}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Store(kPrefsRecordType, kPrefsRecordId, c.stored);
        reporter.lines.clear();
        std::memset(prefs, 0xAB, kPrefsRecordSize);
        load_prefs();
        EXPECT_EQ(Memory(), DefaultPrefsRecord());
        EXPECT_EQ(Stored(kPrefsRecordType, kPrefsRecordId), DefaultPrefsRecord());
        EXPECT_EQ(reporter.lines.size(), 1u);
    }
}

TEST_F(PrefRecords, ZeroScriptSessionSettingReadsAsOne) {
    std::vector<uint8_t> record = DefaultPrefsRecord();
    SetRecordU16(record.data(), kPrefsScriptSessions, 0);
    Store(kPrefsRecordType, kPrefsRecordId, record);
    load_prefs();
    EXPECT_EQ(RecordU16(prefs, kPrefsScriptSessions), 1);
}

TEST_F(PrefRecords, ShapeFlagsAreRepairedOnLoad) {
    const struct {
        uint32_t stored;
        uint32_t loaded;
    } cases[] = {
        {26u << 20 | 2, 2},                          // first field out of range
        {26u << 26 | 4, 4},                          // second field out of range
        {63u << 26 | 25u << 20 | 2, 25u << 20 | 2},  // only the bad field goes
        {25u << 26 | 25u << 20 | 6, 25u << 26 | 25u << 20 | 6},
        {8, 8 | 2},                                  // neither fill nor stroke: fill
        {0, 2},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> record = DefaultShapePrefsRecord();
        SetRecordU32(record.data(), 4, c.stored);
        SetRecordU32(record.data(), 24, 0x123456);
        SetRecordU32(record.data(), 32, 0x00057777);
        SetRecordU16(record.data(), 50, 0x3);
        SetRecordU16(record.data(), 52, 0x5);
        Store(kShapePrefsType, kShapePrefsId, record);
        load_shape_prefs();
        EXPECT_EQ(g_shape_defaults.flags, c.loaded) << std::hex << c.stored;
        EXPECT_EQ(g_shape_defaults.fill_color, 0x123456u);
        EXPECT_EQ(g_shape_defaults.value32, 0x7777);
        EXPECT_EQ(g_shape_defaults.combined, 0x53);
        // The default shape that new shapes copy takes the same values.
        const Picture::shape& d = Shapes::shape_defaults();
        EXPECT_EQ(d.flags, c.loaded) << std::hex << c.stored;
        EXPECT_EQ(d.fill_color, 0x123456u);
        EXPECT_EQ(uint16_t(d.fill_opacity), 0x7777);
        EXPECT_EQ(d.cap_join, 0x53);
        EXPECT_EQ(d.stroke_width, 3 << 16);
        EXPECT_EQ(d.shape_value, 7 << 16);
    }
    EXPECT_TRUE(reporter.lines.empty());
    Shapes::init_shape_defaults();
}

TEST_F(PrefRecords, ShapeRecordOfTheWrongSizeIsReplaced) {
    g_shape_defaults = shape_defaults_record{};
    Shapes::init_shape_defaults();
    Store(kShapePrefsType, kShapePrefsId, std::vector<uint8_t>(61, 0xFF));
    load_shape_prefs();
    EXPECT_EQ(Stored(kShapePrefsType, kShapePrefsId), DefaultShapePrefsRecord());
    EXPECT_EQ(g_shape_defaults.flags, 2u);
    EXPECT_EQ(reporter.lines.size(), 1u);
    EXPECT_EQ(Shapes::shape_defaults().cap_join, 0x11) << "the default shape keeps its own start values";
}

// The undo depth comes from its record alone: without one (or with 0) the
// program starts with 32 levels, never the value the limit held before.
TEST_F(PrefRecords, UndoLevelIsReadBackOr32) {
    const int16_t saved = Picture::max_undo_vector[0];
    struct Case {
        std::optional<std::vector<uint8_t>> record;
        int16_t levels;
    };
    const Case cases[] = {
        {std::nullopt, 32}, {std::vector<uint8_t>{0}, 32}, {std::vector<uint8_t>{32}, 32},
        {std::vector<uint8_t>{9}, 9}, {std::vector<uint8_t>{255}, 255}, {std::vector<uint8_t>{7, 1, 2, 3}, 7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.levels);
        if (k.record)
            Store(kUndoLevelType, kUndoLevelId, *k.record, kUndoLevelName);
        else
            ASSERT_TRUE(OrvellaSettings::DeleteByOstAndId(kUndoLevelType, kUndoLevelId));
        Picture::max_undo_vector[0] = 5;
        load_undo_level();
        EXPECT_EQ(Picture::max_undo_vector[0], k.levels);
    }
    Picture::max_undo_vector[0] = saved;
}

// The preferences dialog's undo levels are the document's undo limit: a
// lower value drops the oldest steps of the open document at once.
TEST_F(PrefRecords, DialogUndoLevelsAreTheDocumentLimit) {
    const int16_t saved = Picture::max_undo_vector[0];
    orvella_test::AtScopeExit restore([saved] {
        PrefsDialog::PrefsDialogHostSlot::set(nullptr);
        Picture::max_undo_vector[0] = saved;
    });
    RegisterAppPrefsDialogHost();
    Picture::max_undo_vector[0] = 8;
    Picture::canvas* doc = Picture::make_picture(16, 16, TKvoStringUTF8(), 0x00FFFFFFu, false, false);
    ASSERT_NE(doc, nullptr);
    Picture::canvas::SetCanvasMainBuffer(doc);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(init_other_undo(doc, Picture::undo_op::layer_opacity, 0, false));
    PrefsDialog::IPrefsDialogHost* host = PrefsDialog::Host();
    EXPECT_EQ(host->maxUndoVector(), 8);
    host->update_undo_levels(2);
    EXPECT_EQ(Picture::max_undo_vector[0], 2);
    EXPECT_EQ(countqueue(&doc->undo_queue), 2);
    host->update_undo_levels(300);
    EXPECT_EQ(host->maxUndoVector(), 255);
    doc->dispose_undo_redo();
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    dispose_picture(doc);
}

// The edit menu's Undo item takes its caption from the menu strings.
TEST_F(PrefRecords, UndoItemCaptionComesFromTheMenuStrings) {
    orvella_test::AtScopeExit unregister([] { Registered<Picture::IUIItemStrings>::set(nullptr); });
    RegisterUIItemStrings();
    std::wstring text, expected;
    EXPECT_FALSE(Picture::undo_menu_text(nullptr, false, text));
    GetUIItemString("UndoPaste|Cannot_Undo", expected);
    EXPECT_EQ(text, expected);
    EXPECT_FALSE(text.empty());
}

// A settings file that is not a store: the program starts on the defaults,
// says so, keeps the damaged file aside and writes a fresh store.
TEST_F(PrefRecords, DamagedSettingsFileStillStarts) {
    const std::string file = SettingsFile();
    ASSERT_FALSE(file.empty());
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    const std::string garbage(4096, '\x5A');
    scratch.write(file.substr(scratch.path().size() + 1), garbage);
    std::memset(prefs, 0xAB, kPrefsRecordSize);

    load_prefs();
    load_shape_prefs();
    EXPECT_EQ(Memory(), DefaultPrefsRecord());
    EXPECT_FALSE(reporter.lines.empty());
    EXPECT_EQ(orvella_test::ScratchFolder::read(file + ".damaged"), garbage);
    EXPECT_EQ(Stored(kPrefsRecordType, kPrefsRecordId), DefaultPrefsRecord());
    EXPECT_EQ(Stored(kShapePrefsType, kShapePrefsId), DefaultShapePrefsRecord());
}

// A store that reads but cannot take the write (the disk is full) stays as
// it was, with every other record; it is never taken for a damaged one.
TEST_F(PrefRecords, FullDiskLeavesTheStoreWhole) {
    // Large enough that a fresh store with the new record alone would fit.
    const std::vector<uint8_t> shortcuts(64 * 1024, 3);
    Store(FourCC("SCKT"), 1, shortcuts, "My shortcuts");
    const std::string file = SettingsFile();
    const std::string before = orvella_test::ScratchFolder::read(file);
    {
        orvella_test::ScopedFileSizeLimit limit(before.size());
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(WriteSettingsRecords({{kPrefsRecordType, kPrefsRecordId, "", DefaultPrefsRecord()}}));
    }
    EXPECT_EQ(orvella_test::ScratchFolder::read(file), before);
    EXPECT_FALSE(std::filesystem::exists(file + ".damaged"));
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
    EXPECT_EQ(Stored(FourCC("SCKT"), 1), shortcuts);
    EXPECT_EQ(reporter.lines.size(), 1u);
}

// The workspace folder cannot be made (a file stands in its way): the
// program starts on the defaults and reports that nothing can be saved.
TEST_F(PrefRecords, UnusableWorkspaceFolderStillStarts) {
    scratch.write("data/Orvella", "not a folder");
    std::memset(prefs, 0xAB, kPrefsRecordSize);
    load_prefs();
    load_shape_prefs();
    EXPECT_EQ(Memory(), DefaultPrefsRecord());
    EXPECT_FALSE(reporter.lines.empty());
    EXPECT_FALSE(WriteSettingsRecords({{kPrefsRecordType, kPrefsRecordId, "", DefaultPrefsRecord()}}));
    EXPECT_EQ(orvella_test::ScratchFolder::read(scratch.path() + "/data/Orvella"), "not a folder");
}

} // namespace
} // namespace app_test
