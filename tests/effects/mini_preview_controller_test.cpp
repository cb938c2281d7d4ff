// The mini preview pane's controller over the shared effect preview: its three
// handlers found by their prefixed names and gone with it, a drag panning the
// shown part the other way (the picture follows the pointer) up to the
// picture's edge, a drag to the same point redrawing without a pan, and a
// release that redraws and keeps the last point for the next drag.
#include "effects_fixture.h"

#include <memory>
#include <string>
#include <vector>

#include "effects/mini_preview_controller.h"
#include "effects/preview_writer.h"
#include "platform/services/app_services.h"
#include "platform/ui/mouse_event_arguments.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

namespace DB = Zantiq::Orvella::DataBinding;

// The owner's side: which redraws the controller asked for.
struct RedrawLog : Fx::IMiniPreviewDrawingDelegate {
    void redrawPreview(bool flag) override { flags.push_back(flag); }
    std::vector<bool> flags;
};

struct CursorLog : layerops_test::OpenWindows {
    void set_cursor(int number) override { cursors.push_back(number); }
    std::vector<int> cursors;
};

class MiniPreviewTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        Registered<Picture::IDocumentWindows>::set(&cursorLog);
        doc = Shown(800, 1000);
        const Rect source{0, 0, 800, 1000}, frame{0, 0, 200, 300};
        ASSERT_TRUE(Fx::prev_init_pix_buf(doc, &source, &frame, false, true, false));
        controller = std::make_unique<Fx::MiniPreviewController>("mini-test", &log);
    }
    void TearDown() override {
        controller.reset();
        Fx::prev_term_pix_buf();
        Registered<Picture::IDocumentWindows>::set(&windows);
        EffectsTest::TearDown();
    }
    void Send(const char* suffix, int x, int y) {
        DB::IEventResponder* responder = _AppServices()->findEvent(std::string("mini-test") + suffix);
        ASSERT_NE(responder, nullptr) << suffix;
        const Zantiq::Orvella::Framework::MouseEventArguments arguments(x, y);
        responder->onEvent(nullptr, &sender, &arguments);
    }
    // The top left of the part of the picture the preview shows.
    Point Shown() const {
        return Point{Fx::preview_writer().yoff(), Fx::preview_writer().xoff()};
    }
    Picture::canvas* doc = nullptr;
    RedrawLog log;
    CursorLog cursorLog;
    DB::IEventSender sender;
    std::unique_ptr<Fx::MiniPreviewController> controller;
    using EffectsTest::Shown;
};

TEST_F(MiniPreviewTest, TheHandlersAreFoundByThePrefixedNamesWhileTheControllerLives) {
    const char* suffixes[] = {"-onPreviewMouseDown", "-onPreviewMouseUp", "-onPreviewDrag"};
    for (const char* suffix : suffixes)
        EXPECT_NE(_AppServices()->findEvent(std::string("mini-test") + suffix), nullptr) << suffix;
    EXPECT_EQ(_AppServices()->findEvent(std::string("mini-test-onMouseDown")), nullptr);
    controller.reset();
    for (const char* suffix : suffixes)
        EXPECT_EQ(_AppServices()->findEvent(std::string("mini-test") + suffix), nullptr) << suffix;
}

TEST_F(MiniPreviewTest, APressRedrawsNothingAndADragPansThePictureWithThePointer) {
    const Point start = Shown();
    ASSERT_EQ(start.h, 350);
    ASSERT_EQ(start.v, 300);
    Send("-onPreviewMouseDown", 40, 60);
    EXPECT_TRUE(log.flags.empty()) << "a press alone redraws nothing";
    EXPECT_EQ(controller->lastPoint().h, 40);
    EXPECT_EQ(controller->lastPoint().v, 60);

    // 10 right and 5 down in the pane: the shown part moves 10 left, 5 up.
    Send("-onPreviewDrag", 50, 65);
    EXPECT_EQ(Shown().h, 340);
    EXPECT_EQ(Shown().v, 295);
    EXPECT_EQ(log.flags, std::vector<bool>({false}));
    EXPECT_EQ(cursorLog.cursors, std::vector<int>({Fx::MiniPreviewController::kGrabberCursor}));
    // Each drag pans by the movement since the previous one.
    Send("-onPreviewDrag", 48, 65);
    EXPECT_EQ(Shown().h, 342);
    EXPECT_EQ(Shown().v, 295);

    // Far past the edge: the shown part stops at the picture's corner.
    Send("-onPreviewDrag", 48 + 5000, 65 + 5000);
    EXPECT_EQ(Shown().h, 0);
    EXPECT_EQ(Shown().v, 0);
    EXPECT_EQ(log.flags.size(), 3u);
}

TEST_F(MiniPreviewTest, ADragToTheSamePointRedrawsWithoutPanning) {
    Send("-onPreviewMouseDown", 100, 100);
    Send("-onPreviewDrag", 100, 100);
    EXPECT_EQ(Shown().h, 350);
    EXPECT_EQ(Shown().v, 300);
    EXPECT_EQ(log.flags, std::vector<bool>({false}));
}

TEST_F(MiniPreviewTest, AReleaseRedrawsOnceAndTheNextDragGoesOnFromTheLastDragPoint) {
    Send("-onPreviewMouseDown", 10, 10);
    Send("-onPreviewDrag", 30, 20);
    ASSERT_EQ(Shown().h, 330);
    log.flags.clear();
    Send("-onPreviewMouseUp", 200, 200);
    EXPECT_EQ(log.flags, std::vector<bool>({false}));
    EXPECT_EQ(controller->lastPoint().h, 30) << "a release keeps the last point";
    EXPECT_EQ(controller->lastPoint().v, 20);
    EXPECT_EQ(Shown().h, 330) << "a release does not pan";
    // No new press: the drag pans from (30, 20).
    Send("-onPreviewDrag", 25, 20);
    EXPECT_EQ(Shown().h, 335);
    EXPECT_EQ(Shown().v, 290);
}

TEST_F(MiniPreviewTest, PositionsKeepTheirLow16BitsAndOtherArgumentsAreIgnored) {
    // 65536 + 12 keeps 12; a press with arguments that are not a mouse
    // event's leaves the point as it was.
    Send("-onPreviewMouseDown", 65536 + 12, 7);
    EXPECT_EQ(controller->lastPoint().h, 12);
    EXPECT_EQ(controller->lastPoint().v, 7);
    const DB::IEventArguments other;
    _AppServices()->findEvent(std::string("mini-test-onPreviewDrag"))->onEvent(nullptr, &sender, &other);
    EXPECT_EQ(controller->lastPoint().h, 12);
    EXPECT_TRUE(log.flags.empty());
    EXPECT_EQ(Shown().h, 350);
}

} // namespace
} // namespace effects_test
