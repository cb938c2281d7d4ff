// Cloning with the brush tool on real documents: the cloner tool paints a
// drag with paint taken from the clone source; option presses near a
// source marker pick it up and drag it, and the release recomputes the
// clone mapping and records the move; a press away from every marker asks
// for a new point; the markers' numbers sit away from their neighbours and
// only the markers' areas are redrawn; the cloner takes the cloners brush
// category while current and gives the old one back.
#include "tools_fixture.h"

#include "document/ghost_fixture.h"

#include "brush/engine/brush_host.h"
#include "brush/engine/clone_mapping.h"
#include "support/current_brush.h"
#include "tools/cloner_tool.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;

namespace tools_test {
namespace {

using namespace Zantiq::Orvella::Document;

class CloningProbe : public ICloningServices {
public:
    void clone_src_down(const DocEvent&) override { ++sourceDowns; }
    void clone_dest_down(const DocEvent&) override { ++destDowns; }
    void rec_clone_move(bool source, int index, double dx, double dy) override {
        moves.push_back({source, index, dx, dy});
    }
    std::wstring CurrentCategoryKey() override { return category; }
    void GotoCategory(const std::wstring& key) override { category = key; }
    void DisablePointToPointCloning() override { ++disabled; }
    struct Move {
        bool source;
        int index;
        double dx, dy;
    };
    std::vector<Move> moves;
    int sourceDowns = 0, destDowns = 0, disabled = 0;
    std::wstring category = L"Acrylics";
};

// The cloning code's answer to the engine: the clone source picture.
class CloneSourceHost : public Brush::IBrushHost {
public:
    Brush::clone_source_info get_clone_info() override { return {Picture::clone_source, 0, 0}; }
};

class Cloning : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        CloningServices::set(&probe);
        savedHost = Brush::BrushHost::set(&host);
        saved = *engine().clone_control;
        clone_markers() = CloneMarkers{};
        CClonerTool::Shared() = CClonerTool::State{};
    }
    void TearDown() override {
        g_Tool().SetNewTool(kBrushToolNumber);
        *engine().clone_control = saved;
        clone_markers() = CloneMarkers{};
        CClonerTool::Shared() = CClonerTool::State{};
        CloningServices::set(nullptr);
        Brush::BrushHost::set(savedHost);
        ToolTest::TearDown();
    }
    void CloningBrush() {
        active_brush().bdef.pen_type = 11; // clone opacity
        active_brush().bdef.clone_sample = 1;
        active_brush().bdef.clone_type = 0;
        active_brush().bdef.opacity = 1.0f;
        set_pen_type(Brush::ActiveBrushOwner::get());
        ASSERT_EQ(build_brush(Brush::ActiveBrushOwner::get().engine(),
                              Brush::ActiveBrushOwner::get().brush(), nullptr, nullptr),
                  Brush::kBuildDone);
    }
    CloningProbe probe;
    CloneSourceHost host;
    Brush::IBrushHost* savedHost = nullptr;
    Brush::clone_control_state saved;
};

TEST_F(Cloning, TheClonerPaintsFromTheCloneSource) {
    NewDocument(100, 5.0f);
    Picture::canvas* source = MakeCanvas(100, 100, 0x00336699u);
    ASSERT_NE(source, nullptr);
    Picture::clone_source = source;
    CloningBrush();
    ASSERT_TRUE(set_tool(kClonerToolNumber));
    EXPECT_EQ(probe.category, L"Cloners");
    samples.queue.push_back(Sample(20, 50));
    EDI__mouse_down_event(Event(20, 50));
    for (int x = 25; x <= 80; x += 5) {
        samples.queue.push_back(Sample(x, 50, 0x10000, x));
        EDI__null_event(Event(x, 50));
    }
    EDI__mouse_up_event(Event(80, 50));
    EXPECT_EQ(static_cast<CBrushTool*>(g_Tool().GetCurrentTool())->lastRefusal(), 0);
    EXPECT_GT(g_driver.size(), 2u);
    EXPECT_GT(PaintedPixels(), 0);
    const Point on = PicturePixel(50, 50);
    EXPECT_EQ(Pixel(on.h, on.v) & 0xFFFFFF, 0x336699u) << "the source's paint, not the colour";
    const Point off = PicturePixel(50, 10);
    EXPECT_EQ(Pixel(off.h, off.v), kBlank);

    // Another brush tool gives the old category back.
    ASSERT_TRUE(set_tool(kBrushToolNumber));
    EXPECT_EQ(probe.category, L"Acrylics");
    EXPECT_FALSE(CClonerTool::Shared().selected);
    EXPECT_GE(probe.disabled, 1);
}

