// Smart strokes: the luminance image of the clone source, its disc-mean blur,
// its gradient, the strokes grown along it and the passes of a run.
#include "autopaint/smart_strokes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/speckles.h"
#include "brushdef/brush_definition.h"
#include "brushlib/current_variant.h"
#include "brushparams/deformable_media.h"
#include "masks/clone_span.h"
#include "picture/canvas.h"
#include "platform/core/main_thread.h"
#include "platform/strings/string_conversions.h"
#include "resources/alerts.h"
#include "resources/progress.h"
#include "resources/string_lists.h"
#include "script/recorded_stroke.h"
#include "script/script_state.h"
#include "script/stroke_driver.h"
#include "script/stroke_target.h"
#include "tools/dropper_tool.h"
#include "utility/random.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Zantiq::Orvella::AutoPaint {

namespace {

constexpr short kBlurTitleList = 1, kBlurTitle = 3;
constexpr double kPi = 3.14159265358979323846;
// Strokes never grow shorter than this many pixels.
constexpr double kShortestStroke = 10;
// The farthest a gradient is looked for, in pixels.
constexpr int kFarthestGradient = 239;
constexpr int kBlurPasses = 4;
constexpr float kSmartTwoToMinus31 = 1.0f / 2147483648.0f;

double SmartFixed(int32_t v) {
    return double(float(double(v) / 65536.0));
}

// A 16.16 value rounded to a whole number in the 16-bit range.
int16_t SmartShort(int32_t v) {
    return int16_t(std::clamp(std::trunc(double(v) / 65536.0 + 0.5), -32768.0, 32767.0));
}

std::wstring SmartText(const char* field, size_t size) {
    size_t n = 0;
    while (n < size && field[n] != '\0')
        ++n;
    return utf8_to_w(std::string(field, n));
}

} // namespace

int SmartStrokeStep(int points, double sampling) {
    const double step = std::trunc(double(points) * sampling);
    if (!(step >= 1.0)) return 1;
    return step > double(SmartStrokeRun::kMaxPoints) ? SmartStrokeRun::kMaxPoints : int(step);
}

double SmartStrokeBaseSize(int cols, int rows, int samples, double thinness) {
    const double count = samples > 0 ? double(samples) : 1.0;
    const double thin = thinness > 0 ? thinness : 1.0;
    return std::sqrt((double(cols) * double(rows) / count) * 8.0 / thin / kPi);
}

SmartStrokeRun::SmartStrokeRun(int rows, int cols, std::vector<SmartStartPosition> samples)
    : mRows(std::max(rows, 1)), mCols(std::max(cols, 1)), mSamples(std::move(samples)),
      mLuma(size_t(mRows) * size_t(mCols), 0) {
    mStroke.reserve(kMaxPoints);
}

void SmartStrokeRun::Seed(int start) {
    mRandom = start > 0 ? start : 1;
}

double SmartStrokeRun::Uniform() {
    mRandom = Utility::random_step(mRandom);
    return double(float(mRandom) * kSmartTwoToMinus31);
}

void SmartStrokeRun::LoadLuminanceFromClone() {
    std::vector<uint32_t> row(static_cast<size_t>(mCols));
    for (int y = 0; y < mRows; ++y) {
        std::fill(row.begin(), row.end(), 0u);
        Masks::clone_get_composited(short(y), 0, short(mCols), row.data());
        uint8_t* out = &mLuma[size_t(y) * size_t(mCols)];
        for (int x = 0; x < mCols; ++x) {
            const uint32_t p = row[size_t(x)];
            const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            out[x] = uint8_t((30 * r + 59 * g + 11 * b + 50) / 100);
        }
    }
}

bool SmartStrokeRun::LowPass(float radius) {
    const int n = radius >= 1.0f ? int(std::floor(radius)) : 0;
    if (n < 1) return true;
    const int discRows = 2 * n + 1;
    // The half-width of each disc row, top to bottom, and the disc's size.
    std::vector<int> half(static_cast<size_t>(discRows));
    for (int h = 0; h < n; ++h) {
        const int k = int(std::floor(std::sqrt(double(h) * (2.0 * radius - h))));
        half[size_t(h)] = half[size_t(discRows - 1 - h)] = k;
    }
    half[size_t(n)] = n;
    int total = 0;
    for (int k : half)
        total += 2 * k + 1;

    // A ring of input rows, each padded by n repeated edge pixels a side.
    const int padded = mCols + 2 * n;
    std::vector<uint8_t> ring(size_t(discRows) * size_t(padded));
    std::vector<uint8_t> out(static_cast<size_t>(mCols));
    std::vector<const uint8_t*> src(static_cast<size_t>(discRows));
    auto load = [&](int logical) {
        const int row = std::clamp(logical, 0, mRows - 1);
        const int slot = ((logical % discRows) + discRows) % discRows;
        uint8_t* dst = &ring[size_t(slot) * size_t(padded)];
        const uint8_t* src = &mLuma[size_t(row) * size_t(mCols)];
        std::fill(dst, dst + n, src[0]);
        std::copy(src, src + mCols, dst + n);
        std::fill(dst + n + mCols, dst + padded, src[mCols - 1]);
    };

    std::wstring title;
    (void)GetIndexString(title, kBlurTitleList, kBlurTitle);
    wk_start(title);
    const double perRow = 1.0 / (double(kBlurPasses) * mRows);
    double progress = 0;
    for (int pass = 0; pass < kBlurPasses; ++pass) {
        for (int j = -n; j <= n; ++j)
            load(j);
        for (int y = 0; y < mRows; ++y) {
            progress += perRow;
            if (wk_fraction(float(progress), true)) {
                wk_done();
                return false;
            }
            // Disc row i reads input row y - n + i; the running sum over
            // the disc slides one column at a time.
            for (int i = 0; i < discRows; ++i) {
                const int logical = y - n + i;
                src[size_t(i)] =
                    &ring[size_t(((logical % discRows) + discRows) % discRows) * size_t(padded)];
            }
            int sum = total / 2;
            for (int i = 0; i < discRows; ++i)
                for (int c = n - half[size_t(i)]; c <= n + half[size_t(i)]; ++c)
                    sum += src[size_t(i)][c];
            for (int x = 0; x < mCols; ++x) {
                out[size_t(x)] = uint8_t(sum / total);
                if (x + 1 == mCols) break;
                for (int i = 0; i < discRows; ++i) {
                    const uint8_t* row = src[size_t(i)];
                    const int k = half[size_t(i)];
                    sum += int(row[x + n + k + 1]) - int(row[x + n - k]);
                }
            }
            std::copy(out.begin(), out.end(),
                      mLuma.begin() + std::ptrdiff_t(size_t(y) * size_t(mCols)));
            // The oldest row's slot takes the next input row.
            load(y + n + 1);
        }
    }
    wk_done();
    return true;
}

bool SmartStrokeRun::LoadGradient(double u, double v, double& dx, double& dy, int distance,
                                  int threshold) const {
    const int c = std::clamp(int(u * mCols), 0, mCols - 1);
    const int r = std::clamp(int(v * mRows), 0, mRows - 1);
    const int e = LumaAt(r, c);
    const int l = r - distance >= 0 ? LumaAt(r - distance, c) - e : 0;
    const int h = LumaAt(r, std::min(c + distance, mCols - 1)) - e;
    dx = -double(h);
    dy = double(l);
    if (std::abs(l) + std::abs(h) < threshold) return false;
    return l != 0 || h != 0;
}

int SmartStrokeRun::DoStrokes(const SmartStrokePass& pass, bool& cancelled) {
    const double radius = std::max(pass.radius, 1.0);
    double avg = pass.avgLen * radius, lo = pass.minLen * radius, hi = pass.maxLen * radius;
    if (!(avg > kShortestStroke)) avg = kShortestStroke;
    if (!(lo > kShortestStroke)) lo = kShortestStroke;
    if (!(hi > kShortestStroke)) hi = kShortestStroke;
    hi = std::min(hi, std::min(mCols, mRows) / 2.0);
    cancelled = false;
    int count = 0;
    const bool endless = pass.loops < 1;
    const bool jitter = pass.loops != 1;
    for (int cycle = 0; !cancelled && (endless || cycle < pass.loops); ++cycle) {
        double ju = 0, jv = 0;
        if (jitter) {
            ju = (Uniform() - 0.5) * 0.2;
            jv = (Uniform() - 0.5) * 0.2;
        }
        if (mSamples.empty()) break;
        for (const SmartStartPosition& start : mSamples) {
            if (stopRequested && stopRequested()) {
                cancelled = true;
                break;
            }
            double target = (Uniform() - 0.5) * pass.randLen * (hi - lo) + avg;
            if (target < lo)
                target = lo;
            else if (target > hi)
                target = hi;

            const double u = std::clamp(ju + start.u, 0.0, 1.0),
                         v = std::clamp(jv + start.v, 0.0, 1.0);
            mStroke.clear();
            Utility::BrushSavePnt first;
            first.x = int32_t(std::trunc(u * 65536.0 * mCols + 0.5));
            first.y = int32_t(std::trunc(v * 65536.0 * mRows + 0.5));
            first.pressure = 0x10000;
            first.wheel = 0x10000;
            mStroke.push_back(first);

            bool rejected = false;
            while (!rejected && target > double(mStroke.size()) &&
                   mStroke.size() < size_t(kMaxPoints)) {
                const int q = std::min(int(std::trunc(target)), kFarthestGradient);
                double dx = 0, dy = 0;
                const Utility::BrushSavePnt& last = mStroke.back();
                if (q >= 2) {
                    const int window = int(std::ceil(q * pass.details));
                    for (int d = 2; d <= q; ++d) {
                        if (pass.detailOnly && d > window) {
                            rejected = true;
                            break;
                        }
                        if (LoadGradient(last.x / 65536.0 / mCols, last.y / 65536.0 / mRows, dx, dy,
                                         d, pass.gradientThreshold))
                            break;
                    }
                }
                if (rejected) break;
                const double phi = std::atan2(dy, dx) + kPi / 2 + (Uniform() - 0.5) * kPi / 10;
                Utility::BrushSavePnt next = last;
                next.time = 0;
                next.x =
                    int32_t(int64_t(last.x) + int64_t(std::trunc(std::cos(phi) * 65536.0 + 0.5)));
                next.y =
                    int32_t(int64_t(last.y) + int64_t(std::trunc(std::sin(phi) * 65536.0 + 0.5)));
                mStroke.push_back(next);
            }
            if (!rejected) {
                const int points = int(mStroke.size());
                if (painter)
                    (void)painter(mStroke.data(), points, SmartStrokeStep(points, pass.sampling));
                ++count;
            }
            mStroke.clear();
        }
    }
    return count;
}

std::vector<SmartStartPosition> SmartStartPositions() {
    const Brush::speckle_set& table = Brush::ChosenBrush::get().speckles();
    std::vector<SmartStartPosition> out;
    if (table.count <= 0 || table.points == nullptr) return out;
    out.reserve(size_t(table.count));
    for (int i = 0; i < table.count; ++i)
        out.push_back({table.points[i].x, table.points[i].y});
    return out;
}

namespace {

// Hands a built stroke to the stroke player through the recorded stroke
// (the run keeps the user's recorded stroke aside meanwhile).
bool SmartPlayStroke(const Utility::BrushSavePnt* points, int count, int step) {
    recorded_stroke_state& recorded = recorded_stroke();
    const int n = std::min(count, int(kRecordedStrokeMax));
    std::copy(points, points + n, recorded.stroke_array);
    recorded.nstroke = int16_t(n);
    // At the centre without a centre offset: the points are where they
    // are; play_stroke moves them into the drawing layer.
    int32_t at[2] = {0, 0};
    const bool painted = play_stroke(at, true, true, int16_t(step), 0);
    return painted && !script_state().driver.state.stroke_aborted;
}

bool SmartStopRequested() {
    AutoPainting* engine = AutoPainting::existing();
    if (engine == nullptr) return false;
    if (engine->autoPlayback() && !engine->YieldToSpeedSettings()) return true;
    return engine->test_cancel();
}

} // namespace

int ProgramSmartStrokes::DoSmartStrokes(bool smartSettings, int) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    if (doc == nullptr || Picture::clone_source == nullptr) return 0;
    if (!set_drawing_buffer(Brush::ChosenBrush::get().start_stroke())) {
        alert_layer_locked();
        return 0;
    }
    std::vector<SmartStartPosition> samples = SmartStartPositions();
    if (samples.empty()) return 0;
    const int sampleCount = int(samples.size());
    const AutoPaintingSettings settings = AutoPainting::instance()->settings();
    const SmartStrokesStyle& style = settings.smartStrokesStyle;

    // The brush's size comes back at the end whichever way the run ends.
    BrushLib::CurrentBrushScope runBrush;
    const double r0 = runBrush.radiusBefore();
    SmartStrokeRun run(doc->height, doc->width, std::move(samples));
    run.painter = SmartPlayStroke;
    run.stopRequested = SmartStopRequested;
    // The run's choices follow the program's stream, which a script's seed
    // or the program's fixed start seed decides.
    Utility::rnd();
    run.Seed(::Zantiq::Orvella::Utility::seed);
    run.LoadLuminanceFromClone();
    if (!run.LowPass(float(std::trunc(double(style.cloneSourceSmoothing[0]) / 65536.0)))) return 0;

    int total = 0;
    bool cancelled = false;
    if (!smartSettings) {
        // Without smart settings the current brush repeats the table with
        // jitter until the user stops it.
        SmartStrokePass pass;
        pass.loops = -1;
        pass.radius = r0;
        total = run.DoStrokes(pass, cancelled);
        script_state().driver.state.replaying_stroke = false;
        return total;
    }

    // The passes switch the chosen brush in place, through its hand.
    Brush::IChosenBrush& hand = Brush::ChosenBrush::get();
    const auto setCloneSample = [&hand](uint8_t on) {
        hand.choose([on](BrushDef::BrushDefinition& b) { b.clone_sample = on; }, false);
    };
    const double s0 =
        SmartStrokeBaseSize(run.cols(), run.rows(), sampleCount, hand.definition().thinness);
    double automatic = 0;
    int automaticPasses = 0;
    const int passCount = std::clamp<int>(style.passCount, 0, kMaxSmartStrokePasses);
    Tools::IDropperColors& colour = Tools::DropperColors::get();
    for (int i = 0; i < passCount && !cancelled; ++i) {
        const uint32_t colourBefore = colour.ActiveColorValue() & 0x00FFFFFFu;
        // The clone option and the deformable brush's state come back after
        // the pass's brush and size, whichever way the pass ends.
        BrushLib::CurrentBrushScope passState;
        passState.atEnd([setCloneSample, before = hand.definition().clone_sample] { setCloneSample(before); });
        const bool deformableBefore = hand.definition().is_deformable_brush();
        passState.atEnd([deformableBefore] {
            if (deformableBefore) deformable_brush_changeproc(0, true);
        });
        {
            // The pass's brush and size go back when the block ends.
            BrushLib::CurrentBrushScope passBrush;
            const std::wstring category =
                SmartText(style.brushCategory[i], sizeof style.brushCategory[i]);
            const std::wstring variant =
                SmartText(style.brushVariant[i], sizeof style.brushVariant[i]);
            bool switched = false;
            if (!category.empty() && !variant.empty())
                switched = passBrush.switchVariant(category, variant);
            const bool deformableNow = switched && hand.definition().is_deformable_brush();
            if (deformableBefore || deformableNow) deformable_brush_changeproc(0, false);
            passBrush.atEnd([deformableNow] {
                if (deformableNow) deformable_brush_changeproc(0, true);
            });

            const SmartStrokeColor rule = style.color[i];
            const bool fixedColour = rule.fromClone == 0;
            if (rule.fromClone == 1) {
                if (rule.value == 1)
                    setCloneSample(1);
                else if (rule.value == 0)
                    setCloneSample(0);
            } else if (fixedColour) {
                colour.SetRGB(rule.value & 0x00FFFFFFu, 0);
                setCloneSample(0);
            }
            passBrush.atEnd([fixedColour, &colour, colourBefore] {
                if (fixedColour) colour.SetRGB(colourBefore, 0);
            });

            SmartStrokePass pass;
            // The style comes from files: every value is held in its type's range.
            pass.loops = SmartShort(style.loops[i]);
            pass.gradientThreshold = SmartShort(style.gradientThreshold[i]);
            pass.avgLen = SmartFixed(style.avgStrokeLength[i]);
            pass.minLen = SmartFixed(style.minStrokeLength[i]);
            pass.maxLen = SmartFixed(style.maxStrokeLength[i]);
            pass.randLen = SmartFixed(style.randStrokeLength[i]);
            pass.sampling = SmartFixed(style.strokeSampling[i]);
            pass.details = SmartFixed(style.detailsThreshold[i]);
            pass.detailOnly = pass.details < 1.0;

            const double s = double(style.brushSize[i]) / 65536.0;
            double size = s < 0 ? r0 : s;
            if (s == 0) {
                // Automatic sizes: S0, then half of it, then three quarters of
                // the one before; only from the third on are strokes detail-only.
                size = automaticPasses == 0   ? s0
                       : automaticPasses == 1 ? automatic / 2
                                              : automatic * 0.75;
                pass.detailOnly = automaticPasses >= 2;
                automatic = size;
                ++automaticPasses;
            }
            pass.radius = std::max(1.0, double(float(size)));
            passBrush.setRadius(float(pass.radius));
            total += run.DoStrokes(pass, cancelled);
        }
    }
    script_state().driver.state.replaying_stroke = false;
    return total;
}

namespace {

struct SmartStrokesSlot {
    ProgramSmartStrokes strokes;
    ISmartStrokes* before = nullptr;
    bool attached = false;
};
SmartStrokesSlot& TheSmartStrokesSlot() {
    static SmartStrokesSlot* const slot = new SmartStrokesSlot;
    return *slot;
}

} // namespace

void AttachSmartStrokes() {
    SmartStrokesSlot& slot = TheSmartStrokesSlot();
    if (slot.attached) return;
    slot.before = SmartStrokes::set(&slot.strokes);
    slot.attached = true;
}

void DetachSmartStrokes() {
    SmartStrokesSlot& slot = TheSmartStrokesSlot();
    if (!slot.attached) return;
    if (&SmartStrokes::get() == &slot.strokes) SmartStrokes::set(slot.before);
    slot.before = nullptr;
    slot.attached = false;
}

} // namespace Zantiq::Orvella::AutoPaint
