// Turning the pixel selection into paths: only a pixel selection without
// paths is traced, by the path-selection area; the token is recorded when a
// path came of it and replays through the same step.
#include "selection_fixture.h"

#include "script/playback.h"
#include "selection/rect_selection.h"
#include "selection/selection_to_path.h"
#include "support/test_support.h"

namespace Picture = Zantiq::Orvella::Picture;

using namespace Zantiq::Orvella::Selection;
using namespace selection_test;

namespace {

struct CountingTracer : ISelectionTracer {
    bool trace_selection(Picture::canvas*) override {
        ++traced;
        return answer;
    }
    int traced = 0;
    bool answer = true;
};

class SelectionToPath : public SelectionTest {};

TEST_F(SelectionToPath, APixelSelectionIsTracedAndTheStepRecordedAndReplayed) {
    Picture::canvas* c = Document();
    CountingTracer tracer;
    // Without the path-selection area nothing is traced or recorded.
    ASSERT_TRUE(make_rect_selection(c, Rect{5, 5, 20, 25}, kNew, false));
    {
        Recording recording;
        EXPECT_FALSE(selection_to_path(c));
        EXPECT_EQ(recording.text(), "");
    }
    orvella_test::ScopedSlot<SelectionTracer> installed(&tracer);
    std::vector<unsigned char> script;
    {
        Recording recording;
        EXPECT_TRUE(selection_to_path(c));
        script = recording.bytes();
        EXPECT_EQ(orvella_test::session_to_text(script), "transform_selection\n");
    }
    EXPECT_EQ(tracer.traced, 1);
    ASSERT_TRUE(playback_session(script.data(), script.size(), "selection", false));
    EXPECT_EQ(tracer.traced, 2);
    // No pixel selection, or paths already there: nothing is traced.
    c->has_mask_selection = false;
    EXPECT_FALSE(selection_to_path(c));
    c->has_mask_selection = true;
    tracer.answer = false;
    {
        Recording recording;
        EXPECT_FALSE(selection_to_path(c));
        EXPECT_EQ(recording.text(), "") << "nothing traced, nothing recorded";
    }
    EXPECT_EQ(tracer.traced, 3);
}

} // namespace
