// The audio expression service: the one entry through which the program
// uses audio expression. It is started and ended, switched on and off
// (telling its listeners every time), answers the audio level now and at a
// stroke point's time, and passes device choices and the level mapping's
// settings on to the device manager and the level provider. Main thread only.
#pragma once

#include "brushparams/audio_levels.h"
#include "brushparams/audio_session.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Zantiq::Orvella::BrushParams {

// Listeners in subscription order; each listener is owned by its subscriber
// and leaves the list when destroyed (or touches nothing once detached).
class CallbackRegistry {
public:
    class Listener {
    public:
        Listener(CallbackRegistry& registry, std::function<void()> callback);
        ~Listener();
        Listener(const Listener&) = delete;
        Listener& operator=(const Listener&) = delete;
        bool attached() const { return registry_ != nullptr; }

    private:
        friend class CallbackRegistry;
        CallbackRegistry* registry_;
        std::function<void()> callback_;
    };

    CallbackRegistry() = default;
    ~CallbackRegistry() { detachAll(); }
    CallbackRegistry(const CallbackRegistry&) = delete;
    CallbackRegistry& operator=(const CallbackRegistry&) = delete;

    void fire() const;
    void detachAll();
    size_t size() const { return listeners_.size(); }

private:
    std::vector<Listener*> listeners_;
};

namespace AudioExpression {

// The running service's parts, kept by the brush parameters' state from
// initialize() to deinitialize(); reached through the functions below. The
// provider goes before the device manager (member order does it).
struct ServiceRecord {
    explicit ServiceRecord(std::function<void()> onDeviceListChanged)
        : devices(std::move(onDeviceListChanged)), provider(devices, parameters) {}
    DeviceManager devices;
    AudioLevelParameters parameters;
    AudioLevelProvider provider;
    bool enabled = false;
    CallbackRegistry enabledChanged;
};

void initialize(std::function<void()> onDeviceListChanged);
void deinitialize();
bool isInitialized();
bool isEnabled();
void setEnabled(bool on);
// Needs an initialised service.
CallbackRegistry& enabledChangedEvent();
// -1 without the service or while off.
float currentAudioLevel();
float audioLevelAt(double time);
std::vector<std::wstring> deviceList();
size_t currentDeviceIndex();
bool currentDeviceIsValid();
bool selectDevice(size_t index);
void setAudioLevelParameters(const AudioLevelParameters& parameters);

} // namespace AudioExpression
} // namespace Zantiq::Orvella::BrushParams
