// Keyboard entry: who gets a key, the shortcut codes, Return, Enter and
// Escape, and arrow-key nudging.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/key_entry.h"

namespace {

using namespace Zantiq::Orvella::Document;

// Records every call as a line of text.
class RecordingKeyHost : public IKeyEntryHost {
public:
    // Queries such as this one answer from a field and leave no line in calls, so the expected
    // lists show only offers of the key and actions taken.
    bool hasCurrentDocument() override { return document; }
    // The offer is logged whether or not the dialog takes the key; semiModalTakes only decides the
    // answer, so a list ending here means the key was consumed.
    bool semiModalKeyDown(const KeyEvent&) override { return Log("semi-modal down", semiModalTakes); }
    bool semiModalKeyUp(const KeyEvent&) override { return Log("semi-modal up", semiModalTakes); }
    void toolKeyDown(const KeyEvent&) override { Log("tool down"); }
    void toolKeyUp(const KeyEvent&) override { Log("tool up"); }
    void toolEnterKey() override { Log("tool enter"); }
    void switchToNextTool() override { Log("next tool"); }
    void toolEscapeKey() override { Log("tool escape"); }
    bool adjustingOrTracking() override { return tracking; }
    bool fullPlayback() override { return playing; }
    void stopScript() override { Log("stop script"); }
    void updatePrivateScrap() override { Log("scrap"); }
    bool featureEnabled(const std::string& name) override { return name == feature; }
    // With layoutCharacter at its default 0 this reports that no conversion was possible, so a
    // test that wants a layout character has to set one.
    bool convertVirtualKey(uint8_t, uint32_t, char& c) override {
        c = layoutCharacter;
        return layoutCharacter != 0;
    }
    // Only boundCode yields the configured binding. Any other code gets a default ShortcutBinding,
    // which lets the key go on to its built-in handling.
    ShortcutBinding lookUpShortcut(uint32_t code) override {
        lookedUp.push_back(code);
        return code == boundCode ? binding : ShortcutBinding{};
    }
    bool commandEnabled(const std::string&) override { return enabled; }
    // A refused change still leaves its line, so the presence of "state change" does not prove
    // that the command ran.
    bool acceptStateChange(int id) override { return Log("state change " + std::to_string(id), accept); }
    // The parameters are kept as well as logged, because the key inside them does not appear in
    // the text line.
    void runCommand(const CMDParams& p) override {
        Log("run " + p.name + " as " + p.uiName);
        params = p;
    }
    void frisketDrawSelect(int mode) override { Log("path mode " + std::to_string(mode)); }
    bool raiseGlobalEscape() override { return Log("global escape", true); }
    bool toolAllowsNudge() override { return nudge; }
    int currentToolNumber() override { return tool; }
    bool toolShowsControlPoints() override { return controlPoints; }
    void moveControlPoints(int32_t dx, int32_t dy) override {
        Log("control points " + std::to_string(dx) + " " + std::to_string(dy));
    }
    bool hasSelectedFloatingLayer() override { return floater; }
    void openOperationsUndo(int kind) override { Log("undo " + std::to_string(kind)); }
    void translateSelectedFloatingLayers(int dh, int dv) override {
        Log("layers " + std::to_string(dh) + " " + std::to_string(dv));
    }
    bool hasSelectedPaths() override { return paths; }
    void translateSelectedPaths(int32_t dx, int32_t dy) override {
        Log("paths " + std::to_string(dx) + " " + std::to_string(dy));
    }

