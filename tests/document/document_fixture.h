// Shared set-up of the document window tests: a fresh tile store per test in a
// private temporary folder, a recording host, and headless windows holding
// real canvases.
#pragma once

#include "support/tile_store_scratch.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/doc_window.h"
#include "document/document_host.h"
#include "document/edit_area.h"
#include "picture/display_scratch.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "rip/tile_manager.h"

namespace doc_test {

using namespace Zantiq::Orvella::Document;

// Counts or lists the notifications it gets, and answers the questions from plain fields that a
// test can set beforehand. Both answers start as false.
class RecordingHost : public IDocumentHost {
public:
    void onNavigatorFramePositionChanged() override { ++navigatorMoves; }
    void invalidateMarquee(Zantiq::Orvella::Picture::canvas*) override { ++marqueeInvalidations; }
    void dispatcherValue(int item, int value) override { dispatched.push_back({item, value}); }
    bool autoPaintingPlaying() override { return autoPainting; }
    bool layerMaskDisplayed(Zantiq::Orvella::Picture::canvas*) override { return layerMask; }
    int navigatorMoves = 0;
    int marqueeInvalidations = 0;
    bool autoPainting = false;
    bool layerMask = false;
    std::vector<std::pair<int, int>> dispatched;
};

// An edit area that records the platform requests it receives.
class RecordingArea : public EditArea {
public:
    using EditArea::EditArea;
    // Nothing is painted; the flag alone is kept, so the number of entries is the number of draw
    // requests.
    void drawPicture(Rect*, bool justPaint) override { draws.push_back(justPaint); }
    void invalidateOverlayRect(const Rect& r) override { overlays.push_back(r); }
    // Keeps the rectangle together with its shift, so a test can check which part was scrolled and
    // by how much.
    void move_window_real(Rect r, int dx, int dy) override { scrolls.push_back({r, dx, dy}); }
    void RegisterAllDevicesForFingerRead() override { ++registered; }
    void UnregisterAllDevicesForFingerRead() override { ++unregistered; }
    struct Scroll {
        Rect r;
        int dx, dy;
    };
    std::vector<bool> draws;
    std::vector<Rect> overlays;
    std::vector<Scroll> scrolls;
    int registered = 0;
    int unregistered = 0;
};

// A window offset on the screen by (left, top), with recording edit areas.
class TestWindow : public DocWindow {
public:
    TestWindow(const Zantiq::Orvella::Platform::Rect& frame, int left = 0, int top = 0)
        : DocWindow(frame), mLeft(left), mTop(top) {}
    // Adds the window's screen offset, and GlobalToLocal takes the same offset away, so the two
    // undo each other. Coordinates are 16 bits wide, so the sum has to stay within that range.
    void LocalToGlobal(Point& p) const override {
        p.h = int16_t(p.h + mLeft);
        p.v = int16_t(p.v + mTop);
    }
    void GlobalToLocal(Point& p) const override {
        p.h = int16_t(p.h - mLeft);
        p.v = int16_t(p.v - mTop);
    }
    // The unchecked cast holds because makeEditArea below creates nothing but RecordingArea
    // objects. Before CreateControls has run there is no such area to use.
    RecordingArea* area() const { return static_cast<RecordingArea*>(GetEditArea()); }

protected:
    // OpenWindow calls CreateControls after construction is complete. A virtual call made from the
    // base constructor would not reach this override.
    EditArea* makeEditArea(const Zantiq::Orvella::Platform::Rect& f, Zantiq::Orvella::Picture::canvas& c) override {
        return new RecordingArea(f, c, this);
    }

private:
    int mLeft, mTop;
};

class DocumentTest : public ::testing::Test {
protected:
    // The tile store starts first, so that it is ready before a test makes its first canvas.
    void SetUp() override {
        mStore.start();
        mRoot = mStore.root();
        DocumentHost::set(&host);
    }
    // The order matters: the current area is cleared before its window goes, and windows go before
    // the canvases their edit areas were built on. The store ends last, after the pictures have
    // been disposed of.
    void TearDown() override {
        EditArea::SetCurrent(nullptr);
        windows.clear();
        for (Zantiq::Orvella::Picture::canvas* c : canvases) Zantiq::Orvella::Picture::dispose_picture(c);
        canvases.clear();
        DocumentHost::set(nullptr);
        mStore.end();
    }
    // make_picture takes the height first, hence the swap, and both sizes are narrowed to short. A
    // picture that was made is listed for TearDown to dispose of; a failure returns null, which
    // callers have to check.
    Zantiq::Orvella::Picture::canvas* MakeCanvas(int width, int height, unsigned int fill = 0) {
        Zantiq::Orvella::Picture::canvas* c = Zantiq::Orvella::Picture::make_picture(short(height), short(width), "", fill, false, false);
        if (c) canvases.push_back(c);
        return c;
    }
    // A window whose image area is width x height (the scroll bars outside it).
    TestWindow* OpenWindow(Zantiq::Orvella::Picture::canvas& c, int width, int height, int left = 0, int top = 0) {
        const int s = DocWindow::kScrollBarWidth;
        auto w = std::make_unique<TestWindow>(
            Zantiq::Orvella::Platform::Rect{0, 0, width + s, height + s}, left, top);
        // CreateControls has to come first, since it makes the edit area that the later steps lay
        // out and give its view transform.
        w->CreateControls(c);
        w->resize_window();
        w->GetEditArea()->set_view_transform_canvas();
        windows.push_back(std::move(w));
        // The fixture keeps ownership. The pointer stays good when the vector grows, because
        // growth moves the unique_ptr objects and not the windows.
        return windows.back().get();
    }

    RecordingHost host;
    std::vector<Zantiq::Orvella::Picture::canvas*> canvases;
    std::vector<std::unique_ptr<TestWindow>> windows;
    orvella_test::TileStoreScratch mStore;
    std::string mRoot;
};

} // namespace doc_test
