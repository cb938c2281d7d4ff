// The steps tree of the script editing dialog over stored scripts: its shape
// (commands, headings, value lines), the text of each kind of value, and the
// edit of a line through the dialog a script item's double click opens.
#include "script_text_fixture.h"

#include "content/content_library.h"
#include "content/content_test_support.h"

#include "content/types/script_item.h"
#include "resources/string_lists.h"
#include "script/builtin_vocabulary.h"
#include "script/playback.h"
#include "script/recording.h"
#include "script/script_commands.h"
#include "script/script_list.h"
#include "script/script_steps.h"
#include "script/script_steps_tree.h"

#include <functional>
#include <map>

namespace script_test::steps_tree_test {

using Bytes = std::vector<unsigned char>;
using Zantiq::Orvella::DataBinding::ITreeData;
namespace Tree = Zantiq::Orvella::Script;

// Test commands: one value each of a kind, two headings with a value under
// each, and a choice among three.
enum : uint16_t {
    // SetUp gives the test handler to the whole range from kShortCmd to kUShortSliderCmd, so the
    // values must stay consecutive, and a command added outside these two ends would have no
    // handler.
    kShortCmd = 300,
    kFixedCmd,
    kFractCmd,
    kPixelCmd,
    kTextCmd,
    kCheckCmd,
    kHeadingsCmd,
    kChoiceCmd,
    kUShortSliderCmd,
};

// Answers the list request by adding the command's lines and then passing over its payload; other
// requests succeed with the channel untouched. The first argument of the calls that add a value or
// a heading is the id the tests look up in string list 24, so 1 is the short, 2 the fixed value
// and so on; the choice, with 440, is not looked up there.
bool test_handler(short request, session_channel* c, token_header* h, char**, bool) {
    if (request != kRequestList) return true;
    const int at = get_session_offset(c);
    switch (h->token) {
    case kShortCmd: add_sl_short(1, at, 0, 10); break;
    case kFixedCmd: add_sl_Fixed(2, at, 0, 10 << 16); break;
    case kFractCmd: add_sl_Fract(3, at, 0, 1 << 30); break;
    case kPixelCmd: add_sl_Pixel(4, at); break;
    // The token's length counts its 8 header bytes, so the text's room is what is left: "abc" is
    // stored in 4 bytes, the token is 12 long and 4 is passed.
    case kTextCmd: add_sl_pascal_string(5, at, short(h->length - 8)); break;
    case kCheckCmd: add_sl_check_box(6, at); break;
    case kHeadingsCmd:
        // The order of the calls makes the tree: a value goes under the heading added last before
        // it.
        add_sl_word_string(7, at, 0);
        add_sl_short(1, at, 0, 10);
        add_sl_word_string(8, at, 0);
        // The short before it takes 2 bytes of the payload, so this value starts at at + 2.
        add_sl_Fixed(2, at + 2, 0, 10 << 16);
        break;
    case kChoiceCmd: add_sl_radio_buttons(440, at, 3); break;
    case kUShortSliderCmd: add_sl_slider_ushort(9, at, 0, 1000, 1, 0); break;
    default: return false;
    }
    // The channel must end at the next token's header, or payload bytes would be read as a header;
    // a failed read makes the handler answer false.
    return session_get_bytes(c, nullptr, short(h->length - 8), 0) == 0;
}

// Builds a token as the session stores it: type, flags and length, high byte first, then the
// payload, with the 8 header bytes counted in the length. token(kShortCmd, 0, be16(uint16_t(-7)))
// gives 01 2C 00 00 00 00 00 0A FF F9: type 300, length 10.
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
Bytes be16(uint16_t v) { return {uint8_t(v >> 8), uint8_t(v)}; }
Bytes be32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }
// A length byte, the characters, and a zero byte where one is needed to make the size even; the
// length does not count that zero. "ab" becomes 02 61 62 00, "abc" 03 61 62 63 and the empty text
// 00 00. One byte holds the length, so t may have at most 255 characters.
Bytes text(const std::string& t) {
    Bytes p = {uint8_t(t.size())};
    p.insert(p.end(), t.begin(), t.end());
    if (p.size() % 2) p.push_back(0);
    return p;
}

std::wstring label(short list, short id) {
    std::wstring w;
    return GetIndexString(w, list, id) ? w : std::wstring();
}

