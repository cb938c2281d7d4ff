// The script step list over stored scripts: numbering, groups, the selection
// kept in the headers, the mark of paused playback, editing values in place
// and the step clipboard, checked on the stored bytes after each operation.
#include "script_text_fixture.h"

#include "databinding/data_formatter.h"

#include "script/playback.h"
#include "script/script_clipboard.h"
#include "script/script_commands.h"
#include "script/script_list.h"
#include "script/script_step_edit.h"
#include "script/script_steps.h"

#include <functional>
#include <map>

namespace script_test {
namespace {

using Bytes = std::vector<unsigned char>;

// Test commands with one value each: a short, a 16.16, a 2.30, a pixel, a
// length-prefixed text filling the rest of the token, a long, a float and a
// check box.
enum : uint16_t {
    kShortCmd = 300,
    kFixedCmd = 301,
    kFractCmd = 302,
    kPixelCmd = 303,
    kTextCmd = 304,
    kLongCmd = 305,
    kFloatCmd = 306,
    kCheckCmd = 307
};

// Answers a list request by reporting the value line of the token and then reading the value, so
// the channel ends up behind the token's payload. Any other request returns true untouched. A read
// that fails, or a token that is not one of the test commands, returns false.
bool test_handler(short request, session_channel* c, token_header* h, char**, bool) {
    if (request != kRequestList) return true;
    // Taken before the read moves the channel on: for a command at offset 10 the header ends at
    // 18, and 18 becomes the value_offset of the line.
    const int at = get_session_offset(c);
    char scratch[256];
    switch (h->token) {
    case kShortCmd:
        add_sl_short(1, at, 0, 10);
        return session_get_bytes(c, scratch, 2, 1) == 0;
    case kFixedCmd:
        // The limits are raw 16.16 numbers, so 10 << 16 stands for 10.0.
        add_sl_Fixed(2, at, 0, 10 << 16);
        return session_get_bytes(c, scratch, 4, 3) == 0;
    case kFractCmd:
        // In 2.30 form 1 << 30 is 1.0, so the value may run from 0 to 1.
        add_sl_Fract(3, at, 0, 1 << 30);
        return session_get_bytes(c, scratch, 4, 3) == 0;
    case kPixelCmd:
        add_sl_Pixel(4, at);
        return session_get_bytes(c, scratch, 4, 2) == 0;
    case kTextCmd:
        // The token length counts its 8-byte header, so length - 8 is the whole payload with
        // length byte and padding. For "abc" the length is 12 and the value size 4.
        add_sl_pascal_string(5, at, short(h->length - 8));
        return session_get_bytes(c, scratch, short(h->length - 8), 0) == 0;
    case kLongCmd:
        add_sl_long(6, at, -100, 100);
        return session_get_bytes(c, scratch, 4, 3) == 0;
    case kFloatCmd:
        add_sl_float(7, at, 0, 10);
        return session_get_bytes(c, scratch, 4, 4) == 0;
    case kCheckCmd:
        add_sl_check_box(8, at);
        return session_get_bytes(c, scratch, 2, 1) == 0;
    default:
        return false;
    }
}

// Builds one stored token in big-endian order: two bytes of type, two of flags, four of length,
// then the payload. The length includes the 8 header bytes, so a payload of 2 gives 10. The tests
// compute their offsets from this layout.
Bytes token(uint16_t type, uint16_t flags, const Bytes& payload = {}) {
    const uint32_t length = uint32_t(8 + payload.size());
    Bytes b = {uint8_t(type >> 8), uint8_t(type), uint8_t(flags >> 8), uint8_t(flags),
               uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}
// Takes 10 bytes, so a run of these commands starts at offsets 0, 10, 20 and so on. The default
// value 3 is stored as the bytes 0, 3.
Bytes shortCmd(uint16_t flags = 0, int16_t v = 3) { return token(kShortCmd, flags, {uint8_t(v >> 8), uint8_t(v)}); }
Bytes be32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }
// Start and end tokens have no payload and take 8 bytes each. A group of three short commands is
// therefore 8 + 30 + 8 = 46 bytes long.
Bytes groupStart(uint16_t flags = 0) { return token(1, flags); }
Bytes groupEnd() { return token(3, 0); }
// A text step: length byte, text, padded to an even size.
Bytes textCmd(const std::string& text, uint16_t flags = 0) {
    // The size goes into a single byte, so the text must not exceed 255 bytes.
    Bytes p = {uint8_t(text.size())};
    p.insert(p.end(), text.begin(), text.end());
    // "abcd" makes 5 bytes with its length byte and is padded to 6, for a token of 14. "abc" makes
    // 4, needs no padding and gives a token of 12.
    if (p.size() % 2) p.push_back(0);
    return token(kTextCmd, flags, p);
}

// The offset must be the start of a token: the flags are bytes 2 and 3 of the header, the length
// bytes 4 to 7.
uint16_t flagsAt(const Bytes& b, size_t offset) { return uint16_t(b[offset + 2] << 8 | b[offset + 3]); }
uint32_t lengthAt(const Bytes& b, size_t offset) {
    return uint32_t(b[offset + 4]) << 24 | uint32_t(b[offset + 5]) << 16 | uint32_t(b[offset + 6]) << 8 | b[offset + 7];
}

// Holds a copy of the element rather than the pointer the walk passes, so a test can inspect the
// lines after the walk has ended.
struct Line {
    short index;
    script_list_element element;
};
// Shared by collectLine and walk(), because the callback has no argument through which a test
// could pass its own list. It is emptied in SetUp and before every walk().
std::vector<Line> g_lines;
short collectLine(script_list_element* e, short index) {
    g_lines.push_back({index, *e});
    // A result of 1 lets the walk go on to the next line.
    return 1;
}

// Answers every dialog through `answer`, which may change its data sources.
class DialogHost : public Zantiq::Orvella::Script::IScriptCommandHost {
public:
    int RunModalDialog(const std::string& name) override {
        // The name is recorded before the answer runs, so a dialog shows up here even when no
        // answer is set. The result is then 0, which the callers take as a cancel.
        shown.push_back(name);
        return answer ? answer(name) : 0;
    }
    void MenuUpdate() override { ++menuUpdates; }
    void UpdateBool(short category, bool value) override { categories[category] = value; }
    bool AcceptStateChange(int) override { return accept; }
    std::string AskOpenFileTitled(const std::wstring&, const std::string&) override { return openPath; }
    // Runs while the dialog counts as open, which is when its data sources can be looked up by
    // name. Returning 1 accepts what the sources hold, 0 cancels.
    std::function<int(const std::string&)> answer;
    std::vector<std::string> shown;
    std::map<short, bool> categories;
    int menuUpdates = 0;
    bool accept = true;
    std::string openPath;
};

// Fixture for scripts built byte by byte: store() writes one to the library and lists it, walk()
// collects its lines, and stored() reads the bytes back after an operation. The test commands have
// to be in the vocabulary before a script is walked, since a token without a handler ends the
// walk.
class ScriptSteps : public ScriptText {
protected:
    void SetUp() override {
        ScriptText::SetUp();
        for (uint16_t t :
             {kShortCmd, kFixedCmd, kFractCmd, kPixelCmd, kTextCmd, kLongCmd, kFloatCmd, kCheckCmd})
            script_vocabulary().to_table[t].handler = test_handler;
        Zantiq::Orvella::Script::ScriptCommandHostSlot::set(&host);
        // -1 means that no script is listed. Both numbers live outside the fixture, so a value
        // left by an earlier test would otherwise carry over.
        script_steps().current_script = -1;
        script_steps().scr_playback_last_index = -1;
        g_lines.clear();
    }
    void TearDown() override {
        // The playback state and the host belong to the fixture object, so the pointers to them
        // are cleared here, before that object is destroyed.
        script_playback().global_pbs = nullptr;
        script_steps().current_script = -1;
        Zantiq::Orvella::Script::ScriptCommandHostSlot::set(nullptr);
        ScriptText::TearDown();
    }
    // Stores the bytes as a new script of the library and lists it.
    short store(const Bytes& bytes) {
        session_channel* c = token_start(0, 1);
        EXPECT_NE(c, nullptr);
        // The byte count is passed as a short, which limits a test script to 32767 bytes. An empty
        // script skips the call and stays without tokens.
        if (!bytes.empty()) token_put_inner(c, reinterpret_cast<const char*>(bytes.data()), short(bytes.size()), 0);
        // Read while the channel still exists, as session_dispose ends it below.
        const short number = c->script_number;
        token_end(c);
        session_dispose(c);
        script_steps().current_script = number;
        return number;
    }
    // Reads from the library and not from the list's own state, so a test sees what an operation
    // really wrote. It follows current_script, which store() sets and scr_playback_paused() may
    // change.
    Bytes stored() const { return library->ReadScriptBytes(script_steps().current_script); }
    // With show_all the values of closed commands are listed too; without it a command's value
    // appears when its step is open. The result of the walk is kept in last, and the lines are
    // returned as a copy that a later walk does not disturb.
    std::vector<Line> walk(bool show_all) {
        g_lines.clear();
        last = for_all_script_list_elements(script_steps().current_script, collectLine, 1, false, show_all);
        return g_lines;
    }

