// The tools' context menus: which menu a right-click opens for each tool,
// one menu object kept per tool while shown and dropped by a click with
// another tool, the dynamic lists (layers under the click, the brush
// category's variants) and the pick coming back as a selection change; a
// right-click through the edit area opens nothing during a drag. And the
// brush size commands' steps and limits.
#include "tools_fixture.h"

#include "brush/engine/engine_host.h"
#include "brushparams/brush_parameters.h"
#include "document/edit_area.h"
#include "support/current_brush.h"
#include "tools/context_menus.h"

namespace Brush = Zantiq::Orvella::Brush;

namespace tools_test {
namespace {

using namespace Zantiq::Orvella::Document;

// Drives the tools' context menus and the brush size commands against recorded fakes. The fixture
// installs one probe both as the services that supply layers, variants and the selection state and
// as the presenter that is told which menu to open. A right-click goes through
// show_tool_context_menu, which leaves its menu in the shared CToolContextMMngr::Menus() map;
// picks made on that menu's list come back to the probe as calls the tests count. That map, the
// current tool's flags and the installed hosts are shared state, so tests put back what they
// change.
class MenuProbe : public IContextMenuServices, public IContextMenuPresenter {
public:
    void OpenContextMenu(const std::string& name) override { opened.push_back(name); }
    void DropContextMenu(const std::string&) override { ++drops; }
    bool HasSelection() override { return selection; }
    std::vector<std::wstring> LayersUnder(const DocEvent&) override { return layers; }
    bool SelectLayerNamed(const std::wstring& name) override {
        // Recorded before the lookup, so a failed pick shows up in picked too; the false result is
        // what leads the menu to select the canvas.
        picked.push_back(name);
        return std::find(layers.begin(), layers.end(), name) != layers.end();
    }
    void SelectCanvas() override { ++canvasSelected; }
    std::vector<Variant> CurrentCategoryVariants() override { return variants; }
    std::wstring CurrentVariantKey() override { return currentVariant; }
    void GotoVariant(const std::wstring& key) override { currentVariant = key; ++variantChanges; }
    std::vector<std::string> opened;
    int drops = 0, canvasSelected = 0, variantChanges = 0;
    bool selection = false;
    std::vector<std::wstring> layers, picked;
    std::vector<Variant> variants;
    std::wstring currentVariant;
};

// The shell's side of a right-click: the current tool's menu.
class MenuHost : public doc_test::RecordingHost {
public:
    void showToolContextMenu(EditArea*, const DocEvent& event, int tool) override {
        show_tool_context_menu(event, short(tool));
    }
};

// Menus are cleared at both ends because the map outlives a test: one left over would make Kept()
// find a menu the test never opened. On the way out they go while the probe is still installed.
class ContextMenus : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        ContextMenuServices::set(&probe);
        ContextMenuPresenter::set(&probe);
        CToolContextMMngr::Menus().clear();
    }
    void TearDown() override {
        CToolContextMMngr::Menus().clear();
        ContextMenuServices::set(nullptr);
        ContextMenuPresenter::set(nullptr);
        ToolTest::TearDown();
    }
    void RightClick(short tool) { show_tool_context_menu(DocEvent(), tool); }
    // Looks up with find, since operator[] would add an empty entry for the tool asked about. The
    // map keeps ownership, so the pointer is good only until another tool's click drops the menu.
    CContextMenu* Kept(short tool) {
        auto found = CToolContextMMngr::Menus().find(tool);
        return found == CToolContextMMngr::Menus().end() ? nullptr : found->second.get();
    }
    MenuProbe probe;
};