// The label a value line shows: its own, else its step's.
std::wstring shown(short id, const std::wstring& step) {
    const std::wstring own = label(24, id);
    return own.empty() ? step : own;
}

// Copies the pointers, not the nodes, so a test keeps its data source in a local for as long as it
// looks at the result.
std::vector<ITreeData*> kids(ITreeData* node) {
    return std::vector<ITreeData*>(node->getChildren().begin(), node->getChildren().end());
}

// Answers every dialog through `answer`.
class DialogHost : public Zantiq::Orvella::Script::IScriptCommandHost {
public:
    // The name is noted before the answer runs, because an answer can open further dialogs from
    // inside itself. Without an answer set the result is 0, which the tests use as a cancelled
    // dialog.
    int RunModalDialog(const std::string& name) override {
        shown.push_back(name);
        return answer ? answer(name) : 0;
    }
    std::function<int(const std::string&)> answer;
    std::vector<std::string> shown;
};

// Keeps every "node-changed" told on an event.
class ChangeLog : public Zantiq::Orvella::DataBinding::EventResponder {
public:
    void onEvent(const Zantiq::Orvella::DataBinding::IEvent*, const Zantiq::Orvella::DataBinding::IEventSender*,
                 const Zantiq::Orvella::DataBinding::IEventArguments* arguments) override {
        if (auto* changed = dynamic_cast<const Zantiq::Orvella::DataBinding::TreeNodeChangedArgs*>(arguments)) {
            names.push_back(changed->propertyName());
            // A missing node is noted as -2, since -1 is the root's own number.
            ids.push_back(changed->node() ? changed->node()->getID() : -2);
        }
    }
    std::vector<std::string> names;
    std::vector<int> ids;
};

class StepsTree : public ScriptText {
protected:
    // ScriptText::SetUp must come first: it sets up the vocabulary whose table takes the handlers
    // below. The current script starts at -1, so that a test that stores nothing has none.
    void SetUp() override {
        ScriptText::SetUp();
        for (uint16_t t = kShortCmd; t <= kUShortSliderCmd; ++t)
            script_vocabulary().to_table[t].handler = test_handler;
        Zantiq::Orvella::Script::ScriptCommandHostSlot::set(&host);
        script_steps().current_script = -1;
        Tree::AttachScriptEditing(editor);
    }
    // Undoes SetUp before the base class takes the vocabulary down. The host slot is cleared
    // because it was given the address of a member that goes with the fixture, and the recording
    // flag because a test may have left it set.
    void TearDown() override {
        Tree::DetachScriptEditing(editor);
        script_recording().full_recording = false;
        script_steps().current_script = -1;
        Zantiq::Orvella::Script::ScriptCommandHostSlot::set(nullptr);
        ScriptText::TearDown();
    }
    // Stores the bytes as a new script and makes it the listed one.
    short store(const Bytes& bytes) {
        session_channel* c = token_start(0, 1);
        EXPECT_NE(c, nullptr);
        token_put_inner(c, reinterpret_cast<const char*>(bytes.data()), short(bytes.size()), 0);
        // Read while the channel still exists; session_dispose below ends its use.
        const short number = c->script_number;
        token_end(c);
        session_dispose(c);
        script_steps().current_script = number;
        return number;
    }
    DialogHost host;
    Tree::ScriptEditor editor;
};

TEST_F(StepsTree, EachKindOfValueShowsAsTheLabelAndItsText) {
    struct Case {
        Bytes step;
        short label;
        std::wstring value;
    };
    const std::wstring checkOn = label(400, 108);
    ASSERT_FALSE(checkOn.empty());
    ASSERT_NE(checkOn, label(400, 107));
    const Case cases[] = {
        {token(kFractCmd, 0, be32(1073741824)), 3, L" 1.000000"},
        {token(kFixedCmd, 0, be32(98304)), 2, L" 1.500000"},
        {token(kShortCmd, 0, be16(uint16_t(-7))), 1, L" -7"},
        {token(kCheckCmd, 0, be16(2)), 6, checkOn},
        {token(kCheckCmd, 0, be16(0)), 6, label(400, 107)},
        {token(kTextCmd, 0, text("")), 5, L" \"\""},
        {token(kTextCmd, 0, text("abc")), 5, L" \"abc\""},
        // The unsigned 16-bit slider shares the float slider's kind but keeps
        // two bytes: it shows them, not a float read past them.
        {token(kUShortSliderCmd, 0, be16(700)), 9, L" 700"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value.begin(), c.value.end()));
        store(c.step);
        const auto source = Tree::generateDataSource();
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->getName(), "current-script-steps");
        const auto steps = kids(source->getValue());
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_EQ(steps[0]->getID(), 0);
        const auto lines = kids(steps[0]);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]->getText(), shown(c.label, steps[0]->getText()) + c.value);
        EXPECT_EQ(lines[0]->getID(), 1);
    }
}

