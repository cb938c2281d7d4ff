// The Edit menu's clipboard items in the started program: a rectangle
// dragged with the rectangle selection tool, Copy and Paste make a new layer
// with the same pixels, Paste In New Image a document of the clip's size,
// Cut leaves the paper, each undone from the menu; Paste stays disabled
// until something is copied while the system clipboard is empty.
#include "window_fixture.h"

#include "canvasedit/clipboard_holder.h"
#include "tools/selection_tools.h"

#include <QClipboard>
#include <QGuiApplication>

#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

using window_test::WindowTest;
namespace Orvella = Zantiq::Orvella;

class ClipboardWindow : public WindowTest {
protected:
    // The base SetUp makes the window this one draws in, so a fatal failure there ends the setup
    // before anything else touches the window.
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        // The scrap holder and the system clipboard both outlive a test. Both are emptied so that
        // Paste starts disabled, whatever ran before.
        Orvella::CanvasEdit::get_scrap_holder().clear();
        QGuiApplication::clipboard()->clear();
        NewDocumentInView(64, 64);
        std::vector<uint32_t> row(64);
        for (int y = 0; y < 64; ++y) {
            // Red is four times the column and green four times the row, so no two pixels share a
            // colour and a copy shifted by one pixel is noticed. Pixel (10, 8) becomes 0x00282040;
            // the largest value, 63 * 4 = 252, still fits its byte.
            for (int x = 0; x < 64; ++x) row[size_t(x)] = uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | 0x40u;
            ASSERT_EQ(document->pixel_db->pb_put(short(y), 0, 64, row.data()), RIP::PixelStatus::done);
        }
        // The rows went straight into the pixel store, so the view has to be told to redraw before
        // a test compares it with the document.
        document->Invalidate();
        screen_check::Settle();
    }
    void TearDown() override {
        Orvella::CanvasEdit::get_scrap_holder().clear();
        WindowTest::TearDown();
    }
    // Colours of a picture's rectangle (its own coordinates).
    static std::vector<uint32_t> Colours(Picture::picture* p, int left, int top, int w, int h) {
        std::vector<uint32_t> out(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            EXPECT_TRUE(tile_store::get_row_extended(p->pixel_db.get(), top + y, left, w, out.data() + size_t(y) * size_t(w)));
        // Only colours are compared: the top byte carries other data, such as the selection in a
        // document, and differs between a canvas and a layer.
        for (uint32_t& v : out) v &= 0x00FFFFFFu;
        return out;
    }
    // The children form a ring whose head is the document's own link, so the walk ends on
    // returning to it and an empty ring counts 0.
    int LayerCount() {
        int n = 0;
        for (Utility::queue* q = document->children.next; q != &document->children; q = q->next)
            ++n;
        return n;
    }
    // Drags the rectangle (10, 8)-(40, 28) with the rectangle selection tool.
    void SelectRectangle() {
        ASSERT_TRUE(Orvella::Tools::set_tool(Orvella::Tools::kRectSelectionToolNumber));
        DragOn(view, At(10, 8), At(40, 28));
        screen_check::Settle();
        // An ASSERT leaves only this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(enabled("MenuEdit|Copy")) << "the dragged rectangle is a selection";
    }
};

TEST_F(ClipboardWindow, CopyPasteAndPasteInNewImageFromTheMenuAndUndo) {
    EXPECT_FALSE(enabled("MenuEdit|Paste")) << "nothing copied, the system clipboard empty";
    EXPECT_FALSE(enabled("MenuEdit|Paste_In_New_Image"));
    ASSERT_NO_FATAL_FAILURE(SelectRectangle());
    // Taken by value, because pasting drops the selection while its size is still needed for the
    // later checks.
    const Rect r = document->selection_rect;
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The drag spans about 30 by 20 pixels; this guard keeps the colour comparisons from passing
    // on an empty or tiny area.
    ASSERT_GT(w, 10);
    ASSERT_GT(h, 10);
    const auto expected = Colours(document, r.left, r.top, w, h);
    Menu("MenuEdit|Copy");
    screen_check::Settle();
    EXPECT_TRUE(enabled("MenuEdit|Paste")) << "Paste follows the copy";

    const int layers = LayerCount();
    Menu("MenuEdit|Paste");
    screen_check::Settle();
    ASSERT_EQ(LayerCount(), layers + 1);
    auto* pasted = dynamic_cast<Picture::layer*>(document->selected_cruiser);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->bounds.right - pasted->bounds.left, w);
    EXPECT_EQ(pasted->bounds.bottom - pasted->bounds.top, h);
    // The layer's bounds are in document coordinates while Colours reads its own, so the offset h,
    // v is taken off: with bounds.left 10 and h 10, reading starts at column 0.
    EXPECT_EQ(Colours(pasted, pasted->bounds.left - pasted->h, pasted->bounds.top - pasted->v, w, h), expected);
    EXPECT_EQ(Mismatch(), "") << "the pasted layer shows and the dropped selection's marquee is gone";
    Menu("MenuEdit|Undo");
    screen_check::Settle();
    EXPECT_EQ(LayerCount(), layers);
    EXPECT_EQ(Mismatch(), "") << "after undoing the paste";

    // Undoing the paste took the layer away but not the clip, so it can still be pasted here.
    Menu("MenuEdit|Paste_In_New_Image");
    screen_check::Settle();
    Picture::canvas* made = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(made, document);
    EXPECT_EQ(made->width, w);
    EXPECT_EQ(made->height, h);
    EXPECT_EQ(Colours(made, 0, 0, w, h), expected);
}

TEST_F(ClipboardWindow, CutLeavesThePaperAndUndoGivesThePixelsBack) {
    EXPECT_FALSE(enabled("MenuEdit|Cut")) << "no selection, no layer";
    ASSERT_NO_FATAL_FAILURE(SelectRectangle());
    const Rect r = document->selection_rect;
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The whole document is kept, not just the rectangle, so the last check also catches an undo
    // that disturbs pixels outside the cut.
    const auto original = Colours(document, 0, 0, 64, 64);
    Menu("MenuEdit|Cut");
    screen_check::Settle();
    EXPECT_EQ(Colours(document, r.left, r.top, w, h),
              std::vector<uint32_t>(size_t(w) * size_t(h), document->paper_color & 0x00FFFFFFu));
    EXPECT_TRUE(enabled("MenuEdit|Paste")) << "the cut pixels are the clip";
    Menu("MenuEdit|Undo");
    screen_check::Settle();
    EXPECT_EQ(Colours(document, 0, 0, 64, 64), original);
}

} // namespace
