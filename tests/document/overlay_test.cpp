/*
 * Checks which overlay pieces drawOverlay and postDrawPicture draw, and in what order, without
 * looking at pixels. WordSources answers the conditions from flags the test sets and makes one
 * distinct drawing call for each piece; RecordingContext turns each call into a word, so its log
 * reads as the sequence of pieces. The sources are installed globally in SetUp, and a test that
 * swaps them puts them back.
 */
#include <string>

#include "document/overlay.h"
#include "document/pointer_entry.h"
#include "document_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace doc_test {
namespace {

// Records each drawing call as a word.
class RecordingContext : public IOverlayContext {
public:
    void SetPen(uint32_t, int) override { log += "pen "; }
    void SetBrush(uint32_t) override { log += "brush "; }
    void DrawLine(int, int, int, int) override { log += "line "; }
    void FillRect(const Rect&) override { log += "fill "; }
    void DrawPoly(const int*, int, bool) override { log += "poly "; }
    void DrawText(const std::wstring&, int, int) override { log += "text "; }
    std::string log;
};

// Each piece draws one word into the context, so the order shows.
class WordSources : public IOverlaySources {
public:
    bool hasSelection(Picture::canvas*) override { return selection; }
    // The words stand for pieces as follows: text is the marquee, fill the frisket hotspots, line
    // the tool overlay, brush the shape handles, poly the brush ghost and pen the modal delegate.
    void drawMarquee(IOverlayContext& c, EditArea&, bool animate) override {
        c.DrawText(L"", 0, 0);
        animated = animate;
    }
    void drawFrisketHotspots(IOverlayContext& c, EditArea&) override { c.FillRect(Rect{}); }
    void drawToolOverlay(IOverlayContext& c, EditArea&) override { c.DrawLine(0, 0, 1, 1); }
    bool toolShowsControlPoints() override { return handles; }
    void drawShapeHandles(IOverlayContext& c, EditArea&) override { c.SetBrush(0); }
    void drawBrushGhost(IOverlayContext& c, EditArea&) override { c.DrawPoly(nullptr, 0, true); }
    bool hasModalDelegate(EditArea&) override { return modal; }
    void drawModalDelegate(IOverlayContext& c, EditArea&) override { c.SetPen(0, 1); }
    void suppressProgress(bool on) override { progressOff = on; }
    bool selection = false, handles = false, modal = false, animated = false, progressOff = false;
};

class OverlayTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        OverlaySources::set(&sources);
    }
    void TearDown() override {
        // The sources die with the fixture and the skip flag is a global that one test sets.
        // Resetting both here also covers a test that an ASSERT ended early.
        OverlaySources::set(nullptr);
        g_bSkipAnimatingSelection = false;
        DocumentTest::TearDown();
    }
    WordSources sources;
};

TEST_F(OverlayTest, PiecesDrawInOrderAndOnlyWhenTheyApply) {
    Picture::canvas* c = MakeCanvas(40, 40);
    ASSERT_NE(c, nullptr);
    EditArea& area = *OpenWindow(*c, 100, 100)->GetEditArea();
    struct Case {
        bool current, selection, handles;
        const char* log;
    };
    // The tool overlay and the brush ghost appear in every row. The marquee and the hotspots come
    // and go together and need both the current document and a selection; the handles go between
    // the tool overlay and the ghost.
    const Case cases[] = {
        {false, false, false, "line poly "},
        {false, true, false, "line poly "}, // the marquee only in the current document
        {true, true, false, "text fill line poly "},
        {true, false, true, "line brush poly "},
        {true, true, true, "text fill line brush poly "},
    };
    for (const Case& k : cases) {
        EditArea::SetCurrent(k.current ? &area : nullptr);
        sources.selection = k.selection;
        sources.handles = k.handles;
        // A new context for each case, because the log only ever grows.
        RecordingContext context;
        drawOverlay(area, context);
        EXPECT_EQ(context.log, k.log);
        EXPECT_FALSE(sources.progressOff);
    }
}

// Without overlay sources of its own the program draws the current tool's
// overlay there.
class DrawingTool : public IDocumentTool {
public:
    void DrawOverlay(IOverlayContext& c, EditArea&) override { c.DrawText(L"tool", 0, 0); }
};

TEST_F(OverlayTest, TheToolOverlayIsTheCurrentToolsOwnByDefault) {
    Picture::canvas* c = MakeCanvas(40, 40);
    ASSERT_NE(c, nullptr);
    EditArea& area = *OpenWindow(*c, 100, 100)->GetEditArea();
    // The interface can be used as it is: its own methods supply the defaults, and the log below
    // shows that only the tool draws with them.
    IOverlaySources plain;
    OverlaySources::set(&plain);
    DrawingTool tool;
    // The previous tool is kept and put back at the end, because this one is a local object.
    IDocumentTool* before = DocumentTool::set(&tool);
    RecordingContext context;
    drawOverlay(area, context);
    EXPECT_EQ(context.log, "text ");
    DocumentTool::set(before);
    // The plain sources are local too, so the fixture's are installed again before they go out of
    // scope.
    OverlaySources::set(&sources);
}

TEST_F(OverlayTest, MarqueeAnimatesUnlessSkippedAndModalDialogsDrawAfterThePicture) {
    Picture::canvas* c = MakeCanvas(40, 40);
    ASSERT_NE(c, nullptr);
    EditArea& area = *OpenWindow(*c, 100, 100)->GetEditArea();
    EditArea::SetCurrent(&area);
    sources.selection = true;
    RecordingContext context;
    drawOverlay(area, context);
    EXPECT_TRUE(sources.animated);
    g_bSkipAnimatingSelection = true;
    // The log of this context now holds both passes; only the animate flag that reached the
    // marquee matters here.
    drawOverlay(area, context);
    EXPECT_FALSE(sources.animated);
    RecordingContext after;
    postDrawPicture(area, after);
    // The selection is still set, yet nothing is drawn: this later step leaves out the marquee and
    // draws only for a modal delegate.
    EXPECT_EQ(after.log, "");
    sources.modal = true;
    postDrawPicture(area, after);
    EXPECT_EQ(after.log, "pen ");
}

} // namespace
} // namespace doc_test
