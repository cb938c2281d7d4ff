// The update rules of the edit, file, canvas, layer and mask items, the
// effect memory, the commands that run registered operations, and the brush
// size, opacity and grain keys.
#include "commands/brush_keys.h"
#include "commands/menu_commands.h"
#include "commands/menu_operations.h"
#include "commands/menu_update_rules.h"
#include "menu_fixture.h"
#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "platform/timer/run_loop.h"
#include "tools/tool_selector.h"

#include "support/current_brush.h"
#include <set>

namespace Picture = Zantiq::Orvella::Picture;

namespace {

using namespace Zantiq::Orvella::Commands;
using orvella_test::MenuTest;

// Operations that record what runs; every operation is present unless
// taken out.
class RecordingOperations : public IMenuOperations {
public:
    // This answers from the absent set alone, so a test can withdraw an operation without touching
    // the rules that decide whether its item is enabled.
    bool Has(MenuOp op) override { return absent.count(op) == 0; }
    // Nothing is carried out here. A test that depends on the effect of an operation, such as a
    // lock flag, has to set that effect itself.
    void Run(MenuOp op, const MenuOpArgs& args) override { runs.push_back({op, args}); }
    std::set<MenuOp> absent;
    std::vector<std::pair<MenuOp, MenuOpArgs>> runs;
};

// Fixture for the command tests: keys go through the real command table, while the operations they
// start end up in ops. The effect memory and the current tool outlive a single test, so they are
// put back around each one.
class MenuCommands : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // The memory is a single shared instance; effects left by an earlier test would hide the
        // defaults that the replay items fill in when it is empty.
        EffectMemory::instance().reset();
    }
    void TearDown() override {
        EffectMemory::instance().reset();
        // Some tests select tool 2, so tool 1 is chosen again before the base fixture takes its
        // own state down.
        Zantiq::Orvella::Tools::g_Tool().SetNewTool(1);
        MenuTest::TearDown();
    }
    // Returns what the command table reports, which is false when the item is disabled and its
    // command was not run.
    bool run(const char* key) { return execute_command(std::string(key), CMDParams()); }
    RecordingOperations ops;
    // Declared after ops, so it is destroyed before the object it points to.
    orvella_test::ScopedSlot<MenuOperations> opsSlot{&ops};
};

// ---- items and their rules

