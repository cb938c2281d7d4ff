// The audio capture session: the list of audio inputs, the one chosen, the
// open stream of it, its channel meters and the sampling thread that stores
// the loudness every 20 milliseconds in the amplitude queue. The samples come
// through the platform's capture interface (ALSA in the program, a recorded
// buffer in tests); listening to what the computer plays is the input that
// monitors the output, so nothing is ever switched to make it.
#pragma once

#include "brushparams/audio_amplitude_queue.h"
#include "platform/audio/audio_capture.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Zantiq::Orvella::BrushParams::AudioExpression {

// The index of no device.
constexpr size_t kNotFound = size_t(INT64_MAX);

// The monotonic clock of the samples and of stroke points, in seconds.
double audio_clock_now();

class AudioCaptureSession {
public:
    static constexpr double kSamplingInterval = double(0.02f);
    static constexpr unsigned kMaxChannels = 8;

    // The one session of the process.
    static AudioCaptureSession& shared();
    AudioCaptureSession() = default;
    ~AudioCaptureSession();
    AudioCaptureSession(const AudioCaptureSession&) = delete;
    AudioCaptureSession& operator=(const AudioCaptureSession&) = delete;

    // Rereads the inputs; the selected one is let go when it is gone. Tells
    // the devices-changed listener when the list changed.
    void refreshDevices();
    const std::vector<Platform::AudioInputDevice>& devices() const { return devices_; }
    // The selected input's index in devices(), kNotFound when none.
    size_t getCurrentDeviceIndex() const;
    // Selects the input at an index of devices() (kNotFound: none); while the
    // session runs its stream opens at once. An index beyond the list is
    // refused and changes nothing. An input that cannot be opened stays
    // selected without a stream, its reason in lastError().
    bool setSelectedAudioDevice(size_t index);
    const std::string& lastError() const { return error_; }
    void setDevicesChangedListener(std::function<void()> listener) { devicesChanged_ = std::move(listener); }

    bool isRunning() const { return running_; }
    // Opens the selected input and starts the sampling thread; a session
    // already running starts nothing more.
    void startSession();
    // Ends the sampling thread and closes the stream.
    void stopSession();
    // Samples run by the thread (false: tests call sampleTick themselves).
    void setThreaded(bool threaded) { threaded_ = threaded; }

    // Loudness now: the loudest channel's average power of the last period,
    // in decibels; 0 without an open stream.
    double currentDecibelsValue() const;
    double currentLevelValue() const;
    // The loudness stored for a time (the amplitude queue's answer).
    double levelValueLogarithmicForTimeStamp(double time) const;
    double levelValueForTimeStamp(double time) const;

    // One sampling step at time now: takes what the stream delivered, period
    // by period, into the meters, then stores (now, loudness) in the queue.
    // A loudness of exactly 0 dB is stored as it is; one that is no number is
    // refused and logged.
    void sampleTick(double now);
    // Stores one reading: exactly 0 dB is kept, a reading that is no number
    // is refused (and counted).
    void saveAudioLevel(double now, double decibels);
    unsigned long refusedSamples() const { return refused_.load(); }
    // Sampling threads started so far.
    unsigned long samplingThreadsStarted() const { return threadsStarted_; }

    const AmplitudeQueue& queue() const { return queue_; }
    // The bytes one period holds, for tests of the work buffer.
    size_t periodBytes() const;

private:
    void openStream();
    void closeStream();
    void drainStream();
    void samplingLoop();

    std::vector<Platform::AudioInputDevice> devices_;
    std::string selectedId_; // empty: none
    std::string error_;
    std::function<void()> devicesChanged_;
    bool running_ = false;
    bool threaded_ = true;

    // The stream and its work buffer belong to the sampling step while the
    // session runs; the main thread takes the lock only to open or close it.
    mutable std::mutex streamLock_;
    std::unique_ptr<Platform::IAudioCaptureStream> stream_;
    Platform::AudioPeriodBuffer period_;

    // The meters, written by the sampling step, read by the main thread.
    std::atomic<unsigned> meterChannels_{0};
    std::atomic<float> meters_[kMaxChannels] = {};

    AmplitudeQueue queue_;
    std::atomic<unsigned long> refused_{0};

    std::thread thread_;
    unsigned long threadsStarted_ = 0;
    std::mutex wakeLock_;
    std::condition_variable wake_;
    bool stopRequested_ = false;
};

// The device list as the user sees it and the choice of one: the input that
// monitors the output shows under the string table's name for it.
class DeviceManagerBase {
public:
    virtual ~DeviceManagerBase() = default;
    virtual std::vector<std::wstring> deviceList() const = 0;
    // The same index again: true without asking the handler. Otherwise the
    // handler decides; on its refusal nothing changes.
    bool selectDevice(size_t index);
    void setCurrentDeviceChangedHandler(std::function<bool(size_t)> handler) { handler_ = std::move(handler); }

    size_t currentDeviceIndex = kNotFound;
    bool currentDeviceIsValid = false;

private:
    std::function<bool(size_t)> handler_;
};

class DeviceManager : public DeviceManagerBase {
public:
    // Rereads the inputs, takes the session's selected one as current and
    // calls onDeviceListChanged whenever the inputs change.
    explicit DeviceManager(std::function<void()> onDeviceListChanged);
    ~DeviceManager() override;
    std::vector<std::wstring> deviceList() const override;
};

// The loudness of the chosen input, now and at a time, as the service's
// level provider sees it.
class AudioLevelProviderBase {
public:
    explicit AudioLevelProviderBase(const struct AudioLevelParameters& parameters) : parameters_(parameters) {}
    virtual ~AudioLevelProviderBase() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    virtual float getRawAverageAmplitude() const = 0;
    virtual float getRawAverageAmplitude(double time) const = 0;
    virtual float getRawLogarithmicAverageAmplitude() const = 0;
    virtual float getRawLogarithmicAverageAmplitude(double time) const = 0;

    float getValue() const { return logarithmicAmplitudeToAudioLevel(getRawLogarithmicAverageAmplitude()); }
    float getValue(double time) const { return logarithmicAmplitudeToAudioLevel(getRawLogarithmicAverageAmplitude(time)); }
    float logarithmicAmplitudeToAudioLevel(float decibels) const;
    void setEnabled(bool on) { on ? start() : stop(); }
    bool isEnabled() const { return isRunning(); }

private:
    const AudioLevelParameters& parameters_;
};

class AudioLevelProvider : public AudioLevelProviderBase {
public:
    // Installs the handler that switches the session to a chosen device.
    AudioLevelProvider(DeviceManagerBase& devices, const AudioLevelParameters& parameters);
    ~AudioLevelProvider() override;
    void start() override;
    void stop() override;
    bool isRunning() const override;
    float getRawAverageAmplitude() const override;
    float getRawAverageAmplitude(double time) const override;
    float getRawLogarithmicAverageAmplitude() const override;
    float getRawLogarithmicAverageAmplitude(double time) const override;

private:
    DeviceManagerBase& devices_;
};

} // namespace Zantiq::Orvella::BrushParams::AudioExpression
