// The dialog of a lens layer that edits the settings copy its plug-in gave:
// the layer it previews on, the copy, and what OK and Cancel leave in the copy.
#pragma once

#include <cstring>

#include "effects/floater_dialog.h"

namespace Zantiq::Orvella::App {

class LensBlockDialog : public Effects::FloaterBasedDialog {
public:
    // The layer previewed on and the settings copy the previews and OK write.
    void setTarget(void* target, char** copy) {
        layer = target;
        settings = copy;
    }
    // The copy goes back to what the layer holds (the plug-in renders the
    // stored block again); nothing previews any more.
    void onCancel() override {
        if (settings != nullptr && *settings != nullptr && original.size() == working.size())
            std::memcpy(*settings, original.data(), original.size());
        executeEnabled = false;
    }

protected:
    // The working copy into the plug-in's copy, when there is one.
    void writeWorking() {
        if (settings != nullptr && *settings != nullptr) std::memcpy(*settings, working.data(), working.size());
    }

    void* layer = nullptr;
    char** settings = nullptr;
};

} // namespace Zantiq::Orvella::App
