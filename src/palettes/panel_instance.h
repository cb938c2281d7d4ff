// The one instance of a panel class: made on the main thread on the first
// call of Instance() and destroyed by Finalize() at shut-down. A panel derives
// from PanelInstance<itself> and befriends it so its constructor stays private.
#pragma once

#include "platform/core/main_thread.h"

namespace Zantiq::Orvella::Palettes {

template <class Panel> class PanelInstance {
public:
    // The panel, made (its sources filed by name) on the first call.
    static Panel* Instance() {
        ORVELLA_ASSERT_MAIN_THREAD();
        if (!spInstance) spInstance = new Panel();
        return spInstance;
    }

    // Destroys the panel when there is one.
    static void Finalize() {
        ORVELLA_ASSERT_MAIN_THREAD();
        delete spInstance;
        spInstance = nullptr;
    }

private:
    static inline Panel* spInstance = nullptr;
};

} // namespace Zantiq::Orvella::Palettes