TEST_F(Cloning, ChoosingAnotherCategoryKeepsItAndAllowsTheBrushTool) {
    ASSERT_TRUE(set_tool(kClonerToolNumber));
    EXPECT_FALSE(CClonerTool::AllowToolChange()) << "a cloner brush keeps the cloner tool";
    probe.category = L"Pencils";
    EXPECT_TRUE(CClonerTool::AllowToolChange());
    CClonerTool::SwitchOut();
    EXPECT_EQ(probe.category, L"Pencils") << "a category the user chose stays";
}

TEST_F(Cloning, OptionDragsASourceMarkerAndTheReleaseRemaps) {
    NewDocument(100, 5.0f);
    Picture::clone_source = doc;
    CloningBrush();
    EditArea::SetCurrent(window->GetEditArea());
    Brush::clone_control_state& cs = *engine().clone_control;
    cs = Brush::clone_control_state{};
    cs.clone_type = Brush::kCloneNormal;
    cs.clone_max = 1;
    cs.clone_cnt = 1;
    const Point src = PicturePixel(20, 20), dst = PicturePixel(60, 60);
    cs.clone_org_h[0] = src.h;
    cs.clone_org_v[0] = src.v;
    cs.clone_dest_h[0] = dst.h;
    cs.clone_dest_v[0] = dst.v;
    auto* recording = static_cast<doc_test::RecordingArea*>(window->GetEditArea());
    recording->overlays.clear();

    // 10 pixels away grabs the marker; the drag moves it.
    EDI__mouse_down_event(Event(30, 20, kOptionKey));
    EXPECT_EQ(clone_markers().mode, CloneEditMode::DragSource);
    EXPECT_EQ(clone_markers().activeSource, 0);
    EDI__null_event(Event(34, 25, kOptionKey));
    EDI__mouse_up_event(Event(34, 25, kOptionKey));
    const Point moved = PicturePixel(34, 25);
    EXPECT_EQ(cs.clone_org_h[0], moved.h);
    EXPECT_EQ(cs.clone_org_v[0], moved.v);
    EXPECT_EQ(clone_markers().mode, CloneEditMode::Sources);
    EXPECT_EQ(cs.clone_delta_h, moved.h - dst.h) << "the mapping follows the marker";
    ASSERT_EQ(probe.moves.size(), 1u);
    EXPECT_TRUE(probe.moves[0].source);
    EXPECT_EQ(probe.moves[0].dx, moved.h - src.h);
    EXPECT_EQ(probe.moves[0].dy, moved.v - src.v);
    EXPECT_EQ(PaintedPixels(), 0);
    // The markers show while edited: a green source disc numbered 1.
    ghost_test::RecordingContext drawn;
    g_Tool().GetCurrentTool()->DrawOverlay(drawn, *window->GetEditArea());
    bool green = false;
    for (const auto& p : drawn.polys) green = green || p.brush == 0xFF00FF00u;
    EXPECT_TRUE(green);
    ASSERT_FALSE(drawn.texts.empty());
    EXPECT_EQ(drawn.texts.back().text, L"1");
    ASSERT_FALSE(recording->overlays.empty());
    for (const Rect& r : recording->overlays) EXPECT_LT(r.right - r.left, 40) << "only the markers' areas";

    // 11 pixels away asks for a new point (the headless cloning adds none).
    EDI__mouse_down_event(Event(moved.h + 11, moved.v, kOptionKey));
    EXPECT_EQ(probe.sourceDowns, 1);
    EDI__mouse_up_event(Event(moved.h + 11, moved.v, kOptionKey));
    // Shift and option work on the destinations.
    EDI__mouse_down_event(Event(60, 62, kOptionKey | kShiftKey));
    EXPECT_EQ(clone_markers().mode, CloneEditMode::DragDestination);
    EDI__mouse_up_event(Event(60, 62, kOptionKey | kShiftKey));
    // A painting press ends the marker editing.
    EDI__mouse_down_event(Event(10, 90));
    EDI__mouse_up_event(Event(10, 90));
    EXPECT_EQ(clone_markers().mode, CloneEditMode::None);
}

