// The weave editor's operations: the fibre settings' arithmetic and what
// each procedure pushes and records, the fibre type, the draft update and
// Edit Weave, the colour exchange with the colour sets, and Save Weave.
#include "content/content_folders.h"
#include "content/content_library.h"
#include "content/types/color_set_library.h"
#include "content/types/typed_libraries.h"
#include "content/types/weave_editor.h"
#include "content/types/weave_item.h"
#include "content/types/weaving.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace weave_editor_test {
namespace {

using namespace Zantiq::Orvella::Content;
using orvella_test::ScopedSlot;
using orvella_test::ScratchFolder;

// Each char is converted by itself, with no UTF-8 decoding, so this pair of helpers suits ASCII
// text such as the weave names, keys and folder paths used here.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Every push, panel call, question, colour set and recorded value, as text
// lines in order.
struct Seen : IWeaveEditorHost, IWeaveControls, IWeaveColorSets, IWeaveEditRecorder {
    // The installed weave's controls keep their own two-argument forms.
    using IWeaveControls::updateFixed;
    using IWeaveControls::updateShort;
    // The three-argument form ends up as one line through add, where a set flag becomes the suffix
    // " on". The using declarations above keep the two-argument overloads visible, which these
    // overrides would otherwise hide.
    void updateShort(int16_t c, int16_t v, bool flag) override { add("short", c, v, flag); }
    void updateFixed(int16_t c, int32_t v, bool flag) override { add("fixed", c, v, flag); }
    void updateBool(int16_t c, bool v, bool flag) override { add("bool", c, v, flag); }
    // The 0 is a filler, since add leaves out the value when the kind is "void": category 344 with
    // the flag set gives "void 344 on".
    void updateVoid(int16_t c, bool flag) override { add("void", c, 0, flag); }
    void setPanelFiberType(int type) override { lines.push_back("panel type " + std::to_string(type)); }
    void markSelectedWeave() override { lines.push_back("mark"); }
    // The question is logged before the answer is returned, so a test can see that it was asked.
    // answerName starts empty, and the save tests use that empty name to stand for nobody
    // answering.
    std::wstring askWeaveName(const std::wstring& offered) override {
        lines.push_back("ask name " + Narrow(offered));
        return answerName;
    }
    // The tests answer 1 to confirm the replacement and 2 to decline it. The default 0 is neither,
    // so a test that expects a replacement has to set the answer first.
    int askReplaceWeave(const std::wstring& name) override {
        lines.push_back("ask replace " + Narrow(name));
        return answerReplace;
    }
    void previewChanged() override { lines.push_back("panel preview"); }
    void setDisplaySize(int32_t w, int32_t h) override {
        lines.push_back("panel size " + std::to_string(w) + " " + std::to_string(h));
    }
    // The attempt is logged even when setsWork is false, so a failed request still leaves "new
    // set" in the list and a test can check that nothing follows it.
    bool newColorSet() override {
        lines.push_back("new set");
        return setsWork;
    }
    void addColor(uint32_t colour, const std::wstring& name) override {
        char hex[16];
        // The width is a minimum of six digits, so black prints as 000000. A colour with bits
        // above the low 24 would print up to eight digits, which still fits the buffer with its
        // NUL.
        std::snprintf(hex, sizeof hex, "%06X", colour);
        lines.push_back("colour " + Narrow(name) + " " + hex);
    }
    // Long and short records share the word "record" and pass no flag, so the text lines compare
    // parameter and value but do not tell which of the two calls was made.
    void recordLong(int16_t p, int32_t v) override { add("record", p, v, false); }
    void recordShort(int16_t p, int16_t v) override { add("record", p, v, false); }
    void recordDraft(const weaving& w) override { lines.push_back("record draft " + w.threading_text); }

