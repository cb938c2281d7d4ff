// A span for the span kernels: its rows, the brush state it is painted with
// (the engine's own, restored afterwards), the target (canvas or another
// picture), and the calling thread's dither tokens and the noise table,
// which a test can fix.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "brush/engine/be_random_data.h"
#include "brush/engine/brush_state.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/rand_table.h"
#include "brush/engine/store_procs.h"
#include "brush/kernels/span_procs.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "support/current_brush.h"

namespace span_kernel_testing {

class SpanKernelTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_state_ = active_brush().BSR;
        saved_picture_ = Zantiq::Orvella::Picture::main_drawing_picture;
        saved_buffer_ = Zantiq::Orvella::Picture::main_drawing_buffer;
        saved_ring_.assign(Zantiq::Orvella::Brush::beRandomHelper.m_airrand,
                           Zantiq::Orvella::Brush::beRandomHelper.m_airrand +
                               Zantiq::Orvella::Brush::BERandomData::kRingLength +
                               Zantiq::Orvella::Brush::BERandomData::kWrapCopies);
        saved_cursor_ = Zantiq::Orvella::Brush::beRandomHelper.thread_cursor();
        active_brush().BSR = Zantiq::Orvella::Brush::brush_state_record{};
        // The kernels draw from the fixture's copy of the engine's noise,
        // which the cases may set.
        noise_.assign(Zantiq::Orvella::Brush::engine_noise().values,
                      Zantiq::Orvella::Brush::engine_noise().values +
                          Zantiq::Orvella::Brush::kNoiseEntries +
                          Zantiq::Orvella::Brush::kNoisePadding);
        active_brush().BSR.noise = noise_.data();
        ASSERT_TRUE(Zantiq::Orvella::Brush::install_colormix_tables(active_brush().BSR));
        paint_canvas(true);
    }
    void TearDown() override {
        active_brush().BSR = saved_state_;
        Zantiq::Orvella::Picture::main_drawing_picture = saved_picture_;
        Zantiq::Orvella::Picture::main_drawing_buffer = saved_buffer_;
        std::copy(saved_ring_.begin(), saved_ring_.end(),
                  Zantiq::Orvella::Brush::beRandomHelper.m_airrand);
        Zantiq::Orvella::Brush::beRandomHelper.thread_cursor() = saved_cursor_;
    }

    Zantiq::Orvella::Brush::brush_state_record& state() { return active_brush().BSR; }

    // Draw modes 2 and 3 read the selection from the destination pixels on
    // the canvas, from the `sel` row elsewhere.
    void paint_canvas(bool canvas) {
        Zantiq::Orvella::Picture::main_drawing_buffer = nullptr;
        Zantiq::Orvella::Picture::main_drawing_picture = canvas ? nullptr : &layer_;
    }

    // Grain strength g (16.16) with the scaled forms the kernels read.
    void set_grain(int32_t g) {
        state().grain = g;
        state().grain_u16 = uint16_t(g < 0x10000 ? g : 0xFFFF);
        state().grain_257 = uint16_t((int64_t(g) * 257 + 0x8000) >> 16);
    }

    // Every token of the ring (and its wrap copies) set to `token`.
    static void fix_tokens(int32_t token) {
        std::fill(Zantiq::Orvella::Brush::beRandomHelper.m_airrand,
                  Zantiq::Orvella::Brush::beRandomHelper.m_airrand +
                      Zantiq::Orvella::Brush::BERandomData::kRingLength +
                      Zantiq::Orvella::Brush::BERandomData::kWrapCopies,
                  token);
    }
    // Ring token i set to tokens(i); the wrap copies follow.
    template <class F>
    static void set_tokens(F tokens) {
        for (int i = 0; i < Zantiq::Orvella::Brush::BERandomData::kRingLength; ++i)
            Zantiq::Orvella::Brush::beRandomHelper.m_airrand[i] = tokens(i);
        std::copy(Zantiq::Orvella::Brush::beRandomHelper.m_airrand,
                  Zantiq::Orvella::Brush::beRandomHelper.m_airrand +
                      Zantiq::Orvella::Brush::BERandomData::kWrapCopies,
                  Zantiq::Orvella::Brush::beRandomHelper.m_airrand +
                      Zantiq::Orvella::Brush::BERandomData::kRingLength);
    }
    // Noise table entry i set to noise(i) (the padding after it stays 0).
    template <class F>
    static void set_noise(F noise) {
        for (int i = 0; i < Zantiq::Orvella::Brush::kNoiseEntries; ++i)
            noise_[size_t(i)] = noise(i);
    }
    // Every noise table entry set to `value` (a plain loop: the table is
    // 65,536 entries and the tests set it once per case).
    static void set_noise(float value) {
        float* table = noise_.data();
        for (int i = 0; i < Zantiq::Orvella::Brush::kNoiseEntries; ++i)
            table[i] = value;
    }
    static int cursor() {
        return int(Zantiq::Orvella::Brush::beRandomHelper.thread_cursor() -
                   Zantiq::Orvella::Brush::beRandomHelper.m_airrand);
    }
    static void set_cursor(int at) {
        Zantiq::Orvella::Brush::beRandomHelper.thread_cursor() =
            Zantiq::Orvella::Brush::beRandomHelper.m_airrand + at;
    }
    // Places the rows so that their first pixel's dither token is ring token
    // `token` (for the state's dab position).
    void dither_from(int token) {
        const int at0 = Zantiq::Orvella::Brush::BERandomData::DitherIndex(0, span_v, state().dab_x,
                                                                          state().dab_y);
        span_h = (token - at0 + Zantiq::Orvella::Brush::BERandomData::kRingLength) %
                 Zantiq::Orvella::Brush::BERandomData::kRingLength;
    }

    // Runs `proc` over `count` pixels from `at` of the fixture's rows.
    void run(Zantiq::Orvella::Brush::vector_proc proc, int mode, int count, int at = 0,
             uint16_t rows = 0) {
        run_as(Zantiq::Orvella::Brush::current_span_target(), proc, mode, count, at, rows);
    }
    // The same with the span's target given, whatever the engine's pictures say.
    void run_as(Zantiq::Orvella::Brush::span_target target,
                Zantiq::Orvella::Brush::vector_proc proc, int mode, int count, int at = 0,
                uint16_t rows = 0) {
        Zantiq::Orvella::Brush::VectorBrushMessage m(target);
        m.flags = uint16_t(mode | rows);
        m.count = count;
        m.dst = dst.data() + at;
        m.mask = mask.data() + at;
        m.grain = grain.data() + at;
        m.clone_src = clone.data() + at;
        m.sel = sel.data() + at;
        m.wet = wet.data() + at;
        m.depth = depth.data() + at;
        m.h = span_h + at;
        m.v = span_v;
        // The wet kernels' factors as a store takes them from the variant.
        const Zantiq::Orvella::Brush::wet_media_factors media =
            Zantiq::Orvella::Brush::wet_media_of(active_brush().bdef);
        m.wet_media = &media;
        proc(&m, &state());
    }

    // Rows of n pixels (every row the same length).
    void size_rows(size_t n) {
        dst.assign(n, 0);
        mask.assign(n, 0);
        grain.assign(n, 0);
        clone.assign(n, 0);
        sel.assign(n, 0);
        wet.assign(n, 0);
        depth.assign(n, 0);
    }

    // The document column of the rows' first pixel, and their row.
    int32_t span_h = 0, span_v = 0;
    std::vector<uint32_t> dst, clone, sel;
    // The second cell row of wet spans (water cells, or the picture's
    // pixels) and the depth row of impasto spans.
    std::vector<uint32_t> wet, depth;
    std::vector<uint8_t> mask, grain;

private:
    Zantiq::Orvella::Brush::brush_state_record saved_state_;
    Zantiq::Orvella::Picture::picture* saved_picture_ = nullptr;
    Zantiq::Orvella::Picture::canvas* saved_buffer_ = nullptr;
    std::vector<int32_t> saved_ring_;
    int32_t* saved_cursor_ = nullptr;
    static inline std::vector<float> noise_; // with the padding of zeros
    Zantiq::Orvella::Picture::picture layer_;
};

} // namespace span_kernel_testing
