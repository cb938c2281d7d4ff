// Guide and ruler-origin drags through the current tool: a press in the top
// ruler makes a vertical guide that follows the pointer and stays where it
// is dropped on the canvas, a guide dragged off the canvas shows the
// removal cursor and is deleted on release, and the ruler corner drags the
// origin; every drop marks the document changed and nothing is painted.
#include "tools_fixture.h"

#include "document/guides.h"
#include "document/rulers.h"

namespace tools_test {
namespace {

using namespace Zantiq::Orvella::Document;

class CursorProbe : public IToolEnvironment {
public:
    void SetCursor(int n) override { cursor = n; }
    int cursor = 0;
};

class GuideDrags : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        ToolEnvironment::set(&env);
        NewDocument(200);
        doc->ruler->unit = 1;
        doc->ruler->shown = 1;
        doc->ruler->flag = 0; // no snapping to ticks
        ASSERT_NE(doc->guides, nullptr);
        doc->guides->flag1 = 0;
        area = window->GetEditArea();
    }
    void TearDown() override {
        delete_all_guides(doc);
        ToolEnvironment::set(nullptr);
        ToolTest::TearDown();
    }
    int32_t PictureX(int h) const {
        int in[2] = {h << 16, 50 << 16}, out[2];
        area->window_fixed_to_picture_fixed(in, out);
        return out[0];
    }
    CursorProbe env;
    EditArea* area = nullptr;
};

TEST_F(GuideDrags, AGuideFollowsThePointerAndGoesWhenDroppedOffTheCanvas) {
    doc->changes = false;
    EDI__mouse_down_event(Event(60, 5));
    ASSERT_EQ(guides_of(doc, true).size(), 1u) << "the press in the top ruler makes a vertical guide";
    EXPECT_TRUE(g_Tool().ReplacementDragActive());
    EDI__null_event(Event(90, 60));
    EDI__null_event(Event(100, 80));
    EXPECT_EQ(env.cursor, 149);
    EDI__mouse_up_event(Event(100, 80));
    ASSERT_EQ(guides_of(doc, true).size(), 1u);
    EXPECT_NEAR(guides_of(doc, true)[0]->position, PictureX(100), 0x10000);
    EXPECT_TRUE(bool(doc->changes));
    EXPECT_FALSE(g_Tool().ReplacementDragActive());
    EXPECT_EQ(PaintedPixels(), 0);

    // Picked up again from its dot in the ruler and dragged past the canvas.
    doc->changes = false;
    EDI__mouse_down_event(Event(100, 5));
    ASSERT_EQ(guides_of(doc, true).size(), 1u) << "the guide is picked up, not made anew";
    EDI__null_event(Event(215, 80));
    EXPECT_EQ(env.cursor, 141) << "dropping here removes it";
    EDI__mouse_up_event(Event(215, 80));
    EXPECT_TRUE(guides_of(doc, true).empty());
    EXPECT_TRUE(bool(doc->changes));

    // The next press paints again.
    samples.queue.push_back(Sample(60, 60));
    EDI__mouse_down_event(Event(60, 60));
    samples.queue.push_back(Sample(80, 60));
    EDI__null_event(Event(80, 60));
    EDI__mouse_up_event(Event(80, 60));
    EXPECT_GT(PaintedPixels(), 0);
}

TEST_F(GuideDrags, TheCornerMovesTheRulerOrigin) {
    EDI__mouse_down_event(Event(3, 3));
    EDI__null_event(Event(70, 90));
    EDI__mouse_up_event(Event(70, 90));
    EXPECT_NEAR(doc->ruler->origin[0], PictureX(70), 0x10000);
    EXPECT_EQ(PaintedPixels(), 0);
}

} // namespace
} // namespace tools_test
