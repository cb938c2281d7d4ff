// The application-wide grid: snapping, the perspective settings and the saved
// "CurrentGrid" record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "document/grid.h"
#include "platform/classic/memory.h"
#include "resources/preset_records.h"
#include "support/test_support.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace {

namespace Resources = Zantiq::Orvella::Resources;

// Keeps the process-wide grid as each test found it.
class GridTest : public ::testing::Test {
protected:
    // The members hold copies, so a test may write through the references that global_grid_data
    // and grid_extras return. Code that changes another process-wide grid setting has to add it
    // both here and in TearDown, or the change reaches the tests that run after it.
    void SetUp() override {
        savedGrid = Picture::global_grid_data();
        savedExtras = grid_extras();
        savedTracing = Picture::grid_tracing;
        savedSnapping = grid_snapping;
    }
    void TearDown() override {
        Picture::global_grid_data() = savedGrid;
        grid_extras() = savedExtras;
        Picture::grid_tracing = savedTracing;
        grid_snapping = savedSnapping;
    }
    Picture::grid_record savedGrid;
    grid_extra_settings savedExtras;
    bool savedTracing = false, savedSnapping = true;
};

// Copies the four bytes in the machine's own order, with memcpy because the offset need not suit a
// float's alignment. Nothing checks the bounds, so the buffer must hold at least at + 4 bytes.
void SetFloat(std::vector<uint8_t>& b, size_t at, float f) { std::memcpy(b.data() + at, &f, 4); }
// Writes the low byte first whatever the machine's order. 11 becomes 0B 00 and -4 becomes FC FF;
// the cast to uint16_t keeps the sign out of the shift.
void SetShort(std::vector<uint8_t>& b, size_t at, int16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(uint16_t(v) >> 8);
}

TEST_F(GridTest, SnapsOnlyWhileShownAndSnappingAndOnlyTheKindsAxes) {
    Picture::grid_record& g = Picture::global_grid_data();
    g.h_origin = 2.0f;
    g.v_origin = 0.0f;
    g.h_spacing = 12.0f;
    g.v_spacing = 10.0f;
    // Positions are given in pixels and turned into 16.16 in the loop. For an axis that must not
    // snap, the snapped value repeats the input.
    struct Case {
        int16_t kind;
        bool shown, snapping;
        double x, y, snapped_x, snapped_y;
    };
    const Case cases[] = {
        {1, true, true, 19.0, 16.0, 14.0, 20.0},
        {1, true, true, 20.5, 14.9, 26.0, 10.0},
        // A half is added before truncating toward zero: a negative line
        // position ends one 16.16 unit above it.
        {1, true, true, -7.0, -6.0, -10.0 + 1 / 65536.0, -10.0 + 1 / 65536.0},
        {2, true, true, 19.0, 16.0, 14.0, 16.0}, // vertical lines: only x
        {3, true, true, 19.0, 16.0, 19.0, 20.0}, // horizontal lines: only y
        {4, true, true, 19.0, 16.0, 14.0, 20.0},
        {5, true, true, 19.0, 16.0, 19.0, 16.0},
        {1, false, true, 19.0, 16.0, 19.0, 16.0}, // hidden grid, snapping on
        {1, true, false, 19.0, 16.0, 19.0, 16.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " at " << c.x << ", " << c.y);
        // g refers to the live record, so this takes effect at once, while the origins and
        // spacings set above stay the same for all rows.
        g.grid_type = c.kind;
        Picture::grid_tracing = c.shown;
        grid_snapping = c.snapping;
        // The conversion truncates, so 14.9 becomes a value slightly below 14.9. That does no harm
        // here, as the point remains nearer to the line at 10 than to the one at 20.
        int p[2] = {int(c.x * 65536), int(c.y * 65536)};
        snap_point_to_grid(p);
        // Rounding matters for the negative row: -10 + 1/65536 times 65536 must give exactly
        // -655359, and a plain cast would be off by one if the product fell just short of it.
        EXPECT_EQ(p[0], int(std::lround(c.snapped_x * 65536)));
        EXPECT_EQ(p[1], int(std::lround(c.snapped_y * 65536)));
    }
}

