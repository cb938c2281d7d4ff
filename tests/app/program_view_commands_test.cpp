// The view, drawing-aid and help items in the started program without its
// window, run as the socket's command requests run them: their enabled
// state and caption before and after, with a document and without one;
// the Window menu's palette layouts there, and their files' reader.
#include "app/palette_layout_files.h"
#include "app/palette_layouts.h"
#include "commands/command_table.h"
#include "commands/help_links.h"
#include "commands/menu_refresh.h"
#include "databinding/list_data_source.h"
#include "platform/strings/string_conversions.h"
#include "picture/canvas.h"
#include "program_fixture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include "workspace/custom_palettes.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

// The saved palette layout's file, read and written on its own: what it
// writes reads back as the same arrangement, and a file that breaks the
// format is refused whole with a reason, whatever part of it is wrong.
namespace palette_layout_file_test {
namespace {

using Zantiq::Orvella::App::kMaxPaletteLayoutBytes;
using Zantiq::Orvella::App::kMaxPaletteLayoutPlaces;
using Zantiq::Orvella::App::palette_layout_text;
using Zantiq::Orvella::App::read_palette_layout;
using Zantiq::Orvella::Framework::PaletteArrangement;
using Zantiq::Orvella::Framework::PalettePlace;

std::string Places(const std::string& inside) { return "<palettelayout>" + inside + "</palettelayout>"; }

TEST(PaletteLayoutFile, WhatIsWrittenReadsBackTheSame) {
    PaletteArrangement saved;
    saved.panelsShown = false;
    saved.places = {
        {"Toolbox", "left", true, 0, 0, 80, 600, ""},
        {"Layers", "right", true, 0, 0, 260, 300, ""},
        {"Channels \"<&>\"", "right", false, 0, 0, 260, 300, "Layers"},
        {"Mixer", "floating", true, -40, 1200, 240, 180, ""},
    };
    std::string why;
    const auto read = read_palette_layout(palette_layout_text(saved), why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(*read, saved);
    // Nothing but the root: every palette stays, shown as the file says.
    const auto empty = read_palette_layout("<palettelayout/>", why);
    ASSERT_TRUE(empty) << why;
    EXPECT_TRUE(empty->places.empty());
    EXPECT_TRUE(empty->panelsShown);
}

TEST(PaletteLayoutFile, ABrokenFileIsRefusedWithItsReason) {
    std::string manyPlaces;
    for (size_t i = 0; i <= kMaxPaletteLayoutPlaces; ++i) manyPlaces += "<place palette=\"P" + std::to_string(i) + "\"/>";
    const struct Case {
        std::string text;
        const char* reason; // a part of the reason given
    } cases[] = {
        {"", "not well-formed"},
        {"<palettelayout><place palette=\"A\">", "not well-formed"},
        {"<layouts/>", "not <palettelayout>"},
        {Places("<item palette=\"A\"/>"), "not a <place>"},
        {Places("<place area=\"left\"/>"), "names no palette"},
        {Places("<place palette=\"" + std::string(256, 'n') + "\"/>"), "longer than 255"},
        {Places("<place palette=\"A\" area=\"middle\"/>"), "\"middle\""},
        {Places("<place palette=\"A\" visible=\"yes\"/>"), "not true or false"},
        {"<palettelayout panels=\"1\"/>", "not true or false"},
        {Places("<place palette=\"A\" x=\"100001\"/>"), "\"x\" of \"A\""},
        {Places("<place palette=\"A\" y=\"-100001\"/>"), "\"y\" of \"A\""},
        {Places("<place palette=\"A\" width=\"-1\"/>"), "\"width\" of \"A\""},
        {Places("<place palette=\"A\" height=\"12px\"/>"), "\"height\" of \"A\""},
        {Places("<place palette=\"A\" x=\"\"/>"), "\"x\" of \"A\""},
        {Places("<place palette=\"A\"/><place palette=\"A\"/>"), "placed twice"},
        {Places("<place palette=\"B\" tab=\"A\"/><place palette=\"A\"/>"), "not placed before it"},
        {Places(manyPlaces), "more than 1024"},
        {Places(std::string(kMaxPaletteLayoutBytes, ' ')), "larger than"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(read_palette_layout(c.text, why)) << c.text.substr(0, 80);
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.text.substr(0, 80) << ": " << why;
    }
}

} // namespace
} // namespace palette_layout_file_test

namespace program_view_commands_test {

using Zantiq::Orvella::Commands::ILinkOpener;
using Zantiq::Orvella::Commands::LinkOpener;

struct ItemState {
    bool enabled;
    bool checked;
    std::string caption;
};

ItemState StateOf(const std::string& key) {
    menu_update();
    return {is_command_enabled(key, ""), is_command_checked(key, ""), w_to_utf8(get_command_caption(key, ""))};
}

// Records the addresses handed to the browser instead of starting one.
class ViewRecordingLinks : public ILinkOpener {
public:
    bool Reachable(const std::string&) override { return true; }
    bool Open(const std::string& address) override {
        opened.push_back(address);
        return true;
    }
    void Tell(const std::wstring& message) override { told.push_back(w_to_utf8(message)); }
    std::vector<std::string> opened, told;
};

class ProgramViewCommands : public app_test::DocumentProgramTest {
protected:
    std::string Command(const std::string& key) { return shell->handle({"command", key}); }
};

// A toggle with a caption names what choosing it does, and choosing it twice
// puts the document back.
TEST_F(ProgramViewCommands, CaptionTogglesNameTheActionAndTurnBack) {
    struct Case {
        const char* key;
        const char* before;
        const char* after;
    } const cases[] = {
        {"MenuOther|Toggle_Impasto", "Show Impasto", "Hide Impasto"},
        {"MenuNavPal|Display_Impasto", "Show Impasto", "Hide Impasto"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const ItemState before = StateOf(c.key);
        EXPECT_TRUE(before.enabled);
        EXPECT_EQ(before.caption, c.before);
        ASSERT_EQ(Command(c.key), "");
        EXPECT_EQ(StateOf(c.key).caption, c.after);
        ASSERT_EQ(Command(c.key), "");
        EXPECT_EQ(StateOf(c.key).caption, c.before);
    }
}

// Without a document the items that work on one are disabled, keep the
// caption of their first action, and a request for one changes nothing.
TEST_F(ProgramViewCommands, WithoutADocumentTheDocumentItemsAreDisabled) {
    ASSERT_EQ(Command("MenuFile|Close"), "");
    ASSERT_EQ(Picture::canvas::GetCanvasMainBuffer(), nullptr);
    for (const char* key : {"MenuRulers|Show_Rulers", "MenuRulers|Snap_to_Ruler_Ticks", "MenuGrid|Show_Grid",
                            "MenuGrid|Snap_to_Grid", "MenuGuides|Show_Guides", "MenuGuides|Snap_to_Guides",
                            "MenuOther|Toggle_Impasto", "MenuWindow|Zoom_In", "MenuWindow|Zoom_Out",
                            "MenuWindow|Zoom_To_Fit", "MenuWindow|Rotate_90_CW", "MenuWindow|Center_Document",
                            "MenuRulers|Ruler_Options", "MenuWindow|Presentation_Mode"}) {
        SCOPED_TRACE(key);
        const ItemState state = StateOf(key);
        EXPECT_FALSE(state.enabled);
        EXPECT_FALSE(state.checked);
        (void)Command(key);
        EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), nullptr);
    }
    EXPECT_EQ(StateOf("MenuRulers|Show_Rulers").caption, "Show Rulers");
    EXPECT_EQ(StateOf("MenuOther|Toggle_Impasto").caption, "") << "no caption without a document";
}

// The help items hand their pages to the browser: local pages as file
// addresses of the shipped bundle, online ones as web addresses.
TEST_F(ProgramViewCommands, HelpItemsOpenTheirPages) {
    ViewRecordingLinks links;
    orvella_test::ScopedSlot<LinkOpener> linksSlot{&links};
    struct Case {
        const char* key;
        const char* scheme;
    } const cases[] = {
        {"MenuHelp|License", "file://"},       {"MenuHelp|Copyright", "file://"},
        {"MenuHelp|GettingStarted", "https://"}, {"MenuHelp|Tech_Support", "https://"},
        {"MenuHelp|Guidebook", "https://"},    {"MenuHelp|Tutorials", "https://"},
        {"MenuHelp|OrvellaVideos", "https://"}, {"MenuFile|Online_Print_Services", "https://"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        links.opened.clear();
        EXPECT_TRUE(StateOf(c.key).enabled);
        ASSERT_EQ(Command(c.key), "");
        ASSERT_EQ(links.opened.size(), 1u);
        EXPECT_EQ(links.opened[0].rfind(c.scheme, 0), 0u) << links.opened[0];
        EXPECT_EQ(links.opened[0].find_first_of(" <>"), std::string::npos) << links.opened[0];
    }
    EXPECT_TRUE(links.told.empty()) << links.told.front();
}

// The info panel's modes check one item each; the items of the interface
// around the documents wait for a window (none here), and Delete Layout for
// a layout of the user's, each plainly.
TEST_F(ProgramViewCommands, InfoModesAndTheWindowItemsWithoutAWindow) {
    const char* const colour[] = {"MenuInfoRGB|Actual_Values", "MenuInfoRGB|Percentage", "MenuInfoRGB|Hexadecimal"};
    const char* const preview[] = {"MenuInfoPal|Canvas_Preview", "MenuInfoPal|Page_Layout_Preview"};
    for (const char* chosen : {"MenuInfoRGB|Percentage", "MenuInfoRGB|Hexadecimal", "MenuInfoRGB|Actual_Values"}) {
        ASSERT_EQ(Command(chosen), "");
        for (const char* key : colour) EXPECT_EQ(StateOf(key).checked, std::string(key) == chosen) << chosen;
    }
    for (const char* chosen : {"MenuInfoPal|Page_Layout_Preview", "MenuInfoPal|Canvas_Preview"}) {
        ASSERT_EQ(Command(chosen), "");
        for (const char* key : preview) EXPECT_EQ(StateOf(key).checked, std::string(key) == chosen) << chosen;
    }

    const ItemState presentation = StateOf("MenuWindow|Presentation_Mode");
    EXPECT_TRUE(presentation.enabled);
    EXPECT_FALSE(presentation.checked) << "no window fills the screen";
    const ItemState ui = StateOf("MenuWindow|Hide_Application_UI");
    EXPECT_FALSE(ui.enabled) << "no interface to hide";
    EXPECT_EQ(ui.caption, "Hide Application UI");
    EXPECT_EQ(Command("MenuWindow|Hide_Application_UI"), "the command MenuWindow|Hide_Application_UI did not run");
    EXPECT_FALSE(StateOf("MenuWindow|Delete_Layout").enabled);
    EXPECT_EQ(Command("MenuWindow|Delete_Layout"), "the command MenuWindow|Delete_Layout did not run");
    for (const char* wheel : {"MenuOther|ShowHide_TemporalColors", "MenuOther|ShowHide_CenteredTempCol"}) {
        EXPECT_TRUE(command_available(wheel)) << wheel;
        EXPECT_FALSE(StateOf(wheel).enabled) << wheel << ": no window holds the wheel";
    }
    EXPECT_TRUE(command_available("MenuRulers|Ruler_Options"));
    EXPECT_TRUE(StateOf("MenuRulers|Ruler_Options").enabled);

    // The navigator's frame item stays enabled while a long operation holds
    // the menus.
    modal_menu_state(true);
    EXPECT_TRUE(StateOf("NavPalChk|Navigator_Frame").enabled);
    EXPECT_FALSE(StateOf("MenuInfoRGB|Percentage").enabled);
    modal_menu_state(false);
}

// Requests the socket sends are checked before anything runs.
TEST_F(ProgramViewCommands, UnknownItemsAreRefusedByName) {
    for (const std::string& key : {std::string("MenuWindow|No_Such_Item"), std::string(5000, 'x'), std::string()}) {
        EXPECT_NE(Command(key), "") << key.substr(0, 40);
    }
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), doc);
}

// The Window menu's palette layouts in the started program without its
// window (it has no stock layouts): the user's layouts of the workspace's
// folder are listed in key order; a quick-switch pick remembers one, and
// Quick Switch goes to the remembered side's layout; a damaged layout file
// is refused with a message and left as it was; a list pick run by name,
// and Save and Delete with nobody to answer, change nothing.
TEST_F(ProgramViewCommands, PaletteLayoutsAreListedQuickSwitchedAndKeptSafe) {
    namespace App = Zantiq::Orvella::App;
    using Zantiq::Orvella::Commands::LayoutDef;
    const std::string folder = App::PaletteLayouts().folder();
    ASSERT_FALSE(folder.empty());
    std::filesystem::create_directories(folder);
    const std::string broken = "<palettelayout><place palette=\"Layers\" area=\"middle\"/></palettelayout>";
    const std::pair<const char*, std::string> files[] = {
        {"b.xml", "<palettelayout/>"}, {"A.xml", "<palettelayout panels=\"false\"/>"},
        {"Broken.xml", broken}, {"notes.txt", "not a layout"}};
    for (const auto& [name, text] : files) std::ofstream(folder + name) << text;
    const auto read = [&](const char* name) {
        std::ifstream in(folder + name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    App::rebuild_palette_layout_menu();
    const auto entries = [](const Zantiq::Orvella::DataBinding::ListDataSource<short>& list) {
        std::vector<std::string> shown;
        for (unsigned long i = 0; i < list.count(); ++i) shown.push_back(w_to_utf8(list.getValueAtIndex(i)));
        return shown;
    };
    // Wide-character order of the keys: "A.xml", "Broken.xml", "b.xml".
    const std::vector<std::string> listed{"A", "Broken", "b"};
    EXPECT_EQ(entries(App::LayoutsList()), listed);
    EXPECT_EQ(entries(App::TabletSwitchList()), listed);
    for (const char* key : {"MenuWindow|Save_Layout", "MenuWindow|Delete_Layout", "MenuWindow|QuickSwitch_Toggle",
                            "MenuWindow|Layout_Click", "MenuWindow|QuickSwitch_Tablet_Click",
                            "MenuWindow|QuickSwitch_Workst_Click"})
        EXPECT_TRUE(command_available(key)) << key;
    EXPECT_TRUE(StateOf("MenuWindow|Delete_Layout").enabled) << "the user has layouts";

    // A pick in the tablet submenu remembers that layout and arranges the
    // palettes by it at once: the tablet side is the current one.
    reporter.lines.clear();
    ASSERT_TRUE(App::TabletSwitchList().setSelectedIndex(0));
    EXPECT_EQ(App::getTabletDataSource()->getValue(), (LayoutDef{false, L"A.xml"}));
    EXPECT_TRUE(App::in_tablet_layout());
    EXPECT_TRUE(reporter.lines.empty()) << reporter.lines.front();
    // Switch Layout goes to the workstation's layout, not in this program:
    // only the side changes.
    EXPECT_EQ(Command("MenuWindow|QuickSwitch_Toggle"), "");
    EXPECT_FALSE(App::in_tablet_layout());
    // A custom palette of the user's, moved and hidden, outlasts every switch.
    using Zantiq::Orvella::Workspace::CustomPalettes;
    CustomPalettes& custom = CustomPalettes::instance();
    auto* kept = custom.Create(Zantiq::Orvella::Workspace::PaletteRect{300, 200, 210, 70}, 11, L"Kept");
    ASSERT_NE(custom.AddMenuCommand(kept, new Zantiq::Orvella::Commands::CCmdMenuCmd("MenuEdit|Undo")), nullptr);
    custom.togglePalette(custom.palettes().size() - 1);
    const auto expectKept = [&](const char* when) {
        const auto* palette = custom.paletteById(11);
        ASSERT_NE(palette, nullptr) << when;
        EXPECT_EQ(palette->title, L"Kept") << when;
        EXPECT_EQ(palette->items.size(), 1u) << when;
        EXPECT_EQ((std::array<int, 4>{palette->bounds.x, palette->bounds.y, palette->bounds.width,
                                      palette->bounds.height}),
                  (std::array<int, 4>{300, 200, 210, 70}))
            << when;
        EXPECT_FALSE(palette->visible) << when;
    };
    reporter.lines.clear();
    EXPECT_EQ(Command("MenuWindow|QuickSwitch_Toggle"), "");
    EXPECT_TRUE(App::in_tablet_layout());
    EXPECT_TRUE(reporter.lines.empty()) << reporter.lines.front();
    expectKept("after a switch");
    EXPECT_GT(std::filesystem::file_size(w_to_utf8(CustomPalettes::GetDefaultFileName())), 0u);
    // The workstation's stock layout is not in this program: only the side changes.
    EXPECT_EQ(Command("MenuWindow|QuickSwitch_Toggle"), "");
    EXPECT_FALSE(App::in_tablet_layout());
    // After a rebuild the submenu marks the remembered layout again.
    App::rebuild_palette_layout_menu();
    EXPECT_EQ(App::TabletSwitchList().getSelectedIndex(), 0u);

    // A broken layout picked is told and not applied; so is it at the switch.
    reporter.lines.clear();
    ASSERT_TRUE(App::TabletSwitchList().setSelectedIndex(1));
    EXPECT_TRUE(App::in_tablet_layout());
    ASSERT_FALSE(reporter.lines.empty());
    EXPECT_NE(reporter.lines.back().find("\"Broken.xml\" was not applied"), std::string::npos) << reporter.lines.back();
    reporter.lines.clear();
    EXPECT_EQ(Command("MenuWindow|QuickSwitch_Toggle"), "");
    EXPECT_EQ(Command("MenuWindow|QuickSwitch_Toggle"), "");
    EXPECT_TRUE(App::in_tablet_layout());
    ASSERT_FALSE(reporter.lines.empty());
    EXPECT_NE(reporter.lines.back().find("\"Broken.xml\" was not applied"), std::string::npos) << reporter.lines.back();
    EXPECT_EQ(read("Broken.xml"), broken);
    expectKept("after a layout that was not applied");
    custom.DeleteCustomPalette(custom.paletteById(11));

    // Run by name, a pick has no menu entry: nothing is chosen.
    EXPECT_EQ(Command("MenuWindow|Layout_Click"), "");
    EXPECT_EQ(Command("MenuWindow|QuickSwitch_Workst_Click"), "");
    EXPECT_EQ(App::WorkstationSwitchList().getSelectedIndex(), Zantiq::Orvella::DataBinding::NoSelection);
    // Nobody answers the name and delete dialogs: no file comes or goes.
    EXPECT_EQ(Command("MenuWindow|Save_Layout"), "");
    EXPECT_EQ(Command("MenuWindow|Delete_Layout"), "");
    EXPECT_EQ(App::PaletteLayouts().userLayouts().size(), 3u);

    for (const auto& [name, text] : files) std::filesystem::remove(folder + name);
    App::getTabletDataSource()->setValue(LayoutDef{true, L"Tablet.xml"}, nullptr);
    App::rebuild_palette_layout_menu();
}

} // namespace program_view_commands_test
