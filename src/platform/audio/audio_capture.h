// The audio inputs the program can listen to and the stream of samples one
// of them delivers. The Linux layer registers the ALSA inputs; headless (and
// on a machine without sound) there is no input at all.
#pragma once

#include "platform/core/registered.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Platform {

// One capture input: the name the system opens it by, the name shown to the
// user, and whether it carries what the computer plays (the monitor of the
// default output) rather than a microphone or line input.
struct AudioInputDevice {
    std::string id;
    std::string name;
    bool loopback = false;
};

// An open input delivering interleaved signed 16-bit frames.
class IAudioCaptureStream {
public:
    virtual ~IAudioCaptureStream() = default;
    virtual unsigned channels() const = 0;
    virtual unsigned sampleRate() const = 0;
    // Frames the stream hands over at a time (one period of the device).
    virtual unsigned periodFrames() const = 0;
    // Takes what has arrived without waiting: writes at most capacityBytes
    // bytes to out and returns the bytes of whole frames written, 0 when
    // nothing waits, -1 when the input failed for good.
    virtual long read(void* out, size_t capacityBytes) = 0;
};

class IAudioCapture {
public:
    virtual ~IAudioCapture() = default;
    // The inputs present now, in the system's order.
    virtual std::vector<AudioInputDevice> devices() { return {}; }
    // Opens an input by id; null with a reason in error when it cannot.
    virtual std::unique_ptr<IAudioCaptureStream> open(const std::string& id, std::string& error) {
        error = "no audio input on this system: " + id;
        return nullptr;
    }
};
using AudioCapture = Registered<IAudioCapture>;

// The one-period work buffer a stream's samples pass through: it holds
// exactly one period, and whatever arrives is cut to it, never written or
// read past its end.
class AudioPeriodBuffer {
public:
    AudioPeriodBuffer() = default;
    // A period of frames frames of bytesPerFrame bytes each, zero filled.
    void reset(size_t frames, size_t bytesPerFrame);
    size_t capacity() const { return bytes_.size(); }
    size_t filled() const { return filled_; }
    const uint8_t* data() const { return bytes_.data(); }
    uint8_t* data() { return bytes_.data(); }
    // Copies a delivered buffer to the start of the period; a larger one is
    // cut to the period. Returns the bytes kept.
    size_t copyIn(const void* data, size_t bytes);
    // Copies the period into an outgoing buffer of bytes bytes; the part of
    // a larger buffer beyond the period is filled with silence. Returns the
    // bytes taken from the period.
    size_t copyOut(void* out, size_t bytes) const;
    // After a read straight into data(): how much of the period it filled.
    void setFilled(size_t bytes) { filled_ = bytes < bytes_.size() ? bytes : bytes_.size(); }

private:
    std::vector<uint8_t> bytes_;
    size_t filled_ = 0;
};

// The average power of each channel of interleaved 16-bit frames, in
// decibels of full scale (a full-scale square wave is 0 dB, silence the most
// negative float). Writes at most maxChannels values; returns the channels
// measured.
unsigned channel_power_levels(const int16_t* frames, size_t frameCount, unsigned channels, float* out,
                              unsigned maxChannels);

} // namespace Zantiq::Orvella::Platform
