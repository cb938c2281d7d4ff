// libvips' operations timed on a picture held in memory, for the effect
// benchmarks (see vips_beside.h). Its operation cache is off, so every run
// computes the blur anew.
#include "vips_beside.h"

#include <vips/vips.h>

#include <algorithm>
#include <ctime>

namespace vips_beside {

namespace {

// The static local is initialised on the first call, so libvips starts once per process and its
// outcome is kept: after a failed start each later call returns false as well. The timing
// functions below call this before any other libvips function and give up with a negative time (or
// 0 taps) when it is false.
bool Started() {
    static const bool started = [] {
        if (VIPS_INIT("orvella_bench") != 0) return false;
        vips_cache_set_max(0);
        // One worker thread per pipeline, so the processor time counted is that of the work on a
        // single core rather than a sum over several threads plus their coordination.
        vips_concurrency_set(1);
        return true;
    }();
    return started;
}

// The process's processor time in milliseconds: the blur runs on a worker
// thread while the calling one waits, and on a shared machine the wall clock
// also counts the time other work held the core.
double ProcessMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    // Seconds and nanoseconds both become milliseconds: 2 s and 500000000 ns give 2500. Only the
    // difference of two readings is used.
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

// The best of `runs` runs of `operation(in, &out)` (its status: 0 done) over
// a fresh image of the bytes, the result written to memory, in processor
// milliseconds; negative when an image could not be made or a run failed.
template <class Operation>
double BestRun(const std::vector<uint8_t>& bytes, int width, int height, int bands, int runs, Operation operation) {
    double best = -1.0;
    // A count of zero or less still makes one run, so the result is a real time or the failure
    // value and not an untouched start value.
    for (int run = 0; run < std::max(runs, 1); ++run) {
        // The image refers to the caller's bytes without copying them, so the vector must stay
        // alive and unchanged until the result is written. Making it before the clock starts keeps
        // this step out of the time.
        VipsImage* in = vips_image_new_from_memory(bytes.data(), bytes.size(), width, height, bands,
                                                   VIPS_FORMAT_UCHAR);
        if (in == nullptr) return -1.0;
        const double start = ProcessMilliseconds();
        VipsImage* out = nullptr;
        size_t size = 0;
        void* result = nullptr;
        // libvips operations mostly just link images into a pipeline; the pixels are computed when
        // the result is written to memory. The write must therefore lie between the two clock
        // readings, or hardly any of the work would be measured.
        if (operation(in, &out) == 0) result = vips_image_write_to_memory(out, &size);
        const double ms = ProcessMilliseconds() - start;
        // The output may be set or null after a failure, hence the test. Both references are
        // dropped before the result is checked, so the early return leaks neither image.
        if (out != nullptr) g_object_unref(out);
        g_object_unref(in);
        if (result == nullptr) return -1.0;
        g_free(result);
        // The negative start value means no run yet, so the first time replaces it and later ones
        // can only lower it: 5.0, 4.2 and 4.6 ms give 4.2.
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

} // namespace

// Turns packed 32-bit words into the band-interleaved bytes libvips reads. The bands come from
// bits 16, 8, 0 and then 24, so 0x11223344 gives 22 33 44 with three bands and 22 33 44 11 with
// four. The shift table has four entries, so bands must not exceed 4.
std::vector<uint8_t> interleaved_bands(const std::vector<uint32_t>& words, int bands) {
    static const int kShift[4] = {16, 8, 0, 24};
    std::vector<uint8_t> bytes(words.size() * size_t(bands));
    for (size_t i = 0; i < words.size(); ++i)
        for (int b = 0; b < bands; ++b) bytes[i * size_t(bands) + size_t(b)] = uint8_t(words[i] >> kShift[b]);
    return bytes;
}

// The size check comes first because the image is laid over the bytes directly: a vector shorter
// than width * height * bands returns -1 before libvips sees it. A smaller min_ampl cuts the
// Gaussian off later, which makes the mask longer and the blur slower.
double gaussian_milliseconds(const std::vector<uint8_t>& bytes, int width, int height, int bands, double sigma,
                             double min_ampl, int runs) {
    if (!Started() || bytes.size() < size_t(width) * size_t(height) * size_t(bands)) return -1.0;
    return BestRun(bytes, width, height, bands, runs, [&](VipsImage* in, VipsImage** out) {
        return vips_gaussblur(in, out, sigma, "min_ampl", min_ampl, nullptr);
    });
}

double conv_milliseconds(const std::vector<uint8_t>& bytes, int width, int height, int bands,
                         const std::vector<int>& mask, int mask_width, int mask_height, double scale, int runs) {
    if (!Started() || bytes.size() < size_t(width) * size_t(height) * size_t(bands) ||
        mask.size() < size_t(mask_width) * size_t(mask_height))
        return -1.0;
    VipsImage* matrix = vips_image_new_matrix(mask_width, mask_height);
    if (matrix == nullptr) return -1.0;
    // The mask is read row by row, so entry (x, y) is mask[y * mask_width + x]; libvips holds
    // matrix entries as doubles.
    for (int y = 0; y < mask_height; ++y)
        for (int x = 0; x < mask_width; ++x) *VIPS_MATRIX(matrix, x, y) = mask[size_t(y) * mask_width + x];
    // The convolution divides the weighted sum by scale and then adds offset: a 3 x 3 mask of ones
    // with scale 9 is a plain average.
    vips_image_set_double(matrix, "scale", scale);
    vips_image_set_double(matrix, "offset", 0.0);
    const double best = BestRun(bytes, width, height, bands, runs, [&](VipsImage* in, VipsImage** out) {
        return vips_conv(in, out, matrix, "precision", VIPS_PRECISION_INTEGER, nullptr);
    });
    // The lambda uses the matrix by reference in each run, so it is released only once BestRun has
    // returned.
    g_object_unref(matrix);
    return best;
}

double highpass_milliseconds(const std::vector<uint8_t>& bytes, int width, int height, int bands, double sigma,
                             double min_ampl, int runs) {
    if (!Started() || bytes.size() < size_t(width) * size_t(height) * size_t(bands)) return -1.0;
    // Builds picture minus blur plus 128 as one pipeline. The difference is signed, and the final
    // cast clips: 100 against a blur of 120 gives 108, while 250 against 50 gives 328 and is
    // stored as 255.
    return BestRun(bytes, width, height, bands, runs, [&](VipsImage* in, VipsImage** out) {
        VipsImage *blurred = nullptr, *difference = nullptr, *lifted = nullptr;
        int status = vips_gaussblur(in, &blurred, sigma, "min_ampl", min_ampl, nullptr);
        if (status == 0) status = vips_subtract(in, blurred, &difference, nullptr);
        if (status == 0) status = vips_linear1(difference, &lifted, 1.0, 128.0, nullptr);
        if (status == 0) status = vips_cast_uchar(lifted, out, nullptr);
        // Each step runs only if the one before succeeded, so some of these can still be null.
        // Dropping them here is right on success too, since the output keeps its own references to
        // the images it reads from.
        for (VipsImage* image : {blurred, difference, lifted})
            if (image != nullptr) g_object_unref(image);
        return status;
    });
}

// Asks libvips for the one-dimensional integer mask for this sigma and cut-off and returns its
// length; nothing is timed. A result of 0 means the mask could not be made.
int gaussian_taps(double sigma, double min_ampl) {
    if (!Started()) return 0;
    VipsImage* mask = nullptr;
    if (vips_gaussmat(&mask, sigma, min_ampl, "separable", TRUE, "precision", VIPS_PRECISION_INTEGER, nullptr) != 0)
        return 0;
    const int taps = mask->Xsize;
    g_object_unref(mask);
    return taps;
}

// The table is a bare pointer, so its length can't be checked: the caller must supply 256 readable
// bytes and keep them until the call returns. The lookup image has one band, which libvips applies
// to each band of the picture alike.
double hist_maplut_milliseconds(const std::vector<uint8_t>& bytes, int width, int height, int bands,
                                const uint8_t* table, int runs) {
    if (!Started() || table == nullptr || bytes.size() < size_t(width) * size_t(height) * size_t(bands)) return -1.0;
    VipsImage* lut = vips_image_new_from_memory(table, 256, 256, 1, 1, VIPS_FORMAT_UCHAR);
    if (lut == nullptr) return -1.0;
    // The histogram is read out too, inside the timed run.
    const double best = BestRun(bytes, width, height, bands, runs, [&](VipsImage* in, VipsImage** out) {
        VipsImage* histogram = nullptr;
        // Any failure here returns non-zero without setting the output, which BestRun turns into a
        // negative result.
        if (vips_hist_find(in, &histogram, nullptr) != 0) return -1;
        size_t size = 0;
        void* counts = vips_image_write_to_memory(histogram, &size);
        g_object_unref(histogram);
        if (counts == nullptr) return -1;
        g_free(counts);
        return vips_maplut(in, out, lut, nullptr);
    });
    g_object_unref(lut);
    return best;
}

// Takes one 256-entry table per band, stored one after another. The length must match exactly,
// because a lookup image must have either one band or as many as the picture.
double maplut_milliseconds(const std::vector<uint8_t>& bytes, int width, int height, int bands,
                           const std::vector<uint8_t>& tables, int runs) {
    if (!Started() || bands < 1 || tables.size() != size_t(256) * size_t(bands) ||
        bytes.size() < size_t(width) * size_t(height) * size_t(bands))
        return -1.0;
    // A 256 x 1 table image whose band b maps band b: its bytes interleaved.
    std::vector<uint8_t> entries(tables.size());
    // Changes the order from table by table to entry by entry. With three bands, the entry of band
    // 1 for value 10 moves from tables[266] to entries[31].
    for (size_t i = 0; i < 256; ++i)
        for (size_t b = 0; b < size_t(bands); ++b) entries[i * size_t(bands) + b] = tables[b * 256 + i];
    VipsImage* lut = vips_image_new_from_memory(entries.data(), entries.size(), 256, 1, bands, VIPS_FORMAT_UCHAR);
    if (lut == nullptr) return -1.0;
    const double best = BestRun(bytes, width, height, bands, runs, [&](VipsImage* in, VipsImage** out) {
        return vips_maplut(in, out, lut, nullptr);
    });
    g_object_unref(lut);
    return best;
}

// Computes a * v + b with the result clipped to a byte: with a = 2 and b = 10, 100 becomes 210 and
// 150 becomes 255.
double linear_milliseconds(const std::vector<uint8_t>& bytes, int width, int height, int bands, double a, double b,
                           int runs) {
    if (!Started() || bytes.size() < size_t(width) * size_t(height) * size_t(bands)) return -1.0;
    return BestRun(bytes, width, height, bands, runs, [&](VipsImage* in, VipsImage** out) {
        return vips_linear1(in, out, a, b, "uchar", TRUE, nullptr);
    });
}

double invert_milliseconds(const std::vector<uint8_t>& bytes, int width, int height, int bands, int runs) {
    if (!Started() || bytes.size() < size_t(width) * size_t(height) * size_t(bands)) return -1.0;
    return BestRun(bytes, width, height, bands, runs,
                   [](VipsImage* in, VipsImage** out) { return vips_invert(in, out, nullptr); });
}

double mapim_milliseconds(const std::vector<uint8_t>& bytes, int width, int height, int bands,
                          const std::vector<float>& index, int runs) {
    return mapim_milliseconds_with(bytes, width, height, bands, index, runs, "bilinear");
}

// The index holds an x, y pair for each output pixel, row by row, giving the place in the picture
// to sample. Hence at least width * height * 2 floats are required. The interpolator is a libvips
// name such as "bilinear"; one that can't be made gives -1.
double mapim_milliseconds_with(const std::vector<uint8_t>& bytes, int width, int height, int bands,
                               const std::vector<float>& index, int runs, const char* interpolator) {
    const size_t pixels = size_t(width) * size_t(height);
    if (!Started() || bytes.size() < pixels * size_t(bands) || index.size() < pixels * 2) return -1.0;
    VipsInterpolate* bilinear = vips_interpolate_new(interpolator);
    if (bilinear == nullptr) return -1.0;
    const double best = BestRun(bytes, width, height, bands, runs, [&](VipsImage* in, VipsImage** out) {
        // The map is made anew in each run, inside the timed part. Its byte count comes from the
        // pixel count rather than the vector's length, so surplus floats at the end are ignored.
        VipsImage* map = vips_image_new_from_memory(index.data(), pixels * 2 * sizeof(float), width, height, 2,
                                                    VIPS_FORMAT_FLOAT);
        if (map == nullptr) return -1;
        const int status = vips_mapim(in, out, map, "interpolate", bilinear, nullptr);
        g_object_unref(map);
        return status;
    });
    g_object_unref(bilinear);
    return best;
}

// Times sampling at a free list of x, y pairs, in one pass whose chunk times are summed, not the
// best of several. No points gives 0, and an odd float at the end is ignored.
double sample_points_milliseconds(const std::vector<uint8_t>& bytes, int width, int height, int bands,
                                  const std::vector<float>& points, const char* interpolator) {
    if (!Started() || bytes.size() < size_t(width) * size_t(height) * size_t(bands)) return -1.0;
    VipsInterpolate* interpolate = vips_interpolate_new(interpolator);
    if (interpolate == nullptr) return -1.0;
    VipsImage* in = vips_image_new_from_memory(bytes.data(), bytes.size(), width, height, bands, VIPS_FORMAT_UCHAR);
    if (in == nullptr) {
        g_object_unref(interpolate);
        return -1.0;
    }
    constexpr size_t kSide = 256, kChunk = kSide * kSide;
    const size_t count = points.size() / 2;
    double total = 0;
    bool failed = false;
    std::vector<float> index;
    // Chunks hold at most 65536 points. With 70000, the first fills 256 rows and the second has
    // 4464 points in 18 rows, whose 4608 places need 144 repeats. The padding matters because the
    // map must be a full rectangle.
    for (size_t first = 0; first < count && !failed; first += kChunk) {
        // The chunk's points row by row; the last row's spare places repeat its last point.
        const size_t n = std::min(kChunk, count - first), rows = (n + kSide - 1) / kSide;
        index.assign(points.begin() + std::ptrdiff_t(2 * first), points.begin() + std::ptrdiff_t(2 * (first + n)));
        const float last_x = index[index.size() - 2], last_y = index.back();
        while (index.size() < rows * kSide * 2) {
            index.push_back(last_x);
            index.push_back(last_y);
        }
        const double start = ProcessMilliseconds();
        // The map reads straight from the index vector, which must therefore not change until the
        // result is written; the next chunk refills it only after the map is released.
        VipsImage* map = vips_image_new_from_memory(index.data(), index.size() * sizeof(float), int(kSide), int(rows), 2,
                                                    VIPS_FORMAT_FLOAT);
        VipsImage* out = nullptr;
        size_t size = 0;
        void* result = nullptr;
        if (map != nullptr && vips_mapim(in, &out, map, "interpolate", interpolate, nullptr) == 0)
            result = vips_image_write_to_memory(out, &size);
        total += ProcessMilliseconds() - start;
        if (out != nullptr) g_object_unref(out);
        if (map != nullptr) g_object_unref(map);
        if (result == nullptr) failed = true;
        g_free(result);
    }
    g_object_unref(in);
    g_object_unref(interpolate);
    return failed ? -1.0 : total;
}

// Builds one libvips pipeline that walks each pixel's coordinates through the discs in order, then
// evaluates it once. Positions receives interleaved x, y floats, row by row; it is cleared first,
// so a failure that returns -1 leaves it empty.
double pull_walk_milliseconds(int width, int height, const std::vector<pull_disc>& discs,
                              std::vector<float>& positions) {
    positions.clear();
    if (!Started() || width <= 0 || height <= 0) return -1.0;
    // Every image made is kept until the result is written: each later
    // operation reads the earlier ones as the rows are pulled through.
    std::vector<VipsImage*> made;
    // Runs one operation and records its image for release at the end, even if the status reports
    // a failure. Callers get null on failure, and the recorded images must not be released
    // anywhere else.
    const auto make = [&made](auto operation) -> VipsImage* {
        VipsImage* image = nullptr;
        const int status = operation(&image);
        if (image != nullptr) made.push_back(image);
        return status == 0 ? image : nullptr;
    };
    const auto plus = [&make](VipsImage* in, double b) {
        return make([&](VipsImage** o) { return vips_linear1(in, o, 1.0, b, nullptr); });
    };
    const auto times = [&make](VipsImage* l, VipsImage* r) {
        return make([&](VipsImage** o) { return vips_multiply(l, r, o, nullptr); });
    };
    const auto choose = [&make](VipsImage* c, VipsImage* a, VipsImage* b) {
        return make([&](VipsImage** o) { return vips_ifthenelse(c, a, b, o, nullptr); });
    };
    const double start = ProcessMilliseconds();
    VipsImage* xy = make([&](VipsImage** o) { return vips_xyz(o, width, height, nullptr); });
    // The coordinates are integers; casting them to double first lets the arithmetic below run in
    // double, with float used only for the final pair.
    VipsImage* both = xy == nullptr ? nullptr : make([&](VipsImage** o) {
        return vips_cast(xy, o, VIPS_FORMAT_DOUBLE, nullptr);
    });
    VipsImage* x0 = both == nullptr ? nullptr : make([&](VipsImage** o) { return vips_extract_band(both, o, 0, nullptr); });
    VipsImage* y0 = both == nullptr ? nullptr : make([&](VipsImage** o) { return vips_extract_band(both, o, 1, nullptr); });
    VipsImage *x = x0, *y = y0;
    // 255 where the point is still walking.
    VipsImage* open = x0 == nullptr || y0 == nullptr ? nullptr : make([&](VipsImage** o) {
        return vips_relational_const1(x0, o, VIPS_OPERATION_RELATIONAL_MOREEQ, -1.0, nullptr);
    });
    for (const pull_disc& d : discs) {
        if (open == nullptr) break;
        VipsImage *dx = nullptr, *dy = nullptr, *d2 = nullptr, *s = nullptr;
        VipsImage *outside = nullptr, *still = nullptr, *wx = nullptr, *wy = nullptr;
        if ((dx = plus(x, -d.cx)) == nullptr || (dy = plus(y, -d.cy)) == nullptr) break;
        VipsImage *dx2 = times(dx, dx), *dy2 = times(dy, dy);
        if (dx2 == nullptr || dy2 == nullptr) break;
        if ((d2 = make([&](VipsImage** o) { return vips_add(dx2, dy2, o, nullptr); })) == nullptr) break;
        // 255 where the point lies outside the disc (d^2 >= r^2).
        outside = make([&](VipsImage** o) {
            return vips_relational_const1(d2, o, VIPS_OPERATION_RELATIONAL_MOREEQ, d.r2, nullptr);
        });
        VipsImage* num = plus(d2, -d.r2);
        if (outside == nullptr || num == nullptr) break;
        // The factor is s = (d2 - r2) / d2, and the new point is centre + s * (point - centre), so
        // distance d becomes d - r2 / d. With the centre at 0, 0, r2 = 9 and the point 5, 0: s =
        // 16 / 25 = 0.64 and x becomes 3.2.
        if ((s = make([&](VipsImage** o) { return vips_divide(num, d2, o, nullptr); })) == nullptr) break;
        VipsImage *mx = times(dx, s), *my = times(dy, s);
        VipsImage *nx = mx == nullptr ? nullptr : plus(mx, d.cx), *ny = my == nullptr ? nullptr : plus(my, d.cy);
        if (nx == nullptr || ny == nullptr) break;
        // The new mask is the old one AND outside, so a point once found inside a disc stays
        // closed for the later discs. The choice below moves only points still open; the others
        // keep their coordinates.
        if ((still = make([&](VipsImage** o) { return vips_andimage(open, outside, o, nullptr); })) == nullptr) break;
        if ((wx = choose(still, nx, x)) == nullptr || (wy = choose(still, ny, y)) == nullptr) break;
        x = wx, y = wy, open = still;
    }
    VipsImage* floats = nullptr;
    if (open != nullptr && x != nullptr && y != nullptr) {
        VipsImage *sx = plus(x, -0.5), *sy = plus(y, -0.5);
        // Points still open at the end get their walked position less half a pixel; closed ones
        // get their starting coordinates, whatever moves came before. The point walked to 3.2, 0
        // is written as 2.7, -0.5.
        VipsImage *px = sx == nullptr ? nullptr : choose(open, sx, x0), *py = sy == nullptr ? nullptr : choose(open, sy, y0);
        VipsImage* joined = px == nullptr || py == nullptr
                                ? nullptr
                                : make([&](VipsImage** o) { return vips_bandjoin2(px, py, o, nullptr); });
        if (joined != nullptr)
            floats = make([&](VipsImage** o) { return vips_cast(joined, o, VIPS_FORMAT_FLOAT, nullptr); });
    }
    size_t size = 0;
    // This write pulls the pixels through the whole chain, so it carries most of the time
    // measured.
    void* result = floats == nullptr ? nullptr : vips_image_write_to_memory(floats, &size);
    const double ms = ProcessMilliseconds() - start;
    for (auto it = made.rbegin(); it != made.rend(); ++it) g_object_unref(*it);
    if (result == nullptr) return -1.0;
    const size_t count = size_t(width) * size_t(height) * 2;
    if (size == count * sizeof(float)) {
        const float* f = static_cast<const float*>(result);
        positions.assign(f, f + count);
    }
    g_free(result);
    return positions.empty() ? -1.0 : ms;
}

// Times the CIE76 distance from each pixel to each given colour. Labs holds three doubles per
// colour, so its length must be a non-zero multiple of 3, and the picture must have three bands.
// Six doubles mean two colours and an output of two bands.
double lab_de76_milliseconds(const std::vector<uint8_t>& bytes, int width, int height,
                             const std::vector<double>& labs, int runs) {
    const size_t colours = labs.size() / 3;
    if (!Started() || colours == 0 || labs.size() % 3 != 0 || bytes.size() < size_t(width) * size_t(height) * 3)
        return -1.0;
    return BestRun(bytes, width, height, 3, runs, [&](VipsImage* in, VipsImage** out) {
        VipsImage* linear = nullptr;
        VipsImage* lab = nullptr;
        if (vips_sRGB2scRGB(in, &linear, nullptr) != 0) return -1;
        const int converted =
            vips_colourspace(linear, &lab, VIPS_INTERPRETATION_LAB, "source_space", VIPS_INTERPRETATION_scRGB, nullptr);
        g_object_unref(linear);
        if (converted != 0) return -1;
        std::vector<VipsImage*> distances;
        int status = 0;
        for (size_t k = 0; k < colours && status == 0; ++k) {
            // Makes a constant image of the colour with the size and interpretation of the Lab
            // picture, so the distance compares like with like.
            VipsImage* ink = vips_image_new_from_image(lab, &labs[k * 3], 3);
            VipsImage* distance = nullptr;
            status = ink == nullptr ? -1 : vips_dE76(lab, ink, &distance, nullptr);
            if (ink != nullptr) g_object_unref(ink);
            if (distance != nullptr) distances.push_back(distance);
        }
        // Joining the distances into one output makes the single write in BestRun compute them
        // all; the joined image holds its own references, so the separate ones can be dropped
        // straight after.
        if (status == 0) status = vips_bandjoin(distances.data(), out, int(distances.size()), nullptr);
        for (VipsImage* d : distances) g_object_unref(d);
        g_object_unref(lab);
        return status;
    });
}

} // namespace vips_beside
