// The clone marker of a cloning stroke: which window it goes into (the clone
// source's own, the clone reference document's while image cloning shows
// there, the current document's for its embedded image sampled away from
// the brush, none otherwise), on screen from the first dab to the stroke's
// end, and the old place redrawn only in windows that are still open.
#include "document/document_fixture.h"

#include "autopaint/clone_points.h"
#include "brush/engine/clone_mapping.h"
#include "document/picture_link.h"
#include "picture/canvas.h"
#include "picture/clone_source_panel.h"
#include "tools/cloner_tool.h"

#include <algorithm>

namespace Picture = Zantiq::Orvella::Picture;

namespace clone_marker_test {

namespace AP = Zantiq::Orvella::AutoPaint;
using Zantiq::Orvella::Tools::clone_markers;
using Zantiq::Orvella::Tools::CloneMarkers;
using namespace Zantiq::Orvella::Document;

// The clone-source panel with image cloning switched on or off.
class ImageCloningPanel : public Picture::ICloneSourcePanel {
public:
    bool isImageCloningOn() override { return on; }
    bool on = false;
};

class CloneMarker : public doc_test::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        InstallDocumentWindowsLink(true);
        Picture::CloneSourcePanel::set(&panel);
        AP::AttachClonePoints();
        clone_markers() = CloneMarkers{};
        source = Windowed(40, 30, sourceWindow);
        current = Windowed(50, 40, currentWindow);
        Picture::canvas::SetCanvasMainBuffer(current);
    }
    void TearDown() override {
        clone_markers() = CloneMarkers{};
        AP::DetachClonePoints();
        Picture::clone_source = nullptr;
        Picture::canvas::SetCanvasMainBuffer(nullptr);
        // The fixture disposes every canvas it made, embedded pictures too.
        for (Picture::canvas* c : canvases) {
            c->clone_picture = nullptr;
            c->clone_reference = nullptr;
        }
        Picture::CloneSourcePanel::set(nullptr);
        InstallDocumentWindowsLink(false);
        DocumentTest::TearDown();
    }
    Picture::canvas* Windowed(int width, int height, doc_test::TestWindow*& window) {
        Picture::canvas* c = MakeCanvas(width, height);
        window = OpenWindow(*c, width + 20, height + 20, 0, 0);
        return c;
    }
    static Point WindowPoint(doc_test::TestWindow* window, short h, short v) {
        Point in{v, h}, out{};
        window->GetEditArea()->picture_point_to_window_point(&in, &out);
        return out;
    }
    static bool Covers(const std::vector<Rect>& rects, Point p) {
        return std::any_of(rects.begin(), rects.end(), [p](const Rect& r) {
            return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom;
        });
    }
    ImageCloningPanel panel;
    Picture::canvas* source = nullptr;
    Picture::canvas* current = nullptr;
    doc_test::TestWindow* sourceWindow = nullptr;
    doc_test::TestWindow* currentWindow = nullptr;
};

TEST_F(CloneMarker, ADocumentSourceShowsItInItsOwnWindowUntilTheStrokeEnds) {
    Picture::clone_source = source;
    AP::init_clone_marker();
    EXPECT_FALSE(clone_markers().markerOnScreen);
    AP::update_clone_marker(12, 7, true);
    const CloneMarkers& m = clone_markers();
    EXPECT_TRUE(m.markerOnScreen);
    EXPECT_EQ(m.markerArea, sourceWindow->GetEditArea());
    EXPECT_EQ(m.lastMarkerPicture.h, 12);
    EXPECT_EQ(m.lastMarkerPicture.v, 7);
    const Point shown = WindowPoint(sourceWindow, 12, 7);
    EXPECT_EQ(m.lastMarker.h, shown.h);
    EXPECT_EQ(m.lastMarker.v, shown.v);
    EXPECT_TRUE(Covers(sourceWindow->area()->overlays, shown)) << "the new place is redrawn";
    EXPECT_TRUE(currentWindow->area()->overlays.empty()) << "the painted window is left alone";

    // The next dab: the old place and the new one are redrawn.
    sourceWindow->area()->overlays.clear();
    AP::update_clone_marker(20, 9, false);
    EXPECT_TRUE(Covers(sourceWindow->area()->overlays, shown));
    EXPECT_TRUE(Covers(sourceWindow->area()->overlays, WindowPoint(sourceWindow, 20, 9)));

    sourceWindow->area()->overlays.clear();
    AP::remove_clone_marker();
    EXPECT_FALSE(m.markerOnScreen);
    EXPECT_TRUE(Covers(sourceWindow->area()->overlays, WindowPoint(sourceWindow, 20, 9)))
        << "the marker's last place is redrawn without it";
}

