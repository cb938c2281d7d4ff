#include "brushpanels/alpha_wells_ui.h"

namespace Zantiq::Orvella {

AlphaWellsUI& AlphaWellsUI::instance() {
    static AlphaWellsUI panel;
    return panel;
}

void AlphaWellsUI::Update() {}
void AlphaWellsUI::EnableDisableUI() {}

} // namespace Zantiq::Orvella