// The setters return true when the stored value changes and false when it is the same or refused,
// so a caller can use the result to decide whether there is anything to redraw.
TEST_F(GridTest, PerspectiveSettersReportOnlyChanges) {
    Picture::global_grid_data().vanish = {100, 400};
    EXPECT_FALSE(set_grid_vanish({100, 400}));
    EXPECT_TRUE(set_grid_vanish({101, 400}));
    // Confirms that a Point lists v before h: the 101 given first arrives in vanish.v.
    EXPECT_EQ(Picture::global_grid_read().vanish.v, 101);
    // The first call can report a change only if the edges were not already 7, 8, so a new default
    // with those values would break this line.
    EXPECT_TRUE(set_grid_edges({7, 8}));
    EXPECT_FALSE(set_grid_edges({7, 8}));

    Picture::global_grid_data().perspective_spacing = 100;
    // The argument is 16.16: 0x64 is 100 and 0x8000 is one half. Starting from a stored 100 makes
    // the rounding visible, since rounding down would find no change and return false.
    EXPECT_TRUE(grid_spacing_changeproc(0x00648000)); // 100.5 rounds to 101
    EXPECT_EQ(Picture::global_grid_read().perspective_spacing, 101);
    EXPECT_EQ(grid_spacing_value(), 101 << 16);
    EXPECT_FALSE(grid_spacing_changeproc(101 << 16));
    // 0x7000 is 28672 / 65536, about 0.44. A spacing below 1 is refused rather than raised to 1,
    // as the unchanged 101 checked below confirms.
    EXPECT_FALSE(grid_spacing_changeproc(0x7000));     // rounds to 0
    EXPECT_FALSE(grid_spacing_changeproc(-(5 << 16)));
    EXPECT_EQ(Picture::global_grid_read().perspective_spacing, 101);

    // The perspective flag alone is not enough: the getter answers true only while the grid itself
    // is shown as well, so hiding the grid hides the perspective grid without clearing its flag.
    Picture::global_grid_data().perspective_on = true;
    Picture::grid_tracing = false;
    EXPECT_FALSE(get_perspective_grid_on());
    Picture::grid_tracing = true;
    EXPECT_TRUE(get_perspective_grid_on());
}

// Neighbouring fields of the same type mostly get different values, so that two of them swapped in
// the record would show up. The visibility flags are opposite for the same reason, and the edges
// are the vanishing point's numbers reversed.
TEST_F(GridTest, SettingsRecordRoundTripsEveryField) {
    Picture::grid_record& g = Picture::global_grid_data();
    g.h_origin = 1.5f;
    g.v_origin = -2.0f;
    g.h_spacing = 12.0f;
    g.v_spacing = 24.0f;
    g.grid_color = 0x008080FF;
    g.grid_type = 4;
    g.perspective_on = true;
    g.vanish = {100, 400};
    g.edges = {400, 100};
    g.horizontal_visible = false;
    g.vertical_visible = true;
    g.perspective_spacing = 100;
    g.horizontal_color = 0x00123456;
    g.vertical_color = 0x00654321;
    g.perspective_reset = true;
    grid_extra_settings& x = grid_extras();
    x.thickness = 1.6f;
    x.background_color = 0x00FFFFFF;
    x.units_x = 2;
    x.units_y = 3;
    x.thickness_units = 1;
    x.grid_paper_byte = 9;
    x.perspective_tool_value = -250;
    x.perspective_tool_flag = 1;

    const std::vector<uint8_t> bytes = pack_grid_settings();
    ASSERT_EQ(bytes.size(), 68u);
    EXPECT_EQ(bytes[28], 4);
    EXPECT_EQ(bytes[30], 2);
    EXPECT_EQ(bytes[36], 9);
    EXPECT_EQ(bytes[37], 1);
    // Two points follow one another, v before h and low byte first. 400 is 0x0190 and so is stored
    // as 90 01: the vanishing point gives 100, 400 and the edges give 400, 100.
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 38, bytes.begin() + 46)),
              (std::vector<uint8_t>{100, 0, 0x90, 1, 0x90, 1, 100, 0}));
    EXPECT_EQ(bytes[50], 100);
    // -250 as a 16-bit two's complement number is 0xFF06, stored low byte first. A negative value
    // is used so that a lost sign would be noticed.
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 60, bytes.begin() + 62)), (std::vector<uint8_t>{0x06, 0xFF}));

    // Clears the live settings first. Without this the comparisons below would pass even if
    // unpacking wrote nothing.
    Picture::global_grid_data() = Picture::grid_record{};
    grid_extras() = grid_extra_settings{};
    ASSERT_EQ(unpack_grid_settings(bytes.data(), bytes.size()), Picture::guide_record_status::ok);
    // Packing again compares all 68 bytes at once. The two direct checks after it are still
    // needed, because a mistake made the same way in packing and unpacking would cancel out here.
    EXPECT_EQ(pack_grid_settings(), bytes);
    EXPECT_EQ(Picture::global_grid_read().vanish.h, 400);
    EXPECT_FLOAT_EQ(grid_extras().thickness, 1.6f);
}