    DialogHost host;
    short last = 0;
};

TEST_F(ScriptSteps, LinesAreNumberedInWalkOrderWithGroupsAndValues) {
    // A closed command, an open command, a closed group of three commands,
    // an open group holding one command, and a parameter change.
    const Bytes closedGroup = cat({groupStart(), shortCmd(), shortCmd(), shortCmd(), groupEnd()});
    // The steps start at offsets 0, 10, 20, 66 and 92. The closed group fills 20 to 66; the open
    // one has its start at 66, its command at 74 and its end at 84.
    store(cat({shortCmd(), shortCmd(kStepOpen), closedGroup, groupStart(kStepOpen), shortCmd(), groupEnd(),
               token(6, encode_parameter_number(201), {0, 7})}));
    // Commands listed only when open: 1 + (1 + 1 value) + 1 + (start, cmd, end) + parameter.
    EXPECT_EQ(number_of_script_elements(), 8);
    const auto lines = walk(false);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[2].element.element_kind, kElementShort);
    // The second command starts at 10 and its value follows the 8 header bytes, at 18.
    EXPECT_EQ(lines[2].element.value_offset, 10 + 8);
    // The closed group is one line from its start through its end token.
    EXPECT_EQ(lines[3].element.value_offset, 20);
    EXPECT_EQ(lines[3].element.value_size, int(closedGroup.size()));
    // Open group: start at level L, contents and end at L + 1, the next step at L.
    EXPECT_EQ(lines[4].element.level, 1);
    EXPECT_EQ(lines[5].element.level, 2);
    EXPECT_EQ(lines[6].element.level, 2);
    EXPECT_EQ(lines[7].element.level, 1);
    EXPECT_EQ(lines[7].element.element_kind, kElementParameter);
    // With every command's values listed, the values take the next numbers.
    const auto all = walk(true);
    // Line numbers start at 0, so the result of a full walk is the number of lines, one more than
    // the last index.
    EXPECT_EQ(last, short(all.size()));
    EXPECT_EQ(all[1].element.element_kind, kElementShort);
    script_list_element fetched;
    get_indexed_script_element_full(1, &fetched);
    EXPECT_EQ(fetched.element_kind, kElementShort);
    EXPECT_EQ(fetched.value_offset, 8);
    // A number beyond the last line leaves the output as it was.
    script_list_element untouched;
    // A marker no real line of this short script could have, which shows whether the output was
    // written to.
    untouched.value_offset = 4321;
    get_indexed_script_element_full(short(all.size()), &untouched);
    EXPECT_EQ(untouched.value_offset, 4321);
}

TEST_F(ScriptSteps, EmptyScriptsDamageAndUnknownTokensEndTheWalk) {
    store({});
    EXPECT_EQ(number_of_script_elements(), 0);
    EXPECT_TRUE(walk(true).empty());
    script_steps().current_script = -1;
    EXPECT_EQ(number_of_script_elements(), 0);

    // A header whose length runs past the end: -1, lines before it delivered.
    Bytes damaged = cat({shortCmd(), token(kShortCmd, 0, {0, 1})});
    // Byte 17 is the lowest byte of the second token's length. Changing it from 10 to 200 makes
    // the token reach offset 210 in a script of 20 bytes.
    damaged[10 + 7] = 200;
    store(damaged);
    EXPECT_EQ(number_of_script_elements(), -1);

    // A token nobody registered: scripting error 19, the count so far.
    store(cat({shortCmd(), token(351, 0)}));
    // Alerts add up over the test, so the list is emptied to count those of the next walk alone.
    alerts.shown.clear();
    EXPECT_EQ(number_of_script_elements(), 1);
    EXPECT_EQ(alerts.shown.size(), 1u);
}

TEST_F(ScriptSteps, AlwaysOnRecordingScriptListsNothing) {
    const short number = store(cat({shortCmd(), shortCmd()}));
    // A bare channel with a script number is enough, as the list is suppressed by comparing
    // numbers. The pointer is taken back before this local object goes away, and the same script
    // then lists its two steps again.
    session_channel always;
    always.script_number = number;
    script_sessions().always_recording_channel = &always;
    EXPECT_EQ(number_of_script_elements(), 0);
    script_sessions().always_recording_channel = nullptr;
    EXPECT_EQ(number_of_script_elements(), 2);
}

TEST_F(ScriptSteps, DeepNestingNeverOverrunsTheLevelTable) {
    Bytes deep;
    const int depth = 40;
    for (int i = 0; i < depth; ++i) deep = cat({deep, groupStart(kStepOpen)});
    deep = cat({deep, shortCmd(kStepOpen)});
    for (int i = 0; i < depth; ++i) deep = cat({deep, groupEnd()});
    deep = cat({deep, shortCmd()});
    store(deep);
    const auto lines = walk(false);
    // 40 starts, the innermost command, its value, 40 ends and the last command make 83 lines.
    ASSERT_EQ(lines.size(), size_t(depth * 2 + 3));
    // The first start is at level 1 and each further one a level deeper, so the command inside 40
    // groups is at level 41 and its value at 42.
    EXPECT_EQ(lines[depth].element.level, 1 + depth);     // the innermost command
    EXPECT_EQ(lines[depth + 1].element.level, 2 + depth); // its value
    EXPECT_EQ(lines.back().element.level, 1);             // back at the top after the ends
}

TEST_F(ScriptSteps, SelectionSummaryAndDeselectWorkOnTheStoredHeaders) {
    // The steps start at 0, 10, 20 and 30, and the selected ones are numbers 1 and 3. The
    // parameter step keeps its parameter number and the selection bit in the same flags field.
    store(cat({shortCmd(), shortCmd(kStepSelected), shortCmd(), token(6, encode_parameter_number(201) | kStepSelected, {0, 7})}));
    // Rebuilds the selection summary from the stored headers; the test itself sets none of the
    // fields checked below.
    scr_reset(false);
    EXPECT_TRUE(script_steps().script_is_selected);
    EXPECT_EQ(script_steps().sel_n_sel, 2);
    EXPECT_EQ(script_steps().sel_first_index, 1);
    EXPECT_EQ(script_steps().sel_last_index, 3);
    EXPECT_EQ(script_steps().sel_start_offset, 10);
    deselect_script_proc();
    EXPECT_FALSE(script_steps().script_is_selected);
    const Bytes after = stored();
    EXPECT_EQ(flagsAt(after, 10) & kStepSelected, 0);
    EXPECT_EQ(flagsAt(after, 30) & kStepSelected, 0);
    // Deselecting must clear the selection bit alone: wiping the whole flags field would also lose
    // parameter number 201.
    EXPECT_EQ(decode_parameter_number(flagsAt(after, 30)), 201);
}

// Adds a playback whose position a test can set. The position is a byte offset in the played
// script, and scr_playback_paused() turns it into a step number and a selection mark.
class PausedPlayback : public ScriptSteps {
protected:
    void pauseAt(short script, int offset) {
        // The channel is opened on the first call and reused afterwards, so later calls in a test
        // move within the same script, whatever number they pass.
        if (!state.channel) state.channel = session_init(0, script, 1, nullptr);
        session_address(state.channel, offset);
        script_playback().global_pbs = &state;
    }
    void TearDown() override {
        // The channel belongs to this fixture and is disposed first; the base TearDown then clears
        // the global pointer to the state.
        session_dispose(state.channel);
        ScriptSteps::TearDown();
    }
    // Counts the marked steps among the given offsets, which must be token starts. Counting all
    // steps of a script shows that an old mark went away when a new one was set.
    static int selectedCount(const Bytes& b, std::initializer_list<int> offsets) {
        int n = 0;
        for (int o : offsets) n += (flagsAt(b, size_t(o)) & kStepSelected) != 0;
        return n;
    }
    playback_state state;
};

TEST_F(PausedPlayback, MarksTheNextStepOnceAndKeepsTheLastNumberAtTheEnd) {
    const short number = store(cat({shortCmd(kStepSelected), shortCmd(), shortCmd()}));
    script_steps().current_script = -1; // listed: none, so every step of the played script is unmarked first
    pauseAt(number, 0);
    EXPECT_EQ(scr_playback_paused(), 0);
    EXPECT_EQ(script_steps().current_script, number);
    Bytes b = stored();
    EXPECT_EQ(selectedCount(b, {0, 10, 20}), 1);
    EXPECT_NE(flagsAt(b, 0) & kStepSelected, 0);
    EXPECT_EQ(scr_playback_paused(), 0); // twice at one place: still one mark
    EXPECT_EQ(selectedCount(stored(), {0, 10, 20}), 1);
    // Offset 10 is the start of the second step, hence number 1. The mark has to leave step 0 at
    // the same time.
    pauseAt(number, 10);
    EXPECT_EQ(scr_playback_paused(), 1);
    b = stored();
    EXPECT_EQ(selectedCount(b, {0, 10, 20}), 1);
    EXPECT_NE(flagsAt(b, 10) & kStepSelected, 0);
    // Offset 30 is the end of the 30 stored bytes, where no step is left to mark. The earlier
    // number 1 is still returned, but all marks are gone.
    pauseAt(number, 30); // after the last token
    EXPECT_EQ(scr_playback_paused(), 1);
    EXPECT_EQ(selectedCount(stored(), {0, 10, 20}), 0);
}

TEST_F(PausedPlayback, NothingChangesWithoutAPlayback) {
    store(cat({shortCmd()}));
    script_playback().global_pbs = nullptr;
    // An arbitrary number that must come back unchanged, since without a playback there is no
    // position to work one out from.
    script_steps().scr_playback_last_index = 5;
    EXPECT_EQ(scr_playback_paused(), 5);
    EXPECT_EQ(flagsAt(stored(), 0), 0);
}

// ---- editing values ----

class EditValues : public ScriptSteps {
protected:
    // The line of the value in the first command, as the dialog numbers it.
    script_list_element valueLine(short index = 1) {
        script_list_element line;
        get_indexed_script_element_full(index, &line);
        return line;
    }
};

TEST_F(EditValues, FixedValueShowsAsAFractionAndStoresTheEnteredValue) {
    // 98304 is 1.5 * 65536, and the entered 2.25 becomes 2.25 * 65536 = 147456. Both take four
    // bytes, so the token length stays 12.
    store(cat({token(kFixedCmd, 0, be32(98304)), shortCmd()}));
    double shown = 0;
    host.answer = [&](const std::string& name) {
        EXPECT_EQ(name, "Dialog Set Number HelpMSG");
        shown = source<double>("Dlg-Set-Number-Value")->getValue();
        EXPECT_NE(source<Zantiq::Orvella::DataBinding::IDataFormatter*>("Dlg-Set-Number-Formatter"), nullptr);
        source<double>("Dlg-Set-Number-Value")->setValue(2.25, nullptr);
        return 1;
    };
    ASSERT_TRUE(OnDoubleClickScriptItem(valueLine(), 1));
    EXPECT_DOUBLE_EQ(shown, 1.5);
    const Bytes b = stored();
    EXPECT_EQ(Bytes(b.begin() + 8, b.begin() + 12), be32(147456));
    EXPECT_EQ(lengthAt(b, 0), 12u);
}

TEST_F(EditValues, EachKindShowsItsValueAndStoresTheEnteredOneInItsOwnForm) {
    struct Case {
        const char* what;
        Bytes step;
        double shown, entered;
        Bytes after;
    };
    // Short and long values are cut toward zero, so 7.9 gives 7 and -9.75 gives -9. The
    // fixed-point kinds round: 0.6 of the smallest step becomes 1, where cutting would give 0. The
    // float patterns 0x3FC00000 and 0x40200000 are 1.5 and 2.5.
    const Case cases[] = {
        {"a short keeps the whole part", shortCmd(0, 3), 3, 7.9, {0, 7}},
        {"a long keeps the whole part", token(kLongCmd, 0, be32(7)), 7, -9.75, be32(uint32_t(-9))},
        {"a long is held to its type", token(kLongCmd, 0, be32(7)), 7, 1e12, be32(0x7FFFFFFF)},
        {"a 16.16 value rounds to its nearest step", token(kFixedCmd, 0, be32(65536)), 1,
         0.6 / 65536, be32(1)},
        {"a 2.30 value rounds to its nearest step", token(kFractCmd, 0, be32(1u << 30)), 1,
         0.6 / (1 << 30), be32(1)},
        {"a float is stored as entered", token(kFloatCmd, 0, be32(0x3FC00000)), 1.5, 2.5,
         be32(0x40200000)},
        {"any non-zero check box value shows on", token(kCheckCmd, 0, {0, 5}), 1, 0, {0, 0}},
        {"a check box turned on stores 1", token(kCheckCmd, 0, {0, 0}), 0, 1, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store(c.step);
        // No case expects -1, so a dialog that never opened fails the comparison below.
        double shown = -1;
        host.answer = [&](const std::string& name) {
            if (name == "Dialog Check Box") {
                shown = source<bool>("dialog-check-box-value")->getValue() ? 1 : 0;
                source<bool>("dialog-check-box-value")->setValue(c.entered != 0, nullptr);
            } else {
                shown = source<double>("Dlg-Set-Number-Value")->getValue();
                source<double>("Dlg-Set-Number-Value")->setValue(c.entered, nullptr);
            }
            return 1;
        };
        ASSERT_TRUE(OnDoubleClickScriptItem(valueLine(), 1));
        EXPECT_DOUBLE_EQ(shown, c.shown);
        const Bytes b = stored();
        // Compares everything after the header, so a value written with the wrong size would fail
        // as well.
        EXPECT_EQ(Bytes(b.begin() + 8, b.end()), c.after);
    }
}

TEST_F(EditValues, RangeNotesAndTheOpenRange) {
    struct Case {
        double min, max;
        const char* dialog;
        const wchar_t* note;
    };
    // Equal limits mean there is no range to tell: the dialog without the help message is used and
    // the note stays empty.
    const Case cases[] = {{0, 1, "Dialog Set Number HelpMSG", L"Enter a value from 0 to 1."},
                          {0.0001, 65536, "Dialog Set Number HelpMSG", L"Enter a value from 0.0001 to 65536."},
                          {5, 5, "Dialog Set Number", L""}};
    for (const Case& c : cases) {
        std::wstring note;
        std::string dialog;
        host.answer = [&](const std::string& name) {
            dialog = name;
            note = source<std::wstring>("Dlg-Set-Number-Note")->getValue();
            return 0;
        };
        TKvoStringUTF8 label("x");
        double v = 1;
        EXPECT_FALSE(execute_set_number_dialog(label, &v, c.min, c.max, 6, 0.0001f));
        EXPECT_EQ(dialog, c.dialog);
        EXPECT_EQ(note, c.note);
        // A cancelled dialog leaves the caller's number alone. In the last case it stays 1 even
        // though that lies outside 5 to 5.
        EXPECT_EQ(v, 1);
    }
    // A 2.30 value with limits 0 and 2^30 shows the note with 0 and 1.
    store(token(kFractCmd, 0, be32(1u << 29)));
    std::wstring note;
    double shown = 0;
    host.answer = [&](const std::string&) {
        note = source<std::wstring>("Dlg-Set-Number-Note")->getValue();
        shown = source<double>("Dlg-Set-Number-Value")->getValue();
        return 0;
    };
    OnDoubleClickScriptItem(valueLine(), 1);
    EXPECT_EQ(note, L"Enter a value from 0 to 1.");
    EXPECT_DOUBLE_EQ(shown, 0.5);
}

TEST_F(EditValues, PixelShowsItsChannelsAndStoresThemWithAZeroTopByte) {
    // The bytes are a top byte followed by red, green and blue. The answer changes none of the
    // channels, yet accepting it replaces the top byte 255 with 0.
    store(token(kPixelCmd, 0, {255, 16, 32, 48}));
    float r = 0, g = 0, b = 0;
    host.answer = [&](const std::string&) {
        r = source<float>("Dlg-Set-Pixel-Red")->getValue();
        g = source<float>("Dlg-Set-Pixel-Green")->getValue();
        b = source<float>("Dlg-Set-Pixel-Blue")->getValue();
        return 1;
    };
    OnDoubleClickScriptItem(valueLine(), 1);
    EXPECT_EQ(r, 16);
    EXPECT_EQ(g, 32);
    EXPECT_EQ(b, 48);
    const Bytes after = stored();
    EXPECT_EQ(Bytes(after.begin() + 8, after.end()), Bytes({0, 16, 32, 48}));
}

TEST_F(EditValues, TextThatChangesItsStoredSizeResizesTheTokenAndMovesTheRest) {
    const Bytes original = cat({textCmd("abc"), shortCmd(0, 77), shortCmd(0, 78)});
    store(original);
    // The inner function keeps a copy of the text pointer, because it runs after answerText has
    // returned. The texts passed are literals and live long enough.
    auto answerText = [&](const char* text) {
        host.answer = [text](const std::string& name) {
            EXPECT_EQ(name, "Mask Edit Box");
            source<TKvoStringUTF8>("mask-edit-string")->setValue(TKvoStringUTF8(text), nullptr);
            return 1;
        };
    };
    answerText("abcd");
    ASSERT_TRUE(OnDoubleClickScriptItem(valueLine(), 1));
    Bytes b = stored();
    // The token grows from 12 to 14 bytes, so what began at offset 12 must now begin at 14 with
    // its content unchanged.
    ASSERT_EQ(b.size(), original.size() + 2);
    EXPECT_EQ(lengthAt(b, 0), 14u);
    EXPECT_EQ(Bytes(b.begin() + 8, b.begin() + 14), Bytes({4, 'a', 'b', 'c', 'd', 0}));
    EXPECT_EQ(Bytes(b.begin() + 14, b.end()), Bytes(original.begin() + 12, original.end()));
    EXPECT_EQ(number_of_script_elements(), 3);
    answerText("abc");
    ASSERT_TRUE(OnDoubleClickScriptItem(valueLine(), 1));
    // Going back to "abc" has to shrink the token again and restore every byte, including the
    // length in its header.
    EXPECT_EQ(stored(), original);
    // The same stored size: overwritten in place, nothing moves.
    answerText("xyz");
    OnDoubleClickScriptItem(valueLine(), 1);
    b = stored();
    EXPECT_EQ(b.size(), original.size());
    EXPECT_EQ(Bytes(b.begin() + 8, b.begin() + 12), Bytes({3, 'x', 'y', 'z'}));
}

TEST_F(EditValues, TextThatDoesNotFitIsRefusedWithAMessage) {
    const Bytes original = cat({textCmd("abc"), shortCmd()});
    store(original);
    host.answer = [](const std::string&) {
        // 300 bytes cannot be counted in the single length byte, whose largest value is 255. The
        // edit is refused as a whole rather than shortened, and the message names that limit.
        source<TKvoStringUTF8>("mask-edit-string")->setValue(TKvoStringUTF8(std::string(300, 'q')), nullptr);
        return 1;
    };
    alerts.shown.clear();
    EXPECT_FALSE(OnDoubleClickScriptItem(valueLine(), 1)) << "nothing changed";
    EXPECT_EQ(stored(), original);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown[0].find("255"), std::string::npos);
}

TEST_F(EditValues, CancelAndAMissingDialogWriteNothing) {
    const Bytes original = cat({token(kFixedCmd, 0, be32(98304))});
    store(original);
    host.answer = nullptr; // no dialog: answers 0
    EXPECT_FALSE(OnDoubleClickScriptItem(valueLine(), 1)) << "a cancel changes nothing and says so";
    EXPECT_EQ(stored(), original);
}

TEST_F(ScriptSteps, EachValueLineCarriesItsKindSizeAndLimits) {
    struct Case {
        const char* what;
        std::function<void()> add;
        uint16_t kind;
        int size;
        short short_min, short_max;
        int32_t long_min, long_max;
        double real_min, real_max;
    };
    // The add functions are called directly with value offset 8. Double, float and short sliders
    // give their limits in 16.16 too, so 1.5 becomes 98304 and -2 becomes -131072, while the
    // ushort slider keeps plain 2 and 1000. Fields a kind does not use are expected to be 0.
    const Case cases[] = {
        {"char check box", [] { add_sl_char_check_box(1, 8); }, kElementCharCheckBox, 1, 0, 0, 0, 0,
         0, 0},
        {"radio buttons", [] { add_sl_radio_buttons(7, 8, 3); }, kElementRadioButtons, 2, 7, 3, 0,
         0, 0, 0},
        {"short", [] { add_sl_short(1, 8, -4, 9); }, kElementShort, 2, -4, 9, 0, 0, 0, 0},
        {"slider fixed", [] { add_sl_slider_fixed(5, 8, -65536, 131072, 1, 3); },
         kElementSliderFixed, 4, 0, 0, -65536, 131072, 0, 0},
        {"slider double", [] { add_sl_slider_double(5, 8, 1.5, 2.0, 1, 3); }, kElementSliderDouble,
         12, 5, 3, 98304, 131072, 0, 0},
        {"slider short", [] { add_sl_slider_short(5, 8, -2, 7, 3); }, kElementSliderShort, 2, 5, 3,
         -131072, 7 << 16, 0, 0},
        {"slider float", [] { add_sl_slider_float(5, 8, 0.5f, 4.0f, 1, 3); }, kElementSliderFloat,
         4, 5, 3, 32768, 4 << 16, 0.5, 4.0},
        {"slider ushort", [] { add_sl_slider_ushort(5, 8, 2, 1000, 1, 3); }, kElementSliderFloat, 4,
         5, 3, 2, 1000, 0, 0},
        {"16.16", [] { add_sl_Fixed(1, 8, -10, 20); }, kElementFixed, 4, 0, 0, -10, 20, 0, 0},
        {"long", [] { add_sl_long(1, 8, -11, 21); }, kElementLong, 4, 0, 0, -11, 21, 0, 0},
        {"2.30", [] { add_sl_Fract(1, 8, -12, 22); }, kElementFract, 4, 0, 0, -12, 22, 0, 0},
        {"float", [] { add_sl_float(1, 8, -0.25f, 8.5f); }, kElementFloat, 4, 0, 0, 0, 0, -0.25,
         8.5},
        {"double", [] { add_sl_double(1, 8, -3.5, 7.25); }, kElementDouble, 12, 0, 0, 0, 0, -3.5,
         7.25},
        {"pixel", [] { add_sl_Pixel(6, 8); }, kElementPixel, 4, 6, 0, 0, 0, 0, 0},
        {"word string", [] { add_sl_word_string(1, 8, 30); }, kElementWordString, 30, 0, 0, 0, 0, 0,
         0},
        {"string block", [] { add_sl_string_block(1, 8, 40); }, kElementStringBlock, 40, 0, 0, 0, 0,
         0, 0},
    };
    std::vector<script_list_element> lines;
    // While this hook is set the lines arrive here, without a stored script or a walk. It refers
    // to the local list, so it is removed at the end of the test.
    script_list().sl_elt_proc = [&](const script_list_element& e, short, short) {
        lines.push_back(e);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lines.clear();
        c.add();
        ASSERT_EQ(lines.size(), 1u);
        const script_list_element& e = lines[0];
        EXPECT_EQ(e.element_kind, c.kind);
        EXPECT_EQ(e.value_offset, 8);
        EXPECT_EQ(e.value_size, c.size);
        EXPECT_EQ(e.short_min, c.short_min);
        EXPECT_EQ(e.short_max, c.short_max);
        EXPECT_EQ(e.long_min, c.long_min);
        EXPECT_EQ(e.long_max, c.long_max);
        EXPECT_EQ(e.real_min, c.real_min);
        EXPECT_EQ(e.real_max, c.real_max);
    }
    script_list().sl_elt_proc = nullptr;
}

// ---- the step clipboard ----

TEST_F(ScriptSteps, CopyTakesTheFirstRunAndReportsEachStepAfterAGap) {
    // Header and payload make 8 + 12 = 20 and 8 + 28 = 36 bytes. The two steps are adjacent and
    // form one run of 56.
    const Bytes twenty = token(kShortCmd, kStepSelected, Bytes(12, 1));
    const Bytes thirtySix = token(kShortCmd, kStepSelected, Bytes(28, 2));
    store(cat({shortCmd(), twenty, thirtySix, shortCmd()}));
    copy_script_btn_proc();
    EXPECT_EQ(script_list_scrap_size(), 56);
    EXPECT_EQ(script_list_scrap_bytes(), cat({twenty, thirtySix}));

    // The unselected middle step ends the first run. The third step is left out of the scrap and
    // causes the one alert.
    store(cat({shortCmd(kStepSelected, 1), shortCmd(), shortCmd(kStepSelected, 3)}));
    alerts.shown.clear();
    copy_script_btn_proc();
    EXPECT_EQ(script_list_scrap_bytes(), shortCmd(kStepSelected, 1));
    EXPECT_EQ(alerts.shown.size(), 1u);
}

TEST_F(ScriptSteps, CutRemovesClosedGroupsAndEverySeparateRun) {
    // The start token alone carries the selection, yet a closed group counts as one step: its
    // commands and end token are cut with it, 36 bytes in all.
    const Bytes group = cat({groupStart(kStepSelected), shortCmd(), shortCmd(), groupEnd()});
    store(cat({shortCmd(0, 1), group, shortCmd(0, 2)}));
    cut_script_btn_proc();
    EXPECT_EQ(stored(), cat({shortCmd(0, 1), shortCmd(0, 2)}));
    EXPECT_EQ(script_list_scrap_bytes(), group);

    // Two runs, step 1 alone and steps 3 and 4 together. Removing one moves the bytes behind it,
    // and the other must still be found and removed correctly.
    store(cat({shortCmd(kStepSelected, 1), shortCmd(0, 2), shortCmd(kStepSelected, 3), shortCmd(kStepSelected, 4),
               shortCmd(0, 5)}));
    clear_script_btn_proc();
    EXPECT_EQ(stored(), cat({shortCmd(0, 2), shortCmd(0, 5)}));
    EXPECT_FALSE(script_steps().script_is_selected);
}

TEST_F(ScriptSteps, PasteInsertsTheScrapBeforeTheOneSelectedStep) {
    const Bytes scrap = cat({token(kShortCmd, kStepSelected, Bytes(12, 1)), token(kShortCmd, kStepSelected, Bytes(28, 2))});
    store(cat({shortCmd(), scrap}));
    copy_script_btn_proc();
    ASSERT_EQ(script_list_scrap_size(), 56);

    // A 300-byte script whose step at offset 100 is the one selected.
    Bytes target;
    // 30 steps of 10 bytes; number 10 starts at offset 100. The differing values 0 to 29 would
    // reveal steps that were lost or put in the wrong order.
    for (int i = 0; i < 30; ++i) target = cat({target, shortCmd(i == 10 ? kStepSelected : 0, int16_t(i))});
    ASSERT_EQ(target.size(), 300u);
    store(target);
    paste_script_btn_proc();
    const Bytes b = stored();
    ASSERT_EQ(b.size(), 356u);
    EXPECT_EQ(Bytes(b.begin() + 100, b.begin() + 156), scrap);
    Bytes rest(target.begin() + 100, target.end());
    // Byte 2 is the high byte of the flags, which holds the selection bit. The rest of the target
    // has to match byte for byte.
    rest[2] &= uint8_t(~(kStepSelected >> 8)); // the old selection was cleared
    EXPECT_EQ(Bytes(b.begin() + 156, b.end()), rest);
    EXPECT_EQ(script_steps().sel_n_sel, 2); // the pasted steps are the selection

    // No selected step, or two: nothing happens.
    store(cat({shortCmd(), shortCmd()}));
    paste_script_btn_proc();
    EXPECT_EQ(stored().size(), 20u);
    // An empty script takes the scrap at offset 0 without a selection.
    store({});
    paste_script_btn_proc();
    EXPECT_EQ(stored(), scrap);
}

TEST_F(ScriptSteps, ScrapThatCannotGrowIsDiscardedAndCutStillRemoves) {
    // The selected step takes 608 bytes with its header. Its removal must not depend on the copy
    // having succeeded, so the step goes although the scrap ends up empty.
    store(cat({token(kShortCmd, kStepSelected, Bytes(600, 1)), shortCmd()}));
    set_script_scrap_limit(700);
    cut_script_btn_proc();
    // The limit is not part of the fixture's own state, so it is set back to 0 here, straight
    // after the cut.
    set_script_scrap_limit(0);
    EXPECT_EQ(script_list_scrap_size(), 0);
    EXPECT_EQ(stored(), shortCmd());
}

} // namespace
} // namespace script_test
