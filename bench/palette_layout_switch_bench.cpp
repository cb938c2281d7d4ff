// How long the user waits for the palettes to take another layout, in the
// program's window on Qt's offscreen platform (started as its main starts
// it): with 20 palettes shown, saved as a user layout, a pick in Window >
// Arrange Palettes goes between that layout and the stock "Default" one, and
// Quick Switch goes between the same two as the remembered tablet and
// workstation layouts. Each figure is the time from the pick to the window
// having laid the palettes out (the posted layout work done), in
// milliseconds: the mean and the slowest of 20 switches after two unmeasured
// ones. The program is made once per process, so the measurement runs in a
// child process of its own (see child_measure.h).
#include <benchmark/benchmark.h>

#include <QDockWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/palette_layout_files.h"
#include "app/palette_layouts.h"
#include "child_measure.h"
#include "databinding/list_data_source.h"
#include "ui/qt_framework.h"
#include "window_program.h"

namespace palette_layout_switch_bench {

using namespace Zantiq::Orvella;
using Clock = std::chrono::steady_clock;

constexpr const char* kChildVariable = "ORVELLA_LAYOUT_BENCH_CHILD";
constexpr int kShownPalettes = 20;
constexpr int kSwitches = 20;

// The program on screen, started once in the child.
bench_window::OnScreenProgram& Program() {
    static bench_window::OnScreenProgram program("orvella-layout-bench");
    return program;
}

struct Figures {
    double mean = -1, slowest = -1;
};

// Each switch from its start to the window's posted layout work done.
Figures Time(const std::function<void(int)>& aSwitch) {
    std::vector<double> times;
    for (int i = -2; i < kSwitches; ++i) {
        const Clock::time_point start = Clock::now();
        aSwitch(i);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (i >= 0) times.push_back(ms);
    }
    Figures f;
    double sum = 0;
    for (double t : times) sum += t;
    f.mean = sum / double(times.size());
    f.slowest = *std::max_element(times.begin(), times.end());
    return f;
}

// The position of a layout's name in the Arrange Palettes list.
long Position(const std::wstring& name) {
    DataBinding::ListDataSource<short>& list = App::LayoutsList();
    for (unsigned long i = 0; i < list.count(); ++i)
        if (list.getValueAtIndex(i) == name) return long(i);
    return -1;
}

void MeasureHere() {
    bench_window::OnScreenProgram& program = Program();
    if (!program.launched() || UI::CurrentFramework() == nullptr) {
        std::printf("error the program did not start\n");
        return;
    }
    program.settle(500);
    UI::MainWindow& window = UI::CurrentFramework()->mainWindow();
    // The first 20 palettes of the arrangement shown, the others hidden.
    int shown = 0;
    for (const auto& place : window.currentArrangement().places)
        if (QDockWidget* dock = window.palette(place.palette)) dock->setVisible(shown++ < kShownPalettes);
    program.settle(300);
    App::save_palette_layout(L"Twenty");
    const long twenty = Position(L"Twenty"), stock = Position(L"Default");
    if (twenty < 0 || stock < 0) {
        std::printf("error the layouts were not listed\n");
        return;
    }
    int showing = 0;
    for (const auto& place : window.currentArrangement().places) showing += place.visible ? 1 : 0;
    std::printf("palettes_shown %d\n", showing);
    const Figures pick = Time([&](int i) {
        (void)App::LayoutsList().setSelectedIndex((i & 1) ? (unsigned long)(stock) : (unsigned long)(twenty));
    });
    std::printf("arrange_pick_mean_ms %.2f\n", pick.mean);
    std::printf("arrange_pick_slowest_ms %.2f\n", pick.slowest);
    App::getTabletDataSource()->setValue({false, L"Twenty.xml"}, nullptr);
    App::getWorkstationDataSource()->setValue({true, L"Workstation.xml"}, nullptr);
    const Figures quick = Time([](int) { App::quick_switch_toggle_layouts(false, false); });
    std::printf("quick_switch_mean_ms %.2f\n", quick.mean);
    std::printf("quick_switch_slowest_ms %.2f\n", quick.slowest);
    std::fflush(stdout);
    std::error_code error;
    std::filesystem::remove(App::PaletteLayouts().folder() + "Twenty.xml", error);
}

void BM_PaletteLayoutSwitch(benchmark::State& state) {
    bench_child::RunMeasuredInChild(state, kChildVariable, "^BM_PaletteLayoutSwitch/", [] { MeasureHere(); });
}
BENCHMARK(BM_PaletteLayoutSwitch)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace palette_layout_switch_bench