    // Builds "kind category value", plus " on" for a set flag: ("fixed", 341, 262144, true)
    // becomes "fixed 341 262144 on". The kind is wrapped in a std::string for the comparison
    // because == on two char pointers would compare addresses.
    void add(const char* what, long a, long b, bool flag) {
        lines.push_back(std::string(what) + " " + std::to_string(a) + (std::string(what) == "void" ? "" : " " + std::to_string(b)) +
                        (flag ? " on" : ""));
    }
    // Matches a whole line, suffix included, so "short 345 800" is not found when the line logged
    // was "short 345 800 on".
    bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    // rfind with start position 0 can match only at the beginning of the line, which makes it a
    // prefix test. Counting "record" therefore covers both the numbered records and "record
    // draft".
    long count(const std::string& prefix) const {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }

    std::vector<std::string> lines;
    std::wstring answerName;
    int answerReplace = 0;
    bool setsWork = true;
};

// The weaving and the fibre settings are process-wide, so the fixture resets both before and after
// a test. A test thus starts from the default weaving and leaves no edits behind for other suites
// in the same program.
class WeaveEditor : public ::testing::Test {
protected:
    void SetUp() override {
        weaving::finalize_instance();
        WeaveGlobals::instance() = WeaveGlobals{};
    }
    void TearDown() override {
        weaving::finalize_instance();
        WeaveGlobals::instance() = WeaveGlobals{};
    }
    // Writes the settings straight into the globals, as 16.16 fixed-point numbers, without pushing
    // to a control or touching the weaving. A procedure has to run afterwards for the weaving to
    // take them over.
    static void setFibre(int32_t hScale, int32_t hThickness) {
        WeaveGlobals& g = WeaveGlobals::instance();
        g.h_scale = hScale;
        g.h_thickness = hThickness;
    }
    Seen seen;
    // The slots come after seen on purpose. Members are destroyed in reverse order, so the four
    // registrations end while the object they point to still exists.
    ScopedSlot<Registered<IWeaveEditorHost>> hostSlot{&seen};
    ScopedSlot<Registered<IWeaveControls>> controlsSlot{&seen};
    ScopedSlot<Registered<IWeaveColorSets>> setsSlot{&seen};
    ScopedSlot<Registered<IWeaveEditRecorder>> recorderSlot{&seen};
};

// Converts to 16.16 fixed point, rounded to the nearest step: 0.5 gives 32768 and 3.4 gives
// 222822. Adding 0.5 before the truncating cast rounds correctly only for values that are not
// negative, which holds for its uses here.
constexpr int32_t Fx(double v) { return int32_t(v * 65536.0 + 0.5); }

// The cell is the rounded scale, the thread is the rounded product of scale and thickness but at
// least 1, and the gap is what remains of the cell. For 4.0 and 0.75 that is a cell of 4, a thread
// of 3 and a gap of 1.
TEST_F(WeaveEditor, ScaleAndThicknessGiveWholePixelThreads) {
    struct Case {
        double scale, thickness;
        int16_t cell, thread, gap;
    };
    const Case cases[] = {
        {3.4, 0.5, 3, 2, 1},  // round(1.7)
        {2.5, 0.1, 3, 1, 2},  // halves round up; round(0.25) = 0 is raised to 1
        {5.0, 1.0, 5, 5, 0},  // the warp ends touch
        {4.0, 0.75, 4, 3, 1},
        {20.0, 0.0, 20, 1, 19},
    };
    for (const Case& c : cases) {
        setFibre(Fx(c.scale), Fx(c.thickness));
        fiber_h_respond_proc();
        const weaving* w = weaving::instance();
        EXPECT_EQ(WeaveGlobals::instance().cell_width, c.cell) << c.scale;
        EXPECT_EQ(w->warp_thickness, c.thread) << c.scale << " " << c.thickness;
        EXPECT_EQ(w->warp_spacing, c.gap) << c.scale << " " << c.thickness;
    }
    // A thickness change uses the scale setting, not the rounded cell: 0.45 x
    // 3.4 = 1.53 gives 2 pixels where 0.45 x 3 would give 1.
    setFibre(Fx(3.4), Fx(0.5));
    fiber_h_respond_proc();
    // Only the thickness is changed, directly in the globals, and only the thickness procedure
    // runs. The cell width of 3 from the call before must survive, and the gap is again 3 - 2 = 1.
    WeaveGlobals::instance().h_thickness = Fx(0.45);
    fiber_h_thick_respond_proc();
    EXPECT_EQ(weaving::instance()->warp_thickness, 2);
    EXPECT_EQ(weaving::instance()->warp_spacing, 1);
    EXPECT_EQ(WeaveGlobals::instance().cell_width, 3);
}

TEST_F(WeaveEditor, ArithmeticStaysWithinSixteenBits) {
    // 0x7FFFFFFF lies just below 32768.0 and would round to 32768, one more than int16_t can hold,
    // so the result is clamped. The negative counterpart on the next line rounds to -32768, which
    // just fits.
    EXPECT_EQ(fiber_cell_size(0x7FFFFFFF), INT16_MAX);
    EXPECT_EQ(fiber_cell_size(-0x7FFFFFFF), INT16_MIN);
    EXPECT_EQ(fiber_thread_size(0x7FFFFFFF, 0x7FFFFFFF), INT16_MAX);
    // The product is -1.0 x 1.0 = -1, and the minimum of one pixel applies to negative results as
    // well as to zero.
    EXPECT_EQ(fiber_thread_size(-65536, 65536), 1);
    // A setting written in place by a classic slider, however large, leaves
    // a spacing the weaving can hold.
    setFibre(0x7FFFFFFF, 0);
    fiber_h_changeproc();
    // A thickness of 0 still gives a thread of 1, and the cell is clamped to 32767, so the gap is
    // 32767 - 1 = 32766.
    EXPECT_EQ(weaving::instance()->warp_spacing, INT16_MAX - 1);
}

// Runs the eight procedures through one table. They share the same refresh and differ in the flag,
// in whether the panel preview is redrawn, and in the last step: respond records the setting,
// change pushes it to its control.
TEST_F(WeaveEditor, RespondRecordsAndChangeDoesNot) {
    struct Case {
        void (*proc)();
        const char* last;        // the procedure's last step
        bool flag, panelPreview; // the refresh's flag; the panel preview re-rendered
    };
    // These settings give cells of 4 x 2. The numbers in the table are the same settings in fixed
    // point: 4.0 is 262144, 2.0 is 131072 and 0.5 is 32768.
    setFibre(Fx(4), Fx(0.5));
    WeaveGlobals::instance().v_scale = Fx(2);
    WeaveGlobals::instance().v_thickness = Fx(0.5);
    const Case cases[] = {
        {fiber_h_respond_proc, "record 67 262144", false, true},
        {fiber_v_respond_proc, "record 68 131072", false, true},
        {fiber_h_thick_respond_proc, "record 69 32768", false, true},
        {fiber_v_thick_respond_proc, "record 70 32768", false, true},
        {fiber_h_changeproc, "fixed 341 262144 on", true, false},
        {fiber_v_changeproc, "fixed 346 131072 on", true, true},
        {fiber_h_thick_changeproc, "fixed 342 32768 on", true, false},
        {fiber_v_thick_changeproc, "fixed 347 32768 on", true, true},
    };
    for (const Case& c : cases) {
        seen.lines.clear();
        // Cleared on each pass so that the procedure under test has to set the mark itself and
        // cannot pass on what the previous one left.
        weaving::instance()->changed = false;
        c.proc();
        EXPECT_TRUE(weaving::instance()->changed);
        const std::string on = c.flag ? " on" : "";
        // The refresh, in order, then the last step.
        std::vector<std::string> expected = {"void 344" + on};
        if (c.panelPreview) expected.push_back("panel preview");
        // The weaving and cell sizes are read after the procedure ran, because the refresh reports
        // the sizes that result from it. In the first pass the vertical settings have not been
        // applied yet, so the height cannot be written as a constant.
        const weaving* w = weaving::instance();
        const WeaveGlobals& g = WeaveGlobals::instance();
        const long rows = long(g.cell_height) * w->treadling_length, cols = long(g.cell_width) * w->threading_length;
        expected.push_back("short 345 " + std::to_string(rows) + on);
        expected.push_back("short 338 " + std::to_string(cols) + on);
        expected.push_back("panel size " + std::to_string(cols) + " " + std::to_string(rows));
        expected.push_back("void 139" + on);
        expected.push_back(c.last);
        // Comparing the complete list pins the order and also fails on an extra or missing call,
        // which separate searches would let through.
        EXPECT_EQ(seen.lines, expected) << c.last;
    }
    // The default weaving has 400 ends and picks in cells of 4 x 2.
    EXPECT_TRUE(seen.has("short 345 800 on"));
    EXPECT_TRUE(seen.has("short 338 1600 on"));
}

TEST_F(WeaveEditor, SettersStoreAndPush) {
    // A setter stores the value and pushes it to the matching control without the flag, so no "
    // on" follows. 7.0 is 458752 and 0.25 is 16384. There is no refresh and no record, which the
    // exact list below confirms.
    set_fiber_h_scale(Fx(7));
    set_fiber_v_thickness(Fx(0.25));
    EXPECT_EQ(WeaveGlobals::instance().h_scale, Fx(7));
    EXPECT_EQ(WeaveGlobals::instance().v_thickness, Fx(0.25));
    EXPECT_EQ(seen.lines, (std::vector<std::string>{"fixed 341 458752", "fixed 347 16384"}));
    // The classic sliders edit the same settings.
    EXPECT_EQ(fiber_h_stuffer(nullptr), &WeaveGlobals::instance().h_scale);
    EXPECT_EQ(fiber_v_thick_stuffer(nullptr), &WeaveGlobals::instance().v_thickness);
    EXPECT_TRUE(weaving::instance()->warp_thickness == 2) << "nothing applied yet";
}

TEST_F(WeaveEditor, FiberTypeChangesOnlyWhenDifferent) {
    // The starting type is a precondition: the call below proves that setting the same type does
    // nothing only if the weaving is flat to begin with.
    ASSERT_EQ(weaving::instance()->render_type, kWeaveFlat);
    fiber_type_change_work(false);
    EXPECT_TRUE(seen.lines.empty()) << "the type already set records and refreshes nothing";

    fiber_type_changeproc(true);
    EXPECT_EQ(weaving::instance()->render_type, kWeaveShaded);
    // Guards the indexing that follows, both from the front and from the back, so a short list
    // fails the test and does not read outside the vector.
    ASSERT_GE(seen.lines.size(), 4u);
    EXPECT_EQ(seen.lines[0], "panel type 1");
    EXPECT_EQ(seen.lines[1], "short 340 2");
    EXPECT_EQ(seen.lines[2], "void 344");
    // Counted from the end because the refresh in between adds several lines. Category 340 is
    // pushed twice, first as a short of 2 ahead of the refresh and then as a bool of 1 after it.
    EXPECT_EQ(seen.lines[seen.lines.size() - 2], "bool 340 1");
    EXPECT_EQ(seen.lines.back(), "record 71 1");

    // The panel is told even when the type is already set.
    seen.lines.clear();
    fiber_type_changeproc(true);
    EXPECT_EQ(seen.lines, (std::vector<std::string>{"panel type 1"}));
    // Calls the work function directly. This time the type does differ, so the change goes through
    // and is recorded as 0 for flat.
    fiber_type_change_work(false);
    EXPECT_EQ(weaving::instance()->render_type, kWeaveFlat);
    EXPECT_EQ(seen.lines.back(), "record 71 0");
}

TEST_F(WeaveEditor, DraftUpdateReexpandsAndEditWeaveRecords) {
    weaving* w = weaving::instance();
    WeaveDraft draft = current_draft(*w);
    EXPECT_EQ(draft.threading, "1-8 -> 400");
    draft.threading = "1234";
    draft.treadling = "12";
    draft.warpColors = "R";
    draft.tieup.fill(0);
    draft.tieup[0] = 1;    // treadle 0 lifts shaft 0
    // The draft holds the tie-up as one flat array of 32 x 32 entries, so index 1023 is 31 x 32 +
    // 31 and must arrive at tieup[31][31].
    draft.tieup[1023] = 7; // outside the 8 x 8 square, kept too
    ASSERT_TRUE(apply_weaving_draft(draft));
    EXPECT_EQ(w->threading_length, 4);
    EXPECT_EQ(w->treadling_length, 2);
    EXPECT_EQ(w->drawdown_cols, 4);
    EXPECT_EQ(w->drawdown_rows, 2);
    EXPECT_EQ(w->tieup[31][31], 7);
    EXPECT_EQ(w->warp_colors.at(0), 0xFF0000u);
    // End 0 is on shaft 0 and pick 0 uses treadle 0, the one pair tied among those checked. Moving
    // one step along either axis reaches an untied pair, so the weft is on top there.
    EXPECT_TRUE(w->warp_on_top(0, 0));
    EXPECT_FALSE(w->warp_on_top(0, 1));
    EXPECT_FALSE(w->warp_on_top(1, 0));
    EXPECT_TRUE(seen.has("panel preview"));
    EXPECT_EQ(seen.count("record"), 0) << "a draft update alone records nothing";

    edit_weaving();
    EXPECT_EQ(seen.lines.back(), "record draft 1234");
    EXPECT_TRUE(w->changed);

    // Each text must expand in its alphabet, the colours in the weave's letters.
    std::string which;
    // The unmodified draft must pass first, otherwise a failure in the loop could come from a text
    // other than the one the case replaced.
    EXPECT_TRUE(draft_expands(draft, *w, &which));
    struct Case {
        // A pointer to member lets one loop body replace a different text of the draft in each
        // case.
        std::string WeaveDraft::*text;
        const char* value;
        const char* which;
    };
    // W is a valid colour letter, so it is the length that makes this text fail. The string has to
    // outlive the table, which keeps only its c_str pointer.
    const std::string tooLong(1024, 'W');
    const Case cases[] = {{&WeaveDraft::threading, "((", "threading"},
                          {&WeaveDraft::treadling, "", "treadling"},
                          {&WeaveDraft::warpColors, "R G", "warp colour"},
                          {&WeaveDraft::weftColors, tooLong.c_str(), "weft colour"}};
    for (const Case& c : cases) {
        // A fresh copy per case leaves one bad text in the draft, so the name reported in which
        // has a single right answer.
        WeaveDraft bad = draft;
        bad.*c.text = c.value;
        EXPECT_FALSE(draft_expands(bad, *w, &which)) << c.which;
        EXPECT_EQ(which, c.which);
    }
}

TEST_F(WeaveEditor, ColourSetOfTheDefaultWeaving) {
    ASSERT_TRUE(get_weaving_color_set());
    EXPECT_EQ(seen.lines, (std::vector<std::string>{"new set", "colour K 000000", "colour W FFFFFF", "record 73 0"}));

    // Lower case counts as upper case; order of first appearance, warp first.
    weaving* w = weaving::instance();
    w->warp_color_text = "kkw";
    w->weft_color_text = "RwK";
    // The letters are read from the two texts as they stand, with no expand_texts call in between.
    // "kkw" gives K and W, and "RwK" then adds R, as its other letters are already in the list.
    EXPECT_EQ(weaving_color_set_letters(*w), "KWR");
    // A text that does not expand gives nothing.
    w->warp_color_text = "((";
    EXPECT_EQ(weaving_color_set_letters(*w), "RWK");

    // No set can be made: nothing is added or recorded.
    seen.lines.clear();
    seen.setsWork = false;
    EXPECT_FALSE(get_weaving_color_set());
    EXPECT_EQ(seen.lines, (std::vector<std::string>{"new set"}));
}

// A colour-set collection with one current set.
class WeaveColourSets : public WeaveEditor {
protected:
    void SetUp() override {
        WeaveEditor::SetUp();
        ASSERT_EQ(manager.Initialize({Wide(scratch.folder("app") + "/"), Wide(scratch.folder("app/Resources") + "/"),
                                      Wide(scratch.folder("data") + "/")},
                                     kResetNone),
                  0);
        set = ColorSetLibrary::Open(Wide(scratch.folder("sets") + "/"), L"set", true);
        ASSERT_NE(set, nullptr);
        ASSERT_TRUE(ColorSetLibrary::SwitchTo(L"set", false));
    }
    // The collection is reached through a static function and is not owned by the fixture, so it
    // has to be emptied here or the set would still be there for later tests. It also goes before
    // the scratch folder is removed.
    void TearDown() override {
        ColorSetLibrary::Collection().ClearCollection();
        WeaveEditor::TearDown();
    }
    void addColour(const wchar_t* name, uint32_t colour) {
        // The item is handed over to the set and is not deleted here.
        auto* item = new ColorSetItem(name);
        item->colour = colour;
        set->AddAndIndex(item, false);
    }
    ScratchFolder scratch{"orvella-weave-colours-"};
    ContentsManager manager;
    // Declared after manager so that the loan ends before the manager it points to is destroyed.
    orvella_test::ScopedLoan<ContentPart<ContentsManager>> managerSlot{
        ContentOfProgram().folders, &manager};
    ColorSetLibrary* set = nullptr;
};

TEST_F(WeaveColourSets, PutColourSetRecoloursWithoutReexpanding) {
    weaving* w = weaving::instance();
    // A copy, not a reference, taken before the call. Comparing it afterwards shows that the
    // colour indices were left alone and only the colours behind them changed.
    const std::vector<uint8_t> indices = w->warp_color_indices;
    addColour(L"K", 0xFF0000);      // black becomes red
    addColour(L"wool", 0x00FF00);   // the first letter names white
    addColour(L"#1", 0x123456);     // not a colour letter: entry 255
    put_weaving_color_set();
    EXPECT_EQ(w->warp_color_indices, indices);
    EXPECT_TRUE(std::all_of(w->warp_colors.begin(), w->warp_colors.end(), [](uint32_t c) { return c == 0xFF0000; }));
    EXPECT_EQ(w->weft_colors.at(0), 0x00FF00u) << "lower case names its upper-case letter";
    // K owns palette entry 0, so the red given under its name lands there. The default warp uses K
    // throughout, which is why the whole warp turned red above.
    EXPECT_EQ(w->palette[0], 0xFF0000u);
    EXPECT_EQ(w->palette[255], 0x123456u);
    // No size is pushed, since new colours leave the cells and the thread counts as they were.
    EXPECT_EQ(seen.lines,
              (std::vector<std::string>{"void 344", "panel preview", "void 139", "record 72 0"}));
}

// A program folder with one weave library of two weaves.
class WeaveSaving : public WeaveEditor {
protected:
    void SetUp() override {
        WeaveEditor::SetUp();
        ASSERT_EQ(manager.Initialize({Wide(scratch.folder("app") + "/"), Wide(scratch.folder("app/Resources") + "/"),
                                      Wide(scratch.folder("data") + "/")},
                                     kResetNone),
                  0);
        // The weaves must be on disk in this folder before OpenAll runs, because the library is
        // filled from what it finds there. The last folder name is the name passed to OpenAll.
        const std::wstring folder = Wide(scratch.folder("app/Resources/Weaves/Shipped") + "/");
        for (const wchar_t* key : {L"plain", L"twill"}) {
            weaving w;
            Weave item(key);
            ASSERT_TRUE(item.FromWeaving(&w));
            item.Save(folder, L"Default.weave");
        }
        ASSERT_TRUE(WeaveLibrary::OpenAll(L"Shipped"));
    }
    void TearDown() override {
        // The library is closed first, while the manager and the scratch folder it was opened
        // through are still alive.
        WeaveLibrary::Finalize();
        WeaveEditor::TearDown();
    }
    ScratchFolder scratch{"orvella-weave-editor-"};
    ContentsManager manager;
    orvella_test::ScopedLoan<ContentPart<ContentsManager>> managerSlot{
        ContentOfProgram().folders, &manager};
    // Registers no recorder for weave choices, so selecting the saved weave in these tests is not
    // reported to one.
    ScopedSlot<Registered<IWeaveRecorder>> choices{nullptr};
};

TEST_F(WeaveSaving, SaveAsksAndAddsANewWeave) {
    WeaveLibrary* library = WeaveLibrary::Current();
    ASSERT_NE(library, nullptr);
    const std::size_t before = library->ItemCount();
    weaving::instance()->threading_text = "1-4";
    // Assigning the text does not update the threading derived from it, so the weaving is expanded
    // by hand before it is saved.
    weaving::instance()->expand_texts();

    // Nobody answers: nothing is saved.
    EXPECT_FALSE(save_weaving_btn());
    EXPECT_EQ(library->ItemCount(), before);

    seen.answerName = L"mine";
    ASSERT_TRUE(save_weaving_btn());
    EXPECT_EQ(library->ItemCount(), before + 1);
    auto* mine = dynamic_cast<Weave*>(library->LookUp(L"mine"));
    ASSERT_NE(mine, nullptr);
    // Saving also selects the new item, stores an icon with it and gives the current weaving its
    // name, as the checks down to the name show.
    EXPECT_EQ(library->GetSelected(true), mine);
    EXPECT_TRUE(seen.has("mark"));
    EXPECT_FALSE(seen.has("ask replace mine"));
    unsigned long iconSize = 0;
    EXPECT_NE(mine->GetIcon(iconSize), nullptr);
    EXPECT_GT(iconSize, 0u);
    weaving stored;
    ASSERT_TRUE(mine->ToWeaving(&stored));
    EXPECT_EQ(stored.threading_text, "1-4");
    EXPECT_EQ(std::string(weaving::instance()->name), "mine");

    // A weave of the user's own is deleted and saved anew under its name.
    seen.answerReplace = 1;
    // answerName is still "mine", so this save meets the taken name and asks. The pointer mine
    // must not be used after it, because that item is deleted, and the new one is fetched again as
    // the selection.
    weaving::instance()->weft_color_text = "B";
    ASSERT_TRUE(save_weaving_btn());
    EXPECT_TRUE(seen.has("ask replace mine"));
    EXPECT_EQ(library->ItemCount(), before + 1);
    auto* again = dynamic_cast<Weave*>(library->GetSelected(true));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetKey(), L"mine");
    ASSERT_TRUE(again->ToWeaving(&stored));
    EXPECT_EQ(stored.weft_color_text, "B");
}