    // The line is stored before the answer is returned, so an override can log and reply in one
    // expression; void overrides ignore the result.
    bool Log(const std::string& line, bool result = true) {
        calls.push_back(line);
        return result;
    }
    // The defaults describe a key that nothing blocks: a document is open, commands are enabled
    // and accepted, and nudging is allowed. A case sets only what differs from that.
    bool document = true, semiModalTakes = false, tracking = false, playing = false;
    bool enabled = true, accept = true, nudge = true, controlPoints = false, floater = false, paths = false;
    int tool = 1;
    std::string feature;
    char layoutCharacter = 0;
    // No code expected in these tests equals this value, so no shortcut matches until a test sets
    // its own code.
    uint32_t boundCode = 0xFFFFFFFF;
    ShortcutBinding binding;
    CMDParams params;
    std::vector<uint32_t> lookedUp;
    std::vector<std::string> calls;
};

class KeyEntryTest : public ::testing::Test {
protected:
    // The fixture's own host is registered by address. Tests may assign a fresh RecordingKeyHost
    // to it, since that keeps the address, and TearDown clears the pointer before the fixture is
    // destroyed.
    void SetUp() override { KeyEntryHost::set(&host); }
    void TearDown() override { KeyEntryHost::set(nullptr); }
    // Builds a raw event; what is 3 for key down, 4 for key up and 5 for auto-key. Key('v', 9)
    // gives message 0x0976: character in the low byte, key code in the next.
    static EventRecord Key(char c, uint8_t keyCode, uint16_t modifiers = 0, uint16_t what = 3) {
        EventRecord e{};
        e.what = what;
        // The cast to uint8_t matters for characters such as 0xAA: where char is signed, the value
        // would otherwise sign-extend and overwrite the key code bits.
        e.message = uint8_t(c) | uint32_t(keyCode) << 8;
        e.modifiers = modifiers;
        return e;
    }
    using Calls = std::vector<std::string>;
    RecordingKeyHost host;
};

// Characters from '!' to '~' stand alone in the low byte and their key code is dropped; others
// carry the key code in the second byte. Command with 'v' gives 0x01000000 | 0x76. Delete, 0x7F on
// key 51, gives 0x337F, with option and control adding 0x18000000.
TEST(ShortcutKeyCode, PrintableCharactersAloneOthersWithTheirKeyModifiersOnTop) {
    struct Case {
        char character;
        uint8_t keyCode;
        uint32_t modifiers;
        uint32_t expected;
    };
    const Case cases[] = {
        {'v', 9, kCommandKey, 0x01000076},
        {'!', 18, kShiftKey | kCommandKey, 0x03000021},
        {'~', 50, 0, 0x7E},
        {' ', 49, 0, 0x3120},          // space is not taken alone
        {char(0x10), 0x76, 0, 0x7610}, // F4
        {char(0x7F), 51, kOptionKey | kControlKey, 0x1800337F},
        {'a', 0, 0x0080 | 0x0400 | 0x0001, 0x61}, // other modifier bits are left out
    };
    for (const Case& c : cases) {
        KeyEvent key;
        // The character byte of the message stays zero, so the expected code can only come from
        // the character passed as the second argument.
        key.message = uint32_t(c.keyCode) << 8;
        key.modifiers = c.modifiers;
        EXPECT_EQ(shortcut_key_code(key, c.character), c.expected) << int(c.character);
    }
}

// The key travels from the semi-modal dialog to the tool, then to playback control, shortcuts and
// built-in keys, and each case stops it at a different point. Without a document the dialog and
// tool are not offered the key, yet Escape still reaches its own handlers.
TEST_F(KeyEntryTest, WhoGetsAKeyDown) {
    struct Case {
        const char* what;
        EventRecord event;
        // A plain function pointer is enough because the lambdas capture nothing; they get the
        // host as an argument, after it has been reset.
        void (*setup)(RecordingKeyHost&);
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"plain Escape", Key(27, 53), [](RecordingKeyHost&) {}, {"semi-modal down", "tool down", "tool escape", "global escape"}},
        {"auto-key skips the tool", Key(27, 53, 0, 5), [](RecordingKeyHost&) {}, {"semi-modal down", "tool escape", "global escape"}},
        {"semi-modal dialog takes it", Key(27, 53), [](RecordingKeyHost& h) { h.semiModalTakes = true; }, {"semi-modal down"}},
        {"tracking tool", Key(27, 53), [](RecordingKeyHost& h) { h.tracking = true; }, {"semi-modal down", "tool down"}},
        {"Escape stops playback", Key(27, 53), [](RecordingKeyHost& h) { h.playing = true; },
         {"semi-modal down", "tool down", "stop script"}},
        {"command-period stops playback", Key('.', 47, kCommandKey), [](RecordingKeyHost& h) { h.playing = true; },
         {"semi-modal down", "tool down", "stop script"}},
        {"a letter is dropped in playback", Key('a', 0), [](RecordingKeyHost& h) { h.playing = true; },
         {"semi-modal down", "tool down"}},
        {"command key refreshes the clipboard", Key('q', 12, kCommandKey), [](RecordingKeyHost&) {},
         {"semi-modal down", "tool down", "scrap"}},
        {"F4 refreshes the clipboard", Key(0x10, 0x76), [](RecordingKeyHost&) {}, {"semi-modal down", "tool down", "scrap"}},
        {"chromeless mode stops before the shortcuts", Key(27, 53),
         [](RecordingKeyHost& h) { h.feature = "Chromeless-Mode"; }, {"semi-modal down", "tool down"}},
        {"Return without a document", Key(13, 36), [](RecordingKeyHost& h) { h.document = false; }, {}},
        {"Escape without a document", Key(27, 53), [](RecordingKeyHost& h) { h.document = false; },
         {"tool escape", "global escape"}},
        {"Return", Key(13, 36), [](RecordingKeyHost&) {}, {"semi-modal down", "tool down", "tool enter", "next tool"}},
        {"Enter", Key(3, 76), [](RecordingKeyHost&) {}, {"semi-modal down", "tool down", "tool enter", "next tool"}},
        {"option-2 picks path mode 1", Key(char(0xAA), 19, kOptionKey), [](RecordingKeyHost&) {},
         {"semi-modal down", "tool down", "path mode 1"}},
        {"plain 2 is no path mode", Key('2', 19), [](RecordingKeyHost&) {}, {"semi-modal down", "tool down"}},
        {"a mouse event is not a key", Key(27, 53, 0, 1), [](RecordingKeyHost&) {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host = RecordingKeyHost{};
        c.setup(host);
        handleKeyDownEvent(c.event);
        // Comparing whole lists checks the order too, and fails on any extra call, not just on a
        // missing one.
        EXPECT_EQ(host.calls, c.calls);
    }
}

TEST_F(KeyEntryTest, ShortcutRunsItsCommandWithModifiersClearedWhenEnabledAndAccepted) {
    host.layoutCharacter = 'v';
    // This is the command modifier, 0x01000000, over 'v', 0x76, the code that the key event below
    // must produce.
    host.boundCode = 0x01000076;
    host.binding = {true, 77, "paste", ""};
    handleKeyDownEvent(Key('v', 9, kCommandKey));
    EXPECT_EQ(host.calls, (Calls{"semi-modal down", "tool down", "scrap", "state change 77", "run paste as paste"}));
    // The key arrived with command held, but the command receives it with modifiers cleared, while
    // its character and shortcutFound are kept.
    EXPECT_EQ(host.params.key.modifiers, 0u);
    EXPECT_EQ(host.params.key.character(), 'v');
    EXPECT_TRUE(host.params.key.shortcutFound);

    // First the command is disabled, then the state change is refused. The binding set above still
    // applies, since only calls is cleared. edit_key is called directly so that the key it marks
    // can be inspected afterwards.
    for (auto [enabled, accept] : {std::pair{false, true}, std::pair{true, false}}) {
        host.calls.clear();
        host.enabled = enabled;
        host.accept = accept;
        KeyEvent key;
        key.message = 'v' | 9 << 8;
        key.modifiers = kCommandKey;
        edit_key(key);
        EXPECT_TRUE(key.shortcutFound);
        // Searching back from position 0 matches only at the start, so this means "does not begin
        // with run"; other lines are allowed.
        for (const std::string& line : host.calls) EXPECT_EQ(line.rfind("run", 0), std::string::npos);
    }
}

// Playback, which drops most key downs, does not hold back a key up. A dialog that takes it still
// keeps it from the tool.
TEST_F(KeyEntryTest, KeyUpGoesToTheDialogThenTheToolEvenWhilePlaying) {
    host.playing = true;
    handleKeyUpEvent(Key('a', 0, 0, 4));
    EXPECT_EQ(host.calls, (Calls{"semi-modal up", "tool up"}));
    host.calls.clear();
    host.semiModalTakes = true;
    handleKeyUpEvent(Key('a', 0, 0, 4));
    EXPECT_EQ(host.calls, (Calls{"semi-modal up"}));
}

// Distances are 16.16 fixed point, where 0x10000 is one picture pixel, and a large step multiplies
// them by ten: 0x8000 becomes 0x50000, or 5. Layers receive whole pixels, while paths and control
// points receive the fixed-point value, so ten pixels for a path is 655360.
TEST_F(KeyEntryTest, ArrowKeysMoveControlPointsLayersOrPaths) {
    KeyEvent press, repeat;
    // A held key must not open another undo step, so a run of repeats belongs to the step opened
    // by the first press.
    repeat.autoRepeat = true;
    struct Case {
        const char* what;
        void (*setup)(RecordingKeyHost&);
        const KeyEvent* key;
        int32_t dx, dy;
        bool large;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        // One pixel at 200 % is 0x8000: ten of them are five picture pixels.
        {"large step of a floating layer", [](RecordingKeyHost& h) { h.floater = true; }, &press, 0x8000, 0, true,
         {"undo 32", "layers 5 0"}},
        {"held key: no new undo step", [](RecordingKeyHost& h) { h.floater = true; }, &repeat, 0, -0x10000, false,
         {"layers 0 -1"}},
        {"control points first", [](RecordingKeyHost& h) { h.floater = h.controlPoints = true; }, &press, 0x10000, 0, false,
         {"control points 65536 0"}},
        {"not with the shape selection tool", [](RecordingKeyHost& h) { h.floater = h.controlPoints = true; h.tool = 2; },
         &press, 0x10000, 0, false, {"undo 32", "layers 1 0"}},
        {"paths", [](RecordingKeyHost& h) { h.paths = true; }, &press, 0, 0x10000, true, {"paths 0 655360"}},
        {"tool refuses nudging", [](RecordingKeyHost& h) { h.floater = true; h.nudge = false; }, &press, 0x10000, 0, false, {}},
        {"no document", [](RecordingKeyHost& h) { h.floater = true; h.document = false; }, &press, 0x10000, 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host = RecordingKeyHost{};
        c.setup(host);
        ProcessArrowKeys(*c.key, c.dx, c.dy, c.large);
        EXPECT_EQ(host.calls, c.calls);
    }
    host = RecordingKeyHost{};
    host.paths = true;
    // Ten times these values does not fit in 32 bits: INT32_MAX / 2 is 1073741823, and ten times
    // that is over 10 billion. The delta must stop at the limits rather than wrap, which would
    // reverse the direction.
    ProcessArrowKeys(press, INT32_MAX / 2, INT32_MIN / 2, true);
    EXPECT_EQ(trans_delta.dx, INT32_MAX);
    EXPECT_EQ(trans_delta.dy, INT32_MIN);
}

} // namespace

namespace {

// Runs the whole path from raw event to layer move. All cases share key code 0x7B, so the
// direction must come from the character, 0x1C to 0x1F for left, right, up and down. Shift selects
// the tenfold step.
TEST_F(KeyEntryTest, AnArrowKeyWithoutAShortcutNudgesTheSelectedLayers) {
    host.floater = true;
    struct Case {
        char character;
        uint16_t modifiers, what;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {0x1C, 0, 3, {"semi-modal down", "tool down", "undo 32", "layers -1 0"}},
        {0x1D, kShiftKey, 3, {"semi-modal down", "tool down", "undo 32", "layers 10 0"}},
        {0x1E, 0, 5, {"semi-modal down", "layers 0 -1"}}, // held: the same undo step
        {0x1F, 0, 3, {"semi-modal down", "tool down", "undo 32", "layers 0 1"}},
    };
    for (const Case& c : cases) {
        host.calls.clear();
        handleKeyDownEvent(Key(c.character, 0x7B, c.modifiers, c.what));
        EXPECT_EQ(host.calls, c.calls) << int(c.character);
    }
    host.calls.clear();
    // The floating layer is still selected, so the missing document alone has to stop the nudge.
    host.document = false;
    handleKeyDownEvent(Key(0x1C, 0x7B));
    EXPECT_EQ(host.calls, Calls{});
}

// The loop uses one key code for all four characters, so the character alone selects the command.
// The command's name also serves as its uiName.
TEST_F(KeyEntryTest, PagingKeysWithoutAShortcutRunTheirFrameAndPointCommands) {
    const std::pair<char, const char*> cases[] = {{0x01, "MenuOther|First_FrameNode"},
                                                  {0x04, "MenuOther|Last_FrameNode"},
                                                  {0x0B, "MenuOther|Next_FrameNode"},
                                                  {0x0C, "MenuOther|Previous_FrameNode"}};
    for (const auto& [character, command] : cases) {
        host.calls.clear();
        handleKeyDownEvent(Key(character, 0x73));
        EXPECT_EQ(host.calls, (Calls{"semi-modal down", "tool down", std::string("run ") + command + " as " + command}))
            << int(character);
    }
    // A disabled command and a key with no document run nothing.
    host.enabled = false;
    // A disabled command loses only its run line, as the dialog and tool have already seen the
    // key. With no document, further down, those lines go too.
    host.calls.clear();
    handleKeyDownEvent(Key(0x01, 0x73));
    EXPECT_EQ(host.calls, (Calls{"semi-modal down", "tool down"}));
    host.enabled = true;
    host.document = false;
    host.calls.clear();
    handleKeyDownEvent(Key(0x0C, 0x79));
    EXPECT_EQ(host.calls, Calls{});
}

} // namespace