// The stored 0x00FF8000 holds red FF, green 80 and blue 00 in its low three bytes, so 255, 128 and
// 0 must appear in that order whatever words the string puts between them.
TEST_F(StepsTree, ColourTakesRedGreenAndBlueInOrder) {
    store(token(kPixelCmd, 0, be32(0x00FF8000u)));
    const auto source = Tree::generateDataSource();
    const auto lines = kids(kids(source->getValue()).at(0));
    ASSERT_EQ(lines.size(), 1u);
    const std::wstring line = lines[0]->getText();
    // Blue is sought from the end and with its leading space, so that a 0 inside another number or
    // earlier in the line is not taken for it.
    const auto red = line.find(L"255"), green = line.find(L"128"), blue = line.rfind(L" 0");
    ASSERT_NE(red, std::wstring::npos);
    ASSERT_NE(green, std::wstring::npos);
    ASSERT_NE(blue, std::wstring::npos);
    EXPECT_LT(red, green);
    EXPECT_LT(green, blue);
    EXPECT_EQ(line.find(L"%"), std::wstring::npos);
}

TEST_F(StepsTree, HeadingsAreSiblingsAndChoicesAddNoLine) {
    store(cat({token(kHeadingsCmd, 0, cat({be16(4), be32(65536)})), token(kChoiceCmd, 0, be16(1))}));
    const auto source = Tree::generateDataSource();
    const auto steps = kids(source->getValue());
    ASSERT_EQ(steps.size(), 2u);
    const auto headings = kids(steps[0]);
    ASSERT_EQ(headings.size(), 2u);
    const std::wstring step = steps[0]->getText();
    EXPECT_EQ(headings[0]->getText(), shown(7, step));
    EXPECT_EQ(headings[1]->getText(), shown(8, step));
    ASSERT_EQ(kids(headings[0]).size(), 1u);
    EXPECT_EQ(kids(headings[0])[0]->getText(), shown(1, step) + L" 4");
    ASSERT_EQ(kids(headings[1]).size(), 1u);
    EXPECT_EQ(kids(headings[1])[0]->getText(), shown(2, step) + L" 1.000000");
    // The choice names its option in the label and adds no line.
    EXPECT_TRUE(kids(steps[1]).empty());
    // Nodes are found by their line numbers, depth first.
    ITreeData* root = source->getValue();
    // The lines count from 0: step 0, heading 1, its value 2, heading 3, its value 4, choice 5;
    // the root stands outside the count at -1.
    EXPECT_EQ(root->findByID(-1), root);
    EXPECT_EQ(root->findByID(3), headings[1]);
    EXPECT_EQ(root->findByID(99), nullptr);
}

