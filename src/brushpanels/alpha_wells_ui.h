// The alpha wells panel: the current variant's use alpha wells and use alpha
// dryout switches as named data sources, whether the variant's dab type and
// method allow them, and the well settings presets.
#pragma once

namespace Zantiq::Orvella {

class AlphaWellsUI {
public:
    static AlphaWellsUI& instance();
    AlphaWellsUI(const AlphaWellsUI&) = delete;
    AlphaWellsUI& operator=(const AlphaWellsUI&) = delete;

    // Shows the current variant's two switches; nothing is recorded.
    void Update();
    // Recomputes whether the current variant can use alpha wells and dryout.
    void EnableDisableUI();

private:
    AlphaWellsUI() = default;
};

} // namespace Zantiq::Orvella
