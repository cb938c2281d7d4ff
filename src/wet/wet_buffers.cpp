// The scan rows, diffusion rings and random table of the classic steps.
#include "wet/wet_buffers.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include <omp.h>

#include "resources/alerts.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace {
constexpr short kNoMemoryAlert = 11;
}

water_color_layer_buffers& water_color_layer_buffers::instance() {
    static water_color_layer_buffers buffers;
    return buffers;
}

water_color_layer_buffers::water_color_layer_buffers() {
    // The row count is fixed when the singleton is first used; raising the OpenMP thread limit
    // later adds no rows.
    thread_count_ = std::max(1, omp_get_max_threads());
    ready = true;
    paper_dye_scans.assign(size_t(thread_count_), nullptr);
    sus_dye_scans.assign(size_t(thread_count_), nullptr);
    sus_water_scans.assign(size_t(thread_count_), nullptr);
    // The loop stops at the first thread whose rows can't all be had. Entries not reached stay
    // null from assign, so the destructor can still delete every slot.
    for (int t = 0; t < thread_count_ && ready; ++t) {
        paper_dye_scans[t] = new (std::nothrow) uint32_t[max_line_size];
        sus_dye_scans[t] = new (std::nothrow) uint32_t[max_line_size];
        sus_water_scans[t] = new (std::nothrow) float[max_line_size];
        ready = paper_dye_scans[t] && sus_dye_scans[t] && sus_water_scans[t];
    }
}

water_color_layer_buffers::~water_color_layer_buffers() {
    for (int t = 0; t < thread_count_; ++t) {
        delete[] paper_dye_scans[t];
        delete[] sus_dye_scans[t];
        delete[] sus_water_scans[t];
    }
    releaseAllocatedDataStructures();
}

int water_color_layer_buffers::thread_number() const {
    // The clamp keeps the index inside the vectors, but extra threads share the last row: with 4
    // rows, thread 6 gets row 3, which thread 3 also uses.
    return std::min(omp_get_thread_num(), thread_count_ - 1);
}

uint32_t* water_color_layer_buffers::get_paper_dye_scan() { return paper_dye_scans[thread_number()]; }
uint32_t* water_color_layer_buffers::get_sus_dye_scan() { return sus_dye_scans[thread_number()]; }
float* water_color_layer_buffers::get_sus_water_scan() { return sus_water_scans[thread_number()]; }

uint32_t* water_color_layer_buffers::init_paper_dye_scan(unsigned long n) {
    uint32_t* row = get_paper_dye_scan();
    // Entries past n keep what the thread's previous use left there. A null row is passed back to
    // the caller unfilled.
    if (row) std::fill_n(row, std::min(n, max_line_size), 0u);
    return row;
}

uint32_t* water_color_layer_buffers::init_sus_dye_scan(unsigned long n) {
    uint32_t* row = get_sus_dye_scan();
    if (row) std::fill_n(row, std::min(n, max_line_size), 0xFFFFFFFFu);
    return row;
}

float* water_color_layer_buffers::init_sus_water_scan(unsigned long n) {
    float* row = get_sus_water_scan();
    if (row) std::fill_n(row, std::min(n, max_line_size), 0.0f);
    return row;
}

bool water_color_layer_buffers::allocateBuffers(int16_t size) {
    bool made = size > 0;
    for (int i = 0; i < 5 && made; ++i) {
        rdbuf[i] = new (std::nothrow) uint32_t[size_t(size)];
        wdbuf[i] = new (std::nothrow) uint32_t[size_t(size)];
        rwbuf[i] = new (std::nothrow) float[size_t(size)];
        wwbuf[i] = new (std::nothrow) float[size_t(size)];
        grainbuf[i] = new (std::nothrow) uint8_t[size_t(size)];
        made = rdbuf[i] && wdbuf[i] && rwbuf[i] && wwbuf[i] && grainbuf[i];
    }
    if (!made) {
        // A failure part-way leaves some rows made; releasing them all keeps the ring either
        // complete or entirely null.
        releaseAllocatedDataStructures();
        stop_alert(kNoMemoryAlert);
        rwbuffersize = 0;
        return false;
    }
    rwbuffersize = size;
    return true;
}

void water_color_layer_buffers::releaseAllocatedDataStructures() {
    for (int i = 0; i < 5; ++i) {
        delete[] rdbuf[i];
        delete[] wdbuf[i];
        delete[] rwbuf[i];
        delete[] wwbuf[i];
        delete[] grainbuf[i];
        // Nulling makes a repeated release harmless, as when the destructor runs after a failed
        // allocation.
        rdbuf[i] = wdbuf[i] = nullptr;
        rwbuf[i] = wwbuf[i] = nullptr;
        grainbuf[i] = nullptr;
    }
}

bool water_color_layer_buffers::use_diffusion_buffers(int16_t size) {
    // Rows of 800 also serve a request for 600. After a failure the size is 0, so the next
    // positive request tries again.
    if (rwbuffersize >= size) return true;
    // allocateBuffers overwrites the pointers, so the old rows must go first; their contents are
    // not carried over.
    if (rwbuffersize != 0) releaseAllocatedDataStructures();
    return allocateBuffers(size);
}

// ---------------------------------------------------------------- random table

RandomBuffer& RandomBuffer::instance() {
    static RandomBuffer buffer;
    return buffer;
}

void RandomBuffer::Fill() {
    for (float& v : m_Buffer)
        v = float(Utility::urand());
}

void RandomBuffer::Init(int count) {
    if (!m_Buffer.empty() || count <= 0) return;
    m_Buffer.resize(size_t(count));
    Fill();
    m_Curr = 0;
}

void RandomBuffer::Reset(int seed) {
    Utility::seed_engine_stream(seed);
    Utility::eng_seed = seed;
    // Without a table only the stream is seeded; a later Init draws from it.
    if (m_Buffer.empty()) {
        m_Curr = 0;
        return;
    }
    Fill();
    // Set again after the draws, so that eng_seed holds this seed on return.
    Utility::eng_seed = seed;
    const int n = int(m_Buffer.size());
    // The remainder of a negative seed is negative, so n is added before the second modulo: seed
    // -3 with n 10000 gives 9997.
    m_Curr = size_t(((seed % n) + n) % n);
}