TEST_F(GridTest, UnsoundSettingsRecordsAreRefusedWhole) {
    // Taken from the live settings, which must be acceptable themselves: each row damages a single
    // thing, and its status only means something if the rest of the record is sound.
    const std::vector<uint8_t> good = pack_grid_settings();
    struct Case {
        const char* what;
        size_t length;
        // A plain function pointer is enough because the lambdas capture nothing. They change the
        // bytes only; the length the unpacker is told comes from the row.
        void (*spoil)(std::vector<uint8_t>&);
        Picture::guide_record_status expected;
    };
    // The spacing rows mark out the accepted range from both sides: 0 and 0.5 are too small,
    // 100001 is too large. The not-a-number row needs its own check, since NAN compares false with
    // everything and slips past a test written as "less than the minimum".
    const Case cases[] = {
        {"one byte short", 67, [](std::vector<uint8_t>&) {}, Picture::guide_record_status::wrong_length},
        {"one byte long", 69, [](std::vector<uint8_t>&) {}, Picture::guide_record_status::wrong_length},
        {"spacing x 0", 68, [](std::vector<uint8_t>& b) { SetFloat(b, 8, 0.0f); }, Picture::guide_record_status::out_of_range},
        {"spacing y half a pixel", 68, [](std::vector<uint8_t>& b) { SetFloat(b, 12, 0.5f); },
         Picture::guide_record_status::out_of_range},
        {"spacing y not a number", 68, [](std::vector<uint8_t>& b) { SetFloat(b, 12, NAN); },
         Picture::guide_record_status::out_of_range},
        {"spacing beyond the limit", 68, [](std::vector<uint8_t>& b) { SetFloat(b, 8, 100001.0f); },
         Picture::guide_record_status::out_of_range},
        {"offset infinite", 68, [](std::vector<uint8_t>& b) { SetFloat(b, 0, INFINITY); },
         Picture::guide_record_status::out_of_range},
        {"negative thickness", 68, [](std::vector<uint8_t>& b) { SetFloat(b, 16, -1.0f); },
         Picture::guide_record_status::out_of_range},
        {"kind 11", 68, [](std::vector<uint8_t>& b) { SetShort(b, 28, 11); }, Picture::guide_record_status::out_of_range},
        {"unit 0", 68, [](std::vector<uint8_t>& b) { SetShort(b, 32, 0); }, Picture::guide_record_status::out_of_range},
        {"perspective on 2", 68, [](std::vector<uint8_t>& b) { b[37] = 2; }, Picture::guide_record_status::out_of_range},
        {"perspective spacing 0", 68, [](std::vector<uint8_t>& b) { SetShort(b, 50, 0); },
         Picture::guide_record_status::out_of_range},
        {"perspective spacing negative", 68, [](std::vector<uint8_t>& b) { SetShort(b, 50, -4); },
         Picture::guide_record_status::out_of_range},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = good;
        // The buffer has 69 bytes in all rows, one more than a record, so the row that claims 69
        // reads only memory the vector owns. The 67 row simply passes a smaller length.
        bad.resize(69, 0);
        c.spoil(bad);
        EXPECT_EQ(unpack_grid_settings(bad.data(), c.length), c.expected);
        // Packs the live settings again to show that a refused record changed none of them,
        // including fields that come before the damaged one.
        EXPECT_EQ(pack_grid_settings(), good);
    }
    std::vector<uint8_t> kindZero = good;
    SetShort(kindZero, 28, 0); // draws no lines, but a kind the grid paper command accepts
    EXPECT_EQ(unpack_grid_settings(kindZero.data(), kindZero.size()), Picture::guide_record_status::ok);
}

