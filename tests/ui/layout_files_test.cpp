// Reading the layout files: the shipped files are well formed and name only
// items and tools that exist; each kind of damage refuses the whole file
// with a message that names the file and the line.
#include "commands/command_table.h"
#include "commands/dialog_layout_source.h"
#include "commands/ui_item_strings.h"
#include "declared_ends.h"
#include "ui/bound_controls.h"
#include "ui/layout_files.h"
#include "ui_fixture.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>

namespace {

using namespace Zantiq::Orvella::UI;
using orvella_test::ScratchFolder;
using orvella_test::UiTest;

using LayoutFiles = UiTest;

namespace Commands = Zantiq::Orvella::Commands;
using ui_test::DeclaredEnds;

// Reads the shipped menu bar with the reader under test and holds its content against two tables:
// the strings, by the text of each key, and the command table, by its row. The walk covers the
// items that stand directly in a menu; the children of a submenu are not entered here.
TEST_F(LayoutFiles, ShippedMenuBarNamesOnlyItemsOfTheStringsAndTheTable) {
    std::string error;
    const auto bar = ReadMenuBarLayout(shippedLayouts() + "/MainOrvellaMenuBar.xml", error);
    // The read gives an optional, so a failed one has to end the test here: the lines below
    // dereference it. The reader's message is printed with the failure and tells which file and
    // line it refused.
    ASSERT_TRUE(bar) << error;
    EXPECT_EQ(bar->name, "MainOrvellaMenuBar");
    // Collects the menu ids to prove them distinct. The insert reports false in its second member
    // when the id was there already, so two menus of one id fail at the later one, and its title
    // key is printed.
    std::set<uint16_t> ids;
    for (const MenuLayout& menu : bar->menus) {
        EXPECT_TRUE(ids.insert(menu.id).second) << menu.titleKey;
        for (const ControlLayout& item : menu.items) {
            // A list's entries come from its data source, not from the strings.
            if (item.kind == ControlLayout::Kind::Separator || item.kind == ControlLayout::Kind::MenuList) continue;
            // Puts the item's key into the message of a failure below, since neither check prints
            // it by itself.
            SCOPED_TRACE(item.key);
            // A submenu takes this check but not the next one, while separators and lists have
            // left the loop above. A new kind of menu entry that has no key or no command needs
            // its own exception here.
            EXPECT_TRUE(UIItemResourceMap::instance().stringExists(item.key, '|'));
            // A submenu's title runs no command: it needs only its text.
            if (item.kind != ControlLayout::Kind::Submenu) EXPECT_TRUE(hasEntry(item.key, true));
        }
    }
}

// Every text and title a shipped layout names by key ("Category|Key") has
// its string: a missing one shows the key itself in the window.
TEST_F(LayoutFiles, ShippedLayoutsNameOnlyTextsOfTheStrings) {
    // Matches a text or title attribute in double quotes whose value holds a bar with something on
    // both sides, and captures the value without its quotes. A value with no bar, such as
    // text="x", is passed over as it names no string. The raw literal has the delimiter "re"
    // because the pattern itself contains a closing parenthesis followed by a quote, which would
    // end a plain raw literal early.
    const std::regex named(R"re((?:text|title)="([^"|]+\|[^"]+)")re");
    // Counts the matches over all files. Without the count, a wrong folder or a pattern that finds
    // nothing would let the test pass with no key looked at.
    size_t keys = 0;
    for (const auto& file : std::filesystem::recursive_directory_iterator(shippedLayouts())) {
        if (file.path().extension() != ".xml") continue;
        // Each file is searched as plain text and not through the layout readers, so one loop
        // serves menu bars, palettes, dialogs and workspaces alike.
        std::ifstream in(file.path());
        // The extra parentheses around the first argument keep this from being parsed as the
        // declaration of a function. The string has to outlive the loop below, since the regex
        // iterator keeps iterators into it and copies no text.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The default-made iterator "end" marks that no match is left. A missing string is seen by
        // ItemText giving back the key unchanged, so text and key must differ. The count goes up
        // for a failed key too, as the expectation does not leave the loop.
        for (std::sregex_iterator m(text.begin(), text.end(), named), end; m != end; ++m, ++keys)
            EXPECT_NE(ItemText((*m)[1].str()).toStdString(), (*m)[1].str()) << file.path().filename();
    }
    EXPECT_GT(keys, 100u);
}

// The magic wand's bar: each slider and box follows its update category and
// reports to its control function; the reset button reports too.
TEST_F(LayoutFiles, ShippedMagicWandBarFollowsItsCategories) {
    std::string error;
    const auto bar = ReadPaletteLayout(shippedLayouts() + "/Palettes/MagicWand.xml", error);
    ASSERT_TRUE(bar) << error;
    // The expected controls in the order of the file. The file names categories in words and the
    // reader turns them into these numbers; -1 stands for a control that follows no category, as
    // the reset button does.
    struct Row {
        ControlLayout::Kind kind;
        short category;
        const char* function;
    } const rows[] = {
        {ControlLayout::Kind::Slider, 337, "Set Wand Tolerance"},
        {ControlLayout::Kind::Slider, 335, "Set Wand Color Feather"},
        {ControlLayout::Kind::CheckBox, 333, "Toggle Wand Antialias"},
        {ControlLayout::Kind::CheckBox, 334, "Toggle Wand Contiguous"},
        {ControlLayout::Kind::Popup, 392, "Set Wand Selection Mode"},
        {ControlLayout::Kind::Button, -1, "Reset Magic Wand"},
    };
    EXPECT_EQ(bar->barTools, std::vector<short>{8}) << "the wand's property bar";
    // The two lists are compared place by place, so a different length has to stop the test before
    // the loop reads past the end of the shorter one. Moving a control in the shipped file means
    // moving its row in the table above.
    ASSERT_EQ(bar->controls.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const ControlLayout& c = bar->controls[i];
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.kind, rows[i].kind);
        EXPECT_EQ(c.category, rows[i].category);
        EXPECT_EQ(c.function, rows[i].function);
        EXPECT_TRUE(UIItemResourceMap::instance().stringExists(c.key, '|'));
    }
}

// Both selection bars offer the modes new (2), add (1) and subtract (0), in
// that order, each choice with its text.
TEST_F(LayoutFiles, ShippedSelectionBarsOfferTheSelectionModes) {
    // The two bars offer the same choices but must not share their wiring: each has its own
    // category (391 or 392) and its own function. The same category in both files would make one
    // bar show the mode of the other.
    struct Bar {
        const char* file;
        short category;
        const char* function;
    } const bars[] = {
        {"/Palettes/SelectionTools.xml", 391, "Set Selection Mode"},
        {"/Palettes/MagicWand.xml", 392, "Set Wand Selection Mode"},
    };
    for (const Bar& b : bars) {
        SCOPED_TRACE(b.file);
        std::string error;
        const auto bar = ReadPaletteLayout(shippedLayouts() + b.file, error);
        ASSERT_TRUE(bar) << error;
        // Takes the first pop-up of the bar. Should a bar get another one ahead of the modes, this
        // would find the wrong control and the category check below would fail.
        const auto popup = std::find_if(bar->controls.begin(), bar->controls.end(),
                                        [](const ControlLayout& c) { return c.kind == ControlLayout::Kind::Popup; });
        // Without a pop-up the iterator is the end of the list, and the lines below would
        // dereference it.
        ASSERT_NE(popup, bar->controls.end());
        EXPECT_EQ(popup->category, b.category);
        EXPECT_EQ(popup->function, b.function);
        std::vector<short> values;
        for (const ControlLayout& choice : popup->children) {
            EXPECT_TRUE(UIItemResourceMap::instance().stringExists(choice.key, '|')) << choice.key;
            values.push_back(choice.choiceValue);
        }
        // The comparison is of the whole list, so a missing, extra or reordered choice fails. The
        // parentheses around the vector are needed: the preprocessor splits a macro's arguments at
        // commas inside braces, but not at those inside parentheses.
        EXPECT_EQ(values, (std::vector<short>{2, 1, 0}));
    }
}

