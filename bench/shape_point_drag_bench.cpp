// Dragging one anchor of a 2,000-point path in the program's window, on Qt's
// offscreen platform: the program starts as its main does, a 600 x 440
// document at actual pixels gets one closed, filled and stroked shape of 2,000 anchors, the
// direct selection tool presses on an anchor and the pointer moves it inwards
// in steps of 4 pixels, each step waiting until the window shows the anchor
// at its new place.
//
// Reported, in milliseconds per step: frame_ms (the move sent to the new
// anchor on screen, mean), frame_max_ms, handler_ms (the tool's own handling
// of the move, before any painting), paint_ms (the window's repaint, from its
// start to the anchor on screen), cpu_ms (this thread's processor time for
// the whole step, the wait for the screen included); and in window pixels per step: painted_px (what the window
// repainted) beside affected_px (the two segments beside the anchor, before
// and after the move, with their wings, the stroke and the anchor marks).
// The measurement runs in a child process of its own (a program and its
// windows are made once per process); the parent reports the child's figures.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "thread_clock.h"
#include "app/app_services_impl.h"
#include "app/headless_documents.h"
#include "app/platform_environment.h"
#include "app/shell.h"
#include "app_qt/event_loop_bridge.h"
#include "app_qt/on_screen_parts.h"
#include "bench_paths.h"
#include "child_measure.h"
#include "document/documents.h"
#include "document_qt/edit_area_view.h"
#include "document_qt/qt_doc_window.h"
#include "document_qt/qt_edit_area.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "shapes/shape_create.h"
#include "shapes/shape_layers.h"
#include "shapes/shape_paths.h"
#include "shapes/shape_walk.h"
#include "tools/direct_selection_tool.h"
#include "tools/tool_numbers.h"
#include "window_program.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Shapes = Zantiq::Orvella::Shapes;


namespace shape_point_drag_bench {

using namespace Zantiq::Orvella;
namespace QtUi = Zantiq::Orvella::Document::QtUi;
using Clock = std::chrono::steady_clock;

constexpr const char* kChildVariable = "ORVELLA_SHAPE_DRAG_BENCH_CHILD";
constexpr int kAnchors = 2000;
constexpr int kSteps = 40;
constexpr int kStepPixels = 4;
constexpr short kWidth = 600, kHeight = 440;
constexpr double kCentreX = 300, kCentreY = 220, kRadius = 190;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double ThreadMilliseconds() { return thread_clock::ThreadSeconds() * 1e3; }

// Sums the area of what the view repaints.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            for (const QRect& r : static_cast<QPaintEvent*>(e)->region()) pixels += double(r.width()) * r.height();
            if (paints++ == 0) firstPaint = Clock::now();
        }
        return false;
    }
    double pixels = 0;
    int paints = 0;
    Clock::time_point firstPaint;
};

// The program on screen, started once in the child.
class WindowProgram {
public:
    // The screen has room for the window's size below: on Qt's own 800 x 800
    // screen the palettes leave the view too narrow for the ring's anchor.
    WindowProgram() : mProgram("orvella-shape-drag-bench", 1920, 1200) {
        if (!mProgram.launched()) mWhy = "the program did not start";
        else if (App::NewHeadlessDocument(kWidth, kHeight, "drag") == nullptr) mWhy = "the document was not made";
        else if (view() == nullptr) mWhy = "the document has no window";
        mStarted = mWhy.empty();
        if (mStarted) {
            // Room for the document at actual pixels beside the palettes.
            view()->window()->resize(1600, 1100);
            view()->window()->activateWindow();
            view()->setFocus();
            settle(200);
            const std::string zoomed = mProgram.shell().handle({"command", "MenuWindow|Zoom_to_Actual_Pixels"});
            if (!zoomed.empty()) mWhy = "Zoom to Actual Pixels failed: " + zoomed;
            mStarted = mWhy.empty();
        }
        mClock.start();
        settle(500);
    }
    bool started() const { return mStarted; }
    // Why the start failed.
    const std::string& why() const { return mWhy; }
    QtUi::EditAreaView* view() const {
        Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
        auto* window = document ? dynamic_cast<QtUi::DocWindow*>(Document::window_of(document)) : nullptr;
        return window ? static_cast<QtUi::EditArea*>(window->GetEditArea())->view() : nullptr;
    }
    qint64 elapsed() const { return mClock.elapsed(); }
    void settle(int milliseconds) { mProgram.settle(milliseconds); }

private:
    bench_window::OnScreenProgram mProgram;
    QElapsedTimer mClock;
    bool mStarted = false;
    std::string mWhy;
};

