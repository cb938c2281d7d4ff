// The program's window as a painter meets it, on Qt's offscreen platform: how
// long a stroke takes to reach the screen (the window's backing store) from
// the pointer's events, and how often the idle program wakes up. The program
// starts as its main does (shell, on-screen parts, its event-loop bridge) with
// a new document and the default brush at two sizes, then a 4000 x 3000
// document shown whole with the large brush; synthetic mouse events
// are sent at a mouse's pace (one every 8 ms) in real time.
//
// Reported, in milliseconds: first_dab (press to the first dab on screen),
// drag_lag (each move to its paint on screen, mean), rest (the pointer's last
// move, then still, to the stroke's end on screen; -1 when it was not on
// screen within two seconds); and idle_wakeups_per_s
// (event-loop wake-ups during a second of idleness, after the program has been
// idle three seconds). A program and its windows are made once per process, so
// the measurement runs in a child process of its own (this program again, with
// only this benchmark); the parent reports the child's figures.
#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app_services_impl.h"
#include "app/headless_documents.h"
#include "app/platform_environment.h"
#include "app/shell.h"
#include "app_qt/event_loop_bridge.h"
#include "app_qt/on_screen_parts.h"
#include "bench_paths.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/pen_set.h"
#include "child_measure.h"
#include "document/documents.h"
#include "document_qt/edit_area_view.h"
#include "document_qt/qt_doc_window.h"
#include "document_qt/qt_edit_area.h"
#include "picture/canvas.h"
#include "support/current_brush.h"
#include "window_program.h"

namespace Brush = Zantiq::Orvella::Brush;

namespace window_latency_bench {

using namespace Zantiq::Orvella;
namespace QtUi = Zantiq::Orvella::Document::QtUi;
using Clock = std::chrono::steady_clock;

constexpr const char* kChildVariable = "ORVELLA_WINDOW_BENCH_CHILD";
constexpr int kMoveMilliseconds = 8;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The program on screen, started once in the child.
class WindowProgram {
public:
    static WindowProgram& get() {
        static WindowProgram program;
        return program;
    }
    bool started() const { return mStarted; }
    QtUi::EditAreaView* view() const {
        canvas* document = canvas::GetCanvasMainBuffer();
        auto* window = document ? dynamic_cast<QtUi::DocWindow*>(Document::window_of(document)) : nullptr;
        return window ? static_cast<QtUi::EditArea*>(window->GetEditArea())->view() : nullptr;
    }
    qint64 elapsed() const { return mClock.elapsed(); }

private:
    WindowProgram() : mProgram("orvella-window-bench") {
        mStarted = mProgram.launched() && view() != nullptr;
        mClock.start();
        settle(500);
    }

public:
    void settle(int milliseconds) { mProgram.settle(milliseconds); }

private:
    bench_window::OnScreenProgram mProgram;
    QElapsedTimer mClock;
    bool mStarted = false;
};

// The colour the window shows at a point of the view.
QRgb OnScreen(QtUi::EditAreaView* view, QPoint at) {
    QWidget* top = view->window();
    const QPoint inTop = view->mapTo(top, at);
    const QImage pixel = top->screen()->grabWindow(top->winId(), inTop.x(), inTop.y(), 1, 1).toImage();
    return pixel.isNull() ? 0 : pixel.pixel(0, 0) & 0xFFFFFFu;
}

void SendMouse(QtUi::EditAreaView* view, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), view->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    event.setTimestamp(quint64(WindowProgram::get().elapsed()));
    QApplication::sendEvent(view, &event);
}

struct StrokeFigures {
    double firstDab = -1, dragLag = -1, rest = -1;
};

