// The SSE and AVX2 forms of pen_opacity, clone_pen_opacity,
// grain_pen_opacity, grain_clone_opacity, grain_bandpass_opacity and
// grain_clone_bandpass_opacity against their scalar forms, on
// seeded random spans of every length from 0 to 17 at every alignment, and
// the places where the forms are allowed to differ: the single-precision
// re-encoding of partly clear layer pixels, the rounded clone reduction and
// the early return at zero opacity; and pen_opacity's block forms against
// its one-span forms, row by row.
#include <array>
#include <random>
#include <utility>
#include <string>

#include "brush/engine/brush_engine.h"
#include "brush/kernels/span_lanes.h"
#include "brush/kernels/span_pixel.h"
#include "span_kernel_fixture.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace simd = Zantiq::Orvella::Utility::simd;

namespace opacity_vector_forms_test {

using span_kernel_testing::SpanKernelTest;

using OpacityVectorForms = SpanKernelTest;

struct vector_form {
    std::string name;
    Brush::vector_proc scalar, vector;
    int group; // pixels per group
    bool clone, grain;
    bool bandpass; // returns at once for no grain strength or opacity_257
};

std::vector<vector_form> vector_forms() {
    std::vector<vector_form> out;
    const struct {
        const char* name;
        Brush::vector_proc scalar, sse, avx2;
        bool clone, grain;
        bool bandpass = false;
    } kernels[] = {
        {"pen_opacity", Brush::pen_opacity, Brush::pen_opacity_SSE, Brush::pen_opacity_AVX2, false, false},
        {"clone_pen_opacity", Brush::clone_pen_opacity, Brush::clone_pen_opacity_SSE, Brush::clone_pen_opacity_AVX2, true, false},
        {"grain_pen_opacity", Brush::grain_pen_opacity, Brush::grain_pen_opacity_SSE, Brush::grain_pen_opacity_AVX2, false, true},
        {"grain_clone_opacity", Brush::grain_clone_opacity, Brush::grain_clone_opacity_SSE, Brush::grain_clone_opacity_AVX2, true, true},
        {"grain_bandpass_opacity", Brush::grain_bandpass_opacity, Brush::grain_bandpass_opacity_SSE, Brush::grain_bandpass_opacity_AVX2,
         false, true, true},
        {"grain_clone_bandpass_opacity", Brush::grain_clone_bandpass_opacity, Brush::grain_clone_bandpass_opacity_SSE,
         Brush::grain_clone_bandpass_opacity_AVX2, true, true, true},
    };
    for (const auto& k : kernels) {
        out.push_back({std::string(k.name) + "_SSE", k.scalar, k.sse, 4, k.clone, k.grain, k.bandpass});
        if (simd::detected_level() >= simd::Level::avx2)
            out.push_back({std::string(k.name) + "_AVX2", k.scalar, k.avx2, 8, k.clone, k.grain, k.bandpass});
    }
    return out;
}

int channel_difference(uint32_t a, uint32_t b, int shift) {
    return std::abs(int(a >> shift & 255) - int(b >> shift & 255));
}

// Every form on random spans: the tails (and spans shorter than a group)
// equal the scalar form bit for bit; in whole groups a partly clear layer
// pixel may differ by one level per channel (the float re-encoding), and a
// clone reduced by its source's selection by one level per channel on the
// plain paths, as its weight may be one higher.
TEST_F(OpacityVectorForms, EqualTheScalarFormsOnRandomSpans) {
    std::mt19937 random(20261217);
    const auto byte = [&] { return uint8_t(random() & 255); };
    for (const vector_form& form : vector_forms()) {
        for (int count = 0; count <= 17; ++count) {
            for (int at = 0; at < 8; ++at) {
                for (int mode = 1; mode <= 3; ++mode) {
                    for (int target = 0; target < 3; ++target) { // canvas, plain, layer
                        for (uint8_t flags = 0; flags <= (form.clone ? 2 : 0); ++flags) {
                            const std::string trace = form.name + " count " + std::to_string(count) + " at " +
                                                      std::to_string(at) + " mode " + std::to_string(mode) +
                                                      " target " + std::to_string(target) + " flags " +
                                                      std::to_string(flags);
                            SCOPED_TRACE(trace);
                            const size_t n = size_t(at + count + 8);
                            size_rows(n);
                            for (size_t i = 0; i < n; ++i) {
                                // Clear, opaque and partly clear pixels,
                                // gaps in the coverage.
                                const uint32_t top = (random() % 4 == 0) ? 0 : (random() % 4 == 0) ? 255 : byte();
                                dst[i] = top << 24 | (random() & 0xFFFFFF);
                                mask[i] = random() % 5 == 0 ? 0 : byte();
                                grain[i] = byte();
                                clone[i] = uint32_t(random());
                                sel[i] = uint32_t(byte()) << 24;
                            }
                            // Full opacity and the ends of the grain
                            // strength often, anything between otherwise.
                            set_brush_state_opacity(
                                Brush::ActiveBrushOwner::get().brush(),
                                random() % 4 == 0 ? 0x10000 : int32_t(0x200 + random() % 0xFE00));
                            const int32_t strengths[] = {0, 0x10000, int32_t(random() % 0x10001)};
                            set_grain(strengths[random() % 3]);
                            state().cur_color = random() & 0xFFFFFF;
                            state().transparent_target = uint8_t(target == 2);
                            state().clone_flags = flags;
                            paint_canvas(target == 0);
                            const bool short_span = count < form.group;
                            // Every form takes each pixel's own token.
                            set_tokens([&](int) { return int32_t(5461 + random() % 21846); });
                            dither_from(int(random() % Brush::BERandomData::kRingLength));
                            const std::vector<uint32_t> before = dst;
                            run(form.scalar, mode, count, at,
                                Brush::kSpanGrain | (form.clone ? Brush::kSpanClone : 0));
                            const std::vector<uint32_t> want = dst;
                            dst = before;
                            run(form.vector, mode, count, at,
                                Brush::kSpanGrain | (form.clone ? Brush::kSpanClone : 0));
                            if (short_span) {
                                EXPECT_EQ(dst, want);
                                continue;
                            }
                            const int whole = count - count % form.group;
                            const bool layer = target == 2 && flags != 2;
                            for (size_t i = 0; i < n; ++i) {
                                if (dst[i] == want[i]) continue;
                                const int pixel = int(i) - at;
                                const bool in_group = pixel >= 0 && pixel < whole;
                                ASSERT_TRUE(in_group) << "pixel " << i << std::hex << ": scalar " << want[i]
                                                      << ", vector " << dst[i];
                                const bool reduced = flags == 1;
                                if (layer && !reduced) {
                                    // Same transparency, channels one level off.
                                    ASSERT_EQ(dst[i] >> 24, want[i] >> 24) << "pixel " << i;
                                    const uint32_t t = dst[i] >> 24;
                                    ASSERT_TRUE(t > 0 && t < 255) << "pixel " << i;
                                } else if (!layer) {
                                    ASSERT_TRUE(reduced) << "pixel " << i << std::hex << ": scalar " << want[i]
                                                         << ", vector " << dst[i];
                                    ASSERT_EQ(dst[i] >> 24, want[i] >> 24) << "pixel " << i;
                                }
                                if (!(layer && reduced)) {
                                    for (int shift : {0, 8, 16}) {
                                        ASSERT_LE(channel_difference(dst[i], want[i], shift), 1) << "pixel " << i;
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

// pen_opacity's forms this processor runs, each with its block form.
struct block_form {
    std::string name;
    Brush::vector_proc span;
    Brush::vector_rows_proc rows;
};
std::vector<block_form> PenOpacityForms() {
    std::vector<block_form> forms = {{"pen_opacity", Brush::pen_opacity, Brush::pen_opacity_rows},
                                     {"pen_opacity_SSE", Brush::pen_opacity_SSE, Brush::pen_opacity_SSE_rows}};
    if (simd::detected_level() >= simd::Level::avx2)
        forms.push_back({"pen_opacity_AVX2", Brush::pen_opacity_AVX2, Brush::pen_opacity_AVX2_rows});
    return forms;
}

// pen_opacity's block forms paint every row of a block as the form they
// belong to paints that row alone, bit for bit: rows of every length from 0
// to 17 at every alignment, one row or several (the dither tokens follow
// each row's document row), in every draw mode on the canvas, another
// picture and a layer. Nothing outside the block's rows is touched.
TEST_F(OpacityVectorForms, BlockFormsPaintEachRowAsTheOneSpanFormPaintsIt) {
    const std::vector<block_form> forms = PenOpacityForms();
    std::mt19937 random(20261231);
    const auto byte = [&] { return uint8_t(random() & 255); };
    constexpr int kStride = 32, kMaskStride = 29, kRows = 5;
    std::vector<uint32_t> pixels(kStride * kRows + 8), want;
    std::vector<uint8_t> coverage(kMaskStride * kRows + 8);
    for (const block_form& form : forms) {
        // Each form is the one span_rows_form gives for its one-span form.
        EXPECT_EQ(span_rows_form(form.span), form.rows) << form.name;
        for (int rows : {1, kRows - 1}) {
            for (int count = 0; count <= 17; ++count) {
                for (int at = 0; at < 7; ++at) {
                    for (int mode = 1; mode <= 3; ++mode) {
                        for (int target = 0; target < 3; ++target) { // canvas, plain, layer
                            SCOPED_TRACE(form.name + " rows " + std::to_string(rows) + " count " +
                                         std::to_string(count) + " at " + std::to_string(at) + " mode " +
                                         std::to_string(mode) + " target " + std::to_string(target));
                            for (uint32_t& p : pixels) {
                                const uint32_t top = (random() % 4 == 0) ? 0 : (random() % 4 == 0) ? 255 : byte();
                                p = top << 24 | (random() & 0xFFFFFF);
                            }
                            for (uint8_t& m : coverage) m = random() % 5 == 0 ? 0 : byte();
                            set_brush_state_opacity(
                                Brush::ActiveBrushOwner::get().brush(),
                                random() % 4 == 0 ? 0x10000 : int32_t(0x200 + random() % 0xFE00));
                            state().cur_color = random() & 0xFFFFFF;
                            state().transparent_target = uint8_t(target == 2);
                            state().dab_x = int32_t(random() % 4096) << 16;
                            state().dab_y = int32_t(random() % 4096) << 16;
                            paint_canvas(target == 0);
                            set_tokens([&](int) { return int32_t(5461 + random() % 21846); });
                            const int h = int(random() % 2000), v = int(random() % 2000);
                            const std::vector<uint32_t> before = pixels;
                            for (int r = 0; r < rows; ++r) {
                                Brush::VectorBrushMessage m(Brush::current_span_target());
                                m.flags = uint16_t(mode);
                                m.count = count;
                                m.dst = pixels.data() + r * kStride + at;
                                m.sel = pixels.data() + r * kStride + at;
                                m.mask = coverage.data() + r * kMaskStride + at;
                                m.h = h;
                                m.v = v + r;
                                form.span(&m, &state());
                            }
                            want = pixels;
                            pixels = before;
                            Brush::VectorBrushRows block(Brush::current_span_target());
                            block.first.flags = uint16_t(mode);
                            block.first.count = count;
                            block.first.dst = pixels.data() + at;
                            block.first.sel = pixels.data() + at;
                            block.first.mask = coverage.data() + at;
                            block.first.h = h;
                            block.first.v = v;
                            block.rows = rows;
                            block.stride = kStride;
                            block.mask_stride = kMaskStride;
                            form.rows(&block, &state());
                            ASSERT_EQ(pixels, want);
                        }
                    }
                }
            }
        }
    }
    // Kernels without a block form, and no kernel, have none.
    EXPECT_EQ(span_rows_form(Brush::clone_pen_opacity_AVX2), nullptr);
    EXPECT_EQ(span_rows_form(Brush::grain_pen_opacity), nullptr);
    EXPECT_EQ(Brush::span_rows_form(nullptr), nullptr);
}

// The alpha-blend forms on random spans with one noise value per span (the
// forms draw their noise from positions of their own): the tails equal the
// scalar form bit for bit; inside whole groups, which round to nearest even
// and order their products otherwise, a byte may be one level off.
TEST_F(OpacityVectorForms, AlphaBlendFormsEqualTheScalarFormOnRandomSpans) {
    std::mt19937 random(20261218);
    const auto byte = [&] { return uint8_t(random() & 255); };
    std::vector<std::pair<Brush::vector_proc, int>> forms = {{Brush::pen_alpha_blend_SSE, 4}};
    if (simd::detected_level() >= simd::Level::avx2) forms.push_back({Brush::pen_alpha_blend_AVX2, 8});
    for (const auto& [proc, group] : forms) {
        for (int count = 0; count <= 17; ++count) {
            for (int at = 0; at < 8; ++at) {
                for (int mode = 1; mode <= 3; ++mode) {
                    for (int target = 0; target < 3; ++target) { // canvas, plain, layer
                        SCOPED_TRACE("group " + std::to_string(group) + " count " + std::to_string(count) +
                                     " at " + std::to_string(at) + " mode " + std::to_string(mode) + " target " +
                                     std::to_string(target));
                        const size_t n = size_t(at + count + 8);
                        size_rows(n);
                        for (size_t i = 0; i < n; ++i) {
                            const uint32_t top = (random() % 4 == 0) ? 0 : (random() % 4 == 0) ? 255 : byte();
                            dst[i] = top << 24 | (random() & 0xFFFFFF);
                            mask[i] = random() % 5 == 0 ? 0 : byte();
                            grain[i] = byte();
                            sel[i] = uint32_t(byte()) << 24;
                        }
                        const float noise = float(int(random() % 999) - 499) / 1000.0f;
                        set_noise(noise);
                        state().opacity_u16 = random() % 4 == 0 ? 0xFFFF : uint16_t(random());
                        const int32_t strengths[] = {0, 0x10000, int32_t(random() % 0x10001)};
                        state().grain = strengths[random() % 3];
                        state().cur_color = random() & 0xFFFFFF;
                        state().transparent_target = uint8_t(target == 2);
                        paint_canvas(target == 0);
                        const std::vector<uint32_t> before = dst;
                        run(Brush::pen_alpha_blend, mode, count, at, Brush::kSpanGrain);
                        const std::vector<uint32_t> want = dst;
                        dst = before;
                        run(proc, mode, count, at, Brush::kSpanGrain);
                        const int whole = count - count % group;
                        for (size_t i = 0; i < n; ++i) {
                            if (dst[i] == want[i]) continue;
                            const int pixel = int(i) - at;
                            ASSERT_TRUE(pixel >= 0 && pixel < whole)
                                << "pixel " << i << std::hex << ": scalar " << want[i] << ", vector " << dst[i];
                            for (int shift : {0, 8, 16, 24})
                                ASSERT_LE(channel_difference(dst[i], want[i], shift), 1) << "pixel " << i;
                        }
                    }
                }
            }
        }
    }
}

// Layer path, a pixel left at transparency 1 with a channel of 128: the
// table stores 127, the float re-encoding (127 * 255 / 254 = 127.5, ties to
// even) stores 128. The groups use the float, the tail the table.
TEST_F(OpacityVectorForms, GroupsReencodeInSinglePrecisionTailsThroughTheTable) {
    for (const vector_form& form : vector_forms()) {
        if (!form.clone || (form.grain && !form.bandpass)) continue;
        SCOPED_TRACE(form.name);
        const int n = form.group + 1;
        size_rows(size_t(n));
        for (int i = 0; i < n; ++i) {
            dst[i] = 0xFFFFFFFFu;      // clear
            mask[i] = 255;
            clone[i] = 0x00FF7FFFu;    // blends green to 128
        }
        state().transparent_target = 1;
        // Coverage 254 leaves transparency 1: the pen's weight 32533, the
        // bandpass weight 32512 (full band, grain bytes 0).
        state().opacity_16447 = 16330;
        state().opacity_257 = 255;
        run(form.vector, 1, n, 0, Brush::kSpanClone | Brush::kSpanGrain);
        EXPECT_EQ(dst[0], 0x01FF80FFu) << std::hex << dst[0];
        EXPECT_EQ(dst[n - 2], 0x01FF80FFu) << std::hex << dst[n - 2];
        EXPECT_EQ(dst[n - 1], 0x01FF7FFFu) << std::hex << dst[n - 1];
    }
}

// The clone reduction by the source's selection rounds to nearest in the
// groups and down in the tail: coverage 254 at full opacity (w = 32637)
// over a source whose top byte is 129 gives 16127 instead of 16126, which
// paints 0 toward 255 to 126 instead of 125.
TEST_F(OpacityVectorForms, CloneReductionRoundsToNearestInGroups) {
    for (const vector_form& form : vector_forms()) {
        if (!form.clone || form.grain) continue;
        SCOPED_TRACE(form.name);
        const int n = form.group + 1;
        size_rows(size_t(n));
        for (int i = 0; i < n; ++i) {
            dst[i] = 0x80000000u;
            mask[i] = 254;
            clone[i] = 0x81FFFFFFu;
        }
        state().clone_flags = Brush::kCloneObeySourceSelection;
        run(form.vector, 1, n, 0, Brush::kSpanClone);
        EXPECT_EQ(dst[0], 0x807E7E7Eu) << std::hex << dst[0];
        EXPECT_EQ(dst[n - 1], 0x807D7D7Du) << std::hex << dst[n - 1];
    }
}

// A group's lanes take the tokens of their own pixels, across the ring's
// end through its wrap copies; a group without coverage is left alone.
TEST_F(OpacityVectorForms, GroupsTakeOneTokenPerLane) {
    // A half weight toward 255 from 0 gives 127 with a low token, 128 with a
    // high one: token i is high when i is odd.
    set_tokens([](int i) { return i % 2 ? 27306 : 5461; });
    const struct {
        Brush::vector_proc proc;
        int group;
        int start; // the token of the second group's first pixel
    } cases[] = {
        {Brush::pen_opacity_SSE, 4, 188},  // tokens 188, 189, 190 and the copy of 0
        {Brush::pen_opacity_SSE, 4, 10},
        {Brush::pen_opacity_AVX2, 8, 190}, // 190 and the copies of 0 to 6
        {Brush::pen_opacity_AVX2, 8, 183},
    };
    for (const auto& k : cases) {
        if (k.group == 8 && simd::detected_level() < simd::Level::avx2) continue;
        SCOPED_TRACE(k.start);
        // One group without coverage, then one with gaps.
        const int n = 2 * k.group;
        size_rows(size_t(n));
        for (int i = 0; i < n; ++i) {
            dst[i] = 0xFF000000u;
            mask[i] = i >= k.group && i != k.group + 1 ? 255 : 0;
        }
        state().cur_color = 0x00FFFFFF;
        state().opacity_516 = 258; // inside a full selection: w = 16383
        dither_from((k.start - k.group + Brush::BERandomData::kRingLength) %
                    Brush::BERandomData::kRingLength);
        run(k.proc, 2, n, 0);
        for (int lane = 0; lane < k.group; ++lane) {
            const int i = k.group + lane;
            if (mask[i] == 0) {
                EXPECT_EQ(dst[i], 0xFF000000u) << "lane " << lane;
                continue;
            }
            const int token = (k.start + lane) % Brush::BERandomData::kRingLength;
            EXPECT_EQ(dst[i], token % 2 ? 0xFF808080u : 0xFF7F7F7Fu) << "lane " << lane;
        }
        for (int i = 0; i < k.group; ++i) EXPECT_EQ(dst[i], 0xFF000000u);
    }
}

// Opacity so low that a scaled form is 0: the vector forms paint nothing,
// even where the scalar forms would still move a channel.
TEST_F(OpacityVectorForms, ZeroScaledOpacityPaintsNothing) {
    for (const vector_form& form : vector_forms()) {
        if (form.bandpass) continue;
        SCOPED_TRACE(form.name);
        size_rows(16);
        for (int i = 0; i < 16; ++i) {
            dst[i] = 0x80000000u;
            mask[i] = 255;
            grain[i] = 255;
            clone[i] = 0x00FFFFFFu;
        }
        state().cur_color = 0x00FFFFFF;
        set_grain(0x10000);
        state().clone_flags = Brush::kCloneCopySourceSelection;
        // opacity_516 is 0 while the other scales are not.
        state().opacity_16447 = 31;
        state().opacity_257 = 1;
        state().opacity_516 = 0;
        run(form.vector, 1, 16, 0, Brush::kSpanGrain | Brush::kSpanClone);
        for (uint32_t p : dst) EXPECT_EQ(p, 0x80000000u);
    }
}

// The bandpass forms return at once when grain_u16, grain_257 or
// opacity_257 is 0, in every draw mode, even where the scalar form would
// still paint with scaled forms that do not belong together.
TEST_F(OpacityVectorForms, BandpassFormsPaintNothingWithoutStrengthOrOpacity) {
    const struct {
        uint16_t grain_u16, grain_257, opacity_257;
    } scales[] = {{0xFFFF, 0, 257}, {0, 257, 257}, {0xFFFF, 257, 0}};
    for (const vector_form& form : vector_forms()) {
        if (!form.bandpass) continue;
        for (const auto& k : scales) {
            SCOPED_TRACE(form.name + " " + std::to_string(k.grain_u16) + " " + std::to_string(k.grain_257) + " " +
                         std::to_string(k.opacity_257));
            size_rows(16);
            for (int i = 0; i < 16; ++i) {
                mask[i] = 255;
                clone[i] = 0x00FFFFFFu;
                sel[i] = 0xFF000000u;
            }
            state().cur_color = 0x00FFFFFF;
            state().grain_u16 = k.grain_u16;
            state().grain_257 = k.grain_257;
            state().opacity_257 = k.opacity_257;
            paint_canvas(false);
            for (int mode = 1; mode <= 3; ++mode) {
                dst.assign(16, 0x80000000u);
                run(form.vector, mode, 16, 0, Brush::kSpanGrain | Brush::kSpanClone);
                for (uint32_t p : dst) EXPECT_EQ(p, 0x80000000u) << "mode " << mode;
            }
            // The scalar form paints where its own scaled form allows.
            dst.assign(16, 0x80000000u);
            run(form.scalar, k.grain_u16 == 0 ? 2 : 1, 16, 0,
                Brush::kSpanGrain | Brush::kSpanClone);
            if (k.opacity_257 != 0) {
                EXPECT_NE(dst[0], 0x80000000u);
            }
        }
    }
}

// Without a dither ring (it could not be allocated) every form of
// pen_opacity, one span or a block of rows, paints as it does with a ring
// whose every token is 0x4000: spans of every length from 0 to 17 at every
// alignment, in every draw mode, on the canvas, another picture and a layer.
TEST_F(OpacityVectorForms, WithoutARingEveryFormRoundsWith0x4000) {
    const std::vector<block_form> forms = PenOpacityForms();
    int32_t*& ring = Brush::beRandomHelper.m_airrand;
    struct restore_ring {
        int32_t*& ring;
        int32_t* const saved;
        ~restore_ring() { ring = saved; }
    } restore{ring, ring};
    std::mt19937 random(20270104);
    const auto byte = [&] { return uint8_t(random() & 255); };
    fix_tokens(0x4000);
    for (const block_form& f : forms) {
        for (int count = 0; count <= 17; ++count) {
            for (int at = 0; at < 8; ++at) {
                for (int mode = 1; mode <= 3; ++mode) {
                    for (int target = 0; target < 3; ++target) { // canvas, plain, layer
                        SCOPED_TRACE(f.name + " count " + std::to_string(count) + " at " + std::to_string(at) +
                                     " mode " + std::to_string(mode) + " target " + std::to_string(target));
                        const size_t n = size_t(at + count + 8);
                        size_rows(n);
                        for (size_t i = 0; i < n; ++i) {
                            const uint32_t top = (random() % 4 == 0) ? 0 : (random() % 4 == 0) ? 255 : byte();
                            dst[i] = top << 24 | (random() & 0xFFFFFF);
                            mask[i] = random() % 5 == 0 ? 0 : byte();
                            sel[i] = uint32_t(byte()) << 24;
                        }
                        state().opacity_16447 = uint16_t(random() % 16448);
                        state().opacity_516 = uint16_t(random() % 517);
                        state().cur_color = random() & 0xFFFFFF;
                        state().transparent_target = uint8_t(target == 2);
                        paint_canvas(target == 0);
                        const std::vector<uint32_t> before = dst;
                        ring = restore.saved;
                        run(f.span, mode, count, at);
                        const std::vector<uint32_t> want = dst;
                        dst = before;
                        ring = nullptr;
                        run(f.span, mode, count, at);
                        ASSERT_EQ(dst, want);
                        dst = before;
                        Brush::VectorBrushRows block(Brush::current_span_target());
                        block.first.flags = uint16_t(mode);
                        block.first.count = count;
                        block.first.dst = dst.data() + at;
                        block.first.sel = sel.data() + at;
                        block.first.mask = mask.data() + at;
                        block.rows = 1;
                        f.rows(&block, &state());
                        ring = restore.saved;
                        ASSERT_EQ(dst, want);
                    }
                }
            }
        }
    }
}

#if ORVELLA_HAVE_AVX2_FORM
// The 4-pixel blend in 16-bit lanes against the scalar blend, channel by
// channel: the ends of the channels, of the weights and of the rounding,
// each pixel of a group its own case; the top bytes are the callers'.
TEST(BlendBytes4, EqualsTheScalarBlendAtTheEnds) {
    namespace K = Zantiq::Orvella::Brush::span_kernels;
    const int channels[] = {0, 1, 127, 128, 254, 255};
    const int32_t weights[] = {0, 1, 255, 16383, 16384, 32640, 32766, 32767};
    const int32_t roundings[] = {0, 1, 0x1555, 0x4000, 0x6AAA, 0x7FFF};
    std::vector<std::array<uint32_t, 4>> cases; // pixel, target, weight, rounding
    for (int x : channels)
        for (int c : channels)
            for (int32_t w : weights)
                for (int32_t r : roundings) {
                    // The three channels differ, so that a channel taking
                    // another's step shows.
                    const uint32_t pixel =
                        uint32_t(x) << 16 | uint32_t(255 - x) << 8 | uint32_t(x ^ 0x55) | 0xA5000000u;
                    const uint32_t target = uint32_t(c) << 16 | uint32_t(255 - c) << 8 | uint32_t(c ^ 0xAA) |
                                            uint32_t(x) << 24;
                    cases.push_back({pixel, target, uint32_t(w), uint32_t(r)});
                }
    for (size_t at = 0; at + 4 <= cases.size(); at += 4) {
        K::lanes<4>::u32 px, target;
        K::lanes<4>::i32 w, r;
        for (int l = 0; l < 4; ++l) {
            px[l] = cases[at + size_t(l)][0];
            target[l] = cases[at + size_t(l)][1];
            w[l] = int32_t(cases[at + size_t(l)][2]);
            r[l] = int32_t(cases[at + size_t(l)][3]);
        }
        const K::lanes<4>::u32 out = K::blend_bytes_4(px, target, w, r);
        for (int l = 0; l < 4; ++l) {
            const auto& k = cases[at + size_t(l)];
            ASSERT_EQ(out[l] & 0xFFFFFF, K::blend_rgb(k[0], k[1], int32_t(k[2]), int32_t(k[3])))
                << std::hex << "pixel " << k[0] << " target " << k[1] << std::dec << " weight " << k[2]
                << " rounding " << k[3];
        }
    }
}
#endif

// The blends without dither, lane by lane against the formula, through the
// 4-lane and the 8-lane helper.
struct no_noise_lane {
    int x, target, weight;
};

void no_noise_sse2(const no_noise_lane* in, int* out) {
    using I = Zantiq::Orvella::Brush::span_kernels::lanes<4>::i32;
    for (int at = 0; at < 8; at += 4) {
        I r, g, b, tr, tg, tb, w;
        for (int l = 0; l < 4; ++l) {
            const no_noise_lane& c = in[at + l];
            r[l] = c.x, g[l] = 255 - c.x, b[l] = c.x;
            tr[l] = c.target, tg[l] = 255 - c.target, tb[l] = c.x;
            w[l] = c.weight;
        }
        Zantiq::Orvella::Brush::span_kernels::pen_opacity_sse2_no_noise(tr, tg, tb, r, g, b, w);
        for (int l = 0; l < 4; ++l) out[3 * (at + l)] = r[l], out[3 * (at + l) + 1] = g[l], out[3 * (at + l) + 2] = b[l];
    }
}

// Vectors of 8 lanes work on any processor (as two halves without AVX2).
void no_noise_avx2(const no_noise_lane* in, int* out) {
    using I = Zantiq::Orvella::Brush::span_kernels::lanes<8>::i32;
    I r, g, b, tr, tg, tb, w;
    for (int l = 0; l < 8; ++l) {
        r[l] = in[l].x, g[l] = 255 - in[l].x, b[l] = in[l].x;
        tr[l] = in[l].target, tg[l] = 255 - in[l].target, tb[l] = in[l].x;
        w[l] = in[l].weight;
    }
    Zantiq::Orvella::Brush::span_kernels::pen_opacity_avx2_no_noise(tr, tg, tb, r, g, b, w);
    for (int l = 0; l < 8; ++l) out[3 * l] = r[l], out[3 * l + 1] = g[l], out[3 * l + 2] = b[l];
}

TEST(NoNoiseBlend, MovesEachChannelByTheRoundedWeightedDifference) {
    const no_noise_lane cases[8] = {
        {0, 255, 32767}, {255, 0, 32767}, {100, 200, 16384}, {200, 100, 16384},
        {37, 38, 16384}, {38, 37, 16383}, {128, 0, 0}, {10, 250, 1},
    };
    std::vector<int> expected;
    for (const no_noise_lane& c : cases) {
        for (const auto& [x, t] : {std::pair{c.x, c.target}, std::pair{255 - c.x, 255 - c.target}, std::pair{c.x, c.x}})
            expected.push_back(x + ((0x4000 + c.weight * (t - x)) >> 15));
    }
    // A full weight reaches the target; a zero weight keeps the channel.
    EXPECT_EQ(expected[0], 255);
    EXPECT_EQ(expected[18], 128);
    int out[24];
    no_noise_sse2(cases, out);
    EXPECT_EQ(std::vector<int>(out, out + 24), expected);
    no_noise_avx2(cases, out);
    EXPECT_EQ(std::vector<int>(out, out + 24), expected);
}

} // namespace opacity_vector_forms_test