TEST_F(MenuCommands, ItemsNeedTheirStateAndTheirOperation) {
    // Each key is checked twice: first with no document open, then with one writable, selected
    // image layer. Paste stays disabled both times because the clipboard fact is still false.
    struct Case {
        const char* key;
        bool withoutDocument, withLayer;
    } const cases[] = {
        {"MenuLayers|New_Layer", false, true},   {"MenuLayers|Drop", false, true},
        {"MenuLayers|Delete_Layer", false, true}, {"MenuLayers|Lock", false, true},
        // One image layer and no selection: cut is refused, copy is not.
        {"MenuEdit|Cut", false, false},          {"MenuEdit|Copy", false, true},
        {"MenuEdit|Paste", false, false},        {"MenuCanvas|Resize", false, true},
        {"MenuMasksPal|Clear", false, true},     {"MenuMasksPal|Channel_Attributes", false, false},
        {"MenuLayers|Enable_Layer_Mask", false, false},
        {"MenuUnknown|InvokeCurrentPlugin", false, false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_command_enabled(c.key, ""), c.withoutDocument) << c.key;
    Picture::canvas* doc = Document(10, 10);
    AddLayer(doc);
    // The facts are set by hand because the rules ask the facts object about the selection; adding
    // a layer to the document does not change these counts.
    facts.stats.allWritable = true;
    facts.stats.pictures = facts.stats.selected = 1;
    for (const Case& c : cases) EXPECT_EQ(is_command_enabled(c.key, ""), c.withLayer) << c.key;

    // An absent operation disables its item; the rule alone does not enable it.
    ops.absent = {MenuOp::Drop, MenuOp::Copy};
    EXPECT_FALSE(is_command_enabled("MenuLayers|Drop", ""));
    EXPECT_FALSE(is_command_enabled("MenuLayers|Drop_and_Select", ""));
    EXPECT_FALSE(is_command_enabled("MenuEdit|Copy", ""));
    // Running the disabled item must fail as well, and the empty list below shows that it stopped
    // before reaching the operation.
    EXPECT_FALSE(run("MenuEdit|Copy"));
    EXPECT_TRUE(ops.runs.empty());

    // An open group among the selected layers disables delete and drop.
    facts.stats.hasOpenGroup = true;
    EXPECT_FALSE(is_command_enabled("MenuLayers|Delete_Layer", ""));
    EXPECT_FALSE(canDeleteCurrentLayer());
    // The layers panel locked out: the lock item is disabled.
    facts.stats.hasOpenGroup = false;
    facts.layersUI = false;
    EXPECT_FALSE(is_command_enabled("MenuLayers|Lock", ""));
}

TEST_F(MenuCommands, CaptionsOfLockSaveAsAndUndo) {
    EXPECT_EQ(get_command_caption("MenuLayers|Lock", ""), L""); // disabled before the caption
    Picture::canvas* doc = Document(10, 10);
    Picture::layer* l = AddLayer(doc);
    EXPECT_EQ(get_command_caption("MenuLayers|Lock", ""), L"Lock");
    // The caption names what the next run would do, so setting the locked flag turns "Lock" into
    // "Unlock".
    l->flags |= Picture::kCruiserLocked;
    EXPECT_EQ(get_command_caption("MenuLayers|Lock", ""), L"Unlock");
    // The caption follows the mask-disabled fact, which is false here, and is given even though
    // the layer has no mask and the item is disabled.
    EXPECT_EQ(get_command_caption("MenuLayers|Enable_Layer_Mask", ""), L"Disable Layer Mask");
    EXPECT_FALSE(is_command_enabled("MenuLayers|Enable_Layer_Mask", "")); // no mask

    // Save As keeps its caption in the modal state, disabled.
    in_modal_menu_state = true;
    EXPECT_FALSE(is_command_enabled("MenuFile|Save_As", ""));
    EXPECT_EQ(get_command_caption("MenuFile|Save_As", ""), L"Save As...");
    EXPECT_FALSE(is_command_enabled("MenuFile|Save", "")); // no changes
    in_modal_menu_state = false;

    // A locked layer blocks Undo, whose text still names the operation.
    Rect r = {0, 0, 5, 5};
    // The undo step is saved while the layer is still locked from the steps above, so the lock is
    // what blocks Undo, not an empty history.
    ASSERT_TRUE(save_for_undo(doc, &r, 12));
    Picture::done_with_undo();
    EXPECT_FALSE(is_command_enabled("MenuEdit|Undo", ""));
    // A reverse search limited to position 0 can only match at the start, so a result of 0 means
    // the caption begins with "Undo ".
    EXPECT_EQ(get_command_caption("MenuEdit|Undo", "").rfind(L"Undo ", 0), 0u);
    l->flags &= ~Picture::kCruiserLocked;
    EXPECT_TRUE(is_command_enabled("MenuEdit|Undo", ""));
}

// ---- commands with steps of their own

TEST_F(MenuCommands, LockDropWithMaskAndPasteInPlace) {
    EXPECT_FALSE(run("MenuLayers|Lock")); // no layer: disabled
    Picture::canvas* doc = Document(10, 10);
    Picture::layer* l = AddLayer(doc);
    facts.stats.allWritable = true;
    facts.stats.pictures = facts.stats.selected = 1;
    facts.clipboardItem = true;

    ASSERT_TRUE(run("MenuLayers|Lock"));
    // The recorder leaves the layer unchanged, so the flag is set by hand; without it the second
    // run would ask to lock again instead of to unlock.
    l->flags |= Picture::kCruiserLocked; // what the lock operation does
    ASSERT_TRUE(run("MenuLayers|Lock"));
    ASSERT_EQ(ops.runs.size(), 2u);
    EXPECT_TRUE(ops.runs[0].second.flag);  // lock
    EXPECT_FALSE(ops.runs[1].second.flag); // unlock
    EXPECT_EQ(ops.runs[0].second.layer, l);
    // The unlock was only recorded too, so the flag is cleared here to let the drop and paste
    // steps start from an unlocked layer.
    l->flags &= ~Picture::kCruiserLocked;

    ops.runs.clear();
    ASSERT_TRUE(run("MenuLayers|Drop_and_Select"));
    // Drop and Select is an ordinary drop between two switches: storing the mask is turned on, the
    // drop runs, and the setting is turned off again. The order matters, since the drop has to run
    // while the setting is on, and a later plain drop must not inherit it.
    ASSERT_EQ(ops.runs.size(), 3u);
    EXPECT_EQ(ops.runs[0].first, MenuOp::SetDropStoresMask);
    EXPECT_TRUE(ops.runs[0].second.flag);
    EXPECT_EQ(ops.runs[1].first, MenuOp::Drop);
    EXPECT_EQ(ops.runs[2].first, MenuOp::SetDropStoresMask);
    EXPECT_FALSE(ops.runs[2].second.flag);

    ops.runs.clear();
    // Paste in Place runs first on purpose: the plain paste after it shows that the in-place flag
    // does not stick.
    ASSERT_TRUE(run("MenuEdit|Paste_In_Place"));
    ASSERT_TRUE(run("MenuEdit|Paste"));
    ASSERT_EQ(ops.runs.size(), 2u);
    EXPECT_TRUE(ops.runs[0].second.flag);
    EXPECT_FALSE(ops.runs[1].second.flag); // the next paste is an ordinary one
}

TEST_F(MenuCommands, CanvasCommandsNeedADocumentAndResizeNoMovie) {
    // The commands are called directly, which bypasses the enable rule of the table, so each must
    // check for a document itself.
    CMDResize(CMDParams());
    CMDRotateCanvas180(CMDParams());
    EXPECT_TRUE(ops.runs.empty());
    Picture::canvas* doc = Document(10, 10);
    // Resize is refused for a frame stack in two places, by the command called directly and by the
    // rule of its menu item.
    doc->is_frame_stack = true;
    CMDResize(CMDParams());
    EXPECT_TRUE(ops.runs.empty());
    EXPECT_FALSE(is_command_enabled("MenuCanvas|Resize", ""));
    doc->is_frame_stack = false;
    ASSERT_TRUE(run("MenuCanvas|Resize"));
    EXPECT_TRUE(doc->clone_update_pending);
    ASSERT_TRUE(run("MenuCanvas|Rotate_90_Right"));
    // A quarter turn to the right is handed on as 270 degrees, not 90.
    EXPECT_EQ(ops.runs.back().second.angle, 270.0);
    ops.runs.clear();
    ASSERT_TRUE(run("MenuCanvas|180"));
    // A half turn takes three operations, and the one that records it comes last.
    ASSERT_EQ(ops.runs.size(), 3u);
    EXPECT_EQ(ops.runs[2].first, MenuOp::RecordRotate180);
}

TEST_F(MenuCommands, DryingFollowsTheBrush) {
    // Dab type and pen type decide together which operation runs. With dab type 27, pen type 26
    // finalizes the lattice while pen type 30 dries the layer; with pen type 30, dab type 3
    // finalizes the lattice instead.
    struct Case {
        int dab, pen;
        MenuOp op;
    } const cases[] = {{3, 30, MenuOp::FinalizeLatticeWatercolour},
                       {27, 30, MenuOp::DryWatercolourLayer},
                       {27, 26, MenuOp::FinalizeLatticeWatercolour},
                       {7, 27, MenuOp::DryWatercolourLayer},
                       {0, 12, MenuOp::DryWatercolourLayer}};
    // The active brush is shared state, so its definition is copied here and put back after the
    // loop.
    const auto saved = active_brush().bdef;
    CMDParams params;
    params.brush = &Zantiq::Orvella::Brush::ChosenBrush::get();
    for (const Case& c : cases) {
        ops.runs.clear();
        active_brush().bdef.dab_type = c.dab;
        active_brush().bdef.pen_type = int16_t(c.pen);
        CMDDryWaterColorLayer(params);
        ASSERT_EQ(ops.runs.size(), 1u);
        EXPECT_EQ(ops.runs[0].first, c.op) << c.dab << " " << c.pen;
        // Without a brush handed the watercolour layer dries.
        ops.runs.clear();
        // The active brush still has the values of this case, so even the lattice cases must fall
        // back to drying the layer when the parameters carry no brush.
        CMDDryWaterColorLayer(CMDParams());
        ASSERT_EQ(ops.runs.size(), 1u);
        EXPECT_EQ(ops.runs[0].first, MenuOp::DryWatercolourLayer);
    }
    active_brush().bdef = saved;
    // Nothing wet, nothing diffused.
    ops.runs.clear();
    Document(10, 10);
    CMDDiffuseDigitalWaterColor(CMDParams());
    EXPECT_TRUE(ops.runs.empty());
}

// ---- effect memory

TEST_F(MenuCommands, EffectMemoryAndReplay) {
    set_last_effect("MenuFocus|Sharpen");
    set_last_effect("MenuSurfaceControl|Serigraphy");
    set_last_effect("MenuFocus|Sharpen");
    EXPECT_EQ(EffectMemory::instance().last(), "MenuFocus|Sharpen");
    EXPECT_EQ(EffectMemory::instance().secondLast(), "MenuSurfaceControl|Serigraphy");
    // Repeating the last effect must not shift the memory; otherwise Sharpen would fill both
    // places and Serigraphy would be lost. A null name, tried next, leaves the memory as it was.
    set_last_effect("MenuFocus|Sharpen");
    EXPECT_EQ(EffectMemory::instance().secondLast(), "MenuSurfaceControl|Serigraphy");
    set_last_effect(nullptr);
    EXPECT_EQ(EffectMemory::instance().last(), "MenuFocus|Sharpen");

    // The replay item shows the remembered effect and its state: the
    // effect is not part of the program, so both are disabled.
    EXPECT_EQ(get_command_caption("MenuEffects|Last_Effect", ""), L"Sharpen");
    EXPECT_FALSE(is_command_enabled("MenuEffects|Last_Effect", ""));
    std::vector<CMDParams> runs;
    // The handler captures nothing and reaches the local list through this static pointer, which a
    // lambda may use without a capture.
    static std::vector<CMDParams>* sink = nullptr;
    sink = &runs;
    ASSERT_TRUE(attach_command("MenuSurfaceControl|Serigraphy", [](const CMDParams& p) { sink->push_back(p); },
                               &CMDGenericUpdate));
    EXPECT_TRUE(is_command_enabled("MenuEffects|2nd_Last_Effect", ""));
    EXPECT_TRUE(execute_command(std::string("MenuEffects|2nd_Last_Effect"), CMDParams()));
    ASSERT_EQ(runs.size(), 1u);
    // The handler is given the key of the remembered effect, not that of the replay item that
    // started it.
    EXPECT_EQ(runs[0].guid, "MenuSurfaceControl|Serigraphy");
}

TEST_F(MenuCommands, ReplayItemsStartFromTheDefaultEffects) {
    EXPECT_TRUE(EffectMemory::instance().last().empty());
    // The caption is asked for only for its side effect: looking up a replay item while the memory
    // is empty fills in its default effect.
    get_command_caption("MenuEffects|Last_Effect", "");
    EXPECT_EQ(EffectMemory::instance().last(), "MenuFocus|Sharpen");
    get_command_caption("MenuEffects|2nd_Last_Effect", "");
    EXPECT_EQ(EffectMemory::instance().secondLast(), "MenuFocus|Soften");
    // A remembered name that no item has: shown, but disabled.
    set_last_effect("MenuFocus|No_Such_Effect");
    EXPECT_FALSE(is_command_enabled("MenuEffects|Last_Effect", ""));
    // A key without an item falls back to the part after its bar, set between question marks.
    EXPECT_EQ(get_command_caption("MenuEffects|Last_Effect", ""), L"?No_Such_Effect?");
}

// ---- brush keys

class RecordingBrushHost : public IBrushKeyHost {
public:
    bool Available() override { return true; }
    float Radius() override { return radius; }
    float MaxRadius() override { return maxRadius; }
    float SizeIncrement() override { return increment; }
    // Values arrive in 16.16 fixed point, where 65536 is 1.0, so 983040 gives 15.0. The result
    // goes to radius; maxRadius stays as the upper limit that the size keys read.
    void SetMaxRadius(int32_t fixed) override { radius = float(fixed) / 65536.0f; }
    void RecordRadius() override { ++recorded; }
    void BuildTest() override {
        // Builds count only while building is enabled, so a build asked for during a run of size
        // steps does not show up in the total.
        if (building) ++builds;
    }
    void SetBuildEnabled(bool on) override { building = on; }
    float Opacity() override { return opacity; }
    void SetOpacity(int32_t fixed) override { opacity = float(fixed) / 65536.0f; }
    float Grain() override { return grain; }
    void SetGrain(int32_t fixed) override { grain = float(fixed) / 65536.0f; }
    int32_t LayerOpacity() override { return layerOpacity; }
    // Unlike the brush values, the layer opacity stays in fixed point, so tests can compare it
    // exactly: 0x10000 is full and 0x8000 is half.
    void SetLayerOpacity(int32_t fixed) override { layerOpacity = fixed; }
    float radius = 10.0f, maxRadius = 100.0f, increment = 1.0f, opacity = 1.0f, grain = 0.5f;
    int32_t layerOpacity = 0x10000;
    bool building = true;
    int recorded = 0, builds = 0;
};

// Adapter that gives the run loop the static set function a scoped slot works with; it passes on
// what setCurrent returns.
struct LoopSlot {
    static Zantiq::Orvella::Platform::RunLoop* set(Zantiq::Orvella::Platform::RunLoop* loop) {
        return Zantiq::Orvella::Platform::RunLoop::setCurrent(loop);
    }
};

// Adds a brush host and a run loop to the command fixture. Each slot follows the object it points
// to, so it is destroyed before that object.
class BrushKeys : public MenuCommands {
protected:
    void SetUp() override {
        MenuCommands::SetUp();
        Zantiq::Orvella::Tools::g_Tool().SetNewTool(1); // the brush
    }
    RecordingBrushHost brush;
    orvella_test::ScopedSlot<BrushKeyHost> brushSlot{&brush};
    // A run loop on a virtual clock: timers fire when the test moves time on.
    Zantiq::Orvella::Platform::RunLoop loop{Zantiq::Orvella::Platform::RunLoop::Clock::Virtual};
    orvella_test::ScopedSlot<LoopSlot> loopSlot{&loop};
};

TEST_F(BrushKeys, SizeStepsBuildOnceAfterTheDelay) {
    using std::chrono::milliseconds;
    // Each step restarts the quarter-second wait. Steps 200 ms apart never let it run out, so the
    // radius goes from 10 to 15 while no build happens and building stays switched off.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(run("MenuOther|Increase_Brush_Size"));
        loop.advanceBy(milliseconds(200)); // each step within the delay of the last
    }
    EXPECT_FLOAT_EQ(brush.radius, 15.0f);
    EXPECT_EQ(brush.builds, 0);
    EXPECT_EQ(brush.recorded, 5);
    EXPECT_FALSE(brush.building);
    // The loop already moved on 200 ms after the fifth step, so 50 more complete the 250 ms and
    // exactly one timer fires. That firing switches building back on, builds once and records the
    // radius a sixth time.
    EXPECT_EQ(loop.advanceBy(milliseconds(50)), 1u); // a quarter second after the fifth
    EXPECT_EQ(brush.builds, 1);
    EXPECT_EQ(brush.recorded, 6);
    EXPECT_TRUE(brush.building);
    EXPECT_FALSE(brush_size_helper().pending());

    ASSERT_TRUE(run("MenuOther|Increase_Brush_Size_By10"));
    EXPECT_FLOAT_EQ(brush.radius, 25.0f);
    brush.radius = 99.5f;
    // 99.5 plus 10 would be 109.5 and is held at the maximum of 100; further down, 3 minus 10 is
    // held at 1.
    ASSERT_TRUE(run("MenuOther|Increase_Brush_Size_By10"));
    EXPECT_FLOAT_EQ(brush.radius, 100.0f); // the largest radius
    brush.radius = 3.0f;
    ASSERT_TRUE(run("MenuOther|Decrease_Brush_Size_By10"));
    EXPECT_FLOAT_EQ(brush.radius, 1.0f);
    loop.advanceBy(milliseconds(300));
    // The three steps of ten came without time passing between them, so they share one build and
    // the count goes from 1 to 2.
    EXPECT_EQ(brush.builds, 2);
}