// One stroke along a row of the view: the press, moves every 8 ms, then the
// pointer still until its end is on screen, then the release.
StrokeFigures Stroke(QtUi::EditAreaView* view, int row, int moves, int step) {
    StrokeFigures figures;
    // Rows from the top of the picture's part in view, the whole stroke on
    // that part (a window on a small screen shows less of the picture).
    const QRect shown = static_cast<QtUi::EditArea*>(view->editArea())->pictureWindowRect() & view->rect();
    const QPoint start = shown.topLeft() + QPoint(20, row);
    moves = std::max(1, std::min(moves, (shown.width() - 40) / step));
    std::vector<QPoint> points;
    for (int i = 0; i <= moves; ++i) points.push_back(start + QPoint(i * step, 0));
    std::vector<QRgb> before;
    for (const QPoint& p : points) before.push_back(OnScreen(view, p));
    std::vector<double> sent(points.size(), -1), seen(points.size(), -1);
    const Clock::time_point t0 = Clock::now();
    auto look = [&] {
        for (size_t i = 0; i < points.size(); ++i)
            if (sent[i] >= 0 && seen[i] < 0 && OnScreen(view, points[i]) != before[i]) seen[i] = MillisecondsSince(t0);
    };
    sent[0] = MillisecondsSince(t0);
    SendMouse(view, QEvent::MouseButtonPress, points[0], Qt::LeftButton, Qt::LeftButton);
    size_t next = 1;
    const double deadline = kMoveMilliseconds * double(moves) + 2000.0;
    while (MillisecondsSince(t0) < deadline) {
        if (next < points.size() && MillisecondsSince(t0) >= kMoveMilliseconds * double(next)) {
            sent[next] = MillisecondsSince(t0);
            SendMouse(view, QEvent::MouseMove, points[next], Qt::NoButton, Qt::LeftButton);
            ++next;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        look();
        if (next == points.size() && seen.back() >= 0) break;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    SendMouse(view, QEvent::MouseButtonRelease, points.back(), Qt::LeftButton, Qt::NoButton);
    QCoreApplication::processEvents();
    if (seen[0] >= 0) figures.firstDab = seen[0] - sent[0];
    double sum = 0;
    int counted = 0;
    for (size_t i = 1; i + 1 < points.size(); ++i)
        if (seen[i] >= 0) {
            sum += seen[i] - sent[i];
            ++counted;
        }
    if (counted > 0) figures.dragLag = sum / counted;
    if (seen.back() >= 0) figures.rest = seen.back() - sent.back();
    return figures;
}

// Event-loop wake-ups during a second of idleness, the program idle for
// three seconds before.
double IdleWakeups() {
    WindowProgram& program = WindowProgram::get();
    program.settle(3000);
    int wakeups = 0;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    const auto connection = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [&] { ++wakeups; });
    program.settle(1000);
    QObject::disconnect(connection);
    // The second's own end woke the loop once.
    return std::max(0, wakeups - 1);
}

// The child's measurement, printed as "name value" lines.
void MeasureHere() {
    WindowProgram& program = WindowProgram::get();
    if (!program.started()) {
        std::printf("error the program did not start\n");
        return;
    }
    const struct {
        const char* name;
        float radius;
        short width, height; // 0: the new document of the start
    } brushes[] = {{"small", 4.0f, 0, 0}, {"large", 40.0f, 0, 0}, {"big_document_large", 40.0f, 4000, 3000}};
    int row = 30;
    for (const auto& brush : brushes) {
        if (brush.width > 0) {
            // A document of its own, shown whole (zoomed out to fit).
            if (App::NewHeadlessDocument(brush.width, brush.height, "big") == nullptr) {
                std::printf("error the big document was not made\n");
                return;
            }
            program.settle(500);
            row = 30;
        }
        QtUi::EditAreaView* view = program.view();
        active_brush().bdef.radius = brush.radius;
        build_brush(Brush::ActiveBrushOwner::get().engine(), Brush::ActiveBrushOwner::get().brush(),
                    nullptr, nullptr);
        // A few strokes: the first after the brush was built, then steady ones.
        std::vector<StrokeFigures> all;
        for (int i = 0; i < 3; ++i) {
            all.push_back(Stroke(view, row, 40, 10));
            row += int(2 * brush.radius * view->editArea()->GetCanvas()->zoom / 65536.0) + 16;
            program.settle(200);
        }
        auto average = [&](double StrokeFigures::*field) {
            double sum = 0;
            int n = 0;
            for (const auto& f : all)
                if (f.*field >= 0) sum += f.*field, ++n;
            return n ? sum / n : -1.0;
        };
        std::printf("%s_first_dab_ms %.2f\n", brush.name, average(&StrokeFigures::firstDab));
        std::printf("%s_drag_lag_ms %.2f\n", brush.name, average(&StrokeFigures::dragLag));
        std::printf("%s_rest_ms %.2f\n", brush.name, average(&StrokeFigures::rest));
    }
    std::printf("idle_wakeups_per_s %.1f\n", IdleWakeups());
    std::fflush(stdout);
}

void BM_WindowLatency(benchmark::State& state) {
    bench_child::RunMeasuredInChild(state, kChildVariable, "^BM_WindowLatency/", [] { MeasureHere(); });
}
BENCHMARK(BM_WindowLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace window_latency_bench
