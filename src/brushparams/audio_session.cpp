/*
 * Captures sound from the selected input, meters its loudness and stores timed readings for the
 * brush. Selecting, starting and stopping happen on the caller's thread, while a sampling thread
 * drains the stream, updates atomic meters and pushes readings into the queue. The stream and its
 * buffer change hands under streamLock_, whereas wakeLock_ guards the stop request. The device
 * manager and level provider at the end hold no stream of their own; they forward to the one
 * shared session.
 */
#include "brushparams/audio_session.h"

#include "brushparams/audio_levels.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

namespace Zantiq::Orvella::BrushParams::AudioExpression {

namespace {
// Being finite, it passes the NaN check in saveAudioLevel and converts to amplitude 0.
constexpr float kSilence = -std::numeric_limits<float>::max();
} // namespace

double audio_clock_now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

AudioCaptureSession& AudioCaptureSession::shared() {
    static AudioCaptureSession session;
    return session;
}

// Destroying a joinable std::thread terminates the program, so the sampling thread has to be
// joined first.
AudioCaptureSession::~AudioCaptureSession() { stopSession(); }

void AudioCaptureSession::refreshDevices() {
    std::vector<Platform::AudioInputDevice> now = Platform::AudioCapture::get().devices();
    const bool changed = now.size() != devices_.size() ||
                         !std::equal(now.begin(), now.end(), devices_.begin(), [](const auto& a, const auto& b) {
                             return a.id == b.id && a.name == b.name;
                         });
    devices_ = std::move(now);
    // The lookup searches devices_, so the new list must be in place by now; a vanished selection
    // is closed before the listener hears of the change.
    if (!selectedId_.empty() && getCurrentDeviceIndex() == kNotFound) (void)setSelectedAudioDevice(kNotFound);
    if (changed && devicesChanged_) devicesChanged_();
}

// Looks the stored id up afresh, so the selection survives a reordered list: an input that moves
// from 1 to 0 is found at 0.
size_t AudioCaptureSession::getCurrentDeviceIndex() const {
    if (selectedId_.empty()) return kNotFound;
    for (size_t i = 0; i < devices_.size(); ++i)
        if (devices_[i].id == selectedId_) return i;
    return kNotFound;
}

bool AudioCaptureSession::setSelectedAudioDevice(size_t index) {
    // Checked before closing, so a refused index leaves the current stream running.
    if (index != kNotFound && index >= devices_.size()) return false;
    closeStream();
    selectedId_ = index == kNotFound ? std::string() : devices_[index].id;
    error_.clear();
    if (running_) openStream();
    return true;
}

size_t AudioCaptureSession::periodBytes() const {
    std::lock_guard<std::mutex> hold(streamLock_);
    return period_.capacity();
}

void AudioCaptureSession::openStream() {
    if (selectedId_.empty()) return;
    std::string error;
    // Opened outside streamLock_, so a slow device does not hold up a sampling step.
    std::unique_ptr<Platform::IAudioCaptureStream> stream = Platform::AudioCapture::get().open(selectedId_, error);
    // Zero channels would make the frame size in drainStream 0, and it divides by that.
    if (!stream || stream->channels() == 0 || stream->periodFrames() == 0) {
        error_ = stream ? "audio input \"" + selectedId_ + "\" delivers no samples" : error;
        std::fprintf(stderr, "Audio Expression Error: %s\n", error_.c_str());
        return;
    }
    std::lock_guard<std::mutex> hold(streamLock_);
    period_.reset(stream->periodFrames(), size_t(stream->channels()) * sizeof(int16_t));
    // Meters go silent before the channel count is published; the release and acquire pair keeps a
    // reader that sees the new count from getting the previous input's levels.
    for (auto& m : meters_) m.store(kSilence, std::memory_order_relaxed);
    meterChannels_.store(std::min(stream->channels(), kMaxChannels), std::memory_order_release);
    stream_ = std::move(stream);
}

void AudioCaptureSession::closeStream() {
    std::lock_guard<std::mutex> hold(streamLock_);
    stream_.reset();
    meterChannels_.store(0, std::memory_order_release);
}

void AudioCaptureSession::startSession() {
    if (running_) return;
    // Running holds even when no input opens; the thread then ticks without storing until a
    // selection brings a stream.
    running_ = true;
    openStream();
    if (!threaded_) return;
    {
        // A request left from an earlier stop would end the new loop at once.
        std::lock_guard<std::mutex> hold(wakeLock_);
        stopRequested_ = false;
    }
    ++threadsStarted_;
    thread_ = std::thread([this] { samplingLoop(); });
}

void AudioCaptureSession::stopSession() {
    if (thread_.joinable()) {
        {
            // Set under the lock, so it cannot slip between the loop's test and its wait. The lock
            // is released before join because the loop needs it to exit.
            std::lock_guard<std::mutex> hold(wakeLock_);
            stopRequested_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    running_ = false;
    closeStream();
}

void AudioCaptureSession::samplingLoop() {
    std::unique_lock<std::mutex> hold(wakeLock_);
    auto next = std::chrono::steady_clock::now();
    while (!stopRequested_) {
        // Deadlines advance from the previous one, not from the present, so work time adds no
        // drift: ticks stay due at 20, 40 and 60 ms even if one takes 5 ms.
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(kSamplingInterval));
        if (wake_.wait_until(hold, next, [this] { return stopRequested_; })) break;
        hold.unlock();
        sampleTick(audio_clock_now());
        hold.lock();
    }
}

// The caller must hold streamLock_. At most 64 periods are taken per call, which bounds the work
// done under that lock.
void AudioCaptureSession::drainStream() {
    if (!stream_) return;
    const unsigned channels = stream_->channels();
    // Period by period; a read never hands over more than the work buffer holds.
    for (int periods = 0; periods < 64; ++periods) {
        const long got = stream_->read(period_.data(), period_.capacity());
        if (got <= 0) {
            if (got < 0) {
                // A failed read drops the stream but keeps the selection; ticks store nothing
                // until a stream is opened again.
                stream_.reset();
                meterChannels_.store(0, std::memory_order_release);
            }
            return;
        }
        period_.setFilled(size_t(got));
        // Only whole frames count: 1922 filled bytes of 16-bit stereo make 480 frames.
        const size_t frames = period_.filled() / (size_t(channels) * sizeof(int16_t));
        if (frames == 0) continue;
        float levels[kMaxChannels];
        const unsigned n = Platform::channel_power_levels(reinterpret_cast<const int16_t*>(period_.data()), frames,
                                                          channels, levels, kMaxChannels);
        // Each period overwrites the one before, so the last one read decides the loudness.
        for (unsigned c = 0; c < n; ++c) meters_[c].store(levels[c], std::memory_order_relaxed);
    }
}

double AudioCaptureSession::currentDecibelsValue() const {
    const unsigned n = meterChannels_.load(std::memory_order_acquire);
    if (n == 0) return double(kSilence);
    float loudest = kSilence;
    // Channels at -30 and -18 give -18. A NaN loses the comparison and is passed over.
    for (unsigned c = 0; c < n; ++c) loudest = std::max(loudest, meters_[c].load(std::memory_order_relaxed));
    return double(loudest);
}

double AudioCaptureSession::currentLevelValue() const {
    return linearPowerLevelFromLogarithmic(currentDecibelsValue());
}

double AudioCaptureSession::levelValueLogarithmicForTimeStamp(double time) const {
    return double(queue_.popClosest(time));
}

double AudioCaptureSession::levelValueForTimeStamp(double time) const {
    return linearPowerLevelFromLogarithmic(levelValueLogarithmicForTimeStamp(time));
}

void AudioCaptureSession::sampleTick(double now) {
    bool open = false;
    {
        std::lock_guard<std::mutex> hold(streamLock_);
        drainStream();
        open = stream_ != nullptr;
    }
    // Without an input there is no reading to store.
    if (!open) return;
    // When nothing new arrived, the previous meters are stored again under the new time.
    saveAudioLevel(now, currentDecibelsValue());
}

void AudioCaptureSession::saveAudioLevel(double now, double decibels) {
    if (std::isnan(decibels)) {
        refused_.fetch_add(1);
        return;
    }
    queue_.push(now, float(decibels));
}

// ---- device manager

bool DeviceManagerBase::selectDevice(size_t index) {
    if (index == currentDeviceIndex) return true;
    if (handler_ && !handler_(index)) return false;
    currentDeviceIndex = index;
    currentDeviceIsValid = true;
    return true;
}

DeviceManager::DeviceManager(std::function<void()> onDeviceListChanged) {
    AudioCaptureSession& session = AudioCaptureSession::shared();
    // Installed before the refresh, so the callback can run inside this constructor, before
    // currentDeviceIndex is set.
    session.setDevicesChangedListener(std::move(onDeviceListChanged));
    session.refreshDevices();
    currentDeviceIndex = session.getCurrentDeviceIndex();
    currentDeviceIsValid = currentDeviceIndex != kNotFound;
}

DeviceManager::~DeviceManager() { AudioCaptureSession::shared().setDevicesChangedListener(nullptr); }

// Keeps the session's order, so a position here is the index selectDevice expects.
std::vector<std::wstring> DeviceManager::deviceList() const {
    const auto& devices = AudioCaptureSession::shared().devices();
    std::vector<std::wstring> names;
    names.reserve(devices.size());
    for (const Platform::AudioInputDevice& d : devices) {
        if (d.loopback) {
            std::wstring text = Platform::String::Table::instance()->getString(L"AudioExpression", L"LoopbackDevice");
            names.push_back(text.empty() ? L"Played sound" : text);
        } else {
            names.push_back(utf8_to_w(d.name));
        }
    }
    return names;
}

// ---- level provider

float AudioLevelProviderBase::logarithmicAmplitudeToAudioLevel(float decibels) const {
    // parameters_ is a reference: changed settings apply from the next call, and the parameters
    // must outlive the provider.
    return decibels_to_audio_level(decibels, parameters_, gain_reduction_ratio());
}

AudioLevelProvider::AudioLevelProvider(DeviceManagerBase& devices, const AudioLevelParameters& parameters)
    : AudioLevelProviderBase(parameters), devices_(devices) {
    devices_.setCurrentDeviceChangedHandler([](size_t index) {
        // An index beyond the inputs selects nothing and is refused.
        return AudioCaptureSession::shared().setSelectedAudioDevice(index);
    });
}

AudioLevelProvider::~AudioLevelProvider() {
    // Uses devices_, so the manager has to outlive the provider.
    devices_.setCurrentDeviceChangedHandler(nullptr);
    AudioCaptureSession::shared().stopSession();
}

// Start and stop act on the shared session, so one provider stopping ends sampling for every user
// of it.
void AudioLevelProvider::start() { AudioCaptureSession::shared().startSession(); }
void AudioLevelProvider::stop() { AudioCaptureSession::shared().stopSession(); }
bool AudioLevelProvider::isRunning() const { return AudioCaptureSession::shared().isRunning(); }
float AudioLevelProvider::getRawAverageAmplitude() const { return float(AudioCaptureSession::shared().currentLevelValue()); }
float AudioLevelProvider::getRawAverageAmplitude(double time) const {
    return float(AudioCaptureSession::shared().levelValueForTimeStamp(time));
}
float AudioLevelProvider::getRawLogarithmicAverageAmplitude() const {
    return float(AudioCaptureSession::shared().currentDecibelsValue());
}
float AudioLevelProvider::getRawLogarithmicAverageAmplitude(double time) const {
    return float(AudioCaptureSession::shared().levelValueLogarithmicForTimeStamp(time));
}

} // namespace Zantiq::Orvella::BrushParams::AudioExpression
