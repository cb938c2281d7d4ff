// Audio expression's cost on one core: the level measurement of one second
// of 48 kHz stereo input fed through the capture interface (the channel
// meters of every period and the queue's entries), and the delay from a
// sound arriving at the input to the brush's audio level answering it,
// through the sampling thread as the program runs it.
#include <benchmark/benchmark.h>

#include "brushparams/audio_expression.h"
#include "brushparams/audio_session.h"
#include "platform/audio/audio_capture.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

namespace AE = Zantiq::Orvella::BrushParams::AudioExpression;
namespace Platform = Zantiq::Orvella::Platform;

constexpr unsigned kRate = 48000;
constexpr unsigned kPeriod = 512;

// Delivers silence until switched loud, then full-scale frames; `seconds`
// of input at most per refill (0: endless).
class BenchStream : public Platform::IAudioCaptureStream {
public:
    unsigned channels() const override { return 2; }
    unsigned sampleRate() const override { return kRate; }
    unsigned periodFrames() const override { return kPeriod; }
    long read(void* out, size_t capacity) override {
        if (limited && framesLeft == 0) return 0;
        size_t frames = std::min<size_t>(capacity / 4, kPeriod);
        if (limited) frames = std::min(frames, framesLeft);
        auto* s = static_cast<int16_t*>(out);
        const int16_t v = loud.load(std::memory_order_acquire) ? int16_t(-32768) : int16_t(0);
        for (size_t i = 0; i < frames * 2; ++i) s[i] = int16_t(v + int16_t(i & 7));
        if (limited) framesLeft -= frames;
        return long(frames * 4);
    }
    bool limited = true;
    size_t framesLeft = 0;
    std::atomic<bool> loud{false};
};

class BenchCapture : public Platform::IAudioCapture {
public:
    std::vector<Platform::AudioInputDevice> devices() override { return {{"bench", "Bench input", false}}; }
    std::unique_ptr<Platform::IAudioCaptureStream> open(const std::string&, std::string&) override {
        auto s = std::make_unique<BenchStream>();
        s->limited = limited;
        last = s.get();
        return s;
    }
    bool limited = true;
    BenchStream* last = nullptr;
};

// Milliseconds of work per second of 48 kHz stereo input.
void BM_AudioLevelMeasurement(benchmark::State& state) {
    BenchCapture capture;
    Platform::AudioCapture::set(&capture);
    AE::AudioCaptureSession& session = AE::AudioCaptureSession::shared();
    session.setThreaded(false);
    session.refreshDevices();
    (void)session.setSelectedAudioDevice(0);
    session.startSession();
    double t = 0.0;
    for (auto _ : state) {
        capture.last->framesLeft = kRate; // one second of input
        while (capture.last->framesLeft > 0) session.sampleTick(t += 0.02);
        benchmark::DoNotOptimize(session.currentDecibelsValue());
    }
    state.SetItemsProcessed(state.iterations() * kRate);
    state.counters["ms_per_second_of_input"] = benchmark::Counter(
        double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::OneK::kIs1000);
    session.stopSession();
    session.setThreaded(true);
    Platform::AudioCapture::set(nullptr);
    session.refreshDevices();
}
BENCHMARK(BM_AudioLevelMeasurement)->Unit(benchmark::kMillisecond);

// The delay from sound to brush size: the input turns loud, and the main
// thread asks the level of a stroke point at the current time until it
// answers the sound. Manual time: the delay itself, in milliseconds.
void BM_AudioSoundToBrushDelay(benchmark::State& state) {
    BenchCapture capture;
    capture.limited = false;
    Platform::AudioCapture::set(&capture);
    AE::AudioCaptureSession& session = AE::AudioCaptureSession::shared();
    session.refreshDevices();
    AE::initialize([] {});
    (void)AE::selectDevice(0);
    AE::setEnabled(true);
    for (auto _ : state) {
        capture.last->loud = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(45));
        const auto start = std::chrono::steady_clock::now();
        capture.last->loud = true;
        while (AE::audioLevelAt(AE::audio_clock_now()) < 0.5f) std::this_thread::yield();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    AE::setEnabled(false);
    AE::deinitialize();
    Platform::AudioCapture::set(nullptr);
    session.refreshDevices();
}
BENCHMARK(BM_AudioSoundToBrushDelay)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace
