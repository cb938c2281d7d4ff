#include "resample/resizepic.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "platform/classic/fix_math.h"
#include "resources/common_routines.h"

namespace resample {
namespace {

// How the channels of one kind of word are laid out.
struct ChannelLayout {
    int count;
    int shifts[4];
    uint32_t mask;
    int limit;
};

constexpr ChannelLayout kPixelLayout{4, {0, 8, 16, 24}, 0xFF, 255};
constexpr ChannelLayout kMaskLayout{1, {24, 0, 0, 0}, 0xFF, 255};
constexpr ChannelLayout kDyeLayout{3, {20, 10, 0, 0}, 0x3FF, 1023};

// Row buffers that may fail to be had: allocation failures become a result.
template <class T>
bool allocate(std::vector<T>& v, size_t n) {
    try {
        v.assign(n, T{});
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// After each destination row: hand it over, then the cancel test.
short finish_row(resize_row_proc write_row, void* context, uint32_t* row, bool abortable) {
    if (write_row(context, row) == 1) return kResizeStopped;
    if (abortable && test_abort()) return kResizeAborted;
    return kResizeDone;
}

Fixed step_ratio(int numer, int denom) {
    return denom > 0 ? FixRatio(int16_t(numer), int16_t(denom)) : 0;
}

// ---------------------------------------------------------------- copying

short copy_rows(int height, int width, resize_row_proc read_row, void* read_context,
                resize_row_proc write_row, void* write_context, bool abortable) {
    std::vector<uint32_t> row;
    if (!allocate(row, size_t(width))) return kResizeFailed;
    for (int y = 0; y < height; ++y) {
        read_row(read_context, row.data());
        if (short r = finish_row(write_row, write_context, row.data(), abortable)) return r;
    }
    return kResizeDone;
}

// ---------------------------------------------------------------- bilinear

// Integer channels: pixels, masks, dye triples (the layout is fixed at
// compile time so the channel loops unroll).
template <const ChannelLayout& layout>
short bilinear_channels(int sh, int sw, int dh, int dw,
                        resize_row_proc read_row, void* read_context, resize_row_proc write_row,
                        void* write_context, bool abortable) {
    std::vector<uint32_t> upper, lower, out;
    if (!allocate(upper, size_t(sw)) || !allocate(lower, size_t(sw)) || !allocate(out, size_t(dw)))
        return kResizeFailed;
    const Fixed mx = step_ratio(sw - 1, dw - 1);
    const Fixed my = step_ratio(sh - 1, dh - 1);
    // The source columns and fraction of every destination column.
    struct Column {
        int x0, x1, fx;
    };
    std::vector<Column> columns;
    if (!allocate(columns, size_t(dw))) return kResizeFailed;
    int64_t x = 0;
    for (int k = 0; k < dw; ++k, x += mx) {
        const int x0 = std::min(int(x >> 16), sw - 1);
        columns[size_t(k)] = {x0, std::min(x0 + 1, sw - 1), int(x & 0xFFFF)};
    }
    read_row(read_context, upper.data());
    if (sh > 1)
        read_row(read_context, lower.data());
    else
        lower = upper;
    int pair = 0; // the pair holds rows pair and pair + 1
    int64_t y = 0;
    for (int i = 0; i < dh; ++i, y += my) {
        int y0 = int(y >> 16);
        int fy = int(y & 0xFFFF);
        while (pair < y0 && pair + 2 < sh) {
            upper.swap(lower);
            read_row(read_context, lower.data());
            ++pair;
        }
        const uint32_t* top_row = upper.data();
        if (y0 >= sh - 1) {
            // On or past the last row: that row exactly.
            top_row = lower.data();
            fy = 0;
        }
        const uint32_t* bottom_row = lower.data();
        for (int k = 0; k < dw; ++k) {
            const int x0 = columns[size_t(k)].x0;
            const int x1 = columns[size_t(k)].x1;
            const int fx = columns[size_t(k)].fx;
            uint32_t word = layout.count == 1 ? out[size_t(k)] & 0x00FFFFFFu : 0;
            for (int c = 0; c < layout.count; ++c) {
                const int s = layout.shifts[c];
                const int a0 = int((top_row[x0] >> s) & layout.mask);
                const int a1 = int((top_row[x1] >> s) & layout.mask);
                const int b0 = int((bottom_row[x0] >> s) & layout.mask);
                const int b1 = int((bottom_row[x1] >> s) & layout.mask);
                const int top = a0 + (((a1 - a0) * fx) >> 16);
                const int bottom = b0 + (((b1 - b0) * fx) >> 16);
                word |= uint32_t(top + (((bottom - top) * fy) >> 16)) << s;
            }
            out[size_t(k)] = word;
        }
        if (short r = finish_row(write_row, write_context, out.data(), abortable)) return r;
    }
    return kResizeDone;
}

// Signed integers and floats: the same walk in floating point, unclamped.
template <class Sample>
short bilinear_real(int sh, int sw, int dh, int dw, resize_row_proc read_row, void* read_context,
                    resize_row_proc write_row, void* write_context, bool abortable) {
    std::vector<uint32_t> upper, lower, out;
    if (!allocate(upper, size_t(sw)) || !allocate(lower, size_t(sw)) || !allocate(out, size_t(dw)))
        return kResizeFailed;
    const auto value = [](uint32_t w) {
        Sample s;
        std::memcpy(&s, &w, sizeof s);
        return s;
    };
    const auto word = [](Sample s) {
        uint32_t w;
        std::memcpy(&w, &s, sizeof w);
        return w;
    };
    read_row(read_context, upper.data());
    if (sh > 1)
        read_row(read_context, lower.data());
    else
        lower = upper;
    int pair = 0;
    // Integers step in 16.16 with weights of 1/65535; floats in single precision.
    const Fixed mx = step_ratio(sw - 1, dw - 1), my = step_ratio(sh - 1, dh - 1);
    const float fmx = dw > 1 ? float(sw - 1) / float(dw - 1) : 0.0f;
    const float fmy = dh > 1 ? float(sh - 1) / float(dh - 1) : 0.0f;
    int64_t y = 0;
    float fy_pos = 0.0f;
    for (int i = 0; i < dh; ++i) {
        int y0;
        double gy;
        if constexpr (std::is_same_v<Sample, float>) {
            fy_pos = std::min(fy_pos, float(sh - 1));
            y0 = int(std::floor(fy_pos));
            gy = fy_pos - std::floor(fy_pos);
        } else {
            y0 = int(y >> 16);
            gy = double(y & 0xFFFF) * (1.0 / 65535.0);
        }
        while (pair < y0 && pair + 2 < sh) {
            upper.swap(lower);
            read_row(read_context, lower.data());
            ++pair;
        }
        const uint32_t* top_row = upper.data();
        if (y0 >= sh - 1) {
            top_row = lower.data();
            gy = 0.0;
        }
        int64_t x = 0;
        float fx_pos = 0.0f;
        for (int k = 0; k < dw; ++k) {
            int x0;
            double gx;
            if constexpr (std::is_same_v<Sample, float>) {
                x0 = std::min(int(std::floor(fx_pos)), sw - 1);
                gx = fx_pos - std::floor(fx_pos);
                fx_pos += fmx;
            } else {
                x0 = std::min(int(x >> 16), sw - 1);
                gx = double(x & 0xFFFF) * (1.0 / 65535.0);
                x += mx;
            }
            const int x1 = std::min(x0 + 1, sw - 1);
            const Sample a0 = value(top_row[x0]), a1 = value(top_row[x1]);
            const Sample b0 = value(lower[size_t(x0)]), b1 = value(lower[size_t(x1)]);
            if constexpr (std::is_same_v<Sample, float>) {
                const float g = float(gx), h = float(gy);
                const float top = a0 + (a1 - a0) * g;
                const float bottom = b0 + (b1 - b0) * g;
                out[size_t(k)] = word(top + (bottom - top) * h);
            } else {
                const int32_t top = int32_t(a0 + (double(a1) - a0) * gx);
                const int32_t bottom = int32_t(b0 + (double(b1) - b0) * gx);
                out[size_t(k)] = word(int32_t(top + (double(bottom) - top) * gy));
            }
        }
        y += my;
        fy_pos += fmy;
        if (short r = finish_row(write_row, write_context, out.data(), abortable)) return r;
    }
    return kResizeDone;
}

// ---------------------------------------------------------------- bicubic

// Horizontal pass of one padded row (one sample of margin each side) into
// samples times 32.
template <const ChannelLayout& layout>
void cubic_row(const uint32_t* padded, int sw, int dw, Fixed mx,
               const CubicTables& tables, std::vector<int32_t>* into) {
    for (int c = 0; c < layout.count; ++c) {
        const int s = layout.shifts[c];
        int64_t x = 0;
        for (int k = 0; k < dw; ++k, x += mx) {
            const int x0 = int(x >> 16);
            const int16_t* w = tables.fixed[(x >> 8) & 255];
            int32_t sum = 0;
            for (int t = 0; t < 4; ++t) {
                const int index = std::clamp(x0 - 1 + t, -1, sw) + 1;
                sum += w[t] * int32_t((padded[index] >> s) & layout.mask);
            }
            into[c][size_t(k)] = sum >> 8;
        }
    }
}

template <const ChannelLayout& layout>
short bicubic_channels(int sh, int sw, int dh, int dw,
                       resize_row_proc read_row, void* read_context, resize_row_proc write_row,
                       void* write_context, bool abortable) {
    const CubicTables& tables = cubic_tables();
    std::vector<uint32_t> padded, out;
    // Four rows of intermediates per channel, by source row index + 1, mod 4.
    std::vector<int32_t> rows[4][4];
    if (!allocate(padded, size_t(sw) + 2) || !allocate(out, size_t(dw))) return kResizeFailed;
    for (auto& slot : rows)
        for (int c = 0; c < layout.count; ++c)
            if (!allocate(slot[c], size_t(dw))) return kResizeFailed;
    const Fixed mx = step_ratio(sw - 1, dw - 1);
    const Fixed my = step_ratio(sh - 1, dh - 1);
    const auto produce = [&](int row) {
        if (row < sh) {
            read_row(read_context, padded.data() + 1);
            padded[0] = padded[1];
            padded[size_t(sw) + 1] = padded[size_t(sw)];
        }
        cubic_row<layout>(padded.data(), sw, dw, mx, tables, rows[(row + 1) & 3]);
    };
    produce(0);
    for (int c = 0; c < layout.count; ++c) rows[0][c] = rows[1][c];
    int newest = 0;
    int64_t y = 0;
    for (int i = 0; i < dh; ++i, y += my) {
        const int y0 = int(y >> 16);
        while (newest < y0 + 2) produce(++newest);
        const int16_t* w = tables.fixed[(y >> 8) & 255];
        for (int k = 0; k < dw; ++k) out[size_t(k)] = layout.count == 1 ? out[size_t(k)] & 0x00FFFFFFu : 0;
        for (int c = 0; c < layout.count; ++c) {
            const int s = layout.shifts[c];
            const std::vector<int32_t>* taps[4];
            for (int t = 0; t < 4; ++t) taps[t] = &rows[(y0 + t) & 3][c]; // rows y0 - 1 .. y0 + 2
            for (int k = 0; k < dw; ++k) {
                int32_t r = 0;
                for (int t = 0; t < 4; ++t) r += w[t] * (*taps[t])[size_t(k)];
                const int v = r < -131072 ? 0 : std::min((r + 131072) >> 18, layout.limit);
                out[size_t(k)] |= uint32_t(v) << s;
            }
        }
        if (short r = finish_row(write_row, write_context, out.data(), abortable)) return r;
    }
    return kResizeDone;
}

// ---------------------------------------------------------------- reduction

// One channel of a row (extended by its last sample) averaged over boxes of
// `step` source columns; `weight` is the inverse ratio's fraction.
void downsample(const uint32_t* row, int shift, uint32_t mask, int sw, int dw, Fixed step,
                int weight, int32_t* out) {
    const auto value = [&](int i) { return int64_t((row[i] >> shift) & mask); };
    if (sw == dw) {
        for (int k = 0; k < dw; ++k) out[k] = int32_t(value(k));
        return;
    }
    int cursor = 0;
    int64_t b = 0;
    for (int k = 0; k < dw; ++k) {
        const int64_t e = b + step;
        const int last = int(e >> 16);
        if (last == cursor) {
            out[k] = int32_t(value(cursor));
        } else {
            int64_t sum = value(cursor) * (65535 - (b & 0xFFFF));
            for (int col = cursor + 1; col < last; ++col) sum += value(col) * 65536;
            sum += value(std::min(last, sw)) * (e & 0xFFFF);
            cursor = last;
            out[k] = int32_t(((((sum + 0x8000) >> 16) * weight) + 0x8000) >> 16);
        }
        b = e;
    }
}

template <const ChannelLayout& layout>
short reduce_channels(int sh, int sw, int dh, int dw,
                      resize_row_proc read_row, void* read_context, resize_row_proc write_row,
                      void* write_context, bool abortable) {
    std::vector<uint32_t> source, out;
    std::vector<int32_t> reduced, accumulator, carry;
    const size_t channels = size_t(layout.count) * size_t(dw);
    if (!allocate(source, size_t(sw) + 1) || !allocate(out, size_t(dw)) ||
        !allocate(reduced, channels) || !allocate(accumulator, channels) || !allocate(carry, channels))
        return kResizeFailed;
    const Fixed s = step_ratio(sw, dw);
    const int gx = FixRatio(int16_t(dw), int16_t(sw)) & 0xFFFF;
    const Fixed t = step_ratio(sh, dh);
    const int64_t gy = FixRatio(int16_t(dh), int16_t(sh)) & 0xFFFF;
    int read = 0;
    // Reads and reduces the next source row; past the end the last row again.
    const auto next_row = [&] {
        if (read < sh) {
            read_row(read_context, source.data());
            source[size_t(sw)] = source[size_t(sw) - 1];
        }
        ++read;
        for (int c = 0; c < layout.count; ++c)
            downsample(source.data(), layout.shifts[c], layout.mask, sw, dw, s, gx,
                       reduced.data() + size_t(c) * size_t(dw));
    };
    next_row();
    accumulator = reduced;
    int64_t end = 0;
    for (int i = 0; i < dh; ++i) {
        end += t;
        const int split = int(end >> 16);
        const int64_t fraction = end & 0xFFFF;
        while (read <= split) {
            const int index = read;
            next_row();
            for (size_t n = 0; n < channels; ++n) {
                if (index < split) {
                    accumulator[n] += reduced[n];
                } else {
                    const int32_t part = int32_t((reduced[n] * fraction) >> 16);
                    accumulator[n] += part;
                    carry[n] = reduced[n] - part;
                }
            }
        }
        for (int k = 0; k < dw; ++k) out[size_t(k)] = layout.count == 1 ? out[size_t(k)] & 0x00FFFFFFu : 0;
        for (int c = 0; c < layout.count; ++c) {
            const int32_t* acc = accumulator.data() + size_t(c) * size_t(dw);
            for (int k = 0; k < dw; ++k) {
                const int64_t v = std::min<int64_t>(((acc[k] * gy) + 0x8000) >> 16, layout.limit);
                out[size_t(k)] |= uint32_t(std::max<int64_t>(v, 0)) << layout.shifts[c];
            }
        }
        accumulator.swap(carry);
        if (short r = finish_row(write_row, write_context, out.data(), abortable)) return r;
    }
    return kResizeDone;
}

// Runs one of the channel procedures with the layout of a kind of data.
template <template <const ChannelLayout&> class Run>
short with_layout(int kind, int sh, int sw, int dh, int dw, resize_row_proc read_row,
                  void* read_context, resize_row_proc write_row, void* write_context, bool abortable) {
    switch (kind) {
    case tile_data_pixels:
        return Run<kPixelLayout>::run(sh, sw, dh, dw, read_row, read_context, write_row, write_context, abortable);
    case 4:
        return Run<kMaskLayout>::run(sh, sw, dh, dw, read_row, read_context, write_row, write_context, abortable);
    case tile_data_wet_oil:
        return Run<kDyeLayout>::run(sh, sw, dh, dw, read_row, read_context, write_row, write_context, abortable);
    default:
        return kResizeFailed;
    }
}

template <const ChannelLayout& L>
struct RunBilinear {
    static short run(int sh, int sw, int dh, int dw, resize_row_proc r, void* rc, resize_row_proc w,
                     void* wc, bool a) {
        return bilinear_channels<L>(sh, sw, dh, dw, r, rc, w, wc, a);
    }
};
template <const ChannelLayout& L>
struct RunBicubic {
    static short run(int sh, int sw, int dh, int dw, resize_row_proc r, void* rc, resize_row_proc w,
                     void* wc, bool a) {
        return bicubic_channels<L>(sh, sw, dh, dw, r, rc, w, wc, a);
    }
};
template <const ChannelLayout& L>
struct RunReduction {
    static short run(int sh, int sw, int dh, int dw, resize_row_proc r, void* rc, resize_row_proc w,
                     void* wc, bool a) {
        return reduce_channels<L>(sh, sw, dh, dw, r, rc, w, wc, a);
    }
};

CubicTables build_cubic_tables() {
    CubicTables tables{};
    for (int p = 0; p < 4096; ++p) {
        const double t = p / 4096.0;
        tables.real[p][0] = float(-t * (t - 1) * (t - 2) / 6);
        tables.real[p][1] = float((t + 1) * (t - 1) * (t - 2) / 2);
        tables.real[p][2] = float(-t * (t + 1) * (t - 2) / 2);
        tables.real[p][3] = float(t * (t + 1) * (t - 1) / 6);
    }
    for (int p = 0; p < 256; ++p) {
        const double t = p / 256.0;
        const int w0 = int(-(8192.0 / 6) * t * (t - 1) * (t - 2));
        const int w1 = int(4096.0 * (t + 1) * (t - 1) * (t - 2));
        const int w2 = int(-4096.0 * t * (t + 1) * (t - 2));
        tables.fixed[p][0] = int16_t(w0);
        tables.fixed[p][1] = int16_t(w1);
        tables.fixed[p][2] = int16_t(w2);
        tables.fixed[p][3] = int16_t(8192 - w0 - w1 - w2);
    }
    return tables;
}

} // namespace

const CubicTables& cubic_tables() {
    // Built on first use (thread-safe) and never changed afterwards.
    static const std::unique_ptr<const CubicTables> tables =
        std::make_unique<const CubicTables>(build_cubic_tables());
    return *tables;
}

short resizepic(bool bicubic, int source_height, int source_width, int dest_height, int dest_width,
                resize_row_proc read_row, void* read_context, resize_row_proc write_row,
                void* write_context, bool abortable, int kind, double low, double high) {
    (void)low;
    (void)high;
    if (source_height <= 0 || source_width <= 0 || dest_height <= 0 || dest_width <= 0 ||
        read_row == nullptr || write_row == nullptr)
        return kResizeFailed;
    if (source_height == dest_height && source_width == dest_width)
        return copy_rows(source_height, source_width, read_row, read_context, write_row,
                         write_context, abortable);
    const bool reduce = source_height > dest_height && source_width >= dest_width;
    if (kind == tile_data_int32 && !reduce && !bicubic)
        return bilinear_real<int32_t>(source_height, source_width, dest_height, dest_width, read_row,
                                      read_context, write_row, write_context, abortable);
    if (kind == tile_data_float && !reduce && !bicubic)
        return bilinear_real<float>(source_height, source_width, dest_height, dest_width, read_row,
                                    read_context, write_row, write_context, abortable);
    if (reduce)
        return with_layout<RunReduction>(kind, source_height, source_width, dest_height, dest_width,
                                         read_row, read_context, write_row, write_context, abortable);
    if (bicubic)
        return with_layout<RunBicubic>(kind, source_height, source_width, dest_height, dest_width,
                                       read_row, read_context, write_row, write_context, abortable);
    return with_layout<RunBilinear>(kind, source_height, source_width, dest_height, dest_width,
                                    read_row, read_context, write_row, write_context, abortable);
}

} // namespace resample
