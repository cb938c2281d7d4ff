// The crop tool on a 64 x 64 document in a headless window: a drag draws the
// rectangle (one picture pixel past the pointer), a side handle keeps the
// other dimension, the ratio lock keeps width over height, a press inside
// moves the rectangle (clipped at the canvas edge) and a second press within
// the double-click time crops in one undo step; cancel and the frame-stack
// refusal leave the document alone; the tool class hands option presses to
// the dropper and names the cursor of each handle.
#include "../document/document_fixture.h"

#include "canvasedit/canvas_size.h"
#include "canvasedit/crop_tool.h"
#include "canvasedit/crop_tool_class.h"
#include "document/guides.h"
#include "document/zoom.h"
#include "picture/canvas.h"
#include "picture/undo.h"
#include "support/alert_recorder.h"
#include "tools/dropper_tool.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace crop_tool_test {
namespace {

namespace Edit = Zantiq::Orvella::CanvasEdit;
using Zantiq::Orvella::Document::DocEvent;
using Zantiq::Orvella::Document::DocPoint;

constexpr unsigned int kPaper = 0x00FFFFFFu, kRed = 0x00FF0000u;

using Zantiq::Orvella::Document::EditArea;
// A rectangle as top, left, bottom, right.
using Sides = std::array<int, 4>;

class CropToolTest : public doc_test::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        doc = MakeCanvas(64, 64, kPaper);
        ASSERT_NE(doc, nullptr);
        window = OpenWindow(*doc, 64, 64);
        area = window->GetEditArea();
        EditArea::SetCurrent(area);
        Picture::canvas::SetCanvasMainBuffer(doc);
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
        Edit::reset_crop_settings();
    }
    void TearDown() override {
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
        Picture::canvas::SetCanvasMainBuffer(nullptr);
        DocumentTest::TearDown();
    }
    // An event at a picture point, at tick `when`.
    DocEvent At(int h, int v, uint32_t when = 1, uint32_t modifiers = 0) const {
        Point p{int16_t(v), int16_t(h)}, w{0, 0};
        area->picture_point_to_window_point(&p, &w);
        DocEvent e(window, DocPoint{w.h, w.v}, true, modifiers);
        e.when = when;
        return e;
    }
    // A press, the moves and the release of one drag; the press's answer.
    short Drag(std::initializer_list<std::pair<int, int>> points, uint32_t when = 1, uint32_t modifiers = 0) {
        auto it = points.begin();
        const short answer = Edit::crop_tool_mouse_down(At(it->first, it->second, when, modifiers), 16.0f);
        if (answer != 0) return answer;
        for (++it; it != points.end(); ++it) Edit::crop_tool_mouse_move(At(it->first, it->second, when, modifiers));
        Edit::crop_tool_mouse_up(At(points.end()[-1].first, points.end()[-1].second, when, modifiers));
        return answer;
    }
    static uint32_t PixelAt(Picture::picture* p, int x, int y) {
        uint32_t v = 0;
        EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), y, x, 1, &v));
        return v;
    }
    static void FillRect(Picture::picture* p, Rect r, unsigned int value) {
        std::vector<unsigned int> row(size_t(r.right - r.left), value);
        for (int y = r.top; y < r.bottom; ++y)
            ASSERT_TRUE(tile_store::put_row(p->pixel_db.get(), y, r.left, r.right - r.left, row.data()));
    }
    Sides CropRect() const {
        if (doc->crop == nullptr) return Sides{-1, -1, -1, -1};
        const Rect& r = doc->crop->crop_rect;
        return Sides{r.top, r.left, r.bottom, r.right};
    }

    Picture::canvas* doc = nullptr;
    doc_test::TestWindow* window = nullptr;
    EditArea* area = nullptr;
    orvella_test::RecordingAlertPresenter alerts;
};