TEST_F(WeaveSaving, SavingUnderATakenNameReplacesOnlyWhenConfirmed) {
    WeaveLibrary* library = WeaveLibrary::Current();
    LibraryItem* twill = library->LookUp(L"twill");
    ASSERT_NE(twill, nullptr);
    const std::size_t before = library->ItemCount();
    seen.answerName = L"twill";
    seen.answerReplace = 2;
    EXPECT_FALSE(save_weaving_btn());
    EXPECT_TRUE(seen.has("ask replace twill"));
    // Comparing the pointer, not just the key, shows that the original item was kept and not
    // deleted and rebuilt under the same name.
    EXPECT_EQ(library->LookUp(L"twill"), twill) << "declined: the weave stays";

    seen.answerReplace = 1;
    weaving::instance()->warp_color_text = "R";
    ASSERT_TRUE(save_weaving_btn());
    // An installed weave cannot be deleted: the replacement goes to the
    // user's store under its key, shown once and selected.
    EXPECT_EQ(library->CountVisible(), before);
    auto* replaced = dynamic_cast<Weave*>(library->GetSelected(true));
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->GetKey(), L"twill");
    EXPECT_TRUE(replaced->IsVisible());
    weaving stored;
    ASSERT_TRUE(replaced->ToWeaving(&stored));
    EXPECT_EQ(stored.warp_color_text, "R");
}

} // namespace
} // namespace weave_editor_test
