// What every undo and redo step does around the exchange itself: path
// selections given back and either rendered or traced as a marquee, the
// drawing mode and visibility kept with them, the text editor and
// auto-painting told, and a plug-in layer rendering itself again when its
// picture was the one exchanged.
#include <string>
#include <vector>

#include "picture/picture.h"
#include "picture/document_windows_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/selections_neighbour.h"
#include "picture/undo_neighbour.h"
#include "picture/undo_records.h"
#include "platform/classic/memory.h"
#include "undo_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace {

// Path selections as plain list nodes: copied and freed node by node.
class NodeSelections : public Picture::ISelections {
public:
    void copy_frisket_queue(Utility::queue* from, Utility::queue* to) override {
        for (Utility::queue* q = from->next; q != from; q = q->next)
            insqueue(to->prev, new Utility::queue{});
    }
    void free_frisket_queue(Utility::queue* list) override { FreeNodes(list); }
    void dirty_selection(Rect*) override { log.push_back("dirty"); }
    static void FreeNodes(Utility::queue* list) {
        while (!emptyqueue(list)) {
            Utility::queue* q = list->next;
            remqueue(q);
            delete q;
        }
    }
    std::vector<std::string> log;
};

class MarqueeLog : public Picture::IMasks {
public:
    void external_set_pencil(int mode) override { log.push_back("pencil " + std::to_string(mode)); }
    void render_frisket_queue(Picture::picture*, Utility::queue*, Rect*) override {
        log.push_back("render");
    }
    void invalidate_marquee(Picture::canvas*, Rect*) override { log.push_back("invalidate"); }
    void trace_marquee(Picture::canvas*, Picture::picture*) override { log.push_back("trace"); }
    void clear_friskets(Picture::picture*, Rect*, bool) override { log.push_back("clear"); }
    void fri_reset(bool) override { log.push_back("reset"); }
    std::vector<std::string> log;
};

class StepServices : public RecordingUndoServices {
public:
    void inval_marquee_bits() override { ++marquee_bits; }
    void autopaint_stop() override { ++autopaint_stops; }
    int marquee_bits = 0;
    int autopaint_stops = 0;
};

class HookedText : public Picture::ITextLayers {
public:
    void text_undo_hook(Picture::undo_stack_entry*, bool redo) override { hooks.push_back(redo); }
    std::vector<bool> hooks;
};

class RenderingHost : public Picture::IPluginHost {
public:
    void pf_render(Picture::cruiser_plugin* p, Rect* r) override {
        rendered = p;
        area = *r;
    }
    Picture::cruiser_plugin* rendered = nullptr;
    Rect area = {0, 0, 0, 0};
};

class UndoStepsTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        Registered<Picture::IUndoServices>::set(&steps);
        Registered<Picture::ISelections>::set(&selections);
        Registered<Picture::IMasks>::set(&masks);
        Registered<Picture::IDocumentWindows>::set(&windows);
    }
    void TearDown() override {
        for (Picture::canvas* c : mCanvases) {
            c->dispose_undo_redo();
            NodeSelections::FreeNodes(&c->frisket_queue);
        }
        UndoTest::TearDown();
        Registered<Picture::ISelections>::set(nullptr);
        Registered<Picture::IMasks>::set(nullptr);
        Registered<Picture::IDocumentWindows>::set(nullptr);
    }
    static void AddPaths(Picture::picture* p, int count) {
        for (int i = 0; i < count; ++i)
            insqueue(p->frisket_queue.prev, new Utility::queue{});
    }
    std::vector<std::string> TakeLog() {
        std::vector<std::string> out = masks.log;
        out.insert(out.end(), selections.log.begin(), selections.log.end());
        masks.log.clear();
        selections.log.clear();
        return out;
    }
    StepServices steps;
    NodeSelections selections;
    MarqueeLog masks;
    RecordingWindows windows;
};

using Log = std::vector<std::string>;