TEST_F(CropToolTest, DraggingDrawsResizesAndConstrainsTheRectangle) {
    EXPECT_EQ(Drag({{10, 12}, {40, 30}}), 0);
    EXPECT_EQ(CropRect(), (Sides{12, 10, 31, 41})) << "one pixel past the pointer on the right and bottom";
    EXPECT_TRUE(Edit::crop_tool_enabled().getValue());
    EXPECT_NE(doc->crop->shown, 0) << "the marquee shows while drawing";

    // Drawn backwards: the anchor stays, the rectangle spans both points.
    Edit::crop_tool_cancel(area);
    Drag({{40, 30}, {10, 12}});
    EXPECT_EQ(CropRect(), (Sides{12, 10, 31, 41}));

    // A press on the bottom-right corner moves that corner.
    Drag({{41, 31}, {50, 40}});
    EXPECT_EQ(CropRect(), (Sides{12, 10, 41, 51}));

    // The right side handle keeps the height; the bottom keeps the width.
    Edit::crop_tool_cancel(area);
    Drag({{5, 5}, {55, 55}});
    ASSERT_EQ(CropRect(), (Sides{5, 5, 56, 56}));
    Drag({{56, 30}, {45, 40}});
    EXPECT_EQ(CropRect(), (Sides{5, 5, 56, 46}));
    Drag({{25, 56}, {50, 30}});
    EXPECT_EQ(CropRect(), (Sides{5, 5, 31, 46}));

    // The ratio 3 : 2 with the lock on: 30 across and 25 down gives 31 x 21.
    Edit::set_crop_ratio_width(3 << 16);
    Edit::set_crop_ratio_height(2 << 16);
    Edit::toggle_crop_aspect_ratio(true);
    Edit::crop_tool_cancel(area);
    Drag({{2, 2}, {32, 27}});
    EXPECT_EQ(CropRect(), (Sides{2, 2, 23, 33}));
    // Shift makes a square whatever the lock says.
    Edit::crop_tool_cancel(area);
    Drag({{2, 2}, {32, 20}}, 1, 0x0200);
    EXPECT_EQ(CropRect(), (Sides{2, 2, 21, 21}));
    Edit::set_crop_ratio_height(0);
    EXPECT_EQ(Edit::crop_settings().crop_aspect_ratio, 1.0) << "a height of 0 gives ratio 1";

    // Reset: 1 : 1, lock off, rectangle kept.
    Edit::reset_crop_settings();
    EXPECT_EQ(Edit::crop_settings().crop_ratio_width, 1.0);
    EXPECT_FALSE(Edit::crop_settings().use_crop_aspect_ratio);
    EXPECT_EQ(CropRect(), (Sides{2, 2, 21, 21}));

    // A drag past the canvas stays on it.
    Edit::crop_tool_cancel(area);
    Drag({{30, 30}, {200, 300}});
    EXPECT_EQ(CropRect(), (Sides{30, 30, 64, 64}));
}

TEST_F(CropToolTest, APressInsideMovesTheRectangleAndASecondOneCropsInOneStep) {
    FillRect(doc, Rect{20, 20, 21, 21}, kRed);
    Drag({{5, 5}, {44, 44}}, 100);
    ASSERT_EQ(CropRect(), (Sides{5, 5, 45, 45}));
    // Moved by (10, 5), then against the right edge, where it is clipped.
    EXPECT_EQ(Drag({{25, 25}, {35, 30}}, 200), 0);
    EXPECT_EQ(CropRect(), (Sides{10, 15, 50, 55}));
    Drag({{35, 30}, {50, 30}}, 300);
    EXPECT_EQ(CropRect(), (Sides{10, 30, 50, 64}));
    Drag({{47, 30}, {32, 30}}, 400);
    EXPECT_EQ(CropRect(), (Sides{10, 15, 50, 49})) << "the clipped part does not come back";

    const int entries = countqueue(&doc->undo_queue);
    EXPECT_EQ(Drag({{32, 30}}, 1000), 0) << "the first press inside starts a move";
    EXPECT_EQ(Drag({{32, 30}}, 1010), 1) << "the second within the double-click time crops";
    EXPECT_EQ(doc->width, 34);
    EXPECT_EQ(doc->height, 40);
    EXPECT_EQ(PixelAt(doc, 5, 10), kRed) << "old (20, 20)";
    EXPECT_EQ(CropRect(), (Sides{0, 0, 0, 0}));
    EXPECT_FALSE(Edit::crop_tool_enabled().getValue());
    EXPECT_EQ(countqueue(&doc->undo_queue), entries + 1);
    Picture::undo(false);
    EXPECT_EQ(doc->width, 64);
    EXPECT_EQ(doc->height, 64);
    EXPECT_EQ(PixelAt(doc, 20, 20), kRed);
}

