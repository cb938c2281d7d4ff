/*
 * Runs the audio service through one record in the brush parameters' state, and keeps the listener
 * lists that announce its switching. The functions look the record up anew and give a neutral
 * answer when there is none, so callers may ask before initialize() or after deinitialize().
 * Starting again ends the old record first. A registry and its listeners point at each other, and
 * whichever goes first unhooks the other.
 */
#include "brushparams/audio_expression.h"

#include "brushparams/brush_parameters_state.h"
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
    // The pointer is looked up in the live list before it is followed, since an earlier callback
    // may have destroyed that listener.
    for (Listener* l : now)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end() && l->callback_) l->callback_();
}

void CallbackRegistry::detachAll() {
    // With registry_ null, a listener destroyed later leaves the list alone, which may be gone by
    // then.
    for (Listener* l : listeners_) l->registry_ = nullptr;
    listeners_.clear();
}

namespace AudioExpression {
namespace {

ServiceRecord* running_service() { return BrushParametersOfProgram().audioService.get(); }

// The move empties the slot, so while the old record is being ended running_service() already
// answers null.
std::unique_ptr<ServiceRecord> take_service_record() { return std::move(BrushParametersOfProgram().audioService); }

void end_service_record(std::unique_ptr<ServiceRecord> record) {
    if (!record) return;
    record->enabledChanged.detachAll();
}

} // namespace

void initialize(std::function<void()> onDeviceListChanged) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // The old record's provider stops the session when it goes, so it goes
    // before the new one starts listening to the inputs.
    end_service_record(take_service_record());
    BrushParametersOfProgram().audioService = std::make_unique<ServiceRecord>(std::move(onDeviceListChanged));
}

void deinitialize() {
    ORVELLA_ASSERT_MAIN_THREAD();
    end_service_record(take_service_record());
}

bool isInitialized() { return running_service() != nullptr; }

bool isEnabled() { return running_service() && running_service()->enabled; }

void setEnabled(bool on) {
    ORVELLA_ASSERT_MAIN_THREAD();
    ServiceRecord* s = running_service();
    if (!s) return;
    // Starting a running provider starts no second sampling thread.
    if (on != s->provider.isEnabled()) s->provider.setEnabled(on);
    // Stored before the event, so a listener that asks isEnabled() gets the new state.
    s->enabled = on;
    s->enabledChanged.fire();
}

CallbackRegistry& enabledChangedEvent() {
    // Without a service this is another registry, one that setEnabled() does not fire.
    ServiceRecord* s = running_service();
    return s ? s->enabledChanged : *BrushParametersOfProgram().audioEventWithoutService;
}

float currentAudioLevel() {
    ServiceRecord* s = running_service();
    if (!s || !s->enabled) return -1.0f;
    return s->provider.getValue();
}

float audioLevelAt(double time) {
    ServiceRecord* s = running_service();
    if (!s || !s->enabled) return -1.0f;
    return s->provider.getValue(time);
}

std::vector<std::wstring> deviceList() {
    return running_service() ? running_service()->devices.deviceList() : std::vector<std::wstring>{};
}

size_t currentDeviceIndex() { return running_service() ? running_service()->devices.currentDeviceIndex : kNotFound; }

bool currentDeviceIsValid() { return running_service() && running_service()->devices.currentDeviceIsValid; }

bool selectDevice(size_t index) { return running_service() && running_service()->devices.selectDevice(index); }

void setAudioLevelParameters(const AudioLevelParameters& parameters) {
    if (running_service()) running_service()->parameters = parameters;
}

} // namespace AudioExpression
} // namespace Zantiq::Orvella::BrushParams
