// The document window on Qt's offscreen platform: the time from a dab laid
// in the document to its pixels in the window's backing store (the picture
// redraw request, the display cache refreshed for the dab's rectangle and the
// widget repainted), and frames per second while a 4000 by 3000 document is
// panned in a 1200 by 800 window, each frame scrolling the cache in place and
// rendering only the strip the move uncovers.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <cmath>
#include <memory>
#include <vector>

#include "document/picture_link.h"
#include "document_qt/edit_area_view.h"
#include "document_qt/qt_doc_window.h"
#include "document_qt/qt_edit_area.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace document_window_bench {

using namespace Zantiq::Orvella::Document;

// The platform variable must be set before the QApplication is constructed, because Qt chooses its
// platform plug-in there. argc and argv are static because QApplication keeps references to them
// for its whole life. The object is never deleted, so it still exists when the static OnScreen
// objects destroy their windows at exit.
QApplication& App() {
    static int argc = 1;
    static char name[] = "orvella_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

struct OnScreen {
    // App() runs first because Qt widgets need a QApplication. The picture takes its height before
    // its width, both as short, so neither side may exceed 32767. When it cannot be made, window
    // stays null and area() must not be called.
    OnScreen(int width, int height, int viewWidth, int viewHeight) {
        App();
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        RIP::IRIP::init();
        InstallDocumentWindowsLink(true);
        doc = Picture::make_picture(short(height), short(width), "", 0x00FFFFFF, false, false);
        if (doc == nullptr) return;
        std::vector<unsigned int> row(static_cast<size_t>(width));
        for (int y = 0; y < height; ++y) {
            // A checkerboard of 32-pixel squares: (40, 10) has cell sum 1 and gets the darker
            // grey, (40, 40) has sum 2 and gets the lighter.
            for (int x = 0; x < width; ++x) row[size_t(x)] = ((x / 32 + y / 32) & 1) ? 0x00D0D0D0u : 0x00F0F0F0u;
            (void)tile_store::put_row(doc->pixel_db.get(), y, 0, width, row.data());
        }
        const int s = DocWindow::kScrollBarWidth;
        window = std::make_unique<QtUi::DocWindow>(*doc, Zantiq::Orvella::Platform::Rect{0, 0, viewWidth + s, viewHeight + s});
        // The document only borrows this pointer; the unique_ptr below owns the window.
        doc->window = window.get();
        window->resize_window();
        window->GetEditArea()->set_view_transform_canvas();
        EditArea::SetCurrent(window->GetEditArea());
        // Pending events and a full synchronous repaint are finished here, which keeps the cost of
        // the first display out of the timed loops.
        QCoreApplication::processEvents();
        area()->view()->repaint();
    }
    QtUi::EditArea* area() const { return static_cast<QtUi::EditArea*>(window->GetEditArea()); }
    Picture::canvas* doc = nullptr;
    std::unique_ptr<QtUi::DocWindow> window;
};

void BM_DabToScreen(benchmark::State& state) {
    // Static, so both dab sizes draw on the same document and the second run starts over the dabs
    // of the first.
    static OnScreen shown(1200, 800, 1200, 800);
    if (shown.doc == nullptr) {
        state.SkipWithError("document not made");
        return;
    }
    const int side = int(state.range(0));
    std::vector<unsigned int> dab(static_cast<size_t>(side), 0x00C02040u);
    int i = 0;
    for (auto _ : state) {
        // Successive dabs land far apart: i = 1 gives (137, 153), i = 20 gives (840, 560). The
        // largest corner is (999, 699), so even a 64-pixel dab ends at 1063 by 763, inside the
        // 1200 by 800 document.
        const int x = 100 + (i * 37) % 900, y = 100 + (i * 53) % 600;
        ++i;
        // The same row of colour is stored side times. These writes are timed together with the
        // redraw request after them, and no event loop runs within the iteration, so the measured
        // time holds just what is done before Invalidate returns.
        for (int r = 0; r < side; ++r) (void)tile_store::put_row(shown.doc->pixel_db.get(), y + r, x, side, dab.data());
        // The stroke driver's redraw: the dab's picture rectangle.
        shown.doc->Invalidate(Rect{int16_t(y), int16_t(x), int16_t(y + side), int16_t(x + side)});
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DabToScreen)->Arg(16)->Arg(64)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_PanFrames(benchmark::State& state) {
    static OnScreen shown(4000, 3000, 1200, 800);
    if (shown.doc == nullptr) {
        state.SkipWithError("document not made");
        return;
    }
    EditArea* area = shown.area();
    const int step = int(state.range(0));
    int direction = 1;
    long travelled = 0;
    for (auto _ : state) {
        // The left edge is compared before and after the move. When it has not changed, the view
        // has reached a side of its range and the direction turns for the next frame; the frame
        // that finds the edge still counts. A step of 40 asks for 40 across and 20 down.
        const long before = shown.doc->visible_raster_rect.left;
        area->MoveViewport(-direction * step, -direction * step / 2);
        if (shown.doc->visible_raster_rect.left == before) direction = -direction;
        travelled += std::labs(shown.doc->visible_raster_rect.left - before);
    }
    // A view that never moved would render nothing new and report a flattering rate, so that run
    // is marked as failed.
    if (travelled == 0) state.SkipWithError("the view did not move");
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PanFrames)->Arg(8)->Arg(40)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace document_window_bench
