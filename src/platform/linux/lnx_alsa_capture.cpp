#include "platform/linux/lnx_alsa_capture.h"

#include "platform/audio/audio_capture.h"

#include <alsa/asoundlib.h>

#include <cstring>

namespace Zantiq::Orvella::Platform {
namespace {

// The id under which the output monitor is offered; opened through the
// sound server's plugin with its monitor source.
constexpr const char* kMonitorId = "orvella-output-monitor";
constexpr const char* kMonitorConfig =
    "pcm.orvella-output-monitor { type pulse device \"@DEFAULT_MONITOR@\" }\n";

// ALSA writes its own complaints to standard error; the program reports
// failures itself.
void alsa_quiet(const char*, int, const char*, int, const char*, ...) {}

std::string alsa_hint(void* hint, const char* field) {
    char* value = snd_device_name_get_hint(hint, field);
    if (value == nullptr) return {};
    std::string text(value);
    free(value);
    return text;
}

bool alsa_has_card() {
    int card = -1;
    return snd_card_next(&card) == 0 && card >= 0;
}

// Whether the sound server's PCM plugin is configured.
bool alsa_has_server_plugin() {
    if (snd_config_update() < 0 || snd_config == nullptr) return false;
    snd_config_t* node = nullptr;
    return snd_config_search(snd_config, "pcm.pulse", &node) == 0;
}

class AlsaStream : public IAudioCaptureStream {
public:
    AlsaStream(snd_pcm_t* pcm, unsigned channels, unsigned rate, unsigned period)
        : pcm_(pcm), channels_(channels), rate_(rate), period_(period) {}
    ~AlsaStream() override { snd_pcm_close(pcm_); }
    unsigned channels() const override { return channels_; }
    unsigned sampleRate() const override { return rate_; }
    unsigned periodFrames() const override { return period_; }
    long read(void* out, size_t capacityBytes) override {
        const size_t frameBytes = size_t(channels_) * 2;
        const snd_pcm_uframes_t frames = capacityBytes / frameBytes;
        if (frames == 0) return 0;
        snd_pcm_sframes_t got = snd_pcm_readi(pcm_, out, frames);
        if (got == -EAGAIN) return 0;
        if (got < 0) {
            // An overrun or a suspend: start again; anything else ends the input.
            if (snd_pcm_recover(pcm_, int(got), 1) < 0) return -1;
            return 0;
        }
        return long(size_t(got) * frameBytes);
    }

private:
    snd_pcm_t* pcm_;
    unsigned channels_, rate_, period_;
};

std::string alsa_error(const std::string& id, const char* step, int code) {
    return "audio input \"" + id + "\": " + step + ": " + snd_strerror(code);
}

class AlsaCapture : public IAudioCapture {
public:
    std::vector<AudioInputDevice> devices() override {
        std::vector<AudioInputDevice> list;
        const bool cards = alsa_has_card();
        const bool server = alsa_has_server_plugin();
        if (!cards && !server) return list;
        void** hints = nullptr;
        if (snd_device_name_hint(-1, "pcm", &hints) == 0 && hints != nullptr) {
            for (void** h = hints; *h != nullptr; ++h) {
                const std::string name = alsa_hint(*h, "NAME");
                const std::string io = alsa_hint(*h, "IOID");
                if (name.empty() || name == "null" || io == "Output") continue;
                // Card devices only with a card; the server's own without one.
                if (!cards && name != "pulse" && name != "default") continue;
                std::string desc = alsa_hint(*h, "DESC");
                if (const size_t nl = desc.find('\n'); nl != std::string::npos) desc[nl] = ' ';
                list.push_back({name, desc.empty() ? name : desc, false});
            }
            snd_device_name_free_hint(hints);
        }
        if (server) list.push_back({kMonitorId, "Output monitor", true});
        return list;
    }

    std::unique_ptr<IAudioCaptureStream> open(const std::string& id, std::string& error) override {
        snd_pcm_t* pcm = nullptr;
        int rc = 0;
        if (id == kMonitorId) {
            snd_config_t* config = nullptr;
            snd_input_t* in = nullptr;
            rc = snd_config_top(&config);
            if (rc == 0) rc = snd_input_buffer_open(&in, kMonitorConfig, -1);
            if (rc == 0) rc = snd_config_load(config, in);
            if (in) snd_input_close(in);
            if (rc == 0) rc = snd_pcm_open_lconf(&pcm, kMonitorId, SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK, config);
            if (config) snd_config_delete(config);
        } else {
            rc = snd_pcm_open(&pcm, id.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
        }
        if (rc < 0) {
            error = alsa_error(id, "cannot open", rc);
            return nullptr;
        }
        snd_pcm_hw_params_t* hw = nullptr;
        snd_pcm_hw_params_alloca(&hw);
        unsigned channels = 2, rate = 48000;
        snd_pcm_uframes_t period = 1024;
        int dir = 0;
        rc = snd_pcm_hw_params_any(pcm, hw);
        if (rc >= 0) rc = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
        if (rc >= 0) rc = snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16);
        if (rc >= 0) rc = snd_pcm_hw_params_set_channels_near(pcm, hw, &channels);
        if (rc >= 0) rc = snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, &dir);
        if (rc >= 0) rc = snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, &dir);
        if (rc >= 0) rc = snd_pcm_hw_params(pcm, hw);
        if (rc >= 0) rc = snd_pcm_start(pcm);
        if (rc < 0 || channels == 0 || period == 0) {
            error = alsa_error(id, "cannot set 16-bit capture", rc < 0 ? rc : -EINVAL);
            snd_pcm_close(pcm);
            return nullptr;
        }
        return std::make_unique<AlsaStream>(pcm, channels, rate, unsigned(period));
    }
};

} // namespace

void install_alsa_capture() {
    static AlsaCapture capture;
    snd_lib_error_set_handler(&alsa_quiet);
    AudioCapture::set(&capture);
}

} // namespace Zantiq::Orvella::Platform