QRgb OnScreen(QtUi::EditAreaView* view, QPoint at) {
    QWidget* top = view->window();
    const QPoint inTop = view->mapTo(top, at);
    const QImage pixel = top->screen()->grabWindow(top->winId(), inTop.x(), inTop.y(), 1, 1).toImage();
    return pixel.isNull() ? 0 : pixel.pixel(0, 0) & 0xFFFFFFu;
}

void SendMouse(WindowProgram& program, QtUi::EditAreaView* view, QEvent::Type type, QPoint at,
               Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), view->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    event.setTimestamp(quint64(program.elapsed()));
    QApplication::sendEvent(view, &event);
}

int32_t Fix(double v) { return int32_t(std::lround(v * 65536.0)); }

// The closed ring of straight segments, filled grey and stroked black 2
// pixels wide, as the document's top layer.
Picture::shape* AddRing(Picture::canvas* c) {
    Picture::shape* s = Shapes::make_shape(c, nullptr, Shapes::kShapePath, kAnchors, 0);
    if (s == nullptr) return nullptr;
    int n = 0;
    Shapes::control_point* r = Shapes::shape_points(s, n);
    if (r == nullptr || n != kAnchors) return nullptr;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n, radius = kRadius * (1 + 0.05 * std::sin(12 * a));
        r[i].flags = Shapes::kPointSegmentCubic | Shapes::kPointCorner;
        r[i].point = Utility::CFixedPoint2(Fix(kCentreX + radius * std::cos(a)), Fix(kCentreY + radius * std::sin(a)));
    }
    for (int i = 0; i < n; ++i) {
        r[i].wing = r[i].point;
        r[i].handle = r[(i + 1) % n].point;
    }
    r[n] = r[0];
    s->flags &= ~uint32_t(Shapes::kShapePathOpen);
    s->flags |= Picture::kCruiserHasFill | Picture::kCruiserHasStroke;
    s->fill_color = 0x00808080u;
    s->stroke_color = 0x00000000u;
    s->fill_opacity = s->stroke_opacity = -1;
    s->stroke_width = 2 * 65536;
    Shapes::shape_bounds(s);
    append_cruiser(&c->children, s);
    c->selected_cruiser = s;
    Shapes::inval_shape_with_wings(s);
    return s;
}

QPoint WindowOf(QtUi::EditArea* area, const Utility::CFixedPoint2& p) {
    Point in{int16_t((p.y + 0x8000) >> 16), int16_t((p.x + 0x8000) >> 16)}, out{};
    area->picture_point_to_window_point(&in, &out);
    return QPoint(out.h, out.v);
}