// Every line has a label. A command its string list does not name shows its
// keyword as words (the second keyword for the other value of its flag), a
// parameter change its keyword; a value line without a label of its own
// takes its step's.
TEST_F(StepsTree, EveryStepAndValueHasALabel) {
    // The colour library's line: a command with a keyword for each value of
    // its flag (the vocabulary of the script library alone has none).
    ASSERT_TRUE(add_vocabulary_row(
        {"proc_color_change", 28, "color", 1, "background_color", 0, 7, 0x0001, 0, -1, false, nullptr}));
    // Were any of these strings present, the tree could show it and the fall back to the keyword
    // would go untested.
    ASSERT_TRUE(label(22, 7).empty() && label(26, 7).empty() && label(23, 200).empty() && label(24, 599).empty())
        << "the lines below have no string of their own";
    // Lists one short at the front of a 4-byte payload and then reads all 4 bytes; for other
    // requests the first half of the condition is true and the channel is not touched.
    script_vocabulary().to_table[7].handler = [](short request, session_channel* c, token_header*, char**, bool) {
        if (request == kRequestList) add_sl_short(599, get_session_offset(c), 0, 10);
        return request != kRequestList || session_get_bytes(c, nullptr, 4, 0) == 0;
    };
    // be32(0x2A63B5) is stored as 00 2A 63 B5, and the listed short reads its first two bytes,
    // 0x002A, hence the 42 below. The flags 1 and 0 choose between the row's two keywords.
    store(cat({token(7, 1, be32(0x2A63B5u)), token(7, 0, be32(0xFFFFFFu)), token(5, 200, be32(98304))}));
    const auto source = Tree::generateDataSource();
    const auto steps = kids(source->getValue());
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0]->getText(), L"Color");
    EXPECT_EQ(steps[1]->getText(), L"Background color");
    ASSERT_EQ(kids(steps[0]).size(), 1u);
    EXPECT_EQ(kids(steps[0])[0]->getText(), L"Color 42") << "the step's label";
    // The parameter change is a heading under the command before it.
    const auto under = kids(steps[1]);
    ASSERT_EQ(under.size(), 2u);
    EXPECT_EQ(under[1]->getText(), L"Lbm granulation") << "the simple parameter's keyword";
    ASSERT_EQ(kids(under[1]).size(), 1u);
    EXPECT_EQ(kids(under[1])[0]->getText().rfind(L"Lbm granulation ", 0), 0u);
}

TEST_F(StepsTree, LinesBeforeTheFirstCommandHangUnderTheRoot) {
    // A parameter change opens the script: its heading has no command above it.
    store(cat({token(5, 200, be32(98304)), token(kShortCmd, 0, be16(2))}));
    const auto source = Tree::generateDataSource();
    const auto top = kids(source->getValue());
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0]->getID(), 0);
    ASSERT_EQ(kids(top[0]).size(), 1u);
    EXPECT_NE(kids(top[0])[0]->getText().find(L" 1.500000"), std::wstring::npos);
    ASSERT_EQ(kids(top[1]).size(), 1u);
}

// Nothing is stored here, so SetUp's -1 still stands; a data source is made all the same, with a
// root and no children.
TEST_F(StepsTree, WithoutAScriptTheTreeIsTheRootAlone) {
    const auto source = Tree::generateDataSource();
    ASSERT_NE(source->getValue(), nullptr);
    EXPECT_TRUE(kids(source->getValue()).empty());
    EXPECT_EQ(source->getValue()->getID(), -1);
}

TEST_F(StepsTree, WithoutACurrentScriptTheFirstScriptOfTheLibrariesIsMadeCurrent) {
    namespace Content = Zantiq::Orvella::Content;
    // Locals go in reverse order of declaration: each loan ends before the object it lends, and
    // the folder goes last, after the manager that works in it.
    ScratchFolder scratch{"orvella-steps-tree-"};
    Content::ContentsManager manager;
    manager.Initialize({content_test::W(scratch.folder("app") + "/"),
                        content_test::W(scratch.folder("app/Resources") + "/"),
                        content_test::W(scratch.path() + "/data/")},
                       Content::kResetNone);
    orvella_test::ScopedLoan<Content::ContentPart<Content::ContentsManager>> managerSlot{
        Content::ContentOfProgram().folders, &manager};
    Content::ScriptCollections collections;
    orvella_test::ScopedLoan<Content::ContentPart<Content::ScriptCollections>> collectionsSlot{
        Content::ContentOfProgram().scriptCollections, &collections};
    auto* library = new Content::ScriptItemLibrary();
    library->SetKey(L"Steps");
    library->Create(library->GetDefaultWritePath(), L"Steps");
    Content::ScriptItemLibrary::Collection().Add(L"Steps", library, false);
    ASSERT_TRUE(Content::ScriptItemLibrary::Collection().SetCurrent(library));
    auto* first = new Content::Script(L"First");
    first->MakeNewScriptHeader();
    first->SetIndex(1);
    library->Add(first, false);
    ASSERT_EQ(Content::ScriptStore::Current(), -1);

    const auto source = Tree::generateDataSource();
    EXPECT_EQ(first->GetScriptNo(true), 0);
    EXPECT_EQ(Content::ScriptStore::Current(), 0);
    EXPECT_EQ(script_steps().current_script, 0);
    // An empty script: the root alone.
    EXPECT_TRUE(kids(source->getValue()).empty());
}

