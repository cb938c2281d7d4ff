// The brush dynamic property panels: which of the 41 brush control panels
// apply to the current brush, the media selectors' five switches, and the
// object that keeps the panels' palette in step with the brush and with its
// persistent on/off switch "toggle-brush-dynamic-properties".
#pragma once

#include "brushdef/brushdef_forward.h"
#include "databinding/data_source.h"
#include "platform/core/registered.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Zantiq::Orvella::BrushParams {

// The panels; the numbering orders every panel list.
enum BDPanelId : uint8_t {
    kBDPDabProfile = 0, kBDPSize, kBDPSpacing, kBDPAngle, kBDPParticlesGeneral, kBDPParticlesThinLines,
    kBDPDynamicStamp, kBDPRake, kBDPMulti, kBDPComputedCircular, kBDPBristle, kBDPFeature, kBDPHardMedia,
    kBDPRealBristle, kBDPAirbrush, kBDPOpacity, kBDPGrain, kBDPStrokeAttributes, kBDPParticlesFlow,
    kBDPParticlesGravity, kBDPParticlesSpring, kBDPImageHose, kBDPImpasto, kBDPWell, kBDPArtistsOils,
    kBDPLBMWatercolor, kBDPLBMLiquidOil, kBDPWater, kBDPDigitalWatercolor, kBDPLiquidInk, kBDPMediaSelectors,
    kBDPColorExpression, kBDPColorVariability, kBDPRandom, kBDPDabPreview, kBDPStrokePreview, kBDPGeneral,
    kBDPBrushCalibration, kBDPMouse, kBDPDamping, kBDPCloning,
};
inline constexpr int kBDPanelCount = 41;

// A panel's usage rule: whether the panel applies to the brush.
using BDPanelRule = bool (*)(const BrushDef::BrushDefinition&);

// One entry of the panel table.
struct BDPanel_Data {
    BDPanelId panelId;
    std::string panelGuid;
    BDPanelRule panelHandler;

    // The rule and guid of the panel (General's for an id the table lacks).
    static BDPanelRule handler(BDPanelId id);
    static std::string guid(BDPanelId id);
    // Recomputes the five selector switches from the brush, then whether any is on.
    static void updateMediaSelectors(const BrushDef::BrushDefinition& b);
    static bool usesMediaSelectors(const BrushDef::BrushDefinition& b);
};

// The table in its stored order (General first).
const std::vector<BDPanel_Data>& bdp_table();

// The media selectors panel's switches, by data-source name.
inline constexpr const char* kMediaSelectorSources[] = {"flowmap-selector-enabled", "gradient-selector-enabled",
                                                       "nozzle-selector-enabled", "paper-selector-enabled",
                                                       "pattern-selector-enabled"};

// The user interface's palette of brush control panels: which panels show,
// the palette that holds them, and the source its close button sets false.
// Headless: no panel shows and there is no palette.
class IBrushPanelPalette {
public:
    virtual ~IBrushPanelPalette() = default;
    virtual bool isPanelVisible(const std::string& /*guid*/) { return false; }
    virtual void showHidePanels(const std::vector<std::string>& /*guids*/, bool /*show*/, bool, bool, bool) {}
    virtual void setPanelPaletteVisible(const std::string& /*guid*/, bool /*visible*/) {}
    virtual DataBinding::IDataSource* findPanelPaletteSource(const std::string& /*guid*/) { return nullptr; }
};
using BrushPanelPalette = Registered<IBrushPanelPalette>;

// Whether the current tool paints with a substitute brush (eraser, dodge,
// burn, rubber stamp); the tools register the answer. Headless: no.
class IBrushPanelTools {
public:
    virtual ~IBrushPanelTools() = default;
    virtual bool currentToolSubstitutesBrush() { return false; }
};
using BrushPanelTools = Registered<IBrushPanelTools>;

class BrushDynamicProperties {
public:
    // The one object, made on first use.
    static BrushDynamicProperties* getInstance();
    ~BrushDynamicProperties();

    // Start-up and every layout switch: takes the switch from the palette
    // and shows the current brush's panels when it is on.
    void initialize();
    // Recomputes the panel set of the current brush and applies it.
    void updateBDP(bool force);
    void toggleBDPVisibility();
    // Whether the panels' palette is open (the toggle command's check).
    bool getBDPVisible();

    void onBDPClick();
    void onBDPCloseButtonClick();
    void bindToBDPCloseButton();
    void toggleBDPanels();
    void updateBDPanels();
    void getCurrentBDPanelGuids();
    void getNewBDPanelGuids();
    void getHideBDPanels();
    void getShowBDPanels();
    void getHideShowBDPanels();
    void initBDPanels();
    void initBDPGuidsAndHandlers();

    bool switchedOn() const { return bdpVisible.getValue(); }
    const std::vector<std::string>& currentGuids() const { return currentBDPanelGuids; }
    const std::vector<std::string>& newGuids() const { return newBDPanelGuids; }
    bool selector(int which) const { return selectors[size_t(which)]->getValue(); }
    bool wasInitialized() const { return initialized; }

private:
    friend struct BDPanel_Data;
    class Listener;
    BrushDynamicProperties();
    // The palette's open state (false without a palette).
    bool paletteOpen();
    // Stores the palette's state in the switch, telling everybody but the
    // switch's own handler.
    void followPalette();

    bool bdPanelsInitialized = false;
    bool initialized = false;
    std::unique_ptr<Listener> bdpClickBinding;
    DataBinding::DataSource<bool> bdpVisible{"toggle-brush-dynamic-properties", false, true};
    std::unique_ptr<Listener> bdpCloseButtonBinding;
    std::vector<std::string> currentBDPanelGuids, newBDPanelGuids, hideBDPanels, showBDPanels;
    std::vector<std::pair<std::string, BDPanelRule>> bdpGuidsAndHandlers;
    std::vector<std::unique_ptr<DataBinding::DataSource<bool>>> selectors;
};

} // namespace Zantiq::Orvella::BrushParams