void MeasureHere() {
    // No welcome screen: it would hold the commands back while it shows.
    ::setenv("ORVELLA_NO_WELCOME", "1", 1);
    WindowProgram program;
    if (!program.started()) {
        std::printf("error %s\n", program.why().c_str());
        return;
    }
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    QtUi::EditAreaView* view = program.view();
    auto* area = static_cast<QtUi::EditArea*>(view->editArea());
    Picture::shape* ring = AddRing(document);
    if (ring == nullptr) {
        std::printf("error the shape was not made\n");
        return;
    }
    if (!Tools::new_mode(Tools::kDirectSelectionTool)) {
        std::printf("error the direct selection tool was not chosen\n");
        return;
    }
    program.settle(500);
    const double scale = document->zoom / 65536.0;
    std::printf("zoom %.3f\n", scale);

    PaintCounter counter;
    view->installEventFilter(&counter);

    // The anchor at the ring's right, dragged inwards along the row.
    int n = 0;
    Shapes::control_point* r = Shapes::shape_points(ring, n);
    const Utility::CFixedPoint2 anchor = r[0].point;
    const QPoint press = WindowOf(area, anchor);
    const QRect shown = area->pictureWindowRect() & view->rect();
    // The press and the whole drag fall on the picture in the view, or the
    // press never reaches the tool.
    if (!shown.contains(press) || !shown.contains(press - QPoint(kSteps * kStepPixels, 0))) {
        std::printf("error the drag is not in view (press %d,%d; shown %d,%d %dx%d; zoom %.3f)\n", press.x(), press.y(),
                    shown.x(), shown.y(), shown.width(), shown.height(), scale);
        return;
    }
    SendMouse(program, view, QEvent::MouseMove, press, Qt::NoButton, Qt::NoButton);
    program.settle(50);
    SendMouse(program, view, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    program.settle(100);
    // The first move takes the pointer past the press's slack; it is not
    // counted.
    SendMouse(program, view, QEvent::MouseMove, press - QPoint(kStepPixels, 0), Qt::NoButton, Qt::LeftButton);
    program.settle(100);

    std::vector<double> frames, handlers, cpus, painted, affected, paints;
    for (int step = 2; step <= kSteps; ++step) {
        const QPoint to = press - QPoint(step * kStepPixels, 0);
        const QRgb before = OnScreen(view, to);
        // The segments beside the anchor before and after the move, in window
        // pixels, with room for the stroke and the anchor marks.
        r = Shapes::shape_points(ring, n);
        const QPoint previous = WindowOf(area, r[n - 1].point), next = WindowOf(area, r[1].point);
        const QPoint from = WindowOf(area, r[0].point);
        QRect near = QRect(previous, next).normalized() | QRect(from, to).normalized();
        near.adjust(-6, -6, 7, 7);
        affected.push_back(double(near.width()) * near.height());

        counter.pixels = 0;
        counter.paints = 0;
        const double cpu0 = ThreadMilliseconds();
        const Clock::time_point t0 = Clock::now();
        SendMouse(program, view, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        handlers.push_back(MillisecondsSince(t0));
        double seen = -1;
        while (MillisecondsSince(t0) < 2000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            if (OnScreen(view, to) != before) {
                seen = MillisecondsSince(t0);
                if (counter.paints > 0)
                    paints.push_back(std::chrono::duration<double, std::milli>(Clock::now() - counter.firstPaint).count());
                break;
            }
        }
        cpus.push_back(seen >= 0 ? ThreadMilliseconds() - cpu0 : -1);
        frames.push_back(seen);
        // What is still pending of the frame is painted before the next step.
        QCoreApplication::processEvents();
        painted.push_back(counter.pixels);
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
    }
    SendMouse(program, view, QEvent::MouseButtonRelease, press - QPoint(kSteps * kStepPixels, 0), Qt::LeftButton,
              Qt::NoButton);
    QCoreApplication::processEvents();
    view->removeEventFilter(&counter);

    r = Shapes::shape_points(ring, n);
    const QPoint ended = WindowOf(area, r[0].point);
    if (ended != press - QPoint(kSteps * kStepPixels, 0))
        std::printf("error the anchor did not follow the drag (pressed at %d,%d, ended at %d,%d)\n", press.x(), press.y(),
                    ended.x(), ended.y());

    auto mean = [](const std::vector<double>& v) {
        double sum = 0;
        int k = 0;
        for (double x : v)
            if (x >= 0) sum += x, ++k;
        return k ? sum / k : -1.0;
    };
    int missed = 0;
    for (double f : frames) missed += f < 0;
    std::printf("frame_ms %.3f\n", mean(frames));
    std::printf("frame_max_ms %.3f\n", *std::max_element(frames.begin(), frames.end()));
    std::printf("handler_ms %.3f\n", mean(handlers));
    std::printf("cpu_ms %.3f\n", mean(cpus));
    std::printf("paint_ms %.3f\n", mean(paints));
    std::printf("painted_px %.0f\n", mean(painted));
    std::printf("affected_px %.0f\n", mean(affected));
    std::printf("frames_not_seen %d\n", missed);
    std::fflush(stdout);
}

void BM_ShapePointDrag(benchmark::State& state) {
    bench_child::RunMeasuredInChild(state, kChildVariable, "^BM_ShapePointDrag/", [] { MeasureHere(); });
}
BENCHMARK(BM_ShapePointDrag)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace shape_point_drag_bench