TEST_F(ContextMenus, EachToolOpensItsMenuAndOneIsKeptAtATime) {
    struct Case {
        short tool;
        const char* menu; // null: none
    } const cases[] = {
        {1, "ContextMenu|BrushTool"},        {2, "ContextMenu|LayerAdjuster"},
        {4, "ContextMenu|SelectionInactive"}, {9, "ContextMenu|Crop"},
        {12, "ContextMenu|ShapeDesign"},      {20, "ContextMenu|Shape"},
        {22, "ContextMenu|NoVariantBrushTool"}, {26, "ContextMenu|BrushTool"},
        {28, "ContextMenu|NoVariantBrushTool"}, {29, "ContextMenu|Dropper"},
        {30, "ContextMenu|Bucket"},           {31, "ContextMenu|Magnifier"},
        {32, "ContextMenu|Grabber"},          {33, "ContextMenu|Rotate"},
        {34, "ContextMenu|Shape"},            {3, nullptr},
        {7, nullptr},                          {15, nullptr},
        {35, nullptr},                         {-1, nullptr},
        {38, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        // Emptied per case because the check below compares the whole list, not just its last
        // entry.
        probe.opened.clear();
        RightClick(c.tool);
        if (c.menu) {
            EXPECT_EQ(probe.opened, (std::vector<std::string>{c.menu}));
            EXPECT_NE(Kept(c.tool), nullptr);
        } else {
            EXPECT_TRUE(probe.opened.empty());
        }
        EXPECT_LE(CToolContextMMngr::Menus().size(), 1u) << "the previous tool's menu is dropped";
    }

    // The same tool reuses its menu; the selection menu's name follows the selection.
    RightClick(4);
    // Kept to compare identity: the second click must give the same object although the menu name
    // it opens has changed. After the click with tool 29 this pointer must not be used, so the
    // last check looks up by tool number.
    CContextMenu* first = Kept(4);
    probe.selection = true;
    probe.opened.clear();
    RightClick(4);
    EXPECT_EQ(Kept(4), first);
    EXPECT_EQ(probe.opened, (std::vector<std::string>{"ContextMenu|SelectionActive"}));
    RightClick(29);
    EXPECT_EQ(Kept(4), nullptr);
}

TEST_F(ContextMenus, TheLayerListPicksTheLayerUnderTheClick) {
    NewDocument(40);
    EditArea::SetCurrent(window->GetEditArea());
    probe.layers = {L"Sky", L"Tree"};
    RightClick(2);
    CContextMenu* menu = Kept(2);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->listSource(), nullptr);
    EXPECT_EQ(menu->listSource()->count(), 2u);
    // Setting the key acts like a user's pick: the selection change reaches SelectLayerNamed,
    // which finds Tree, so the canvas is left alone.
    menu->listSource()->setSelectedKey(L"Tree");
    EXPECT_EQ(probe.picked, (std::vector<std::wstring>{L"Tree"}));
    EXPECT_EQ(probe.canvasSelected, 0);
    // A name that no longer names a layer makes the canvas current.
    EXPECT_FALSE(menu->executeMenuCommand(L"Gone"));
    EXPECT_EQ(probe.canvasSelected, 1);
    EXPECT_FALSE(menu->executeMenuCommand(L""));
    // No layer under the point: the list empties and the menu still opens.
    probe.layers.clear();
    probe.opened.clear();
    RightClick(2);
    EXPECT_EQ(probe.opened, (std::vector<std::string>{"ContextMenu|LayerAdjuster"}));
    // The pointer from the first click still holds, as the same tool reuses its menu and just
    // refills the list.
    EXPECT_EQ(menu->listSource()->count(), 0u);
    EditArea::SetCurrent(nullptr);
}