TEST_F(BrushKeys, OpacityAndGrainSteps) {
    // The step is a hundredth for low opacities and a tenth above them. Going up, 0.09 gains 0.01
    // but 0.095 gains 0.1; going down, 0.105 loses 0.01 but 0.11 loses 0.1. At 0 and 1 the value
    // stays put.
    struct Case {
        float start;
        bool up;
        float result;
    } const cases[] = {{0.09f, true, 0.10f},  {0.095f, true, 0.195f}, {0.105f, false, 0.095f},
                       {0.11f, false, 0.01f}, {1.0f, true, 1.0f},     {0.0f, false, 0.0f}};
    for (const Case& c : cases) {
        brush.opacity = c.start;
        ASSERT_TRUE(run(c.up ? "MenuOther|Increase_Brush_Opacity" : "MenuOther|Decrease_Brush_Opacity"));
        EXPECT_NEAR(brush.opacity, c.result, 0.0005f) << c.start << (c.up ? " up" : " down");
    }
    ASSERT_TRUE(run("MenuOther|Set_Opacity_to_10%"));
    // A tenth of 65536 is 6553.6, which is cut to 6553 rather than rounded up. The added half only
    // makes up for float error when the stored value is turned back into an integer.
    EXPECT_EQ(int32_t(brush.opacity * 65536.0f + 0.5f), 6553);
    brush.grain = 1.0f;
    ASSERT_TRUE(run("MenuOther|Increase_Brush_Grain"));
    EXPECT_FLOAT_EQ(brush.grain, 1.0f);
    brush.grain = 0.0f;
    ASSERT_TRUE(run("MenuOther|Decrease_Brush_Grain"));
    EXPECT_FLOAT_EQ(brush.grain, 0.0f);
}