// A preset store that keeps records in memory.
class MemoryStore : public Resources::IPresetRecordStore {
public:
    bool DoesPresetExist(unsigned int type, const TKvoStringUTF8& name) override {
        return records.count(Key(type, name)) != 0;
    }
    // Hands out a fresh handle holding a copy, so later changes to the stored bytes do not reach
    // it. A missing record and a failed allocation both give null. The empty check avoids passing
    // memcpy the pointer of an empty vector, which may be null.
    char** GetByOstAndName(unsigned int type, const TKvoStringUTF8& name) override {
        auto it = records.find(Key(type, name));
        if (it == records.end()) return nullptr;
        Handle h = NewHandle(Size(it->second.size()));
        if (h != nullptr && !it->second.empty()) std::memcpy(*h, it->second.data(), it->second.size());
        return h;
    }
    // Takes the length from the handle and replaces a record already kept under the same type and
    // name, so saving twice leaves one record. It must be given a valid handle, since it is
    // dereferenced unchecked.
    bool AddUniquIdPreset(char** data, unsigned int type, const TKvoStringUTF8& name) override {
        records[Key(type, name)].assign(*data, *data + GetHandleSize(data));
        return true;
    }
    void DeletePreset(unsigned int type, const TKvoStringUTF8& name) override { records.erase(Key(type, name)); }
    // Joins the type as a decimal number and the name with a slash. The number itself has no
    // slash, so two different pairs cannot produce the same key.
    static std::string Key(unsigned int type, const TKvoStringUTF8& name) {
        return std::to_string(type) + "/" + name.StrGet();
    }
    std::map<std::string, std::vector<char>> records;
};

TEST_F(GridTest, SettingsKeptInThePresetStoreUnderCurrentGrid) {
    MemoryStore store;
    // Declared after the store so that it is destroyed before it, and the slot is not left
    // pointing at a store that is gone.
    orvella_test::ScopedSlot<Resources::PresetRecordStoreSlot> restorePresetRecordStore(&store);
    EXPECT_EQ(restore_grid_settings(), Picture::guide_record_status::unknown_type); // nothing saved yet

    Picture::global_grid_data().h_spacing = 33.0f;
    ASSERT_TRUE(save_grid_settings());
    const std::string key = MemoryStore::Key(FourCC("GRST"), TKvoStringUTF8("CurrentGrid"));
    ASSERT_EQ(store.records.count(key), 1u);
    EXPECT_EQ(store.records[key].size(), 68u);

    // Moves the live value away from the saved 33, so the restore has something visible to bring
    // back.
    Picture::global_grid_data().h_spacing = 5.0f;
    EXPECT_EQ(restore_grid_settings(), Picture::guide_record_status::ok);
    EXPECT_EQ(Picture::global_grid_read().h_spacing, 33.0f);

    store.records[key].resize(20); // a damaged record is refused
    // The 20 bytes left still cover the x spacing at offset 8. Had the short record been read as
    // far as it goes, 33 would return; 5 shows that the length is checked first.
    Picture::global_grid_data().h_spacing = 5.0f;
    EXPECT_EQ(restore_grid_settings(), Picture::guide_record_status::wrong_length);
    EXPECT_EQ(Picture::global_grid_read().h_spacing, 5.0f);
}

} // namespace

