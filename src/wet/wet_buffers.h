// Shared working storage of the classic watercolour steps: one scan row per
// OpenMP thread for each of the paper-dye, suspended-dye and water planes,
// the five-row ring buffers of the diffusion steps, and a table of pre-drawn
// random floats the diffusion steps read in sequence.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "utility/random.h"

class water_color_layer_buffers {
public:
    static constexpr unsigned long max_line_size = 32767;

    static water_color_layer_buffers& instance();

    // The calling thread's rows.
    uint32_t* get_paper_dye_scan();
    uint32_t* get_sus_dye_scan();
    float* get_sus_water_scan();
    // The calling thread's row with its first min(n, max_line_size) entries
    // cleared: paper dye to 0, suspended dye to 0xFFFFFFFF, water to 0.
    uint32_t* init_paper_dye_scan(unsigned long n);
    uint32_t* init_sus_dye_scan(unsigned long n);
    float* init_sus_water_scan(unsigned long n);
    bool is_ready(unsigned long n) const { return n <= max_line_size && ready; }
    // Threads beyond this count are not given rows: parallel loops over the
    // rows ask for at most this many threads.
    int thread_count() const { return thread_count_; }

    // The diffusion steps' five-row ring: rows of `size` elements, grown
    // (never shrunk) to the widest layer seen; false (after alert 11) when
    // they can't be had.
    bool use_diffusion_buffers(int16_t size);
    int16_t rwbuffersize = 0;
    uint32_t* rdbuf[5] = {};
    uint32_t* wdbuf[5] = {};
    float* rwbuf[5] = {};
    float* wwbuf[5] = {};
    uint8_t* grainbuf[5] = {};

    bool ready = false;

    water_color_layer_buffers();
    ~water_color_layer_buffers();
    water_color_layer_buffers(const water_color_layer_buffers&) = delete;
    water_color_layer_buffers& operator=(const water_color_layer_buffers&) = delete;

private:
    bool allocateBuffers(int16_t size);
    void releaseAllocatedDataStructures();
    int thread_number() const;

    int thread_count_ = 1;
    std::vector<uint32_t*> paper_dye_scans;
    std::vector<uint32_t*> sus_dye_scans;
    std::vector<float*> sus_water_scans;
};

// Pre-drawn uniform random floats in (0, 1], read in sequence; the cursor
// persists across steps and layers.
class RandomBuffer : public Zantiq::Orvella::Utility::IRandomInitializer {
public:
    static RandomBuffer& instance();
    // Draws `count` values from the engine stream; nothing when a buffer exists.
    void Init(int count);
    // Inline: the diffusion steps draw 16 values a wet pixel.
    float Next() {
        if (m_Buffer.empty()) return 0.0f;
        if (m_Curr >= m_Buffer.size()) m_Curr = 0;
        return m_Buffer[m_Curr++];
    }
    // Seeds the engine stream, draws the table again and puts the cursor at
    // seed modulo count.
    void Reset(int seed) override;
    int count() const { return int(m_Buffer.size()); }
    int cursor() const { return int(m_Curr); }
    // Puts the cursor back where cursor() said it was (after draws that
    // must leave the document's sequence as it was).
    void set_cursor(int at) { m_Curr = size_t(std::clamp(at, 0, count())); }

private:
    void Fill();
    std::vector<float> m_Buffer;
    size_t m_Curr = 0;
};
