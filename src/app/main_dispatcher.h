// The main event dispatcher: routes classic event records (null, mouse,
// keys, update, activate, operating-system and high-level events) to the
// program's procedural layer, drains pending tablet proximity changes and
// runs one idle step (script playback, the tile store's disk error, the
// water-colour simulation) on null and tablet events.
#pragma once

#include "platform/classic/events.h"

#include <cstdint>

struct IdleStateParams;

namespace Zantiq::Orvella::App {

class MainDispatcher {
public:
    virtual ~MainDispatcher() = default;
    // The one dispatcher, made on first use. Main thread only.
    static MainDispatcher* instance();
    static void finalize();

    // Routes one event; 0 for every event. Callers pass no idle state and
    // false, which are not read.
    virtual int32_t Dispatch(EventRecord& event, IdleStateParams* idle = nullptr, bool flag = false);

private:
    static MainDispatcher* sInstance;
};

// Operating-system event messages: the top byte selects the kind.
constexpr uint32_t kTabletOSMessage = 0xFAu;
constexpr uint32_t kSuspendResumeMessage = 1u;
constexpr uint32_t kResumeFlag = 1u;
constexpr uint32_t kConvertClipboardFlag = 2u;

// The alert of a disk error of the tile store.
constexpr short kDiskErrorAlert = 75;

// Delivers every pending tablet proximity change.
void processTabletEvents();

} // namespace Zantiq::Orvella::App