TEST_F(CropToolTest, AtHalfSizeADragCoversTwoPicturePixelsPerScreenPixel) {
    Zantiq::Orvella::Document::zoom_window(0x8000, area, false, nullptr, false);
    ASSERT_EQ(doc->zoom, 0x8000);
    Drag({{10, 10}, {30, 20}});
    EXPECT_EQ(CropRect(), (Sides{10, 10, 22, 32})) << "grown by two pixels on the right and bottom";
    Edit::crop_tool_cancel(area);
    Drag({{10, 10}, {300, 300}});
    EXPECT_EQ(CropRect(), (Sides{10, 10, 64, 64})) << "the drag point stays two pixels inside the far edges";
}

TEST_F(CropToolTest, ShownSnappingGuidesCatchTheDraggedCorner) {
    ASSERT_NE(doc->guides, nullptr);
    ASSERT_NE(add_guide_direct(doc, 40 << 16, true), nullptr);
    ASSERT_NE(add_guide_direct(doc, 30 << 16, false), nullptr);
    doc->guides->flag1 = 1;
    doc->guides->flag2 = 0;
    Drag({{5, 5}, {38, 33}});
    EXPECT_EQ(CropRect(), (Sides{5, 5, 34, 39})) << "guides that do not snap leave the pointer alone";
    doc->guides->flag2 = 1;
    Edit::crop_tool_cancel(area);
    Drag({{5, 5}, {38, 33}});
    EXPECT_EQ(CropRect(), (Sides{5, 5, 31, 41})) << "the corner snaps to the guides at 40 and 30";
    delete_all_guides(doc);
}

TEST_F(CropToolTest, CancelAndFrameStacksLeaveTheDocumentAlone) {
    orvella_test::ShippedStrings strings;
    Drag({{5, 5}, {30, 30}});
    Edit::crop_tool_cancel(area);
    EXPECT_EQ(CropRect(), (Sides{0, 0, 0, 0}));
    EXPECT_EQ(doc->crop->shown, 0);
    EXPECT_FALSE(Edit::crop_tool_enabled().getValue());
    EXPECT_FALSE(Edit::crop(area)) << "nothing to crop to";
    EXPECT_EQ(doc->width, 64);

    Drag({{5, 5}, {30, 30}});
    doc->is_frame_stack = true;
    EXPECT_EQ(Drag({{40, 40}, {50, 50}}), 1);
    EXPECT_FALSE(Edit::crop(area));
    doc->is_frame_stack = false;
    EXPECT_EQ(CropRect(), (Sides{5, 5, 31, 31})) << "the rectangle is kept";
    EXPECT_EQ(doc->width, 64);
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown.back(), alerts.textOf("1_586"));

    // The menu's crop.
    EXPECT_TRUE(Edit::crop(area));
    EXPECT_EQ(doc->width, 26);
    EXPECT_EQ(CropRect(), (Sides{0, 0, 0, 0}));
}

TEST_F(CropToolTest, TheToolGivesOptionToTheDropperAndNamesTheHandleCursors) {
    Zantiq::Orvella::Tools::CCropTool tool;
    Drag({{5, 5}, {30, 30}});
    tool.OnMouseDown(At(40, 40, 1, 0x0800));
    EXPECT_TRUE(Zantiq::Orvella::Tools::CDropperTool::droppering);
    tool.OnMouseMove(At(50, 50, 1, 0x0800));
    tool.OnMouseUp(At(50, 50, 1, 0x0800));
    EXPECT_FALSE(tool.busy);
    EXPECT_EQ(CropRect(), (Sides{5, 5, 31, 31})) << "an option drag leaves the rectangle";

    tool.OnMouseDown(At(50, 50, 1, 0x0200 | 0x0800));
    EXPECT_TRUE(tool.busy) << "shift with option is the tool's own drag";
    tool.OnMouseMove(At(60, 56, 1, 0x0200 | 0x0800));
    tool.OnMouseUp(At(60, 56, 1, 0x0200 | 0x0800));
    EXPECT_FALSE(tool.busy);
    EXPECT_EQ(CropRect(), (Sides{50, 50, 57, 57})) << "shift keeps it square";

    using Tool = Zantiq::Orvella::Tools::CCropTool;
    const int expected[] = {2, 117, 119, 116, 118, 121, 119, 120, 118, 216};
    for (int handle = 0; handle <= 9; ++handle) EXPECT_EQ(Tool::CursorForHandle(handle), expected[handle]) << handle;
}

} // namespace
} // namespace crop_tool_test
