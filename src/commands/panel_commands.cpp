// The panel items of the Window menu run by name: the framework that owns the
// panels toggles the one the item names.
#include "commands/panel_commands.h"

#include "databinding/data_source.h"

void CMDTogglePanel(const CMDParams& params) {
    // The panels are the framework's own items: it runs them by key, as the
    // window's menu does.
    (void)Zantiq::Orvella::Commands::CommandHost().RunUnknownItem(params.guid, params.context);
}

// Made with the first use and kept to the end of the process.
Zantiq::Orvella::DataBinding::DataSource<bool>& centered_temporal_palette() {
    static auto* const source = new Zantiq::Orvella::DataBinding::DataSource<bool>("centered-temporal-palette", false,
                                                                                  false);
    return *source;
}

void CMDToggleTemporalColorWheel(const CMDParams& params) {
    auto& centred = centered_temporal_palette();
    if (centred.getValue()) centred.setValue(false, nullptr);
    (void)Zantiq::Orvella::Commands::CommandHost().RunUnknownItem(params.guid, params.context);
}

void CMDToggleCenteredTemporalColorWheel(const CMDParams& params) {
    auto& centred = centered_temporal_palette();
    if (!centred.getValue()) centred.setValue(true, nullptr);
    (void)Zantiq::Orvella::Commands::CommandHost().RunUnknownItem(params.guid, params.context);
}