// Follows the variant through the probe: opening marks v2 without calling GotoVariant, picking v3
// calls it once, and running v3 again reports success without a second call.
TEST_F(ContextMenus, TheBrushMenuListsTheCategorysVariants) {
    probe.variants = {{L"v1", L"Round"}, {L"v2", L"Flat"}, {L"v3", L"Fan"}};
    probe.currentVariant = L"v2";
    RightClick(1);
    CContextMenu* menu = Kept(1);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->listSource()->count(), 3u);
    EXPECT_EQ(menu->listSource()->getSelectedKey(), L"v2");
    EXPECT_EQ(probe.variantChanges, 0) << "marking the current variant picks nothing";
    menu->listSource()->setSelectedKey(L"v3");
    EXPECT_EQ(probe.currentVariant, L"v3");
    EXPECT_EQ(probe.variantChanges, 1);
    EXPECT_TRUE(menu->executeMenuCommand(L"v3"));
    EXPECT_EQ(probe.variantChanges, 1) << "the current variant again changes nothing";
    // During a drag a pick is ignored.
    g_Tool().GetCurrentTool()->busy = true;
    EXPECT_FALSE(menu->executeMenuCommand(L"v1"));
    // A busy tool also refuses to prepare the menu, so the flag must be cleared before the
    // right-click below.
    EXPECT_FALSE(menu->prepareMenu());
    g_Tool().GetCurrentTool()->busy = false;
    // An empty category: the list is empty, nothing selected.
    probe.variants.clear();
    RightClick(1);
    EXPECT_EQ(menu->listSource()->count(), 0u);
}

// Takes the full route, from ContextClick through the host's showToolContextMenu to the presenter,
// where the other tests call the last step directly.
TEST_F(ContextMenus, ARightClickInTheEditAreaOpensNothingDuringADrag) {
    MenuHost host;
    DocumentHost::set(&host);
    NewDocument(40);
    window->GetEditArea()->ContextClick(Event(10, 10));
    EXPECT_EQ(probe.opened, (std::vector<std::string>{"ContextMenu|BrushTool"}));
    g_Tool().tracking = true;
    window->GetEditArea()->ContextClick(Event(10, 10));
    // The list was not cleared after the first click, so a size of 1 means the second added
    // nothing.
    EXPECT_EQ(probe.opened.size(), 1u);
    g_Tool().tracking = false;
    // The host is a local object, so its pointer is withdrawn before it goes out of scope.
    DocumentHost::set(nullptr);
}

float gLargest = 40.05f;
float* largest() { return &gLargest; }

// The application defaults' largest brush radius is gLargest.
class LargestRadius : public Brush::IEngineAppHost {
public:
    float* max_brush_radius() override { return largest(); }
};

// Steps are one pixel, cut off at the limits: 40 + 1 = 41 stops at 40.05, 1.5 - 1 = 0.5 stops at
// 1, and 1 + 1 gives 2.
TEST_F(ContextMenus, BrushSizeStepsStopAtTheirLimits) {
    NewDocument(40, 40.0f);
    // Static because the pointer set on the next line is not withdrawn here and must stay valid
    // after the test returns.
    static LargestRadius largest_radius;
    Brush::EngineAppHost::set(&largest_radius);
    update_brush_globals();
    EXPECT_FALSE(increase_brush_size_enabled()) << "0.05 below the largest size is not a step";
    EXPECT_TRUE(decrease_brush_size_enabled());
    // The command still runs when its enabled check says no, and takes the remaining 0.05.
    EXPECT_EQ(increase_brush_size(), 0);
    // A 16.16 value is exact to 1/65536, about 0.000015, so the tolerance of 0.001 leaves ample
    // room.
    EXPECT_NEAR(active_brush().bdef.radius, 40.05f, 0.001f) << "through 16.16";
    active_brush().bdef.radius = 1.5f;
    // The radius was written straight into the brush record, so the globals are refreshed before
    // the next command.
    update_brush_globals();
    EXPECT_EQ(decrease_brush_size(), 0);
    EXPECT_FLOAT_EQ(active_brush().bdef.radius, 1.0f);
    EXPECT_FALSE(decrease_brush_size_enabled());
    EXPECT_TRUE(increase_brush_size_enabled());
    increase_brush_size();
    EXPECT_FLOAT_EQ(active_brush().bdef.radius, 2.0f);
    brush_tracking = true;
    // At radius 2 the limit of 40.05 is far off, so the tracking flag alone accounts for the
    // refusal.
    EXPECT_FALSE(increase_brush_size_enabled()) << "not while a stroke is tracked";
    brush_tracking = false;
}

} // namespace
} // namespace tools_test