TEST_F(StepsTree, DoubleClickEditsALineAndTellsTheTree) {
    // The lines are step 0 with its value 1 and step 2 with its value 3; the edits below go by the
    // numbers 1 and 3.
    store(cat({token(kFixedCmd, 0, be32(98304)), token(kTextCmd, 0, text("ab"))}));
    // Filled with copies of the texts while the dialog is open, since the tree is gone once it
    // closes.
    std::vector<std::wstring> seen, steps;
    ChangeLog log;
    bool accept = false;
    // Called for the script dialog and again, from inside that call, for each value dialog the
    // double clicks open; accept decides how the inner ones end.
    host.answer = [&](const std::string& name) {
        if (name == "Libraries/Edit Script") {
            auto* shown = editor.shown();
            EXPECT_NE(shown, nullptr);
            if (!shown) return 0;
            shown->PropertyChanged()->registerForEvent(&log);
            auto* responder =
                Zantiq::Orvella::DataBinding::EventResponderRegistry::instance()->find("onEditScriptItem");
            EXPECT_NE(responder, nullptr);
            if (!responder) return 0;
            // Other arguments and a line that does not exist change nothing; a
            // cancelled edit leaves the line's text as it was.
            ITreeData* root = shown->getValue();
            const std::wstring before = root->findByID(1)->getText();
            responder->onEvent(nullptr, nullptr, nullptr);
            const Zantiq::Orvella::DataBinding::TreeViewDoubleClickArguments missing(40), fixedLine(1), textLine(3);
            responder->onEvent(nullptr, nullptr, &missing);
            EXPECT_TRUE(log.names.empty());
            responder->onEvent(nullptr, nullptr, &fixedLine); // answered 0 below
            EXPECT_EQ(root->findByID(1)->getText(), before);
            // Whether a cancelled edit tells the tree is left open here; clearing makes the counts
            // below cover the accepted edits alone.
            log.names.clear();
            log.ids.clear();
            accept = true;
            responder->onEvent(nullptr, nullptr, &fixedLine);
            responder->onEvent(nullptr, nullptr, &textLine);
            seen.push_back(root->findByID(1)->getText());
            seen.push_back(root->findByID(3)->getText());
            steps.push_back(root->findByID(0)->getText());
            steps.push_back(root->findByID(2)->getText());
            return 1;
        }
        if (!accept) return 0;
        if (name == "Dialog Set Number HelpMSG") {
            source<double>("Dlg-Set-Number-Value")->setValue(2.25, nullptr);
            return 1;
        }
        if (name == "Mask Edit Box") {
            // Eleven characters in place of two: the text no longer fits the 4 bytes stored for
            // "ab", so the edit has to make the step's data longer.
            source<TKvoStringUTF8>("mask-edit-string")->setValue(TKvoStringUTF8(std::wstring(L"longer text")), nullptr);
            return 1;
        }
        return 0;
    };
    Zantiq::Orvella::Content::Script item;
    item.OnDoubleClick();
    ASSERT_EQ(seen.size(), 2u);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(seen[0], shown(2, steps[0]) + L" 2.250000");
    ASSERT_EQ(log.names.size(), 2u);
    EXPECT_EQ(log.names[0], "node-changed");
    EXPECT_EQ(log.ids, (std::vector<int>{1, 3}));
    EXPECT_EQ(seen[1], shown(5, steps[1]) + L" \"longer text\"");
    // The dialog has closed: its tree and source are gone.
    EXPECT_EQ(editor.shown(), nullptr);
    EXPECT_EQ(source<Zantiq::Orvella::DataBinding::ITreeData*>("current-script-steps"), nullptr);
}

TEST_F(StepsTree, DoubleClickDuringARecordingOrPlaybackDoesNothing) {
    store(token(kShortCmd, 0, be16(2)));
    Zantiq::Orvella::Content::Script item;
    script_recording().full_recording = true;
    item.OnDoubleClick();
    script_recording().full_recording = false;
    script_playback().play_paused = true;
    item.OnDoubleClick();
    script_playback().play_paused = false;
    EXPECT_TRUE(host.shown.empty());
    // The same item with both flags off opens the dialog, which shows that the flags alone held it
    // back before.
    item.OnDoubleClick();
    EXPECT_EQ(host.shown, std::vector<std::string>{"Libraries/Edit Script"});
}

} // namespace script_test::steps_tree_test