// The current document's embedded image has no window: the marker shows in
// the document's own, but not where it would sit under the brush.
TEST_F(CloneMarker, AnEmbeddedImageShowsInTheCurrentWindowUnlessSampledUnderTheBrush) {
    current->clone_picture = MakeCanvas(50, 40);
    Picture::clone_source = current->clone_picture;
    AP::init_clone_marker();
    AP::update_clone_marker(5, 6, true);
    EXPECT_FALSE(clone_markers().markerOnScreen);
    EXPECT_EQ(clone_markers().markerArea, nullptr);
    AP::update_clone_marker(5, 6, false);
    EXPECT_TRUE(clone_markers().markerOnScreen);
    EXPECT_EQ(clone_markers().markerArea, currentWindow->GetEditArea());
    EXPECT_TRUE(Covers(currentWindow->area()->overlays, WindowPoint(currentWindow, 5, 6)));
}

// With a clone reference document open the marker goes there only while
// image cloning is on; otherwise it follows the clone source.
TEST_F(CloneMarker, TheCloneReferenceWindowTakesItWhileImageCloningIsOn) {
    doc_test::TestWindow* referenceWindow = nullptr;
    Picture::canvas* reference = Windowed(30, 20, referenceWindow);
    current->clone_reference = reference;
    Picture::clone_source = source;
    AP::update_clone_marker(3, 4, false);
    EXPECT_EQ(clone_markers().markerArea, sourceWindow->GetEditArea()) << "image cloning is off";
    panel.on = true;
    sourceWindow->area()->overlays.clear();
    AP::update_clone_marker(3, 4, false);
    EXPECT_EQ(clone_markers().markerArea, referenceWindow->GetEditArea());
    EXPECT_TRUE(Covers(referenceWindow->area()->overlays, WindowPoint(referenceWindow, 3, 4)));
    EXPECT_TRUE(Covers(sourceWindow->area()->overlays, WindowPoint(sourceWindow, 3, 4)))
        << "the window it left is redrawn without it";
}

// Nothing is shown without a clone source, for a source that is no document
// canvas (a pattern, a scratch picture), or for a document without a window
// that is not the current document's embedded image.
TEST_F(CloneMarker, NoDocumentSourceOrNoWindowShowsNothing) {
    Picture::canvas* scratch = MakeCanvas(10, 10);
    scratch->document_canvas = false;
    Picture::canvas* windowless = MakeCanvas(10, 10);
    for (Picture::picture* p : {static_cast<Picture::picture*>(nullptr), static_cast<Picture::picture*>(scratch),
                       static_cast<Picture::picture*>(windowless)}) {
        Picture::clone_source = p;
        AP::update_clone_marker(2, 2, false);
        EXPECT_FALSE(clone_markers().markerOnScreen);
        EXPECT_EQ(clone_markers().markerArea, nullptr);
    }
    scratch->document_canvas = true; // the fixture disposes it as it made it
    EXPECT_TRUE(sourceWindow->area()->overlays.empty());
    EXPECT_TRUE(currentWindow->area()->overlays.empty());
}

// A window closed while it showed the marker is not redrawn afterwards.
TEST_F(CloneMarker, AClosedWindowIsNotTouchedWhenTheMarkerLeaves) {
    Picture::clone_source = source;
    AP::update_clone_marker(8, 8, false);
    ASSERT_EQ(clone_markers().markerArea, sourceWindow->GetEditArea());
    source->window = nullptr;
    windows.erase(std::find_if(windows.begin(), windows.end(),
                               [this](const auto& w) { return w.get() == sourceWindow; }));
    sourceWindow = nullptr;
    AP::remove_clone_marker();
    EXPECT_FALSE(clone_markers().markerOnScreen);
    EXPECT_EQ(clone_markers().markerArea, nullptr);
    current->clone_picture = MakeCanvas(50, 40);
    Picture::clone_source = current->clone_picture;
    AP::update_clone_marker(8, 8, false);
    EXPECT_EQ(clone_markers().markerArea, currentWindow->GetEditArea());
}

} // namespace clone_marker_test
