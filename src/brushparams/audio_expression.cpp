#include "brushparams/audio_expression.h"

#include "platform/core/main_thread.h"

#include <algorithm>
#include <utility>

namespace Zantiq::Orvella::BrushParams {

CallbackRegistry::Listener::Listener(CallbackRegistry& registry, std::function<void()> callback)
    : registry_(&registry), callback_(std::move(callback)) {
    registry.listeners_.push_back(this);
}

CallbackRegistry::Listener::~Listener() {
    if (registry_ == nullptr) return;
    auto& list = registry_->listeners_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void CallbackRegistry::fire() const {
    // A copy: a callback may subscribe or leave while the event runs.
    const std::vector<Listener*> now = listeners_;
    for (Listener* l : now)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end() && l->callback_) l->callback_();
}

void CallbackRegistry::detachAll() {
    for (Listener* l : listeners_) l->registry_ = nullptr;
    listeners_.clear();
}

namespace AudioExpression {
namespace {

struct ServiceRecord {
    explicit ServiceRecord(std::function<void()> onDeviceListChanged)
        : devices(std::move(onDeviceListChanged)), provider(devices, parameters) {}
    DeviceManager devices;
    AudioLevelParameters parameters;
    AudioLevelProvider provider;
    bool enabled = false;
    CallbackRegistry enabledChanged;
};

// The running service's record, owned from initialize() to deinitialize().
// A plain pointer on purpose: the process's end destroys nothing here, so a
// service ended late (by a panel or program still standing at exit) finds its
// record, or none, and never a holder already torn down.
ServiceRecord*& service_slot() {
    static ServiceRecord* record = nullptr;
    return record;
}

std::unique_ptr<ServiceRecord> take_service_record() {
    return std::unique_ptr<ServiceRecord>(std::exchange(service_slot(), nullptr));
}

void end_service_record(std::unique_ptr<ServiceRecord> record) {
    if (!record) return;
    record->enabledChanged.detachAll();
    // The provider goes before the device manager (member order does it).
}

} // namespace

void initialize(std::function<void()> onDeviceListChanged) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // The old record's provider stops the session when it goes, so it goes
    // before the new one starts listening to the inputs.
    end_service_record(take_service_record());
    service_slot() = std::make_unique<ServiceRecord>(std::move(onDeviceListChanged)).release();
}

void deinitialize() {
    ORVELLA_ASSERT_MAIN_THREAD();
    end_service_record(take_service_record());
}

bool isInitialized() { return service_slot() != nullptr; }

bool isEnabled() { return service_slot() && service_slot()->enabled; }

void setEnabled(bool on) {
    ORVELLA_ASSERT_MAIN_THREAD();
    ServiceRecord* s = service_slot();
    if (!s) return;
    // Starting a running provider starts no second sampling thread.
    if (on != s->provider.isEnabled()) s->provider.setEnabled(on);
    s->enabled = on;
    s->enabledChanged.fire();
}

CallbackRegistry& enabledChangedEvent() {
    // Without the service, an event nobody fires.
    static CallbackRegistry none;
    return service_slot() ? service_slot()->enabledChanged : none;
}

float currentAudioLevel() {
    ServiceRecord* s = service_slot();
    if (!s || !s->enabled) return -1.0f;
    return s->provider.getValue();
}

float audioLevelAt(double time) {
    ServiceRecord* s = service_slot();
    if (!s || !s->enabled) return -1.0f;
    return s->provider.getValue(time);
}

std::vector<std::wstring> deviceList() {
    return service_slot() ? service_slot()->devices.deviceList() : std::vector<std::wstring>{};
}

size_t currentDeviceIndex() { return service_slot() ? service_slot()->devices.currentDeviceIndex : kNotFound; }

bool currentDeviceIsValid() { return service_slot() && service_slot()->devices.currentDeviceIsValid; }

bool selectDevice(size_t index) { return service_slot() && service_slot()->devices.selectDevice(index); }

void setAudioLevelParameters(const AudioLevelParameters& parameters) {
    if (service_slot()) service_slot()->parameters = parameters;
}

} // namespace AudioExpression
} // namespace Zantiq::Orvella::BrushParams
