#include "app/qt/on_screen_parts.h"

namespace Zantiq::Orvella::App {

void RegisterOnScreenParts() {
    // The framework installs its entry points here (UXBridge::SetEntryPoints),
    // and the document windows register their event targets and file opener
    // (missing_services.h) in place of the headless ones.
}

} // namespace Zantiq::Orvella::App
