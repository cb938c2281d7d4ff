// The display settings published to the interface, their listeners, the
// memory information dialog and the sampler choice of the display.
#include "picture/memory_info.h"

#include <cmath>
#include <vector>

#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/ui_neighbour.h"
#include "resources/string_lists.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Picture {

using Zantiq::Orvella::DataBinding::DataSource;
using Zantiq::Orvella::DataBinding::IDataListener;
using Zantiq::Orvella::DataBinding::IDataSource;

DataSource<bool> sHighQualityDisplay("high-quality-display", true, false);
DataSource<float> sCacheLevels("cache-levels", 4.0f, false);
// This value holds only until ApplyCacheLevels first runs; with the default 4.0 cache levels that
// call changes it to 2.
int16_t sZoomFactorCached = 16;

namespace {
constexpr size_t kInitialSpanSize = 2048;
// The span arrays live for the whole process.
std::vector<uint8_t> gWx(kInitialSpanSize), gWy(kInitialSpanSize);
// These arrays and the ones beside them must keep their initial size, because the raw pointers
// below are taken from data() once. Resizing a vector could move its storage and leave the
// matching pointer dangling.
std::vector<uint16_t> gLMalpha(kInitialSpanSize);
std::vector<uint32_t> gP1(kInitialSpanSize), gP2(kInitialSpanSize), gP3(kInitialSpanSize),
    gP4(kInitialSpanSize);
} // namespace
int g_alloc_span_size = int(kInitialSpanSize);
// The pointers borrow the vectors' storage and own nothing, so they must not be freed. They are
// set after the vectors because objects in one source file are initialised in order of definition.
uint8_t* g_aWx = gWx.data();
uint8_t* g_aWy = gWy.data();
uint16_t* g_anLMalpha = gLMalpha.data();
uint32_t* g_aP1 = gP1.data();
uint32_t* g_aP2 = gP2.data();
uint32_t* g_aP3 = gP3.data();
uint32_t* g_aP4 = gP4.data();

// Both samplers stay null until SelectDisplayOptions copies them from the table.
display_sampler bilinearproc = nullptr;
display_sampler bilinearalphaproc = nullptr;
bool g_useSSE = false;

namespace {

// Redraws the current document's edit area when the quality setting changes.
class HighQualityListener : public IDataListener {
public:
    HighQualityListener() { sHighQualityDisplay.registerForChangeNotifications(this, false); }
    void onSourceChanged(const IDataSource*) override {
        canvas* c = canvas::GetCanvasMainBuffer();
        // The setting can change while no document is open, and then there is nothing to redraw.
        if (c == nullptr) return;
        if (auto* area = c->GetEditArea()) Registered<IDocumentWindows>::get().draw_picture(area);
    }
};

// Keeps the cached zoom factor in step with the cache levels.
class CacheLevelsListener : public IDataListener {
public:
    CacheLevelsListener() { sCacheLevels.registerForChangeNotifications(this, false); }
    void onSourceChanged(const IDataSource*) override { ApplyCacheLevels(); }
};

// The listeners must stay below the two data sources in this file: their constructors register
// with those sources, which therefore have to be constructed first.
HighQualityListener gHighQualityListener;
CacheLevelsListener gCacheLevelsListener;

display_samplers gSamplers = {nullptr, nullptr, nullptr, nullptr};

// Indexed string 109/index with its "^n" placeholder replaced by the number.
std::wstring ReportLine(short index, const char* placeholder, unsigned long long value) {
    TKvoStringUTF8 text;
    GetIndexString(text, 109, index);
    const TKvoStringUTF8 marker(placeholder);
    // Only the first occurrence of the marker is replaced, and a text without it is returned
    // unchanged.
    const unsigned long at = text.SearchStr(marker, 0);
    if (at != TKvoStringUTF8::kNotFound) {
        // Erasing comes before inserting because both use the same position: inserted first, the
        // digits would stand at that position and be erased in place of the marker.
        text.EraseStr(at, marker.Length());
        text.InsertStr(TKvoStringUTF8(std::to_string(value)), at);
    }
    return static_cast<std::wstring>(text);
}

} // namespace

void resume_mem_with_mainbuf() {
    RIP::ITileManager* manager = RIP::IRIP::GetTileManager();
    manager->memory_prep(manager->GetDesiredFreeMem());
}

uint64_t memory_budget() { return RIP::IRIP::GetTotalMemForApp(); }

bool prepare_memory(uint64_t bytes) { return RIP::ITileManager::instance()->memory_prep(bytes); }

memory_report make_memory_report() {
    const RIP::RIPInfo info = RIP::IRIP::GetRIPInfo();
    const unsigned long long kilobytes = RIP::IRIP::GetTotalMemForApp() / 1024;
    // The markers ^0 to ^3 follow the order of the fields, but the string indices do not. Each
    // index must stay paired with its marker, or the number is not filled in.
    return {ReportLine(5, "^0", (unsigned long long)info.n_tiles),
            ReportLine(3, "^1", (unsigned long long)info.locked_tiles),
            ReportLine(6, "^2", (unsigned long long)info.free_tiles),
            ReportLine(4, "^3", kilobytes)};
}

bool memory_info() {
    // The report is taken once, so the dialog shows a snapshot that does not follow later tile
    // activity.
    const memory_report report = make_memory_report();
    // Unregistered in name only for the registry's life: they go with the dialog.
    DataSource<std::wstring> total("Memory-Info-Dialog-Total-Tiles", report.total_tiles, false);
    DataSource<std::wstring> locked("Memory-Info-Dialog-Locked-Tiles", report.locked_tiles, false);
    DataSource<std::wstring> free_tiles("Memory-Info-Dialog-Free-Tiles", report.free_tiles, false);
    DataSource<std::wstring> heap("Memory-Info-Dialog-Free-Heap", report.free_heap, false);
    // The four sources are locals and disappear on return, so this call has to last as long as the
    // dialog is open.
    return Registered<IUserInterface>::get().run_dialog("Memory Info");
}

// This only stores the table. The samplers in use change at the next SelectDisplayOptions call, so
// that call must come afterwards.
void set_display_samplers(const display_samplers& samplers) { gSamplers = samplers; }

void ApplyCacheLevels() {
    // Each extra cache level halves the factor: 4.0 gives 2, 1.0 gives 16, and 2.5 gives 5.65,
    // which is cut to 5. Levels above 5 give a fraction that is cut to 0.
    const double factor = std::pow(2.0, 5.0 - double(sCacheLevels.getValue()));
    sZoomFactorCached = int16_t(trunc_to_int32(factor));
}

void SelectDisplayOptions(bool use_simd) {
    g_useSSE = use_simd;
    bilinearproc = use_simd ? gSamplers.bilinear_sse : gSamplers.bilinear;
    bilinearalphaproc = use_simd ? gSamplers.bilinear_alpha_sse : gSamplers.bilinear_alpha;
}

} // namespace Zantiq::Orvella::Picture