TEST_F(Cloning, OptionAndShiftOptionKeysShowTheMarkersForEditing) {
    NewDocument(100, 5.0f);
    Picture::clone_source = doc;
    EditArea::SetCurrent(window->GetEditArea());
    auto* recording = static_cast<doc_test::RecordingArea*>(window->GetEditArea());
    CTool& tool = *g_Tool().GetCurrentTool();
    const auto key = [&](uint32_t modifiers, bool down = true) {
        KeyEvent k;
        k.modifiers = modifiers;
        if (down)
            tool.OnKeyDown(k);
        else
            tool.OnKeyUp(k);
        return clone_markers().mode;
    };
    // A brush that does not clone: option is the dropper's, no markers.
    EXPECT_EQ(key(kOptionKey), CloneEditMode::None);
    EXPECT_EQ(key(kOptionKey | kShiftKey), CloneEditMode::None);
    CloningBrush();
    Brush::clone_control_state& cs = *engine().clone_control;
    cs = Brush::clone_control_state{};
    cs.clone_max = 1;
    cs.clone_cnt = 1;
    cs.clone_org_h[0] = cs.clone_org_v[0] = 20;
    recording->overlays.clear();
    EXPECT_EQ(key(kOptionKey), CloneEditMode::Sources);
    EXPECT_FALSE(recording->overlays.empty()) << "the markers are redrawn";
    EXPECT_EQ(key(kOptionKey | kShiftKey), CloneEditMode::Destinations);
    EXPECT_EQ(key(kOptionKey, false), CloneEditMode::Sources) << "shift let go";
    EXPECT_EQ(key(0, false), CloneEditMode::None);
    EXPECT_EQ(key(kCommandKey | kOptionKey), CloneEditMode::None);
    // While a drag is under way the keys change nothing.
    key(kOptionKey);
    tool.busy = true;
    EXPECT_EQ(key(0, false), CloneEditMode::Sources);
    tool.busy = false;
    EXPECT_EQ(key(0, false), CloneEditMode::None);
    // The rubber stamp shows its sources with option whatever the brush.
    active_brush().bdef.clone_sample = 0;
    tool.toolNumber = 27;
    EXPECT_EQ(key(kOptionKey), CloneEditMode::Sources);
    EXPECT_EQ(key(kOptionKey | kShiftKey), CloneEditMode::None);
    tool.toolNumber = kBrushToolNumber;
    // Losing the focus or ending the tool ends the editing.
    active_brush().bdef.clone_sample = 1;
    ASSERT_EQ(key(kOptionKey), CloneEditMode::Sources);
    tool.LostFocus(window->GetEditArea());
    EXPECT_EQ(clone_markers().mode, CloneEditMode::None);
    ASSERT_EQ(key(kOptionKey), CloneEditMode::Sources);
    ASSERT_TRUE(set_tool(31)); // the magnifier
    EXPECT_EQ(clone_markers().mode, CloneEditMode::None);
}

TEST(CloneMarkerLayout, NumbersSitAwayFromTheNeighbours) {
    const Point one[] = {{50, 50}};
    const Point single = findCloneNumberingPlacement(one, 1, 0);
    EXPECT_EQ(single.v, 35) << "straight above";
    EXPECT_EQ(single.h, 45);
    EXPECT_EQ(findCloneNumberingPlacement(one, 1, 1).h, 0);
    const Point line[] = {{50, 10}, {50, 50}, {50, 90}};
    EXPECT_EQ(findCloneNumberingPlacement(line, 3, 1).v, 35) << "opposite neighbours cancel: straight up";
    const Point corner[] = {{0, 0}, {0, 40}, {40, 40}};
    const Point c = findCloneNumberingPlacement(corner, 3, 1);
    EXPECT_GT(c.h + 5, 40);
    EXPECT_LT(c.v + 5, 0) << "away from both neighbours: up and right";
    const Rect r = makeCloneRect(one, 1);
    EXPECT_EQ(r.top, 33);
    EXPECT_EQ(r.left, 43);
    EXPECT_EQ(r.bottom, 57);
    EXPECT_EQ(r.right, 57);
}

} // namespace
} // namespace tools_test
