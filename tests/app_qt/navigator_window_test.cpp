// The navigator panel in the program on screen: Window > Navigator opens it
// with its whole picture in view, its picture area sizes the navigator
// image, the image shows the document
// with the red frame of the visible part, dragging in the image scrolls the
// view, and the zoom slider zooms it.
#include "window_fixture.h"

#include "palettes/navigator_data.h"
#include "palettes/thumbnails.h"

#include <QDockWidget>
#include <QLabel>
#include <QScrollArea>
#include <QSlider>

#include <cmath>

namespace navigator_window_test {
namespace {

using window_test::WindowTest;
namespace Orvella = Zantiq::Orvella;
namespace Pal = Orvella::Palettes;

class NavigatorWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        NewDocumentInView(400, 300);
        if (HasFatalFailure()) return;
        dock = window().palette("Navigator");
        ASSERT_NE(dock, nullptr);
        ASSERT_TRUE(dock->isHidden()); // closed in the default workspace
        Menu("Panel|Navigator");
        screen_check::Settle();
        ASSERT_TRUE(dock->isVisible());
        image = dock->findChild<QLabel*>(QStringLiteral("navigator-preview"));
        ASSERT_NE(image, nullptr);
    }
    // The thumbnails' pass that the timer would run half a second later.
    static void ThumbnailPass() {
        while (CThumbnails::UpdateThumbnailUINow()) {
        }
    }
    QImage Shown() const { return image->pixmap().toImage().convertToFormat(QImage::Format_RGBA8888); }

    QDockWidget* dock = nullptr;
    QLabel* image = nullptr;
};

TEST_F(NavigatorWindow, ShowsTheDocumentFramedAndDraggingScrollsTheView) {
    // The picture area's room reaches the thumbnails.
    const Orvella::Platform::Rect room = Pal::NavigatorPreviewRectSource().getValue();
    EXPECT_EQ(room.width, image->contentsRect().width());
    EXPECT_EQ(room.height, image->contentsRect().height());
    ASSERT_GE(room.width, 160);
    ASSERT_GE(room.height, 120);
    // Zoomed in, the frame covers part of the white document.
    Menu("MenuWindow|Zoom_In");
    ASSERT_GT(document->zoom, 0x10000);
    CThumbnails::UpdateThumbnailUI();
    ThumbnailPass();
    const QImage shown = Shown();
    ASSERT_FALSE(shown.isNull());
    EXPECT_LE(shown.width(), room.width);
    bool ok = false;
    int cx = 0, cy = 0;
    Orvella::Palettes::NavigatorData::Instance()->getFrameCenter(cx, cy, ok);
    ASSERT_TRUE(ok);
    std::array<Point, 4> corners = Orvella::Palettes::NavigatorData::Instance()->getFrameCorners(ok);
    // The frame's left edge is red, its middle the white paper.
    EXPECT_EQ(shown.pixelColor(corners[0].h, cy), QColor(255, 0, 0));
    EXPECT_EQ(shown.pixelColor(cx, cy), QColor(255, 255, 255));
    // A drag in the image to the right and down scrolls the view that way.
    const int before[2] = {document->picture_centre[0], document->picture_centre[1]};
    const QPoint from = image->contentsRect().topLeft() + QPoint(cx, cy);
    DragOn(image, from, from + QPoint(6, 4));
    EXPECT_GT(document->picture_centre[0], before[0]);
    EXPECT_GT(document->picture_centre[1], before[1]);
    EXPECT_FALSE(Orvella::Palettes::NavigatorData::Instance()->dragging());
    int nx = 0, ny = 0;
    Orvella::Palettes::NavigatorData::Instance()->getFrameCenter(nx, ny, ok);
    EXPECT_EQ(nx - cx, 6);
    EXPECT_EQ(ny - cy, 4);
}

// Opened beside the Default layout's panels and others, the dock shows its
// picture whole and at a size that shows the document, whatever else the
// panel holds below it (that part scrolls).
TEST_F(NavigatorWindow, TheDockShowsItsWholePicture) {
    Menu("Panel|Navigator");
    for (const char* item : {"Panel|Mixer", "Panel|Channels", "Panel|Navigator"}) Menu(item);
    screen_check::Settle();
    ASSERT_TRUE(dock->isVisible());
    auto* scroller = qobject_cast<QScrollArea*>(dock->widget());
    ASSERT_NE(scroller, nullptr);
    const QRect picture(image->mapTo(scroller->viewport(), QPoint(0, 0)), image->size());
    EXPECT_TRUE(scroller->viewport()->rect().contains(picture))
        << "the picture at " << picture.y() << " to " << picture.bottom() << " in a view "
        << scroller->viewport()->height() << " tall";
    EXPECT_GE(image->height(), 120);
    EXPECT_GE(image->width(), 160);
    // However short the other panels leave it, the dock keeps the room for
    // the picture at its least size.
    const int top = image->mapTo(scroller->widget(), QPoint(0, 0)).y();
    EXPECT_GE(scroller->minimumHeight(), top + image->minimumHeight());
}

TEST_F(NavigatorWindow, TheZoomSliderZoomsTheView) {
    auto* slider = dock->findChild<QSlider*>(QStringLiteral("navigator-zoom"));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->value(), 301804); // 100 %
    slider->setValue(int(std::log(50.0) * 65536.0 + 0.5));
    EXPECT_EQ(document->zoom, 0x8000);
    // Zooming the view moves the slider.
    window().runMenuItem("MenuWindow|Zoom_to_Actual_Pixels");
    EXPECT_EQ(slider->value(), 301804);
}

} // namespace
} // namespace navigator_window_test