// A pop-up's choices report their place unless they name a value; each fault
// refuses the file, naming the file and the line of the faulty element.
TEST_F(LayoutFiles, PopupChoicesAndTheirFaults) {
    ScratchFolder folder;
    std::string error;
    // One palette with both ways of giving a value. In the first pop-up two choices name none and
    // the third names -7; in the second a choice names 32767, the largest value a 16-bit short
    // holds. The second pop-up also shows that text, category and function may be left out.
    const auto good = ReadPaletteLayout(
        folder.write("p.xml", "<palette name='P'><popup text='A|m' category='Wand Selection Mode' "
                              "function='Set Wand Selection Mode'><choice text='A|a'/><choice text='A|b'/>"
                              "<choice text='A|c' value='-7'/></popup><popup><choice text='A|d' value='32767'/>"
                              "</popup></palette>"),
        error);
    ASSERT_TRUE(good) << error;
    ASSERT_EQ(good->controls.size(), 2u);
    const ControlLayout& popup = good->controls[0];
    EXPECT_EQ(popup.kind, ControlLayout::Kind::Popup);
    // The file gives the category as "Wand Selection Mode" and the layout holds its number, the
    // same 392 the shipped wand bar is checked for.
    EXPECT_EQ(popup.category, 392);
    EXPECT_EQ(popup.function, "Set Wand Selection Mode");
    ASSERT_EQ(popup.children.size(), 3u);
    EXPECT_EQ(popup.children[1].key, "A|b");
    // The first two choices take their places, 0 and 1. The third would be 2 by its place, but its
    // own value wins and is kept with its sign.
    EXPECT_EQ(popup.children[0].choiceValue, 0);
    EXPECT_EQ(popup.children[1].choiceValue, 1);
    EXPECT_EQ(popup.children[2].choiceValue, -7);
    EXPECT_EQ(good->controls[1].children.at(0).choiceValue, 32767);

    struct Case {
        const char* what;
        const char* body; // the palette's lines after its first
        const char* says;
    } const cases[] = {
        {"no choices", "<popup text='A|m'/>", "line 2: <popup> needs at least one <choice>"},
        {"another element inside", "<popup>\n<choice text='A|a'/>\n<radio text='A|b' source='s' value='1'/></popup>",
         "line 4: <popup> holds only <choice>"},
        {"choice without text", "<popup>\n<choice value='1'/></popup>", "line 3: <choice> needs a \"text\""},
        {"value as a word", "<popup>\n<choice text='A|a' value='add'/></popup>", "line 3: \"value\" must be a number"},
        {"value beyond a short", "<popup><choice text='A|a' value='32768'/></popup>", "\"value\" must be a number"},
        {"two choices of one value",
         "<popup><choice text='A|a' value='1'/>\n<choice text='A|b'/></popup>",
         "line 3: a second choice of value 1"},
        {"unknown category", "<popup category='Wand Mode'><choice text='A|a'/></popup>",
         "names no update category: \"Wand Mode\""},
        {"unknown function", "<popup function='Set Wand Mode'><choice text='A|a'/></popup>",
         "names no control function: \"Set Wand Mode\""},
        {"choice outside a popup", "<choice text='A|a'/>", "<choice> is not a control"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The line break after the palette's tag is part of the line numbers expected above;
        // without it each of them would be one too high.
        const std::string path = folder.write("f.xml", std::string("<palette name='P'>\n") + c.body + "</palette>");
        EXPECT_FALSE(ReadPaletteLayout(path, error));
        // The reader gets a full path and must repeat it in its message, so that someone with many
        // layout files can tell which of them was refused.
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// A file read again gives what it holds then: rewritten with other bytes
// of the same length, damaged, or put back.
TEST_F(LayoutFiles, APaletteReadAgainGivesWhatItsFileHoldsNow) {
    // Both texts go to one path in turn, with names, sources and ends that differ. A reader that
    // kept an earlier result for a path, or told a change by the file's size alone, would give the
    // wrong palette at one of the steps below.
    ScratchFolder folder;
    const std::string first = "<palette name='A'><slider source='one' max='50'/></palette>";
    const std::string second = "<palette name='B'><slider source='two' max='60'/></palette>";
    // Guards the premise of the test: were one text edited to another length, a comparison of
    // sizes would be enough to notice the change and the hardest case would no longer be covered.
    ASSERT_EQ(first.size(), second.size());
    // The steps run in order over one file: the same text twice, then the other, then a damaged
    // one, then the first again. The last step shows that a refusal leaves nothing behind that
    // spoils the next good read.
    const struct {
        const std::string* text;
        const char* name; // null: refused
        const char* source;
        int maximum;
    } reads[] = {
        {&first, "A", "one", 50}, {&first, "A", "one", 50}, {&second, "B", "two", 60},
        {nullptr, nullptr, nullptr, 0}, {&first, "A", "one", 50},
    };
    for (size_t i = 0; i < std::size(reads); ++i) {
        SCOPED_TRACE(i);
        // A step without a text writes the first 30 characters of the first palette. They end
        // inside the slider's tag, after "sour", so the XML is cut off in the middle of an
        // attribute's name.
        const std::string path = folder.write("p.xml", reads[i].text ? *reads[i].text : first.substr(0, 30));
        std::string error;
        const auto palette = ReadPaletteLayout(path, error);
        // A refused read has no palette to look into, so this step checks the message and goes on
        // to the next one.
        if (reads[i].name == nullptr) {
            EXPECT_FALSE(palette);
            EXPECT_NE(error.find(path), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(palette) << error;
        EXPECT_EQ(palette->name, reads[i].name);
        ASSERT_EQ(palette->controls.size(), 1u);
        EXPECT_EQ(palette->controls[0].source, reads[i].source);
        EXPECT_EQ(palette->controls[0].maximum, reads[i].maximum);
    }
}

// Sorts the toolbox's controls into tools and others and compares both with what is expected, then
// reads the shipped workspaces. A new tool has to be added to the file and to the set of numbers
// below, and needs a string and a shortcut of its own.
TEST_F(LayoutFiles, ShippedToolboxListsTheToolsThatExist) {
    std::string error;
    const auto toolbox = ReadPaletteLayout(shippedLayouts() + "/Palettes/Toolbox.xml", error);
    ASSERT_TRUE(toolbox) << error;
    // The toolbox carries its category and function on the palette itself, and its tools report
    // through that function. The palette checks further down refuse a tool in a palette that has
    // none.
    EXPECT_EQ(toolbox->category, 148); // "Current Tool"
    EXPECT_EQ(toolbox->function, "Set Tool");
    // The tools go into a set, so their order in the toolbox is free. The others go into a vector,
    // so for them the order in the file counts.
    std::set<short> tools;
    std::vector<std::string> others;
    for (const ControlLayout& c : toolbox->controls) {
        // The string is checked for each control before the split, so the pop-up and the button
        // below the tools need a text as well.
        EXPECT_TRUE(UIItemResourceMap::instance().stringExists(c.key, '|')) << c.key;
        if (c.kind == ControlLayout::Kind::Tool)
            tools.insert(c.tool);
        else
            others.push_back(c.kind == ControlLayout::Kind::Popup ? "popup " + c.source : "button " + c.event);
    }
    // Below the tools, the screen-mode choice and the button that switches it.
    EXPECT_EQ(others, (std::vector<std::string>{"popup current-screen-mode-flyout-button",
                                                "button on-screen-mode-flyout-clicked"}));
    // The tools with behaviour of their own: brush, layer adjuster, layer
    // transform, the rectangle, oval, lasso and polygon selections, magic wand, crop, path
    // adjuster, rectangle and oval shapes, text, pen, direct selection, add,
    // remove and convert point, dodge, burn, cloner, rubber stamp, eraser, dropper,
    // paint bucket, magnifier, hand, rotate, the golden-ratio and layout grids,
    // the perspective grid, mirror painting, kaleidoscope and the perspective
    // guides; each has its key.
    EXPECT_EQ(tools, (std::set<short>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                                      28, 29, 30, 31, 32, 33, 35, 36, 37}));
    // A palette with tool numbers of its own is the property bar of those tools. The toolbox must
    // have none, and the reader refuses a palette that is both.
    EXPECT_TRUE(toolbox->barTools.empty());
    // A shortcut is one character. The loop reads it for tools only, since the pop-up and the
    // button have none to check.
    for (const ControlLayout& c : toolbox->controls)
        if (c.kind == ControlLayout::Kind::Tool) EXPECT_EQ(c.shortcut.size(), 1u) << c.key;
    const auto workspaces = ReadWorkspaceLayouts(shippedLayouts() + "/Workspaces.xml", error);
    ASSERT_TRUE(workspaces) << error;
    // At least two layouts are needed for the next two checks to speak of different ones: the
    // first shows the panels and the last hides them. Their order in the file therefore matters,
    // and a new layout belongs between those two.
    EXPECT_GE(workspaces->size(), 2u);
    EXPECT_TRUE(workspaces->front().panelsShown) << workspaces->front().name;
    EXPECT_FALSE(workspaces->back().panelsShown) << workspaces->back().name << " shows the canvas alone";
    // The quick switch's first tablet and workstation layouts are shipped.
    std::set<std::string> keys;
    // The keys are collected first because the two wanted layouts may stand anywhere in the file;
    // the test asks only that both are there.
    for (const WorkspaceLayout& layout : *workspaces) keys.insert(layout.key);
    EXPECT_TRUE(keys.count("Tablet.xml") && keys.count("Workstation.xml"));
}

// Every slider of a shipped palette or dialog has its name shown: the label
// of its text comes just before it, or it shows its name in its own row
// (with its percentage; a property bar names its sliders beside them).
TEST_F(LayoutFiles, ShippedSlidersAreNamed) {
    namespace fs = std::filesystem;
    // The effects' declarations (not linked here) give the ends of the
    // sliders whose files leave them out.
    const DeclaredEnds declared(true);
    // Counts the sliders met, those inside groups included. The check after the walk fails when
    // the folders were not found or the sliders were not recognised, which would otherwise look
    // like success.
    int sliders = 0;
    // A group's sliders are named inside the group.
    std::function<void(const std::vector<ControlLayout>&, const std::string&)> check;
    // The lambda calls itself through the std::function declared before it, which it captures by
    // reference; a lambda held in an "auto" variable could not name itself in its own body. Both
    // the counter and the function are locals that live until the walk is over.
    check = [&](const std::vector<ControlLayout>& controls, const std::string& file) {
        for (size_t i = 0; i < controls.size(); ++i) {
            // A nested list is checked with an index of its own that starts at 0, so a slider's
            // label has to stand in the same group as the slider. A label just before the group
            // does not count.
            if (controls[i].kind == ControlLayout::Kind::Group) check(controls[i].children, file);
            if (controls[i].kind != ControlLayout::Kind::Slider) continue;
            ++sliders;
            SCOPED_TRACE(file + ": the slider " + controls[i].source);
            // A fatal check inside the lambda leaves the lambda only. The rest of that list of
            // controls is skipped, but the walk goes on with the next file.
            ASSERT_FALSE(controls[i].key.empty());
            // A slider with its percentage shows its own name in its row, so it needs a key but no
            // label before it.
            if (controls[i].percent) continue;
            // Must come before the lines that look at the control ahead: the index is unsigned,
            // and for the first control 0 - 1 would wrap round to a huge number.
            ASSERT_GT(i, 0u);
            EXPECT_EQ(controls[i - 1].kind, ControlLayout::Kind::Label);
            EXPECT_EQ(controls[i - 1].key, controls[i].key);
        }
    };
    for (const auto& entry : fs::recursive_directory_iterator(shippedLayouts())) {
        if (entry.path().extension() != ".xml") continue;
        // The name of the folder that holds the file decides which reader is used. Files outside
        // the palettes and dialogs, such as the menu bar and the workspaces, fall through both
        // branches unread.
        const std::string path = entry.path().string(), folder = entry.path().parent_path().filename().string();
        std::string error;
        if (folder == "Palettes") {
            const auto palette = ReadPaletteLayout(path, error);
            ASSERT_TRUE(palette) << error;
            // Property bars are left out, because they name their sliders beside them and hold no
            // label for the rule to find.
            if (palette->barTools.empty()) check(palette->controls, path);
        } else if (path.find("/Dialogs/") != std::string::npos) {
            // A file under Dialogs may be a whole dialog or a fragment, and the name of the file
            // does not tell which. The dialog reader is tried first and the fragment reader after
            // it; only when both refuse does the test fail, with the message that stands in the
            // error at that point.
            if (const auto dialog = ReadDialogLayout(path, error))
                check(dialog->controls, path);
            else if (const auto fragment = ReadFragmentLayout(path, error))
                check(fragment->controls, path);
            else
                ADD_FAILURE() << error;
        }
    }
    EXPECT_GT(sliders, 50);
}

// Runs damaged menu bars through the reader and asks of each that nothing is returned and that the
// message holds the path and the words of the case. Each text has one fault, so that the message
// can be tied to it.
TEST_F(LayoutFiles, DamagedFilesAreRefusedWithFileAndLine) {
    struct Case {
        const char* what;
        const char* text;
        const char* says;
    } const cases[] = {
        {"not XML", "<menubar name=\"M\"><menu title=\"Menu|File\">", "line"},
        {"wrong root", "<palette name=\"M\"/>", "root element must be <menubar>"},
        {"no name", "<menubar><menu title=\"Menu|File\"/></menubar>", "needs a \"name\""},
        {"unknown element",
         "<menubar name=\"M\"><menu title=\"T\"><button text=\"x\"/></menu></menubar>",
         "not a menu element"},
        {"item without key", "<menubar name=\"M\">\n<menu title=\"T\">\n<item/></menu></menubar>",
         "line 3"},
        {"menu id zero", "<menubar name=\"M\"><menu title=\"T\" id=\"0\"/></menubar>",
         "\"id\" must be a number"},
        {"menu id text", "<menubar name=\"M\"><menu title=\"T\" id=\"2x\"/></menubar>",
         "\"id\" must be a number"},
        {"category by number",
         "<menubar name=\"M\"><menu title=\"T\"><item key=\"K|k\" "
         "category=\"148\"/></menu></menubar>",
         "\"category\" names no update category: \"148\""},
        {"category name in another case",
         "<menubar name=\"M\"><menu title=\"T\"><item key=\"K|k\" "
         "category=\"current tool\"/></menu></menubar>",
         "names no update category"},
        {"no menus", "<menubar name=\"M\"/>", "no menus"},
        {"unknown fill",
         "<menubar name=\"M\"><menu title=\"T\"><submenu title=\"S\" "
         "fill=\"fonts\"/></menu></menubar>",
         "\"fill\""},
        {"filled submenu with items",
         "<menubar name=\"M\"><menu title=\"T\"><submenu title=\"S\" fill=\"layouts\"><item "
         "key=\"K|k\"/></submenu></menu></menubar>",
         "holds no items"},
        {"menu table submenu with items",
         "<menubar name=\"M\"><menu title=\"T\"><submenu title=\"S\" table=\"200\"><item "
         "key=\"K|k\"/></submenu></menu></menubar>",
         "a submenu of the menu table holds no items"},
        {"menu table id zero",
         "<menubar name=\"M\"><menu title=\"T\"><submenu title=\"S\" table=\"0\"/></menu></menubar>",
         "\"table\""},
        {"two roots", "<menubar name=\"M\"><menu title=\"T\"/></menubar><menubar name=\"N\"/>", ""},
    };
    ScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.write("bar.xml", c.text);
        // A new string for each case, so a message left by an earlier case cannot satisfy the
        // checks of this one.
        std::string error;
        EXPECT_FALSE(ReadMenuBarLayout(path, error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    std::string error;
    // No file of this name was written, so the reader has no line to report. The message must say
    // that the file cannot be read and not that its XML is damaged.
    EXPECT_FALSE(ReadMenuBarLayout(folder / "missing.xml", error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}

// One table of good and bad files for three readers. Most rules are shown by a pair that differs
// in little, such as a property bar of tool 8 and one of tool 0, so a failing case points to the
// rule that changed.
TEST_F(LayoutFiles, PaletteDialogAndWorkspaceChecks) {
    // Some cases rest on the ones beside them. The first palette is refused only for its tool,
    // which has no function to report to. "Set Brush Opacity " with a space at its end is not the
    // function's name. A single bad number spoils a whole tool list, as in "5,38". Layout "B" with
    // the key "A.xml" clashes with layout "A", whose key is made from its name.
    struct Case {
        const char* what;
        const char* text;
        int kind; // 0 palette, 1 dialog, 2 workspaces
        bool good;
    } const cases[] = {
        {"palette controls",
         "<palette name=\"P\"><checkbox text=\"A|b\" source=\"s\"/><slider min=\"1\" max=\"9\"/>"
         "<label source=\"s\"/><button text=\"A|c\" event=\"e\"/><tool key=\"Toolbox|Brush\" "
         "tool=\"1\"/></palette>",
         0, false}, // tools without the function they report to
        {"palette controls with functions and categories",
         "<palette name=\"P\" function=\"Set Tool\" category=\"Current Tool\"><checkbox "
         "text=\"A|b\" function=\"Toggle Wand Antialias\" category=\"Wand Antialias\"/><slider "
         "function=\"Set Brush Opacity\" category=\"Brush Opacity\"/><button text=\"A|c\" "
         "function=\"Clear reference image\"/><tool key=\"Toolbox|Brush\" tool=\"1\"/></palette>",
         0, true},
        {"function not in the table",
         "<palette name=\"P\"><slider function=\"Set Brush Opacity \"/></palette>", 0, false},
        {"function named as a category", "<palette name=\"P\"><slider function=\"Brush Opacity\"/></palette>",
         0, false},
        {"tool outside the numbers",
         "<palette name=\"P\"><tool key=\"Toolbox|Brush\" tool=\"38\"/></palette>", 0, false},
        {"tool without number", "<palette name=\"P\"><tool key=\"Toolbox|Brush\"/></palette>", 0,
         false},
        {"property bar of one tool", "<palette name=\"P\" tool=\"8\"><checkbox text=\"A|b\"/></palette>", 0, true},
        {"property bar of two tools", "<palette name=\"P\" tool=\"4,5\"/>", 0, true},
        {"bar of tool 0", "<palette name=\"P\" tool=\"0\"/>", 0, false},
        {"bar of tool 38", "<palette name=\"P\" tool=\"5,38\"/>", 0, false},
        {"bar tool list ending in a comma", "<palette name=\"P\" tool=\"4,\"/>", 0, false},
        {"bar tool as a word", "<palette name=\"P\" tool=\"wand\"/>", 0, false},
        {"bar tool empty", "<palette name=\"P\" tool=\"\"/>", 0, false},
        {"bar tool with a space", "<palette name=\"P\" tool=\"4, 5\"/>", 0, false},
        {"toolbox as a bar",
         "<palette name=\"P\" tool=\"1\" function=\"Set Tool\"><tool key=\"Toolbox|Brush\" tool=\"1\"/></palette>",
         0, false},
        {"slider range upside down", "<palette name=\"P\"><slider min=\"9\" max=\"1\"/></palette>",
         0, false},
        {"slider with its percentage", "<palette name=\"P\"><slider min=\"0\" max=\"9\" percent=\"true\"/></palette>",
         0, true},
        {"percentage of no range", "<palette name=\"P\"><slider min=\"3\" max=\"3\" percent=\"true\"/></palette>",
         0, false},
        {"percentage as a word", "<palette name=\"P\"><slider percent=\"yes\"/></palette>", 0, false},
        {"empty label", "<palette name=\"P\"><label/></palette>", 0, false},
        {"dialog", "<dialog name=\"D\" unattended=\"ok\"><checkbox text=\"A|b\"/></dialog>", 1,
         true},
        {"tool in a dialog", "<dialog name=\"D\"><tool key=\"Toolbox|Brush\" tool=\"1\"/></dialog>",
         1, false},
        {"dialog answer", "<dialog name=\"D\" unattended=\"maybe\"/>", 1, false},
        {"number line", "<dialog name=\"D\"><textfield source=\"s\" decimals=\"2\" enable=\"e\"/></dialog>", 1,
         true},
        {"too many decimals", "<dialog name=\"D\"><textfield source=\"s\" decimals=\"7\"/></dialog>", 1, false},
        {"decimals no number", "<dialog name=\"D\"><textfield source=\"s\" decimals=\"x\"/></dialog>", 1,
         false},
        {"point coordinate", "<dialog name=\"D\"><textfield source=\"s\" part=\"y\"/></dialog>", 1, true},
        {"point coordinate z", "<dialog name=\"D\"><textfield source=\"s\" part=\"z\"/></dialog>", 1, false},
        {"bar section slot", "<palette name=\"P\" tool=\"1\"><slot source=\"s\" row=\"true\"/></palette>", 0, true},
        {"slot row as a word", "<palette name=\"P\" tool=\"1\"><slot source=\"s\" row=\"yes\"/></palette>", 0,
         false},
        {"radio button", "<dialog name=\"D\"><radio text=\"A|b\" source=\"s\" value=\"2\"/></dialog>", 1, true},
        {"radio without value", "<dialog name=\"D\"><radio text=\"A|b\" source=\"s\"/></dialog>", 1, false},
        {"radio without source", "<dialog name=\"D\"><radio text=\"A|b\" value=\"1\"/></dialog>", 1, false},
        {"workspaces",
         "<layouts><layout name=\"A\"><place palette=\"P\" area=\"floating\" x=\"5\" "
         "y=\"6\"/></layout></layouts>",
         2, true},
        {"no layouts", "<layouts/>", 2, false},
        {"bad area",
         "<layouts><layout name=\"A\"><place palette=\"P\" area=\"middle\"/></layout></layouts>", 2,
         false},
        {"bad visibility",
         "<layouts><layout name=\"A\"><place palette=\"P\" visible=\"yes\"/></layout></layouts>", 2,
         false},
        {"canvas alone", "<layouts><layout name=\"A\" panels=\"false\"/></layouts>", 2, true},
        {"panels neither shown nor hidden", "<layouts><layout name=\"A\" panels=\"none\"/></layouts>", 2, false},
        {"two layouts of one key",
         "<layouts><layout name=\"A\" key=\"K.xml\"/><layout name=\"B\" key=\"K.xml\"/></layouts>", 2, false},
        {"a name's key taken", "<layouts><layout name=\"A\"/><layout name=\"B\" key=\"A.xml\"/></layouts>", 2,
         false},
        {"a key with a folder", "<layouts><layout name=\"A\" key=\"../A.xml\"/></layouts>", 2, false},
    };
    ScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.write("f.xml", c.text);
        std::string error;
        // The three readers return optionals of different types, which a conditional expression
        // cannot mix, so each result is reduced to a bool here. The content of good files is
        // looked at after the loop.
        const bool read = c.kind == 0   ? ReadPaletteLayout(path, error).has_value()
                          : c.kind == 1 ? ReadDialogLayout(path, error).has_value()
                                        : ReadWorkspaceLayouts(path, error).has_value();
        // Checked together with the next line: a file that is read leaves the error empty and one
        // that is refused fills it, so a caller may go by either.
        EXPECT_EQ(read, c.good) << error;
        EXPECT_EQ(error.empty(), c.good) << error;
    }
    std::string error;
    // The list names tool 4 twice, and the layout keeps it once, at its first place: "4,5,4"
    // becomes 4 and 5.
    const auto twoTools = ReadPaletteLayout(folder.write("b.xml", "<palette name=\"B\" tool=\"4,5,4\"/>"), error);
    ASSERT_TRUE(twoTools) << error;
    EXPECT_EQ(twoTools->barTools, (std::vector<short>{4, 5}));
    const auto dialog =
        ReadDialogLayout(folder.write("d.xml", "<dialog name=\"D\" unattended=\"ok\"/>"), error);
    ASSERT_TRUE(dialog);
    // The word "ok" in the file becomes the number 1 that the dialog returns when nobody is there
    // to answer it.
    EXPECT_EQ(dialog->unattendedResult, 1);
    const auto numbers = ReadDialogLayout(
        folder.write("n.xml", "<dialog name=\"N\"><textfield source=\"s\" decimals=\"2\" enable=\"e\"/>"
                              "<textfield source=\"t\"/></dialog>"),
        error);
    ASSERT_TRUE(numbers);
    // The first text field gives both attributes and the second neither. Without "decimals" the
    // layout holds -1, which cannot be mistaken for a field that asks for 0 decimals.
    EXPECT_EQ(numbers->controls.at(0).decimals, 2);
    EXPECT_EQ(numbers->controls.at(0).enable, "e");
    EXPECT_EQ(numbers->controls.at(1).decimals, -1);
    EXPECT_EQ(numbers->controls.at(1).enable, "");
    const auto spaces = ReadWorkspaceLayouts(
        folder.write("w.xml", "<layouts><layout name=\"A\"><place palette=\"P\" area=\"floating\" "
                              "x=\"5\" y=\"-6\" visible=\"false\"/></layout></layouts>"),
        error);
    ASSERT_TRUE(spaces);
    EXPECT_TRUE(spaces->at(0).panelsShown) << "panels show unless the layout says otherwise";
    EXPECT_EQ(spaces->at(0).key, "A.xml") << "without a key, the name as a file name";
    // The placement is read through at(), which throws when the list is empty, so no separate
    // check of its size is needed before it.
    const PalettePlacement& place = spaces->at(0).placements.at(0);
    EXPECT_EQ(place.area, "floating");
    EXPECT_EQ(place.x, 5);
    // A floating palette may stand left of or above the origin, so the sign has to survive the
    // reading.
    EXPECT_EQ(place.y, -6);
    EXPECT_FALSE(place.visible);
}

// The mixer palette: its menu button holds the pad's and the swatches'
// commands (each known to the strings and the command table) and the pads
// list; then the pad, the tool pop-up, the zoom buttons, the brush size with
// its name and the swatches, each following its category and reporting to its function.
TEST_F(LayoutFiles, ShippedMixerPaletteHoldsItsMenuPadToolsAndSwatches) {
    std::string error;
    const auto mixer = ReadPaletteLayout(shippedLayouts() + "/Palettes/Mixer.xml", error);
    ASSERT_TRUE(mixer) << error;
    EXPECT_EQ(mixer->name, "Mixer");
    EXPECT_EQ(mixer->titleKey, "Panel|Mixer");
    using Kind = ControlLayout::Kind;
    // The controls in the order of the file; -1 is again a control without a category. The checks
    // after the loop pick controls by their place in this table: 0 is the menu button, 2 the tool
    // pop-up, 5 and 6 the brush size's label and slider, 7 the swatches. A control put in between
    // moves all of these.
    struct Row {
        Kind kind;
        short category;
        const char* function;
    } const rows[] = {
        {Kind::MenuButton, -1, ""},          {Kind::MixerPad, -1, ""},
        {Kind::Popup, 229, "Set Mixer Tool"}, {Kind::Button, -1, "Mixer Palette Zoom In"},
        {Kind::Button, -1, "Mixer Palette Zoom Out"}, {Kind::Label, -1, ""},
        {Kind::Slider, 59, "Set Mixer Brush Size"},   {Kind::MixerSwatches, -1, ""},
    };
    // Stops the test when the number of controls differs, which makes the fixed places used below
    // valid as well as the loop.
    ASSERT_EQ(mixer->controls.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const ControlLayout& c = mixer->controls[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(c.kind, rows[i].kind);
        EXPECT_EQ(c.category, rows[i].category);
        EXPECT_EQ(c.function, rows[i].function);
        // Controls such as the pad carry no text, so the string is looked up only where the layout
        // has a key.
        if (!c.key.empty()) EXPECT_TRUE(UIItemResourceMap::instance().stringExists(c.key, '|')) << c.key;
    }
    const ControlLayout& tool = mixer->controls[2];
    // Six tools whose values are 0 to 5, equal to their places. The cast turns the unsigned index
    // into the type of the value, so that the two are compared as the same signed type.
    ASSERT_EQ(tool.children.size(), 6u);
    for (size_t i = 0; i < tool.children.size(); ++i) {
        EXPECT_EQ(tool.children[i].choiceValue, short(i));
        EXPECT_TRUE(UIItemResourceMap::instance().stringExists(tool.children[i].key, '|')) << tool.children[i].key;
    }
    // A label and the slider after it with the same key are how a palette shows a slider's name,
    // the rule that ShippedSlidersAreNamed applies to all palettes.
    EXPECT_EQ(mixer->controls[5].key, mixer->controls[6].key) << "the brush size's name";
    EXPECT_EQ(mixer->controls[6].minimum, 1);
    EXPECT_EQ(mixer->controls[6].maximum, 100);
    EXPECT_EQ(mixer->controls[7].source, "color-mixer-color-swatches");
    EXPECT_EQ(mixer->controls[7].event, "onColorMixerSwatchClick");

    // Walks the menu button's entries once and sorts them: the keys of the commands go into the
    // list, and the one submenu that holds just a list is remembered as title and source.
    // Separators match neither test.
    std::vector<std::string> keys;
    std::string pads;
    for (const ControlLayout& item : mixer->controls[0].children) {
        if (item.kind == Kind::Item) keys.push_back(item.key);
        // The number of children is tested first, so that the access to the first one is valid for
        // an empty submenu too.
        if (item.kind == Kind::Submenu && item.children.size() == 1 && item.children[0].kind == Kind::MenuList)
            pads = item.key + " " + item.children[0].source;
    }
    EXPECT_EQ(keys.size(), 13u);
    // The count above is not fatal, so with one command too many or too few the keys are still
    // looked up and a missing string or row is reported in the same run.
    for (const std::string& key : keys) {
        EXPECT_TRUE(UIItemResourceMap::instance().stringExists(key, '|')) << key;
        EXPECT_TRUE(hasEntry(key, true)) << key;
    }
    EXPECT_EQ(pads, "MenuMixerPal|MixerPads_Click MixerPads-List-Datasource");

    // The Window menu shows and hides it.
    const auto bar = ReadMenuBarLayout(shippedLayouts() + "/MainOrvellaMenuBar.xml", error);
    ASSERT_TRUE(bar) << error;
    // Searches all menus and not only one by its title, so the entry may move within the bar. It
    // counts only when key and palette belong to the same item: the right text on an item for
    // another palette is not enough.
    bool listed = false;
    for (const MenuLayout& menu : bar->menus)
        for (const ControlLayout& item : menu.items) listed = listed || (item.key == "Panel|Mixer" && item.palette == "Mixer");
    EXPECT_TRUE(listed);
}

// Shows which mixer controls and menu buttons the reader accepts and which it refuses, then looks
// at the structure of one good menu button. A menu button holds menu elements, so a slider inside
// it is refused with the words used for a menu bar.
TEST_F(LayoutFiles, MixerControlsAndMenuButtonsAndTheirFaults) {
    // The third case is used again after the loop by its place in this table, so new cases belong
    // after it, or the index there has to follow.
    struct Case {
        const char* what;
        const char* body;
        const char* says; // empty: read
    } const cases[] = {
        {"pad", "<mixerpad/>", ""},
        {"swatches", "<mixerswatches source=\"s\" event=\"e\"/>", ""},
        {"menu button", "<menubutton text=\"A|b\"><item key=\"A|c\"/><separator/><submenu title=\"A|d\">"
                        "<list source=\"l\"/></submenu><list source=\"m\"/></menubutton>", ""},
        {"pad with children", "<mixerpad><label text=\"x\"/></mixerpad>", "holds no elements"},
        {"swatches without a source", "<mixerswatches event=\"e\"/>", "needs a \"source\""},
        {"swatches without an event", "<mixerswatches source=\"s\"/>", "needs a \"event\""},
        {"menu button without text", "<menubutton><item key=\"A|c\"/></menubutton>", "needs a \"text\""},
        {"menu button with nothing", "<menubutton text=\"A|b\"/>", "at least one item"},
        {"menu button holding a control", "<menubutton text=\"A|b\"><slider/></menubutton>", "not a menu element"},
        {"list without a source", "<menubutton text=\"A|b\"><list/></menubutton>", "needs a \"source\""},
    };
    ScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.write("m.xml", std::string("<palette name='P'>\n") + c.body + "</palette>");
        std::string error;
        const auto palette = ReadPaletteLayout(path, error);
        if (*c.says == 0) {
            // A good case that is refused ends the whole test, and the cases after it are not run
            // until it is mended.
            ASSERT_TRUE(palette) << error;
            continue;
        }
        EXPECT_FALSE(palette);
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    std::string error;
    // Takes the body of the menu button case above, so the text that was found good in the loop is
    // the one whose layout is checked here.
    const auto menu = ReadPaletteLayout(folder.write("k.xml", std::string("<palette name='P'>") + cases[2].body + "</palette>"), error);
    ASSERT_TRUE(menu) << error;
    const ControlLayout& button = menu->controls.at(0);
    EXPECT_EQ(button.key, "A|b");
    // The item, the separator, the submenu and the list each make one entry, in the order of the
    // file. The list inside the submenu is not among the four; it is the submenu's own child.
    ASSERT_EQ(button.children.size(), 4u);
    EXPECT_EQ(button.children[0].kind, ControlLayout::Kind::Item);
    EXPECT_EQ(button.children[1].kind, ControlLayout::Kind::Separator);
    EXPECT_EQ(button.children[2].kind, ControlLayout::Kind::Submenu);
    EXPECT_EQ(button.children[2].children.at(0).source, "l");
    EXPECT_EQ(button.children[3].kind, ControlLayout::Kind::MenuList);
}

// Folds and rows hold controls, none of them another fold, row or slot; a
// slider whose source a text field of the layout shows (in a fold or a row
// too) has no number of its own; a palette's "keep" names one of its
// controls' sources.
TEST_F(LayoutFiles, FoldsRowsNumbersAndKeptControlsAndTheirFaults) {
    // Folds and rows go one level deep. Another fold, a row or a slot inside them is refused by
    // its name, while a tool gets the general "not a control". The slider of length 2000 is beyond
    // what is allowed; the 160 used further down is within it.
    struct Case {
        const char* what;
        const char* body;
        const char* says; // empty: read
    } const cases[] = {
        {"fold", "<more text=\"A|b\"><slider text=\"A|c\" source=\"s\"/><checkbox text=\"A|d\"/></more>", ""},
        {"row", "<row><radio text=\"A|b\" source=\"t\" value=\"v\"/><slider source=\"s\"/></row>", ""},
        {"fold without text", "<more><slider/></more>", "needs a \"text\""},
        {"empty fold", "<more text=\"A|b\"/>", "at least one control"},
        {"empty row", "<row/>", "at least one control"},
        {"fold in a fold", "<more text=\"A|b\"><more text=\"A|c\"><slider/></more></more>", "holds no <more>"},
        {"row in a fold", "<more text=\"A|b\"><row><slider/></row></more>", "holds no <row>"},
        {"slot in a row", "<row><slot source=\"s\"/></row>", "holds no <slot>"},
        {"tool in a row", "<row><tool key=\"A|b\" tool=\"1\"/></row>", "not a control"},
        {"slider length", "<slider source=\"s\" length=\"2000\"/>", "length"},
    };
    ScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.write("f.xml", std::string("<palette name='P'>\n") + c.body + "</palette>");
        std::string error;
        const auto palette = ReadPaletteLayout(path, error);
        if (*c.says == 0) {
            ASSERT_TRUE(palette) << error;
            continue;
        }
        EXPECT_FALSE(palette);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    std::string error;
    // Five controls, four of them sliders or holders of sliders. "typed" and "also" are shown by
    // text fields that stand after their sliders, the second even in a different container, so
    // whether a slider has its own number can be settled only when the whole palette has been
    // read. "plain" and "folded" have no field and keep their numbers.
    const auto palette = ReadPaletteLayout(
        folder.write("n.xml", "<palette name='P' keep='plain'>"
                              "<slider source='plain' length='160'/><slider source='typed'/><textfield source='typed'/>"
                              "<more text='A|b'><slider source='folded'/><slider source='also'/></more>"
                              "<row><textfield source='also'/></row></palette>"),
        error);
    ASSERT_TRUE(palette) << error;
    EXPECT_EQ(palette->keep, "plain");
    const std::vector<ControlLayout>& controls = palette->controls;
    // The fold and the row count as one control each, whatever they hold: two sliders, one text
    // field, the fold and the row make five.
    ASSERT_EQ(controls.size(), 5u);
    EXPECT_TRUE(controls[0].number);
    EXPECT_EQ(controls[0].length, 160);
    EXPECT_FALSE(controls[1].number) << "its field shows it";
    ASSERT_EQ(controls[3].kind, ControlLayout::Kind::Fold);
    ASSERT_EQ(controls[3].children.size(), 2u);
    EXPECT_TRUE(controls[3].children[0].number);
    EXPECT_FALSE(controls[3].children[1].number) << "the row's field shows it";
    EXPECT_EQ(controls[4].kind, ControlLayout::Kind::Row);
    // A kept control the palette does not have.
    EXPECT_FALSE(ReadPaletteLayout(folder.write("k.xml", "<palette name='P' keep='none'><slider source='s'/></palette>"),
                                   error));
    // The palette has one slider, of source "s", so "none" names nothing in it. The message is
    // searched for its own words, to tell this refusal from one for another fault.
    EXPECT_NE(error.find("keep in view"), std::string::npos) << error;
    // A dialog's rows read the same way.
    const auto dialog =
        ReadDialogLayout(folder.write("d.xml", "<dialog name='D'><row><slider source='s' min='0' "
                                               "max='9'/><textfield source='s'/></row></dialog>"),
                         error);
    // The slider in this dialog gives both its ends because its source is not declared in this
    // test; without them the dialog would be refused for that reason and the number would not be
    // reached.
    ASSERT_TRUE(dialog) << error;
    EXPECT_FALSE(dialog->controls.at(0).children.at(0).number);
}

// A dialog's slider without "min" and "max" shows the ends, in the steps,
// that the declared slider of its source gives, or in steps of the file's
// own scale; one end of its own keeps the file's ends; one in degrees takes
// the declared ends as the degrees it shows. A slider of no declared source,
// of none at all, or over 16.16 is refused, naming the file and the source.
// A palette's slider keeps 0 to 100.
TEST_F(LayoutFiles, ADialogsSliderWithoutEndsShowsItsDeclaredSources) {
    // Nothing below uses this object by name, but it has to be made before the files are read and
    // live through the test: the declared sources, such as "declared-amount", are there through
    // it.
    const DeclaredEnds declared;
    // "declared-amount" goes to 250 in steps of 1/100, which is 2.5. Read with the file's scale of
    // 10 the same end is 25. With max='50' alone the declared ends are dropped altogether, and the
    // slider has the plain 0 as its least and a scale of 1. "declared-offset" runs from -10 to 10
    // in tenths, in a group and a row as well as on its own.
    struct Case {
        const char* body;
        int least, most, scale;
        const char* says; // empty: read
    } const cases[] = {
        {"<slider source='declared-amount'/>", 0, 250, 100, ""},
        {"<slider source='declared-offset' percent='true'/>", -10, 10, 10, ""},
        {"<slider source='declared-amount' scale='10'/>", 0, 25, 10, ""},
        {"<slider source='declared-amount' min='5' max='50'/>", 5, 50, 1, ""},
        {"<slider source='declared-amount' max='50'/>", 0, 50, 1, ""},
        {"<group><row><slider source='declared-offset'/></row></group>", -10, 10, 10, ""},
        {"<slider source='undeclared'/>", 0, 0, 0,
         "the <slider> of \"undeclared\" has no \"min\" and \"max\""},
        {"<slider text='A|b'/>", 0, 0, 0, "needs the \"source\" of a declared slider"},
        {"<group><slider source='undeclared'/></group>", 0, 0, 0, "\"undeclared\""},
        {"<slider source='declared-slope' degrees='true'/>", -89, 89, 1, ""},
        {"<slider source='declared-offset' degrees='true'/>", -10, 10, 10, ""},
        {"<slider source='declared-offset' fixed='true'/>", 0, 0, 0,
         "gives its own \"min\" and \"max\""},
    };
    ScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        std::string error;
        const auto dialog = ReadDialogLayout(
            folder.write("ends.xml", std::string("<dialog name='D'>") + c.body + "</dialog>"),
            error);
        // A refused dialog has no slider to look at, so the case ends after the message. The
        // message must name the file besides the fault.
        if (*c.says != 0) {
            EXPECT_FALSE(dialog);
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
            EXPECT_NE(error.find("ends.xml"), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(dialog) << error;
        // Goes down through the first child until a control has none, since in some cases the
        // slider stands in a group and a row. For a bare slider the loop does not run. The pointer
        // aims into the dialog's own lists and is valid while the dialog lives.
        const ControlLayout* slider = &dialog->controls.at(0);
        while (!slider->children.empty())
            slider = &slider->children.at(0);
        ASSERT_EQ(slider->kind, ControlLayout::Kind::Slider);
        EXPECT_EQ(slider->minimum, c.least);
        EXPECT_EQ(slider->maximum, c.most);
        EXPECT_EQ(slider->scale, c.scale);
    }
    std::string error;
    // Read while the declared sources still exist, so the plain ends 0 and 100 and the scale 1
    // show that a palette does not use them, though the same slider in a dialog would get 0 to 250
    // in hundredths. The text field likewise stays at -1, without declared decimals.
    const auto palette = ReadPaletteLayout(
        folder.write("p.xml", "<palette name='P'><slider source='declared-amount'/>"
                              "<textfield source='declared-amount'/></palette>"),
        error);
    ASSERT_TRUE(palette) << error;
    EXPECT_EQ(palette->controls.at(0).minimum, 0);
    EXPECT_EQ(palette->controls.at(0).maximum, 100);
    EXPECT_EQ(palette->controls.at(0).scale, 1);
    EXPECT_EQ(palette->controls.at(1).decimals, -1);
}

// A dialog's plain line over a declared slider's source shows its declared
// decimals where the file gives none; the file's own, a line in degrees or
// 16.16, and a line over another source keep theirs.
TEST_F(LayoutFiles, ADialogsLineOverADeclaredSliderShowsItsDecimals) {
    // Has to exist while the dialogs are read; the first three cases get their decimals from the
    // sliders declared through it.
    const DeclaredEnds declared;
    // The expected numbers agree with the sliders' steps: hundredths for "declared-amount" give 2
    // decimals, tenths for "declared-offset" give 1. A value of -1 means that the line has no
    // decimals set, which is what a line in degrees, one in 16.16 and one over an undeclared
    // source keep.
    struct Case {
        const char* body;
        int decimals;
    } const cases[] = {
        {"<textfield source='declared-amount'/>", 2},
        {"<textfield source='declared-offset'/>", 1},
        {"<row><textfield source='declared-offset'/></row>", 1},
        {"<textfield source='declared-amount' decimals='4'/>", 4},
        {"<textfield source='declared-amount' degrees='true'/>", -1},
        {"<textfield source='declared-amount' fixed='true'/>", -1},
        {"<textfield source='undeclared'/>", -1},
    };
    ScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        std::string error;
        const auto dialog = ReadDialogLayout(
            folder.write("line.xml", std::string("<dialog name='D'>") + c.body + "</dialog>"),
            error);
        ASSERT_TRUE(dialog) << error;
        const ControlLayout* line = &dialog->controls.at(0);
        // One case puts the line into a row, and here a single step down is enough to reach it.
        if (!line->children.empty()) line = &line->children.at(0);
        ASSERT_EQ(line->kind, ControlLayout::Kind::TextField);
        EXPECT_EQ(line->decimals, c.decimals);
    }
}

// First the rules of the tree control, then the shipped dialogs for editing a script. A tree needs
// a source to fill it, may do without an event and takes no elements of its own.
TEST_F(LayoutFiles, TreesAndTheScriptEditingDialogs) {
    struct Case {
        const char* what;
        const char* body;
        const char* says; // empty: read
    } const cases[] = {
        {"tree", "<tree source=\"s\" event=\"e\"/>", ""},
        {"tree without an event", "<tree source=\"s\"/>", ""},
        {"tree without a source", "<tree event=\"e\"/>", "needs a \"source\""},
        {"tree with children", "<tree source=\"s\"><label text=\"x\"/></tree>", "holds no elements"},
    };
    ScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.write("t.xml", std::string("<dialog name='D'>\n") + c.body + "</dialog>");
        std::string error;
        const auto dialog = ReadDialogLayout(path, error);
        if (*c.says == 0) {
            ASSERT_TRUE(dialog) << error;
            // Being read is not enough: the control must have come out as a tree and not as some
            // other kind that accepts the same attributes.
            EXPECT_EQ(dialog->controls.at(0).kind, ControlLayout::Kind::Tree);
            continue;
        }
        EXPECT_FALSE(dialog);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // The steps dialog shows its tree and raises its event; the value dialogs
    // it opens are shipped too, each over the sources its editor makes.
    std::string error;
    const auto steps = ReadDialogLayout(shippedLayouts() + "/Dialogs/Libraries/Edit Script.xml", error);
    ASSERT_TRUE(steps) << error;
    // The name includes the folder, so it is the path of the file below Dialogs without its
    // extension. Moving the file means changing the name in it as well.
    EXPECT_EQ(steps->name, "Libraries/Edit Script");
    const auto tree = std::find_if(steps->controls.begin(), steps->controls.end(),
                                   [](const ControlLayout& c) { return c.kind == ControlLayout::Kind::Tree; });
    ASSERT_NE(tree, steps->controls.end());
    EXPECT_EQ(tree->source, "current-script-steps");
    EXPECT_EQ(tree->event, "onEditScriptItem");
    // Pairs of a dialog's name and a source that one of its controls must show. The name serves
    // twice, for the path of the file and for the name written in it. The two number dialogs
    // differ in their layout but share one source.
    const std::pair<const char*, const char*> values[] = {{"Dialog Set Number", "Dlg-Set-Number-Value"},
                                                          {"Dialog Set Number HelpMSG", "Dlg-Set-Number-Value"},
                                                          {"Dialog Check Box", "dialog-check-box-value"},
                                                          {"Dialog Set Pixel", "Dlg-Set-Pixel-Red"},
                                                          {"Mask Edit Box", "mask-edit-string"}};
    for (const auto& value : values) {
        const std::string name = value.first, source = value.second;
        const auto dialog = ReadDialogLayout(shippedLayouts() + "/Dialogs/" + name + ".xml", error);
        ASSERT_TRUE(dialog) << error;
        EXPECT_EQ(dialog->name, name);
        // One control of that source is enough, wherever it stands among the dialog's own
        // controls; what else the dialog holds is not checked.
        EXPECT_TRUE(std::any_of(dialog->controls.begin(), dialog->controls.end(),
                                [&](const ControlLayout& c) { return c.source == source; }))
            << name;
    }
}

namespace placed {

// The keys of a submenu's items, in order ("-" a separator).
std::vector<std::string> Keys(const std::vector<ControlLayout>& items) {
    // Goes through one level only: a submenu adds its title and not its items, so the place of a
    // submenu among its neighbours can be compared without its content.
    std::vector<std::string> keys;
    for (const ControlLayout& c : items) keys.push_back(c.kind == ControlLayout::Kind::Separator ? "-" : c.key);
    return keys;
}

// Finds a submenu by its title at any depth. Each submenu is compared before its children are
// searched, and the first match in the order of the file is returned, or null when there is none.
// The pointer aims into the given list, so the layout must outlive it.
const ControlLayout* Submenu(const std::vector<ControlLayout>& items, const std::string& title) {
    for (const ControlLayout& c : items) {
        if (c.kind != ControlLayout::Kind::Submenu) continue;
        if (c.key == title) return &c;
        if (const ControlLayout* inner = Submenu(c.children, title)) return inner;
    }
    return nullptr;
}

// Does nothing when it runs. Its address is what counts: the test attaches it and later recognises
// it as the handler of the row.
void Ran(const CMDParams&) {}

// Makes a command row without a number of its own whose handler is the one for commands that are
// not available. Such a row exists in the table but does not count as available until a handler is
// attached.
UIITEM_DATA Row(const char* key) { return {key, kNoCommandNumber, &CMDNotAvailable, &CMDGenericUpdate}; }

} // namespace placed

// Items a higher library adds sit in every menu bar holding their submenu,
// however deep: after the item they follow (an added one too, whenever it
// was added), first in their order when they follow none, last when the
// submenu lacks the one they follow; an item the file holds already stays
// where the file puts it. Each brings its command row.
TEST_F(LayoutFiles, AddedItemsSitInTheirSubmenuAfterTheItemTheyFollow) {
    namespace C = Zantiq::Orvella::Commands;
    // The three texts are the submenu's title, the item's key and the key it follows. The items
    // are added before a bar is read, because their places are settled when the file is read. The
    // keys have a category of their own, so they do not meet those of the shipped menus.
    ASSERT_TRUE(C::add_menu_item(placed::Row("PlacedTest|After_A"), {"PlacedTest|Inner", "PlacedTest|After_A", "PlacedTest|A"}));
    // A row attached to before more rows come keeps what it was given.
    ASSERT_TRUE(attach_command("PlacedTest|After_A", &placed::Ran, nullptr));
    ASSERT_TRUE(C::add_menu_item(placed::Row("PlacedTest|First"), {"PlacedTest|Inner", "PlacedTest|First", ""}));
    ASSERT_TRUE(C::add_menu_item(placed::Row("PlacedTest|Second"), {"PlacedTest|Inner", "PlacedTest|Second", ""}));
    // One that follows an item added after it.
    ASSERT_TRUE(C::add_menu_item(placed::Row("PlacedTest|After_Later"), {"PlacedTest|Inner", "PlacedTest|After_Later", "PlacedTest|Later"}));
    // The item before this one follows "Later", which is added only now. Placing in the order of
    // adding would not find it and would put "After_Later" at the end as if its neighbour were
    // missing.
    ASSERT_TRUE(C::add_menu_item(placed::Row("PlacedTest|Later"), {"PlacedTest|Inner", "PlacedTest|Later", "PlacedTest|B"}));
    ASSERT_TRUE(C::add_menu_item(placed::Row("PlacedTest|After_Gone"), {"PlacedTest|Inner", "PlacedTest|After_Gone", "PlacedTest|Gone"}));
    ASSERT_TRUE(C::add_menu_item(placed::Row("PlacedTest|Held"), {"PlacedTest|Inner", "PlacedTest|Held", "PlacedTest|A"}));
    // The item it follows is itself a submenu, named by its title, and the entry goes into the
    // outer submenu and not into the one it stands behind.
    ASSERT_TRUE(C::add_menu_item(placed::Row("PlacedTest|Outer_Item"), {"PlacedTest|Outer", "PlacedTest|Outer_Item", "PlacedTest|Inner"}));
    EXPECT_TRUE(hasEntry("PlacedTest|Outer_Item", true));
    // Six more rows were added after the handler was attached to this one, so the table has grown
    // in between and must have carried the handler along.
    EXPECT_EQ(get_handler("PlacedTest|After_A"), &placed::Ran);
    EXPECT_TRUE(command_available("PlacedTest|After_A"));
    // This row still has the handler it was made with, which marks a command as not available,
    // while the attached one above counts as available.
    EXPECT_FALSE(command_available("PlacedTest|First"));

    ScratchFolder folder;
    const std::string path = folder.write(
        "bar.xml", "<menubar name=\"M\"><menu title=\"T\"><item key=\"PlacedTest|Top\"/>"
                   "<submenu title=\"PlacedTest|Outer\"><submenu title=\"PlacedTest|Inner\">"
                   "<item key=\"PlacedTest|A\"/><separator/><item key=\"PlacedTest|Held\"/>"
                   "<item key=\"PlacedTest|B\"/></submenu><item key=\"PlacedTest|C\"/></submenu>"
                   "</menu></menubar>");
    std::string error;
    const auto bar = ReadMenuBarLayout(path, error);
    ASSERT_TRUE(bar) << error;
    const std::vector<ControlLayout>& top = bar->menus.at(0).items;
    // The menu itself gets nothing, since no item was added under its title.
    EXPECT_EQ(placed::Keys(top), (std::vector<std::string>{"PlacedTest|Top", "PlacedTest|Outer"}));
    const ControlLayout* outer = placed::Submenu(top, "PlacedTest|Outer");
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(placed::Keys(outer->children),
              (std::vector<std::string>{"PlacedTest|Inner", "PlacedTest|Outer_Item", "PlacedTest|C"}));
    const ControlLayout* inner = placed::Submenu(top, "PlacedTest|Inner");
    ASSERT_NE(inner, nullptr);
    // The file holds A, a separator, Held and B. First and Second come to the front in the order
    // they were added, After_A goes behind A, Later behind B and After_Later behind Later. Gone is
    // not there, so After_Gone is last. Held was added as following A, but the file has it
    // already, so it appears once and stays behind the separator.
    EXPECT_EQ(placed::Keys(inner->children),
              (std::vector<std::string>{"PlacedTest|First", "PlacedTest|Second", "PlacedTest|A",
                                        "PlacedTest|After_A", "-", "PlacedTest|Held", "PlacedTest|B",
                                        "PlacedTest|Later", "PlacedTest|After_Later", "PlacedTest|After_Gone"}));
    // Place 3 is After_A. An added entry has to be an ordinary item, so that whatever handles the
    // file's own items handles it too.
    EXPECT_EQ(inner->children.at(3).kind, ControlLayout::Kind::Item);

    // A bar without the submenu is as its file says.
    const std::string plain = folder.write("plain.xml", "<menubar name=\"M\"><menu title=\"T\"><submenu "
                                                        "title=\"PlacedTest|Other\"><item key=\"PlacedTest|A\"/>"
                                                        "</submenu></menu></menubar>");
    // This bar holds item A, which After_A follows, but in a submenu of another title. The submenu
    // decides where an added item goes, so nothing is put in here.
    const auto other = ReadMenuBarLayout(plain, error);
    ASSERT_TRUE(other) << error;
    EXPECT_EQ(placed::Keys(other->menus.at(0).items.at(0).children), (std::vector<std::string>{"PlacedTest|A"}));
}

// Items added to a menu of the bar itself sit among its own items as they
// sit in a submenu: first when they follow none, after the item or submenu
// they follow, last when the menu lacks it; a menu of another title keeps
// what its file holds.
TEST_F(LayoutFiles, AddedItemsSitInAMenuOfTheBarItself) {
    namespace C = Zantiq::Orvella::Commands;
    // The title of a menu in the bar takes the place of a submenu's title. It differs from the
    // titles used in the test before, so items added there do not turn up in this menu.
    const char* menu = "PlacedTest|Bar_Menu";
    ASSERT_TRUE(
        C::add_menu_item(placed::Row("PlacedTest|Bar_First"), {menu, "PlacedTest|Bar_First", ""}));
    ASSERT_TRUE(C::add_menu_item(placed::Row("PlacedTest|Bar_After_Sub"),
                                 {menu, "PlacedTest|Bar_After_Sub", "PlacedTest|Bar_Sub"}));
    ASSERT_TRUE(C::add_menu_item(placed::Row("PlacedTest|Bar_After_X"),
                                 {menu, "PlacedTest|Bar_After_X", "PlacedTest|Bar_X"}));
    ASSERT_TRUE(C::add_menu_item(placed::Row("PlacedTest|Bar_After_Gone"),
                                 {menu, "PlacedTest|Bar_After_Gone", "PlacedTest|Bar_Gone"}));

    ScratchFolder folder;
    const std::string path = folder.write(
        "bar.xml",
        "<menubar name=\"M\"><menu title=\"PlacedTest|Bar_Menu\"><item key=\"PlacedTest|Bar_X\"/>"
        "<separator/><submenu title=\"PlacedTest|Bar_Sub\"><item "
        "key=\"PlacedTest|Bar_Y\"/></submenu>"
        "<item key=\"PlacedTest|Bar_Z\"/></menu>"
        "<menu title=\"PlacedTest|Bar_Other\"><item key=\"PlacedTest|Bar_X\"/></menu></menubar>");
    std::string error;
    const auto bar = ReadMenuBarLayout(path, error);
    ASSERT_TRUE(bar) << error;
    ASSERT_EQ(bar->menus.size(), 2u);
    // The file holds X, a separator, the submenu and Z. After_X and After_Sub were added in the
    // other order, but each goes to the item it follows. Behind the submenu means after it in the
    // same menu; After_Gone, whose neighbour is missing, comes after Z.
    EXPECT_EQ(placed::Keys(bar->menus[0].items),
              (std::vector<std::string>{"PlacedTest|Bar_First", "PlacedTest|Bar_X",
                                        "PlacedTest|Bar_After_X", "-", "PlacedTest|Bar_Sub",
                                        "PlacedTest|Bar_After_Sub", "PlacedTest|Bar_Z",
                                        "PlacedTest|Bar_After_Gone"}));
    // With the two items put in ahead of it, the submenu has moved from place 2 to place 4. Its
    // own content is as the file has it.
    EXPECT_EQ(placed::Keys(bar->menus[0].items.at(4).children),
              (std::vector<std::string>{"PlacedTest|Bar_Y"}));
    // This menu has an X as well, the key After_X follows, and still gets nothing, because its
    // title is not the one the items were added to.
    EXPECT_EQ(placed::Keys(bar->menus[1].items), (std::vector<std::string>{"PlacedTest|Bar_X"}));
}

// An item comes with its own command row: a key the table holds already, an
// item without a submenu or whose row has another key adds nothing.
TEST_F(LayoutFiles, AnAddedItemNeedsItsOwnNewRow) {
    namespace C = Zantiq::Orvella::Commands;
    // The counts are taken before and after instead of being compared with fixed numbers, since
    // other tests of the same program may have added items and rows already.
    const size_t items = C::added_menu_items().size();
    size_t rows = 0;
    (void)command_table_rows(&rows);
    struct Case {
        const char* what;
        UIITEM_DATA row;
        C::AddedMenuItem item;
    };
    // Each case breaks one of the conditions: the key must be new to the table, the item must name
    // a submenu, and the row and the item must have the same key, which may not be missing.
    const Case cases[] = {
        {"a key the table holds", placed::Row("MenuFile|Save"), {"PlacedTest|Inner", "MenuFile|Save", ""}},
        {"no submenu", placed::Row("PlacedTest|Nowhere"), {"", "PlacedTest|Nowhere", ""}},
        {"another row's key", placed::Row("PlacedTest|Row"), {"PlacedTest|Inner", "PlacedTest|Item", ""}},
        {"no key", placed::Row(""), {"PlacedTest|Inner", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(C::add_menu_item(c.row, c.item));
    }
    size_t after = 0;
    (void)command_table_rows(&after);
    // A refusal must leave both sides alone. A row without its item would be a command that no
    // menu shows, and an item without its row an entry with no command behind it, so the table and
    // the list of added items are both counted.
    EXPECT_EQ(after, rows);
    EXPECT_EQ(C::added_menu_items().size(), items);
    // Asks for the key itself besides the count, as this case had a new key and a valid row and
    // failed only for its missing submenu.
    EXPECT_FALSE(hasEntry("PlacedTest|Nowhere", true));
}

} // namespace
