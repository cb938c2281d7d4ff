// A brush plug-in's stroke through the brush suite's tracker in the program
// on screen: a stroke with the plug-in's own first-point procedure is the
// plug-in's to check and reaches it at once, the procedures it calls during
// the stroke working with the engine of the brush that paints; a stroke the
// host paints itself is refused first when the current brush cannot paint
// (a cloning brush without a source), leaving the document as it was.
#include "window_fixture.h"

#include "brush/engine/brush_suite.h"
#include "plugins/host/brush_suite_host.h"
#include "support/current_brush.h"

namespace plugin_brush_track_window_test {
namespace {

namespace Brush = Zantiq::Orvella::Brush;
namespace Host = Zantiq::Orvella::Plugins::Host;

using window_test::WindowTest;

int firsts = 0, nexts = 0, ends = 0;
bool firstOnTheOwnersEngine = false;

void OnFirst(XqzBrushSavePnt*, int16_t) {
    ++firsts;
    firstOnTheOwnersEngine = &Brush::suite_engine() == &Brush::ActiveBrushOwner::get().engine();
}
void OnNext(XqzBrushSavePnt*) { ++nexts; }
void OnEnd() { ++ends; }

class PluginBrushTrackWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        firsts = nexts = ends = 0;
        firstOnTheOwnersEngine = false;
        savedPenType = active_brush().bdef.pen_type;
        savedSource = *engine_context().clone_source;
        // A cloning brush with no source to clone from.
        active_brush().bdef.pen_type = 11;
        *engine_context().clone_source = nullptr;
        event.where.h = 20;
        event.where.v = 30;
    }
    void TearDown() override {
        active_brush().bdef.pen_type = savedPenType;
        *engine_context().clone_source = savedSource;
        WindowTest::TearDown();
    }
    int16_t savedPenType = 0;
    Zantiq::Orvella::Picture::picture* savedSource = nullptr;
    XqzEventRecord event{};
};

TEST_F(PluginBrushTrackWindow, APluginsOwnStrokeIsItsToCheckAndRunsOnTheOwnersEngine) {
    ASSERT_NE(document->GetEditArea(), nullptr);
    EXPECT_EQ(Host::track(&event, document, OnFirst, OnNext, OnEnd), kXqzNoError);
    EXPECT_EQ(firsts, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(firstOnTheOwnersEngine) << "the stroke's procedures work with another engine";
    EXPECT_NE(&Brush::suite_engine(), &Brush::ActiveBrushOwner::get().engine())
        << "the binding outlives the stroke";
}

TEST_F(PluginBrushTrackWindow, AHostPaintedStrokeWithABrushThatCannotPaintIsRefusedFirst) {
    ASSERT_NE(document->GetEditArea(), nullptr);
    const std::vector<uint32_t> before = screen_check::PixelsOf(document);
    EXPECT_EQ(Host::track(&event, document, nullptr, OnNext, OnEnd), kXqzUserCancelled);
    EXPECT_EQ(nexts, 0);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(screen_check::PixelsOf(document), before);
}

} // namespace
} // namespace plugin_brush_track_window_test
