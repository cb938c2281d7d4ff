// Small process-wide services of the picture code: giving memory back to the
// tile store after a large allocation, the memory information dialog, the
// choice of display samplers, and the two display settings published as data
// sources ("high-quality-display", "cache-levels").
#pragma once

#include <cstdint>
#include <string>

#include "databinding/data_source.h"

namespace Zantiq::Orvella::Picture {

extern Zantiq::Orvella::DataBinding::DataSource<bool> sHighQualityDisplay;
extern Zantiq::Orvella::DataBinding::DataSource<float> sCacheLevels;
// The smallest area-averaging factor whose reduced tiles are cached:
// trunc(2^(5 - cache levels)), 16 at start.
extern int16_t sZoomFactorCached;
// Sets sZoomFactorCached from the cache levels' value; the start-up applies
// the setting once, and every change of it applies it again.
void ApplyCacheLevels();

// Asks the tile manager to make free memory up to its desired free amount.
void resume_mem_with_mainbuf();
// The memory the program may use (the tile store's budget), bytes.
uint64_t memory_budget();
// Asks the tile store to free `bytes` for an allocation outside it; false
// when it cannot.
bool prepare_memory(uint64_t bytes);

// The four texts of the memory information dialog, in dialog order: total,
// locked and free tiles, and the tile store's budget in kilobytes.
struct memory_report {
    std::wstring total_tiles, locked_tiles, free_tiles, free_heap;
};
memory_report make_memory_report();
// Publishes the report as the dialog's four data sources while the "Memory
// Info" dialog runs; false when the interface framework has no such dialog.
bool memory_info();

// The display's span arrays, made at start with g_alloc_span_size entries:
// two weight bytes, a layer-mask alpha and four neighbour pixels per entry.
extern int g_alloc_span_size;
extern uint8_t* g_aWx;
extern uint8_t* g_aWy;
extern uint16_t* g_anLMalpha;
extern uint32_t* g_aP1;
extern uint32_t* g_aP2;
extern uint32_t* g_aP3;
extern uint32_t* g_aP4;

// The bilinear display samplers (colour, and colour with mask): one span of
// the display's sampling, set once at start-up.
using display_sampler = void (*)(const void* parameters);
struct display_samplers {
    display_sampler bilinear, bilinear_alpha, bilinear_sse, bilinear_alpha_sse;
};
// The display rasteriser hands over its samplers; until then none is chosen.
void set_display_samplers(const display_samplers& samplers);
void SelectDisplayOptions(bool use_simd);
extern display_sampler bilinearproc;
extern display_sampler bilinearalphaproc;
extern bool g_useSSE;

} // namespace Zantiq::Orvella::Picture
