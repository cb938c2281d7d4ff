// The view commands of the Window menu, help and online links, and the update
// rules of the script, stroke, colour, info and drawing-aid items.
#include "commands/help_links.h"
#include "commands/menu_gantry.h"
#include "commands/menu_more_rules.h"
#include "commands/panel_commands.h"
#include "databinding/data_source.h"
#include "commands/view_commands.h"
#include "document/doc_window.h"
#include "document/edit_area.h"
#include "document/edit_commands.h"
#include "document/zoom.h"
#include "menu_fixture.h"
#include "platform/core/platform_utilities.h"
#include "script/auto_playback.h"
#include "script/recorded_stroke.h"
#include "script/recording.h"
#include "support/scratch_script_store.h"
#include "script/session_channel.h"

#include <cctype>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <sys/stat.h>

namespace Picture = Zantiq::Orvella::Picture;

namespace {

using namespace Zantiq::Orvella::Commands;
using Zantiq::Orvella::Document::DocWindow;
using Zantiq::Orvella::Document::EditArea;
using orvella_test::MenuTest;
using orvella_test::ScopedEnv;
using orvella_test::ScopedSlot;
using orvella_test::ScratchFolder;

constexpr double kPi = std::numbers::pi;

// ---- quarter turns and document order

TEST(ViewCommands, QuarterTurnsMoveToTheNextRightAngle) {
    // Angles are given in degrees and converted below. Counter-clockwise is positive, so 45
    // clockwise gives 0 and 0 clockwise gives -90. A view just short of a right angle counts as
    // already there: 89.5 goes on to 180, while 89.0 still stops at 90. Results are folded into
    // one turn, so -90 clockwise is expected as 180 rather than -180, and 360 counter-clockwise as
    // 90.
    struct Case {
        double degrees;
        bool clockwise;
        double expected;
    } const cases[] = {
        {0, true, -90}, {45, true, 0}, {90, true, 0}, {0, false, 90},
        {89.5, false, 180}, // within the margin: on to the next one
        {89.0, false, 90},  {-90, true, 180}, {360, false, 90},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(quarter_turn_angle(c.degrees * kPi / 180.0, c.clockwise), c.expected * kPi / 180.0, 1e-9)
            << c.degrees << (c.clockwise ? " clockwise" : " counter-clockwise");
}

TEST(ViewCommands, NextAndPreviousDocumentWrapRound) {
    // These addresses point at no canvas. adjacent_document has to work by comparing pointers
    // alone; reading through one of them would crash the test.
    Picture::canvas* a = reinterpret_cast<Picture::canvas*>(0x10);
    Picture::canvas* b = reinterpret_cast<Picture::canvas*>(0x20);
    Picture::canvas* c = reinterpret_cast<Picture::canvas*>(0x30);
    const std::vector<Picture::canvas*> three{a, b, c};
    EXPECT_EQ(adjacent_document(three, a, true), b);
    EXPECT_EQ(adjacent_document(three, c, true), a);
    EXPECT_EQ(adjacent_document(three, a, false), c);
    EXPECT_EQ(adjacent_document({a}, a, true), nullptr) << "a single document stays";
    EXPECT_EQ(adjacent_document(three, nullptr, true), nullptr);
    EXPECT_EQ(adjacent_document({a, b}, c, true), nullptr) << "a document not in the list";
}

// ---- the view commands on a headless window

class ViewMenuTest : public MenuTest {
protected:
    // The current edit area belongs to the window, so the current pointer is cleared before the
    // window is destroyed. The other order would leave it dangling while the window is torn down.
    // The base fixture goes last.
    void TearDown() override {
        EditArea::SetCurrent(nullptr);
        window.reset();
        MenuTest::TearDown();
    }
    // Takes the height first, then the width, so Open(100, 200) is a landscape picture whose
    // centre is at x 100, y 50. The returned reference lives only as long as the window member: a
    // second call replaces the window and with it the earlier edit area.
    EditArea& Open(int height, int width) {
        Picture::canvas* doc = Document(height, width);
        window = std::make_unique<DocWindow>(Zantiq::Orvella::Platform::Rect{0, 0, 415, 315});
        window->CreateControls(*doc);
        window->resize_window();
        EditArea* area = window->GetEditArea();
        area->set_view_transform_canvas();
        EditArea::SetCurrent(area);
        return *area;
    }
    // The key is passed on both as the command's name and inside the parameters, where a handler
    // can see which item was chosen. The result says whether the command ran, which is not the
    // same as whether it achieved anything.
    bool run(const char* key) { return execute_command(key, CMDParams(0, 0, key, "", key)); }
    std::unique_ptr<DocWindow> window;
};

TEST_F(ViewMenuTest, ViewItemsNeedADocument) {
    for (const char* key : {"MenuWindow|Zoom_In", "MenuWindow|Zoom_Out", "MenuWindow|Zoom_To_Fit",
                            "MenuWindow|Zoom_to_Actual_Pixels", "MenuWindow|Rotate_90_CW"}) {
        // Enabled and available are separate questions. Without a document these items are
        // disabled, yet they still count as available, because they have a working command behind
        // them.
        EXPECT_FALSE(is_command_enabled(key, "")) << key;
        EXPECT_TRUE(command_available(key)) << key;
    }
    Open(100, 200);
    for (const char* key : {"MenuWindow|Zoom_In", "MenuWindow|Zoom_Out", "MenuWindow|Zoom_To_Fit",
                            "MenuWindow|Zoom_to_Actual_Pixels", "MenuWindow|Rotate_90_CW"})
        EXPECT_TRUE(is_command_enabled(key, "")) << key;
    EXPECT_FALSE(is_command_enabled("MenuWindow|Reset_Rotate_Document", "")) << "the view is not turned";
}

TEST_F(ViewMenuTest, ZoomStepsFitAndActualPixels) {
    EditArea& area = Open(100, 200);
    Picture::canvas& c = *area.GetCanvas();
    const int start = c.zoom;
    // The expected zoom is asked for before the command runs, since the next step depends on the
    // present zoom. The command then stores it rounded, so the comparison goes through
    // rounded_view_scale as well.
    const int in = area.GetNewScaleFactor(true);
    ASSERT_TRUE(run("MenuWindow|Zoom_In"));
    EXPECT_EQ(c.zoom, Zantiq::Orvella::Document::rounded_view_scale(in));
    EXPECT_GT(c.zoom, start);
    ASSERT_TRUE(run("MenuWindow|Zoom_Out"));
    // One step in and one step out must land on exactly the starting value, so rounding may not
    // make the zoom drift.
    EXPECT_EQ(c.zoom, start);

    ASSERT_TRUE(run("MenuWindow|Zoom_Out"));
    ASSERT_TRUE(run("MenuWindow|Zoom_Out"));
    // Actual pixels keeps the picture point at the window centre.
    c.picture_centre[0] = 60 << 16;
    // Centres are 16.16 fixed point in picture pixels, so 60 << 16 is x 60. The point (60, 30) is
    // deliberately off the middle of the 200 by 100 picture, which is (100, 50); a command that
    // recentred the view would be caught.
    c.picture_centre[1] = 30 << 16;
    // The fields were changed by hand, so the view transform has to be rebuilt from them before
    // the command uses it.
    area.set_view_transform();
    ASSERT_TRUE(run("MenuWindow|Zoom_to_Actual_Pixels"));
    // The zoom is 16.16 fixed point too: 0x10000 is a scale of exactly 1.
    EXPECT_EQ(c.zoom, 0x10000);
    EXPECT_EQ(c.picture_centre[0], 60 << 16);
    EXPECT_EQ(c.picture_centre[1], 30 << 16);

    ASSERT_TRUE(run("MenuWindow|Zoom_To_Fit"));
    EXPECT_TRUE(area.fitted);
    // Fitting drops the off-centre point set above and returns to the middle, half of the width of
    // 200.
    EXPECT_EQ(c.picture_centre[0], 100 << 16) << "centred";
}

TEST_F(ViewMenuTest, QuarterTurnsAndTheirReset) {
    EditArea& area = Open(100, 200);
    Picture::canvas& c = *area.GetCanvas();
    ASSERT_TRUE(run("MenuWindow|Rotate_90_CW"));
    // The rotation is an angle in radians in 16.16 fixed point, with clockwise negative: a quarter
    // turn is about -1.5708, stored as roughly -102944. The tolerance of 1e-4 leaves room for the
    // fixed-point step of about 0.000015.
    EXPECT_NEAR(c.rotation / 65536.0, -kPi / 2, 1e-4);
    ASSERT_TRUE(run("MenuWindow|Rotate_90_CCW"));
    // The remainder folds away whole turns, so a stored angle of 0 and one of plus or minus 2 pi
    // are both accepted as upright.
    EXPECT_NEAR(std::remainder(c.rotation / 65536.0, 2 * kPi), 0.0, 1e-4) << "a full turn";
    // A further turn is needed here because the view is upright again, and the reset item is
    // disabled for a view that is not turned.
    ASSERT_TRUE(run("MenuWindow|Rotate_90_CCW"));
    EXPECT_TRUE(is_command_enabled("MenuWindow|Reset_Rotate_Document", ""));
    ASSERT_TRUE(run("MenuWindow|Reset_Rotate_Document"));
    EXPECT_EQ(c.rotation, 0);
    // The reset must also rebuild the matrix, not just the angle. These four entries are the
    // identity in 16.16 fixed point, compared exactly so that no residue of a sine or cosine
    // remains.
    EXPECT_EQ(c.rotation_matrix[0], 0x10000);
    EXPECT_EQ(c.rotation_matrix[1], 0);
    EXPECT_EQ(c.rotation_matrix[2], 0);
    EXPECT_EQ(c.rotation_matrix[3], 0x10000);
}

TEST_F(ViewMenuTest, GuidesAndDisplayQualityToggle) {
    Open(100, 200);
    // The caption names what choosing the item would do, not the present state: "Show Guides"
    // means they are hidden now. Guides therefore start hidden in a new document.
    EXPECT_EQ(get_command_caption("MenuGuides|Show_Guides", ""), L"Show Guides");
    ASSERT_TRUE(run("MenuGuides|Show_Guides"));
    EXPECT_EQ(get_command_caption("MenuGuides|Show_Guides", ""), L"Hide Guides");
    ASSERT_TRUE(run("MenuGuides|Show_Guides"));
    EXPECT_EQ(get_command_caption("MenuGuides|Show_Guides", ""), L"Show Guides");

    // This is a static flag shared by the whole program, taken by reference so that each run's
    // effect is seen directly. The second run both checks the way back and leaves the flag as it
    // was found.
    bool& hq = Zantiq::Orvella::Document::COptimizedDisplayHelper::highQualityDisplay;
    const bool before = hq;
    ASSERT_TRUE(run("MenuOther|ToggleHQRendering"));
    EXPECT_NE(hq, before);
    ASSERT_TRUE(run("MenuOther|ToggleHQRendering"));
    EXPECT_EQ(hq, before);
}

// The composition guides' items name what they would do to the current
// view's document; their rows wait for the guides' drawing, disabled.
TEST_F(ViewMenuTest, CompositionGuideCaptionsFollowTheViewsDocument) {
    CMDUpdateParams none;
    // The rule reports the item as disabled but still fills in the caption, so the menu has a text
    // to show without a document.
    EXPECT_FALSE(CMDToggleGoldenSectionUpdate(none)) << "no document";
    EXPECT_EQ(none.caption, L"Show Divine Proportion");
    Picture::canvas* doc = Open(100, 200).GetCanvas();
    const struct {
        bool golden, layout;
        const wchar_t *goldenCaption, *layoutCaption;
    } cases[] = {{false, false, L"Show Divine Proportion", L"Show Layout Grid"},
                 {true, false, L"Hide Divine Proportion", L"Show Layout Grid"},
                 {false, true, L"Show Divine Proportion", L"Hide Layout Grid"}};
    for (const auto& c : cases) {
        doc->golden_grid_enabled = c.golden;
        doc->layout_grid_enabled = c.layout;
        // Fresh parameters for each case keep a caption from the previous round from passing for a
        // new one. The cases switch one flag at a time, which shows that neither grid's caption
        // depends on the other grid.
        CMDUpdateParams golden, layout;
        EXPECT_TRUE(CMDToggleGoldenSectionUpdate(golden));
        EXPECT_TRUE(CMDToggleLayoutGridUpdate(layout));
        EXPECT_EQ(golden.caption, c.goldenCaption);
        EXPECT_EQ(layout.caption, c.layoutCaption);
    }
    for (const char* key : {"MenuCompositionLayouts|SHDivProp", "MenuCompositionLayouts|SHLayout_Grid"}) {
        EXPECT_FALSE(command_available(key)) << key;
        EXPECT_FALSE(is_command_enabled(key, "")) << key;
    }
}

// A document window that goes into the system's full-screen mode and out.
class FullScreenWindow : public DocWindow {
public:
    using DocWindow::DocWindow;
    // The window's full-screen state is replaced by a plain flag, so the commands can ask for it
    // and switch it without a real screen.
    bool isInMacFullScreenMode() const override { return full; }
    void togglePresentationMode() override { full = !full; }
    bool full = false;
};

// Presentation Mode is checked while the window fills the screen; Single
// Document View is checked then too, and choosing it takes the window out
// of the full screen instead of switching the single-document view.
TEST_F(ViewMenuTest, PresentationModeAndSingleDocumentViewShareTheFullScreen) {
    EXPECT_FALSE(is_command_enabled("MenuWindow|Presentation_Mode", "")) << "no document";
    Picture::canvas* doc = Document(100, 200);
    auto own = std::make_unique<FullScreenWindow>(Zantiq::Orvella::Platform::Rect{0, 0, 415, 315});
    // The reference is taken before ownership moves to the fixture. Moving the unique_ptr does not
    // move the window itself, so w stays valid and gives access to the full flag, while TearDown
    // still destroys the window in the right order.
    FullScreenWindow& w = *own;
    window = std::move(own);
    window->CreateControls(*doc);
    EditArea::SetCurrent(window->GetEditArea());
    auto& single = Zantiq::Orvella::Document::single_document_view_source();
    // The source outlives this test, so its value is kept here and put back at the end.
    const bool singleBefore = single.getValue();

    EXPECT_TRUE(is_command_enabled("MenuWindow|Presentation_Mode", ""));
    EXPECT_FALSE(is_command_checked("MenuWindow|Presentation_Mode", ""));
    EXPECT_FALSE(is_command_checked("MenuWindow|Single_Document_View", ""));
    ASSERT_TRUE(run("MenuWindow|Presentation_Mode"));
    EXPECT_TRUE(w.full);
    EXPECT_TRUE(is_command_checked("MenuWindow|Presentation_Mode", ""));
    EXPECT_TRUE(is_command_checked("MenuWindow|Single_Document_View", "")) << "the full screen counts";
    ASSERT_TRUE(run("MenuWindow|Single_Document_View"));
    EXPECT_FALSE(w.full) << "out of the full screen";
    EXPECT_EQ(single.getValue(), singleBefore) << "the single-document view is left alone";
    // The same command is run twice with different effects. The first run found full true and only
    // cleared it; this one finds it false and so reaches the single-document switch.
    ASSERT_TRUE(run("MenuWindow|Single_Document_View"));
    EXPECT_NE(single.getValue(), singleBefore) << "outside the full screen it switches the view";
    single.setValue(singleBefore, nullptr);
}

// The framework that hides the whole interface and keeps the layouts.
class InterfaceGantry : public IMenuGantry {
public:
    int ApplicationUIState() override { return state; }
    // Each request is recorded and also takes effect, so the next command sees the new state and
    // asks for the opposite.
    void SetApplicationUIShown(bool shown) override {
        asked.push_back(shown);
        state = shown ? 1 : 0;
    }
    int RemovableLayoutCount() override { return layouts; }
    int PanelShown(const std::string&) override { return panel; }
    // As the cases below show, 1 means the interface is shown, 0 that it is hidden, and a negative
    // value that the framework cannot say, which disables the item.
    int state = 1;
    int panel = -1;
    int layouts = 0;
    std::vector<bool> asked;
};

TEST_F(MenuTest, HideApplicationUINamesItsActionAndDeleteLayoutNeedsAUserLayout) {
    InterfaceGantry gantry;
    // Declared after the gantry, so it is destroyed first and the slot guard never outlives the
    // object it was given.
    ScopedSlot<MenuGantry> slot(&gantry);
    const struct {
        int state;
        bool enabled;
        const wchar_t* caption;
    } cases[] = {{-1, false, L"Hide Application UI"}, {1, true, L"Hide Application UI"},
                 {0, true, L"Show Application UI"}};
    for (const auto& c : cases) {
        gantry.state = c.state;
        EXPECT_EQ(is_command_enabled("MenuWindow|Hide_Application_UI", ""), c.enabled) << c.state;
        EXPECT_EQ(get_command_caption("MenuWindow|Hide_Application_UI", ""), c.caption) << c.state;
    }
    gantry.state = 1;
    ASSERT_TRUE(execute_command("MenuWindow|Hide_Application_UI", CMDParams{}));
    ASSERT_TRUE(execute_command("MenuWindow|Hide_Application_UI", CMDParams{}));
    // Starting from state 1 the first run asks to hide, which sets the state to 0, and the second
    // run therefore asks to show.
    EXPECT_EQ(gantry.asked, (std::vector<bool>{false, true}));

    for (int layouts : {0, 2}) {
        gantry.layouts = layouts;
        CMDUpdateParams p;
        // The rule is called directly because the command itself is not available yet. Going
        // through is_command_enabled would give false even with two layouts and hide what the rule
        // decides.
        EXPECT_EQ(CMDRemovePaletteLayoutUpdate(p), layouts > 0) << layouts;
    }
    EXPECT_FALSE(command_available("MenuWindow|Delete_Layout")) << "the Delete Layout dialog is still to come";
    EXPECT_FALSE(is_command_enabled("MenuWindow|Delete_Layout", ""));
}

// Each temporary-colour item sets where the wheel shows before the framework
// shows or hides it, and sets it only when that changes.
TEST_F(MenuTest, TemporaryColourItemsSetTheCentringBeforeTheFrameworkRunsThem) {
    // Notes the centring at the very moment the item reaches the framework, then passes the call
    // on so that the base class still records the key. A command that set the centring afterwards
    // would leave the old value in this list.
    struct Seeing : orvella_test::RecordingHost {
        bool RunUnknownItem(const std::string& key, const std::string& context) override {
            centredWhenRun.push_back(centered_temporal_palette().getValue());
            return RecordingHost::RunUnknownItem(key, context);
        }
        std::vector<bool> centredWhenRun;
    } seeing;
    // Takes the place of the fixture's own host. Since it is a local object, the fixture's host
    // has to be put back before the test ends.
    Zantiq::Orvella::Commands::CommandHostSlot::set(&seeing);
    InterfaceGantry panels;
    panels.panel = 0; // the framework has the wheel's panel
    ScopedSlot<MenuGantry> slot(&panels);
    struct Counting : Zantiq::Orvella::DataBinding::IDataListener {
        void onSourceChanged(const Zantiq::Orvella::DataBinding::IDataSource*) override { ++changes; }
        int changes = 0;
    } counting;
    auto& centred = centered_temporal_palette();
    // The starting value is set before the listener is registered, so this change is not counted.
    centred.setValue(false, nullptr);
    centred.registerForChangeNotifications(&counting, false);
    const char* plain = "MenuOther|ShowHide_TemporalColors";
    const char* centre = "MenuOther|ShowHide_CenteredTempCol";
    const struct {
        const char* key;
        int changes; // of the source, all told
    } steps[] = {{plain, 0}, {centre, 1}, {centre, 1}, {plain, 2}, {plain, 2}};
    for (const auto& step : steps) ASSERT_TRUE(execute_command(step.key, CMDParams(0, 0, step.key, "", step.key)));
    EXPECT_EQ(seeing.centredWhenRun, (std::vector<bool>{false, true, true, false, false}));
    EXPECT_EQ(seeing.unknownItems, (std::vector<std::string>{plain, centre, centre, plain, plain}))
        << "the framework runs the item the key names";
    // Five runs make only two changes: false to true at the first centred item, and back to false
    // at the first plain item after it. Repeating an item sets nothing.
    EXPECT_EQ(counting.changes, 2);
    // The source lives on after the test while the listener is a local, so it must be removed
    // before it goes out of scope.
    centred.unregisterForChangeNotifications(&counting);
    Zantiq::Orvella::Commands::CommandHostSlot::set(&host);
}

// ---- help and online links

class RecordingLinks : public ILinkOpener {
public:
    // Each check is recorded, so an empty list of hosts later proves that no network check took
    // place.
    bool Reachable(const std::string& host) override {
        hosts.push_back(host);
        return online;
    }
    // The address is recorded before the answer is given, so a refused address can still be
    // inspected.
    bool Open(const std::string& address) override {
        opened.push_back(address);
        return browserAnswers;
    }
    void Tell(const std::wstring& message) override { told.push_back(message); }
    bool SkipNetworkCheck() override { return skipCheck; }
    std::string LanguageCode() override { return "de"; }

    bool online = true, browserAnswers = true, skipCheck = false;
    std::vector<std::string> hosts, opened;
    std::vector<std::wstring> told;
};

class HelpLinksTest : public MenuTest {
protected:
    bool run(const char* key) { return execute_command(key, CMDParams(0, 0, key, "", key)); }
    RecordingLinks links;
    // Has to stay below links: members are built in order and destroyed in reverse, so the opener
    // exists for as long as the slot guard does.
    ScopedSlot<LinkOpener> linksSlot{&links};
};

TEST_F(HelpLinksTest, OnlinePagesOpenWithTheLanguageFilledIn) {
    ASSERT_TRUE(run("MenuHelp|GettingStarted"));
    // An ASSERT rather than an EXPECT, because the next line reads the first element and an empty
    // list would make that undefined.
    ASSERT_EQ(links.opened.size(), 1u);
    EXPECT_EQ(links.opened[0], "https://orvella.example/de/getting-started");
    // The check is given the bare host name, not the whole address.
    EXPECT_EQ(links.hosts, std::vector<std::string>{"orvella.example"});
    EXPECT_TRUE(links.told.empty());
}

TEST_F(HelpLinksTest, WithoutANetworkNothingOpensAndTheUserIsTold) {
    links.online = false;
    // The command counts as run even though no page opens. Both the online page and the fallback
    // fail, but only one message may appear, and it must be about the first failure.
    ASSERT_TRUE(run("MenuHelp|HelpTopics")); // online page, then the local fallback
    EXPECT_TRUE(links.opened.empty());
    ASSERT_EQ(links.told.size(), 1u);
    EXPECT_NE(links.told[0].find(L"network"), std::wstring::npos) << "the online page is the one that counts";

    links.told.clear();
    // The network is still reported as down here, so the page can open only because the check is
    // not made at all.
    links.skipCheck = true; // the feature that skips the check
    ASSERT_TRUE(run("MenuHelp|HelpTopics"));
    ASSERT_EQ(links.opened.size(), 1u);
    EXPECT_EQ(links.opened[0].rfind("https://orvella.example/help/", 0), 0u) << links.opened[0];
    EXPECT_TRUE(links.told.empty());
}

TEST_F(HelpLinksTest, MissingLocalPagesAndRefusingBrowsersAreReported) {
    ScratchFolder emptyBundle;
    {
        // The variable points the program at an empty folder just for this block, so the later
        // steps do not depend on it.
        ScopedEnv noPages{"ORVELLA_RESOURCES", emptyBundle.path()};
        ASSERT_TRUE(run("MenuHelp|License")); // a local page the bundle does not hold
    }
    EXPECT_TRUE(links.opened.empty());
    ASSERT_EQ(links.told.size(), 1u);
    EXPECT_EQ(HelpLinks::instance().lastFailure(), LinkFailure::Missing);

    links.browserAnswers = false;
    // The network is up and the address is valid, so the only thing left to fail is the browser.
    // That must be told apart from a missing page, hence Refused rather than Missing.
    EXPECT_FALSE(do_html_help(std::string("https://orvella.example/a page"), true));
    ASSERT_EQ(links.opened.size(), 1u);
    EXPECT_EQ(links.opened[0], "https://orvella.example/a%20page");
    EXPECT_EQ(HelpLinks::instance().lastFailure(), LinkFailure::Refused);
}

TEST_F(HelpLinksTest, LocalPagesOpenAsFileAddresses) {
    ScratchFolder bundle;
    // The page lies in the language folder of the bundle, but it is asked for below without that
    // folder. It is found under en.lproj even though the opener's language code is "de".
    bundle.write("en.lproj/Help/My Page.html", "<html></html>");
    ScopedEnv resourcesHere{"ORVELLA_RESOURCES", bundle.path()};
    ASSERT_TRUE(do_html_help(std::string("Help/My Page.html"), false));
    ASSERT_EQ(links.opened.size(), 1u);
    EXPECT_EQ(links.opened[0].rfind("file://", 0), 0u);
    EXPECT_NE(links.opened[0].find("/Help/My%20Page.html"), std::string::npos) << links.opened[0];
    EXPECT_TRUE(links.hosts.empty()) << "no network check for a local page";
    EXPECT_FALSE(do_html_help(std::string("Help/Missing.html"), false));
}

// The opened address names the page itself, whatever its name holds.
TEST_F(HelpLinksTest, LocalPagesWithAnyNameOpenThatPage) {
    ScratchFolder bundle;
    // Each name holds something an address treats specially: # starts a fragment, ? starts a
    // query, % starts an escape, and the umlaut is two UTF-8 bytes. The literal is split after
    // \xBC because the following b and e are hex digits and would be read as part of the escape.
    const std::string names[] = {"a#b.html", "100% sure.html", "\xC3\xBC" "ber Farben.html", "Seite?1.html"};
    // Every page contains its own name, so opening the wrong one shows up in the content.
    for (const std::string& name : names) bundle.write("en.lproj/Help/" + name, "<html>" + name + "</html>");
    ScopedEnv resourcesHere{"ORVELLA_RESOURCES", bundle.path()};
    for (const std::string& name : names) {
        links.opened.clear();
        ASSERT_TRUE(do_html_help("Help/" + name, false)) << name;
        ASSERT_EQ(links.opened.size(), 1u) << name;
        const std::string& address = links.opened[0];
        ASSERT_EQ(address.rfind("file://", 0), 0u) << address;
        EXPECT_EQ(address.find_first_of(" #?"), std::string::npos) << address;
        // Undo the escapes as a browser does: the result is the page's own path.
        std::string path;
        for (std::size_t i = 7; i < address.size(); ++i) {
            if (address[i] == '%' && i + 2 < address.size() && std::isxdigit(static_cast<unsigned char>(address[i + 1])) &&
                std::isxdigit(static_cast<unsigned char>(address[i + 2]))) {
                path += char(std::stoi(address.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                path += address[i];
            }
        }
        EXPECT_EQ(ScratchFolder::read(path), "<html>" + name + "</html>") << address;
    }
}

// Without an opener of its own the program asks the platform's open-address
// service, which starts the browser with the address as its one argument.
TEST(HelpLinkOpener, TheDefaultOpenerUsesThePlatformService) {
    ScratchFolder folder;
    const std::string launcher = folder.path() + "/browser";
    const std::string heard = folder.path() + "/heard";
    folder.write("browser", "#!/bin/sh\nprintf '%s' \"$1\" > '" + heard + "'\n");
    ASSERT_EQ(::chmod(launcher.c_str(), 0755), 0);
    TKvoPlatformUtilities::SetBrowserLauncher(launcher.c_str());
    ILinkOpener opener;
    const bool opened = opener.Open("https://orvella.example/a%20b#part");
    // The launcher is put back before the result is asserted. A failing ASSERT leaves the test at
    // once, and later tests would then still start this script.
    TKvoPlatformUtilities::SetBrowserLauncher(nullptr);
    ASSERT_TRUE(opened);
    EXPECT_EQ(ScratchFolder::read(heard), "https://orvella.example/a%20b#part");
}

TEST_F(HelpLinksTest, LicenceAndCopyrightOpenTheShippedPages) {
    ScopedEnv shipped{"ORVELLA_RESOURCES", orvella_test::resources_dir()};
    for (const char* key : {"MenuHelp|License", "MenuHelp|Copyright"}) {
        links.opened.clear();
        ASSERT_TRUE(run(key));
        ASSERT_EQ(links.opened.size(), 1u) << key;
        const std::string& address = links.opened[0];
        ASSERT_EQ(address.rfind("file://", 0), 0u) << address;
        // The address is used as a path without undoing any escapes, so the shipped resources must
        // lie under a path that needs none.
        EXPECT_NE(ScratchFolder::read(address.substr(7)).find("</html>"), std::string::npos) << address;
    }
    EXPECT_TRUE(links.told.empty());
    EXPECT_TRUE(links.hosts.empty()) << "no network check for a local page";
}

TEST_F(HelpLinksTest, OnlyWebAndFileAddressesAreHandedOver) {
    // The refused forms are text that looks like a command-line option, schemes other than web
    // ones, a web address without a host, one with a line break, and text with no scheme. Both
    // entry points must refuse them before the opener is called.
    for (const char* bad : {"-h", "--help https://x.example", "javascript:alert(1)", "ftp://x.example/",
                            "https://", "https://x.example/\nrm", "?Help?"}) {
        EXPECT_FALSE(goto_xqz_online(bad)) << bad;
        EXPECT_FALSE(do_html_help(std::string(bad), true)) << bad;
    }
    EXPECT_FALSE(do_html_help(std::string("file:///etc/hostname"), true)) << "an online page is a web page";
    EXPECT_TRUE(links.opened.empty());
    EXPECT_TRUE(goto_xqz_online("https://x.example/<LangCode>"));
    EXPECT_EQ(links.opened.back(), "https://x.example/%3CLangCode%3E") << "no token replacement, brackets escaped";
}

// The host is what remains without user name, port and the brackets of an IPv6 address, and it
// also ends at a ? when no slash comes first. Addresses that name no host give an empty string.
TEST(HelpAddresses, HostsTokensAndSpaces) {
    struct Case {
        const char* address;
        const char* host;
    } const cases[] = {
        {"https://orvella.example/help", "orvella.example"}, {"http://user@host.example:8080/x", "host.example"},
        {"https://[::1]:80/", "::1"},                         {"https://host.example?q=1", "host.example"},
        {"file:///usr/share/doc", ""},                        {"mailto:someone@example.org", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(address_host(c.address), c.host) << c.address;
    EXPECT_EQ(replace_url_tokens("a/<LangCode>/b/<LangCode>", "fr"), "a/fr/b/fr");
    // The inserted text is not searched again. If it were, a language code that itself contains
    // the token would keep the replacement going for ever.
    EXPECT_EQ(replace_url_tokens("<LangCode>", "<LangCode>"), "<LangCode>") << "no endless replacement";
    EXPECT_EQ(escape_address("a b  c"), "a%20b%20%20c");
}

// The two functions read the same text differently. escape_address takes it as a finished address,
// so # ? & and a valid escape such as %41 stay, and only a stray % becomes %25. file_address takes
// it as a raw file name in which every such character is literal, so %41 becomes %2541.
TEST(HelpAddresses, WholeAddressesAreEscapedOnce) {
    struct Case {
        const char* given;
        const char* web;  // escape_address
        const char* file; // file_address of the same text as a path
    } const cases[] = {
        {"/Help/My Page.html", "/Help/My%20Page.html", "file:///Help/My%20Page.html"},
        {"/Help/a#b.html", "/Help/a#b.html", "file:///Help/a%23b.html"},
        {"/Help/100%.html", "/Help/100%25.html", "file:///Help/100%25.html"},
        {"/Help/%41.html", "/Help/%41.html", "file:///Help/%2541.html"},
        {"/Hilfe/\xC3\xBC" "ber.html", "/Hilfe/%C3%BCber.html", "file:///Hilfe/%C3%BCber.html"},
        {"/q?a=1&b=<2>", "/q?a=1&b=%3C2%3E", "file:///q%3Fa%3D1%26b%3D%3C2%3E"},
        {"/x-y_z.~/", "/x-y_z.~/", "file:///x-y_z.~/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escape_address(c.given), c.web) << c.given;
        EXPECT_EQ(file_address(c.given), c.file) << c.given;
        // Works because every % that the first pass writes is followed by two hex digits, so the
        // second pass takes it for an existing escape: "100%25.html" stays as it is.
        EXPECT_EQ(escape_address(c.web), c.web) << "escaping twice changes nothing: " << c.web;
    }
}

// ---- deleting a script

class AnsweringPresenter : public Zantiq::Orvella::Resources::IAlertPresenter {
public:
    // Keeps the question so that tests can count how often the user was asked. The keyed form
    // below gives the same answer but leaves no record.
    signed char showMessage(const std::wstring& text, int) override {
        asked.push_back(text);
        return answer;
    }
    signed char showKeyedMessage(const std::string&, int, const std::string&, const std::string&,
                                 const std::string&) override {
        return answer;
    }
    // In these tests 1 confirms the question and 2 declines it.
    signed char answer = 1;
    std::vector<std::wstring> asked;
};

class DeleteScriptTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        library = std::make_unique<orvella_test::ScratchScriptStore>(scratch.path());
        // Two scripts are made so that deleting one still leaves another. This is needed for
        // checking that the last one cannot be deleted.
        other = library->MakeNewScript();
        script = library->MakeNewScript();
        ASSERT_GE(script, 0);
        library->SetSelected(script);
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&presenter);
    }
    // The recording state is global, and a test may have left rec_chan pointing at a channel that
    // was local to it. Clearing it here keeps later tests from following a dead pointer.
    void TearDown() override {
        library.reset();
        script_recording().full_recording = false;
        script_recording().rec_chan = nullptr;
        MenuTest::TearDown();
    }
    bool run() { return execute_command("MenuScriptsPal|Delete_Script", CMDParams(0, 0, "MenuScriptsPal|Delete_Script", "", "")); }
    // Declared before the library, so the folder is still there when the library built on its path
    // is destroyed.
    orvella_test::ScratchFolder scratch;
    std::unique_ptr<orvella_test::ScratchScriptStore> library;
    short other = -1, script = -1;
    AnsweringPresenter presenter;
};

TEST_F(DeleteScriptTest, AsksAndKeepsTheScriptUnlessConfirmed) {
    ASSERT_TRUE(is_command_enabled("MenuScriptsPal|Delete_Script", ""));
    presenter.answer = 2;
    run();
    EXPECT_EQ(presenter.asked.size(), 1u);
    EXPECT_TRUE(library->HasScript(script)) << "declined";

    // With no presenter installed there can be no confirmation, and the command must treat that as
    // a refusal rather than as consent.
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
    run();
    EXPECT_TRUE(library->HasScript(script)) << "nobody to ask: the script stays";

    Zantiq::Orvella::Resources::AlertPresenterSlot::set(&presenter);
    presenter.answer = 1;
    run();
    EXPECT_FALSE(library->HasScript(script));
    EXPECT_FALSE(is_command_enabled("MenuScriptsPal|Delete_Script", "")) << "nothing current to delete";
    // The library keeps the last script it shows: the item is not offered.
    library->SetSelected(other);
    EXPECT_FALSE(is_command_enabled("MenuScriptsPal|Delete_Script", ""));
    run();
    EXPECT_TRUE(library->HasScript(other));
}

TEST_F(DeleteScriptTest, AScriptBeingRecordedIsNeitherAskedAboutNorDeleted) {
    session_channel recording;
    // The channel identifies the script being recorded by its library and number together. Both
    // match the selected script, which is what blocks the deletion.
    recording.library = library->get();
    recording.script_number = script;
    script_recording().rec_chan = &recording;
    script_recording().full_recording = true;
    EXPECT_FALSE(is_command_enabled("MenuScriptsPal|Delete_Script", ""));
    run();
    // The refusal has to come before the question, so that the user is not asked to confirm
    // something that will not happen.
    EXPECT_TRUE(presenter.asked.empty());
    EXPECT_TRUE(library->HasScript(script));
}

// ---- update rules

TEST_F(MenuTest, ScriptAndStrokeItems) {
    CMDUpdateParams p;
    script_recording().full_recording = true;
    EXPECT_TRUE(CMDRecordScriptUpdate(p));
    EXPECT_EQ(p.caption, L"Stop Recording Script...");
    script_recording().full_recording = false;
    EXPECT_TRUE(CMDRecordScriptUpdate(p));
    EXPECT_EQ(p.caption, L"Record Script");

    // Without a document stroke playback is disabled but shows its state.
    const bool playback = recorded_stroke().stroke_playback;
    recorded_stroke().stroke_playback = true;
    CMDUpdateParams q;
    EXPECT_FALSE(CMDTogglePlaybackStrokeUpdate(q));
    EXPECT_EQ(q.checkState, 1);
    recorded_stroke().stroke_playback = playback;

    const int16_t strokes = recorded_stroke().nstroke;
    recorded_stroke().nstroke = 0;
    // Deleting a stroke depends on the number of recorded strokes alone. No document is open here,
    // and one stroke is still enough to enable the item.
    EXPECT_FALSE(CMDDeleteStrokeUpdate(p));
    recorded_stroke().nstroke = 1;
    EXPECT_TRUE(CMDDeleteStrokeUpdate(p));
    recorded_stroke().nstroke = strokes;

    // In the modal menu state the check state is left alone.
    in_modal_menu_state = true;
    // New parameters are needed because 0 is their starting value. It means the rule wrote
    // nothing, unlike 1 for checked and 2 for unchecked.
    CMDUpdateParams r;
    EXPECT_FALSE(CMDTogglePlaybackStrokeUpdate(r));
    EXPECT_EQ(r.checkState, 0);
}

TEST_F(MenuTest, ColourSetNameIsNeverCheckedAndInfoModesFollowThePanel) {
    CMDUpdateParams p;
    EXPECT_TRUE(CMDColSetShowNameUpdate(p));
    EXPECT_EQ(p.checkState, 2);
    // Mode 2 stands for the hexadecimal display, so only that item gets check state 1. The other
    // two are explicitly unchecked with 2, and all three stay enabled.
    facts.infoNumberMode = 2;
    struct Case {
        CMDUpdate rule;
        uint8_t check;
    } const cases[] = {{&CMDInfoRGBActualUpdate, 2}, {&CMDInfoRGBPercentageUpdate, 2}, {&CMDInfoRGBHexUpdate, 1}};
    for (const Case& c : cases) {
        CMDUpdateParams q;
        EXPECT_TRUE(c.rule(q));
        EXPECT_EQ(q.checkState, c.check);
    }
}

TEST_F(MenuTest, DrawingAidCaptions) {
    CMDUpdateParams rulers, impasto;
    EXPECT_FALSE(CMDToggleRulersUpdate(rulers)) << "no document";
    EXPECT_EQ(rulers.caption, L"Show Rulers");
    EXPECT_FALSE(CMDToggleRenderImpastoUpdate(impasto));
    // The two rules differ without a document: the ruler item still gets a caption, whereas this
    // one leaves it as it was.
    EXPECT_TRUE(impasto.caption.empty()) << "no caption without a document";

    Picture::canvas* doc = Document(20, 20);
    // The grid is on in both halves of this check, and only the perspective flag changes. The
    // caption must switch from "Show" to "Hide" on that flag alone.
    facts.grid = true;
    facts.perspective = true;
    CMDUpdateParams grid;
    EXPECT_TRUE(CMDToggleGridUpdate(grid));
    EXPECT_EQ(grid.caption, L"Show Virtual Grid") << "a perspective grid is not the virtual grid";
    facts.perspective = false;
    EXPECT_TRUE(CMDToggleGridUpdate(grid));
    EXPECT_EQ(grid.caption, L"Hide Virtual Grid");

    doc->impasto_enabled = true;
    EXPECT_TRUE(CMDToggleRenderImpastoUpdate(impasto));
    EXPECT_EQ(impasto.caption, L"Hide Impasto");
    // Stops the test here if the document has no guides, because the following lines write through
    // the pointer.
    ASSERT_NE(doc->guides, nullptr);
    CMDUpdateParams guides;
    doc->guides->flag1 = 0;
    EXPECT_TRUE(CMDToggleGuidesUpdate(guides));
    EXPECT_EQ(guides.caption, L"Show Guides");
    doc->guides->flag1 = 1;
    EXPECT_TRUE(CMDToggleGuidesUpdate(guides));
    EXPECT_EQ(guides.caption, L"Hide Guides");
}

} // namespace