namespace {

// Writes the calls down as text in the order they arrive, so a test can compare the whole list and
// catch a call that is missing, extra or out of order. The getters are not recorded.
class RecordingGridHost : public IGridHost {
public:
    bool hasCurrentEditArea() override { return area; }
    void updateMenuCategory(int category, bool state) override {
        calls.push_back("menu " + std::to_string(category) + (state ? " on" : " off"));
    }
    void invalidateAllDocuments() override { calls.push_back("redraw"); }
    bool tracingPaperOn() override { return tracing; }
    // Clears the flag as well as recording the call, so that tracingPaperOn gives the new answer
    // afterwards.
    void turnTracingPaperOff() override {
        tracing = false;
        calls.push_back("tracing off");
    }
    void setTool(int tool) override { calls.push_back("tool " + std::to_string(tool)); }
    void invalidateCurrentEditArea() override { calls.push_back("redraw area"); }
    void refreshControl(int category) override { calls.push_back("control " + std::to_string(category)); }
    void perspectiveColorShown(bool horizontal, uint32_t colour) override {
        char text[40];
        // At least six hex digits are printed, with leading zeros. A colour with its top byte set
        // prints eight, which still fits the 40 characters.
        std::snprintf(text, sizeof text, "%s colour %06X", horizontal ? "floor" : "wall", colour);
        calls.push_back(text);
    }
    bool area = true, tracing = false;
    std::vector<std::string> calls;
};

class GridToggleTest : public GridTest {
protected:
    // The base class must run first: it saves the flags that are cleared here, and in the other
    // order TearDown would put back the cleared ones.
    void SetUp() override {
        GridTest::SetUp();
        before = GridHost::set(&host);
        Picture::grid_tracing = false;
        Picture::global_grid_data().perspective_on = false;
    }
    void TearDown() override {
        // Takes the recording host out before the fixture is destroyed, since host is a member and
        // the slot would otherwise keep a pointer to it.
        GridHost::set(before);
        GridTest::TearDown();
    }
    using Calls = std::vector<std::string>;
    RecordingGridHost host;
    IGridHost* before = nullptr;
};

TEST_F(GridToggleTest, ShowingTheGridTurnsTracingPaperOff) {
    host.tracing = true;
    toggle_grid();
    EXPECT_TRUE(is_grid_enabled());
    EXPECT_EQ(host.calls, (Calls{"menu 91 on", "menu 92 on", "redraw", "tracing off"}));
    host.calls.clear();
    host.tracing = true;
    toggle_grid();
    EXPECT_FALSE(is_grid_enabled());
    EXPECT_TRUE(host.tracing); // hiding the grid leaves tracing paper alone
    // The grid is hidden at this point. Without a current edit area the toggle does nothing, so it
    // stays hidden.
    host.area = false;
    toggle_grid();
    EXPECT_FALSE(is_grid_enabled());
}

TEST_F(GridToggleTest, PerspectiveGridShowsTheGridAndItsToolAndTheGridToggleLeavesIt) {
    toggle_perspective_grid();
    EXPECT_TRUE(get_perspective_grid_on());
    EXPECT_TRUE(is_grid_enabled());
    EXPECT_EQ(host.calls, (Calls{"menu 91 on", "menu 92 on", "redraw", "tool 25"}));
    host.calls.clear();
    set_perspective_grid_on(true); // already on: nothing
    EXPECT_TRUE(host.calls.empty());
    toggle_grid(); // leaves the perspective grid, the grid stays shown
    EXPECT_FALSE(get_perspective_grid_on());
    EXPECT_TRUE(is_grid_enabled());
    host.calls.clear();
    // Goes on and off through the setter this time. Unlike toggle_grid above, switching the
    // perspective grid off this way hides the grid too.
    set_perspective_grid_on(true);
    set_perspective_grid_on(false);
    EXPECT_FALSE(is_grid_enabled());
    EXPECT_EQ(host.calls.back(), "redraw");
}

TEST_F(GridToggleTest, PerspectiveLineSetsRefreshTheirOwnControlsOnlyOnChange) {
    set_horizontal_grid_color(0x123456);
    EXPECT_EQ(get_horizontal_grid_color(), 0x123456u);
    EXPECT_EQ(host.calls, (Calls{"redraw area", "control 357", "control 355", "floor colour 123456"}));
    host.calls.clear();
    set_horizontal_grid_color(0x123456); // unchanged: nothing
    // Passing the current value back is a no-op whatever it is, so this holds for either default.
    set_vertical_grid_visible(get_vertical_grid_visible());
    EXPECT_TRUE(host.calls.empty());

    set_vertical_grid_color(0xABCDEF);
    EXPECT_EQ(get_vertical_grid_color(), 0xABCDEFu);
    EXPECT_EQ(host.calls, (Calls{"redraw area", "control 356", "control 354", "wall colour ABCDEF"}));
    EXPECT_EQ(get_horizontal_grid_color(), 0x123456u); // the other set keeps its colour

    // Pairs a toggle with the getter that shows its result, so one loop can check both line sets.
    struct Toggle {
        void (*toggle)();
        bool (*visible)();
    };
    for (const Toggle t : {Toggle{toggle_horizontal_grid_visible, get_horizontal_grid_visible},
                           Toggle{toggle_vertical_grid_visible, get_vertical_grid_visible}}) {
        // This local hides the fixture's member of the same name, which holds the host to put
        // back; inside the loop it is the visibility before toggling.
        const bool before = t.visible();
        host.calls.clear();
        t.toggle();
        EXPECT_NE(t.visible(), before);
        EXPECT_EQ(host.calls.size(), 4u);
        t.toggle();
        EXPECT_EQ(t.visible(), before);
    }
    host.calls.clear();
    // Only reports the stored colour to the host, with no redraw and no control refresh, because
    // nothing has changed.
    update_vertical_grid_color();
    EXPECT_EQ(host.calls, (Calls{"wall colour ABCDEF"}));
}

} // namespace