TEST_F(BrushKeys, LayerAdjusterStepsTheLayerOpacityWithinRange) {
    // With tool 2 the opacity keys act on the layer instead of the brush.
    Zantiq::Orvella::Tools::g_Tool().SetNewTool(2);
    // A percentage outside the accepted range gives full opacity instead of keeping the old value:
    // 0.5 comes right after 50, yet the layer reads 0x10000, not 0x8000.
    struct Case {
        float percent;
        int32_t layer;
    } const cases[] = {{50.0f, 0x8000}, {0.5f, 0x10000}, {150.0f, 0x10000}, {-20.0f, 0x10000},
                       {100.0f, 0x10000}, {25.0f, 0x4000}};
    for (const Case& c : cases) {
        SetOpacityTo(c.percent);
        EXPECT_EQ(brush.layerOpacity, c.layer) << c.percent;
    }
    // Stepped from a brush opacity just under full, the layer reads full.
    brush.opacity = 0.95f;
    // The layer still holds 0x4000 from the last case, so reading full shows that the step starts
    // from the brush opacity: 0.95 plus 0.1 is held at 1.
    ASSERT_TRUE(run("MenuOther|Increase_Brush_Opacity"));
    EXPECT_EQ(brush.layerOpacity, 0x10000);
    EXPECT_FLOAT_EQ(brush.opacity, 0.95f); // the brush is left alone
    // Grain needs a brushing tool.
    ASSERT_TRUE(run("MenuOther|Increase_Brush_Grain"));
    EXPECT_FLOAT_EQ(brush.grain, 0.5f);
}

// Uses the plain command fixture, which puts no brush host in place, so the size and opacity items
// have no settings to work on.
TEST_F(MenuCommands, BrushKeysAreDisabledWithoutBrushSettings) {
    EXPECT_FALSE(is_command_enabled("MenuOther|Increase_Brush_Size", ""));
    EXPECT_FALSE(is_command_enabled("MenuOther|Set_Opacity_to_50%", ""));
}

} // namespace