TEST_F(UndoStepsTest, PixelStepWithItsSelectionTracesTheMarqueeOrMarksTheMaskDirty) {
    Picture::canvas* c = Document(100, 100);
    AddPaths(c, 1);
    c->selection_visible = true;
    ASSERT_TRUE(save_selection_undo(c, nullptr, 61));
    ASSERT_TRUE(c->get_latest_active_undo()->mask_mode);
    // The operation turns the path selection into a mask selection.
    NodeSelections::FreeNodes(&c->frisket_queue);
    c->has_path_selection = false;
    c->has_mask_selection = true;
    Picture::done_with_undo();
    TakeLog();

    Picture::undo(false);
    EXPECT_EQ(countqueue(&c->frisket_queue), 1);
    EXPECT_TRUE(c->has_path_selection);
    EXPECT_FALSE(c->has_mask_selection);
    EXPECT_EQ(TakeLog(), (Log{"invalidate", "trace", "reset", "pencil 0", "pencil 0"}));

    Picture::redo();
    EXPECT_TRUE(emptyqueue(&c->frisket_queue));
    EXPECT_TRUE(c->has_mask_selection);
    EXPECT_FALSE(c->has_path_selection);
    EXPECT_EQ(TakeLog(), (Log{"pencil 0", "pencil 0", "dirty"}));
}

TEST_F(UndoStepsTest, EveryStepTellsTheTextEditorAutoPaintingAndTheMarquee) {
    HookedText text;
    Registered<Picture::ITextLayers>::set(&text);
    Picture::canvas* c = Document(50, 50);
    Rect r = {0, 0, 10, 10};
    ASSERT_TRUE(save_for_undo(c, &r, 1));
    Picture::done_with_undo();
    Picture::undo(false);
    Picture::redo();
    EXPECT_EQ(text.hooks, (std::vector<bool>{false, true}));
    EXPECT_EQ(steps.autopaint_stops, 2);
    EXPECT_EQ(steps.marquee_bits, 2);
    Registered<Picture::ITextLayers>::set(nullptr);
}

TEST_F(UndoStepsTest, PluginLayerWhosePictureWasExchangedRendersItselfAgain) {
    RenderingHost host;
    Registered<Picture::IPluginHost>::set(&host);
    Picture::canvas* c = Document(200, 200);
    auto* plugin = new Picture::cruiser_plugin;
    plugin->h = 30;
    plugin->v = 40;
    Picture::layer* picture_of_plugin = Picture::make_picture_scrap(50, 50, 0, false);
    plugin->plugin_object = picture_of_plugin;
    append_cruiser(&c->children, plugin);
    c->set_selected_cruiser(plugin);
    Rect r = {0, 0, 20, 20};
    ASSERT_TRUE(save_floating_for_undo(c, picture_of_plugin, &r, 1));
    Paint(picture_of_plugin, r, 5);
    Picture::done_with_undo();
    windows.invalidated.clear();
    Picture::undo(false);
    EXPECT_EQ(host.rendered, plugin);
    // The exchanged tile, from the layer's origin, in the plug-in layer's
    // own coordinates.
    EXPECT_EQ(host.area.left, -30);
    EXPECT_EQ(host.area.top, -40);
    EXPECT_TRUE(windows.invalidated.empty());
    c->set_selected_cruiser(nullptr);
    c->dispose_undo_redo();
    plugin->plugin_object = nullptr;
    dispose_cruiser(picture_of_plugin);
    Registered<Picture::IPluginHost>::set(nullptr);
}

} // namespace

namespace {

// A resized document gives its shapes their former outlines back.
TEST_F(UndoStepsTest, ResizeStepGivesShapesTheirOutlinesBack) {
    Picture::canvas* c = Document(60, 60);
    Picture::shape s;
    s.points = NewHandle(40);
    s.point_count = 0;
    s.bounds = Rect{1, 2, 11, 12};
    ASSERT_TRUE(init_other_undo(c, Picture::undo_op::resample, 0, false));
    add_shape_data_swap(&s);
    DisposeHandle(s.points);
    s.points = NewHandle(3 * 40);
    s.point_count = 2;
    s.bounds = Rect{2, 4, 22, 24};
    Picture::done_with_undo();
    Picture::undo(false);
    EXPECT_EQ(s.point_count, 0);
    EXPECT_EQ(s.bounds.right, 12);
    Picture::redo();
    EXPECT_EQ(s.point_count, 2);
    EXPECT_EQ(s.bounds.right, 24);
    c->dispose_undo_redo();
}

} // namespace
