// Shared set-up of the brush ghost and adjustment tests: document windows, a
// fresh current brush per test, ghost services whose clock and timers the test drives, and an
// overlay context that records what is drawn.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "document/enhanced_ghost.h"
#include "document/overlay.h"
#include "document_fixture.h"
#include "support/current_brush.h"

namespace ghost_test {

using namespace Zantiq::Orvella::Document;

// Nothing here happens by itself: time passes when a test changes clock, and a timer runs when a
// test calls fire. The public fields are both the inputs and the record of calls.
class FakeGhostServices : public IGhostServices {
public:
    bool audioExpressionEnabled() override { return audio; }
    // The map is keyed by std::string, so keys are compared by their text and not by pointer.
    float floatDefault(const char* key, float fallback) override {
        auto it = defaults.find(key);
        return it == defaults.end() ? fallback : it->second;
    }
    // Ids count up from 1 and are not reused, so stopping an id that has already fired cannot
    // remove a newer timer.
    int startTimer(double seconds, bool repeat, std::function<void()> fire) override {
        const int id = ++lastId;
        timers[id] = Timer{seconds, repeat, std::move(fire)};
        return id;
    }
    void stopTimer(int id) override { timers.erase(id); }
    double now() override { return clock; }
    int monitorWidth() override { return monitorW; }
    int monitorHeight() override { return monitorH; }
    uint32_t screenPixel(EditArea&, int, int) override { return screen; }
    void substituteToolBrush() override { ++substitutions; }
    void restoreMainBrush() override { ++restores; }
    // Fires a timer as the main loop would; a one-shot timer goes away first.
    void fire(int id) {
        auto it = timers.find(id);
        ASSERT_NE(it, timers.end());
        // The callback is copied out before the entry is erased, as erasing destroys the stored
        // function. It also lets the callback start or stop timers without disturbing the one
        // being run.
        auto fn = it->second.fire;
        if (!it->second.repeat) timers.erase(it);
        fn();
    }
    struct Timer {
        double seconds;
        bool repeat;
        std::function<void()> fire;
    };
    bool audio = false;
    std::map<std::string, float> defaults;
    std::map<int, Timer> timers;
    int lastId = 0;
    double clock = 100.0;
    int monitorW = 0, monitorH = 0;
    uint32_t screen = 0;
    int substitutions = 0, restores = 0;
};

// Every drawing call with its arguments, one line each.
class RecordingContext : public IOverlayContext {
public:
    void SetPen(uint32_t argb, int width) override { pen = argb, penWidth = width; }
    void SetBrush(uint32_t argb) override { brush = argb; }
    // The pen is copied into the record, so a later SetPen does not change lines already drawn.
    void DrawLine(int x1, int y1, int x2, int y2) override {
        lines.push_back({x1, y1, x2, y2, pen, penWidth});
    }
    void FillRect(const Rect& r) override { rects.push_back(r); }
    // count is a number of points, each an x followed by a y, hence 2 * count integers. They are
    // copied because the caller's array need not outlive the call.
    void DrawPoly(const int* xy, int count, bool closed) override {
        Poly p{std::vector<int>(xy, xy + 2 * count), closed, pen, penWidth, brush};
        polys.push_back(p);
    }
    void DrawText(const std::wstring& text, int x, int y) override { texts.push_back({text, x, y}); }
    struct Line {
        int x1, y1, x2, y2;
        uint32_t pen;
        int width;
    };
    struct Poly {
        std::vector<int> xy;
        bool closed;
        uint32_t pen;
        int penWidth;
        uint32_t brush;
        // Half of the polygon's horizontal and vertical spans.
        double halfWidth() const { return span(0) / 2.0; }
        double halfHeight() const { return span(1) / 2.0; }
        // Axis 0 measures x and axis 1 measures y, starting at that index and stepping by two. The
        // polygon must have at least one point, since the first value is read before the loop.
        double span(int axis) const {
            int lo = xy[axis], hi = xy[axis];
            for (size_t i = axis; i < xy.size(); i += 2) lo = std::min(lo, xy[i]), hi = std::max(hi, xy[i]);
            return hi - lo;
        }
    };
    struct Text {
        std::wstring text;
        int x, y;
    };
    uint32_t pen = 0, brush = 0;
    int penWidth = 0;
    std::vector<Line> lines;
    std::vector<Rect> rects;
    std::vector<Poly> polys;
    std::vector<Text> texts;
};

class GhostTest : public doc_test::DocumentTest {
protected:
    // The current brush, the tool host and the ghost services are shared by the whole process, so
    // the first two are saved here and put back in TearDown.
    void SetUp() override {
        DocumentTest::SetUp();
        savedBdef = active_brush().bdef;
        active_brush().bdef = brush_def_record{};
        savedTool = Zantiq::Orvella::Brush::EngineToolHost::set(nullptr);
        GhostServices::set(&services);
    }
    void TearDown() override {
        // The services object is a member of the fixture, so the global pointer to it must be
        // cleared before the fixture is destroyed.
        GhostServices::set(nullptr);
        Zantiq::Orvella::Brush::EngineToolHost::set(savedTool);
        active_brush().bdef = savedBdef;
        DocumentTest::TearDown();
    }
    // Returns a reference, so tests write directly to the brush that the ghost reads.
    brush_def_record& bdef() { return active_brush().bdef; }
    FakeGhostServices services;
    brush_def_record savedBdef;
    Zantiq::Orvella::Brush::IEngineToolHost* savedTool = nullptr;
};

} // namespace ghost_test
