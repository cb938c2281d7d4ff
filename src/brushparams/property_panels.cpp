// The panel table with each panel's usage rule, the media selector switches,
// and the update that shows the current brush's panels and hides the others
// through the user interface's palette, asking it only when the set changed.
#include "brushparams/property_panels.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brushdef/brush_definition.h"
#include "platform/core/main_thread.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace Zantiq::Orvella::BrushParams {

namespace {

// Decides which property panels suit the current brush and keeps the palette in step. Each table
// entry pairs a panel with a rule on the brush definition; updateBDP runs the rules, compares the
// resulting guids with those on show and asks the palette to change only the difference. The media
// selector switches are refreshed as a side effect of one of those rules. Visibility is a bound
// value: changing it triggers the click listener, which opens or closes panels, while a second
// listener follows the palette's own open state. initialize must run before updateBDP has any
// effect.
bool PanelValueIn(long v, std::initializer_list<long> set) { return std::find(set.begin(), set.end(), v) != set.end(); }
bool SpeckleDab(const BrushDef::BrushDefinition& b) { return PanelValueIn(b.dab_type, {48, 49, 50, 52}); }
// Dab types for which the stroke method (pen_type) is consulted by the colour, watercolor and
// liquid oil rules. Everything below 6 counts, plus the four speckle types.
bool MethodDrivenDab(const BrushDef::BrushDefinition& b) { return b.dab_type < 6 || SpeckleDab(b); }
bool NotHose(const BrushDef::BrushDefinition& b) { return b.stroke_type != 3; }

bool RuleDabProfile(const BrushDef::BrushDefinition& b) {
    return NotHose(b) && (PanelValueIn(b.dab_type, {0, 6, 13, 14, 15, 16, 18, 24, 30, 34}) || b.is_deformable_brush() ||
                          PanelValueIn(b.dab_type, {36, 37, 40, 41, 44, 45, 48, 49}));
}
bool RuleAlways(const BrushDef::BrushDefinition&) { return true; }
bool RuleNever(const BrushDef::BrushDefinition&) { return false; }
// A stroke of type 3 shows the angle panel whatever its dab type.
bool RuleAngle(const BrushDef::BrushDefinition& b) { return b.uses_angle_variance() || b.uses_head_rotation() || !NotHose(b); }
// These twelve types are exactly the flow, gravity and spring types together, so a particle brush
// shows this panel and one of those three. Dab type 45, for example, shows General, ThinLines and
// Flow. A new particle type has to be added to each list that applies.
bool RuleParticlesGeneral(const BrushDef::BrushDefinition& b) {
    return PanelValueIn(b.dab_type, {36, 37, 38, 40, 41, 42, 44, 45, 46, 48, 49, 50});
}
bool RuleParticlesThinLines(const BrushDef::BrushDefinition& b) { return PanelValueIn(b.dab_type, {36, 37, 38, 44, 45, 46}); }
bool RuleDynamicStamp(const BrushDef::BrushDefinition& b) { return b.is_dynamic_stamp_brush(); }
bool RuleRake(const BrushDef::BrushDefinition& b) { return b.stroke_type == 2; }
bool RuleMulti(const BrushDef::BrushDefinition& b) { return b.stroke_type == 1; }
bool RuleComputedCircular(const BrushDef::BrushDefinition& b) { return b.dab_type == 1 && NotHose(b); }
bool RuleBristle(const BrushDef::BrushDefinition& b) { return b.dab_type == 3 && NotHose(b); }
bool RuleFeature(const BrushDef::BrushDefinition& b) { return b.uses_feature_size(); }
bool RuleHardMedia(const BrushDef::BrushDefinition& b) { return b.uses_hard_media() && b.uses_squeeze(); }
bool RuleRealBristle(const BrushDef::BrushDefinition& b) { return b.is_deformable_brush(); }
bool RuleAirbrush(const BrushDef::BrushDefinition& b) { return b.uses_airbrush_controls(); }
bool RuleOpacity(const BrushDef::BrushDefinition& b) { return !b.is_liquid_ink_brush(); }
bool RuleGrain(const BrushDef::BrushDefinition& b) { return b.uses_grain(); }
bool RuleStrokeAttributes(const BrushDef::BrushDefinition& b) { return b.use_stroke_attributes != 0 && b.uses_stroke_attributes(); }
bool RuleParticlesFlow(const BrushDef::BrushDefinition& b) { return PanelValueIn(b.dab_type, {37, 41, 45, 49}); }
bool RuleParticlesGravity(const BrushDef::BrushDefinition& b) { return PanelValueIn(b.dab_type, {36, 40, 44, 48}); }
bool RuleParticlesSpring(const BrushDef::BrushDefinition& b) { return PanelValueIn(b.dab_type, {38, 42, 46, 50}); }
bool RuleImageHose(const BrushDef::BrushDefinition& b) { return !NotHose(b); }
// A depth-only brush qualifies even with stroke type 3; one with colour and depth does not.
bool RuleImpasto(const BrushDef::BrushDefinition& b) {
    return b.is_impasto_depth_only() || (b.is_impasto_color_and_depth() && NotHose(b));
}
// The colour of a method-driven dab of methods 23 and 42 is not expressed.
bool ColourUnexpressed(const BrushDef::BrushDefinition& b) { return MethodDrivenDab(b) && PanelValueIn(b.pen_type, {23, 42}); }
// Resaturation alone is not enough: the brush must also lay down a colour that can be expressed,
// which rules out depth-only brushes and the two unexpressed methods.
bool RuleWell(const BrushDef::BrushDefinition& b) {
    return b.uses_resat() && b.uses_color_expression() && !b.is_impasto_depth_only() && !ColourUnexpressed(b);
}
bool RuleArtistsOils(const BrushDef::BrushDefinition& b) { return b.is_digital_oil_brush(); }
bool RuleLBMWatercolor(const BrushDef::BrushDefinition& b) {
    return b.pen_type >= 25 && b.pen_type <= 29 &&
           (MethodDrivenDab(b) || PanelValueIn(b.dab_type, {26, 27, 28, 29, 44, 45, 46}));
}
bool RuleLBMLiquidOil(const BrushDef::BrushDefinition& b) { return MethodDrivenDab(b) && b.pen_type == 30; }
bool RuleWater(const BrushDef::BrushDefinition& b) { return b.is_v7_water_color_brush(); }
bool RuleDigitalWatercolor(const BrushDef::BrushDefinition& b) { return PanelValueIn(b.pen_type, {41, 42, 43}) && NotHose(b); }
bool RuleLiquidInk(const BrushDef::BrushDefinition& b) { return b.is_liquid_ink_brush(); }
// Not a pure test: asking it also updates the selector switches for the brush passed in.
bool RuleMediaSelectors(const BrushDef::BrushDefinition& b) { return BDPanel_Data::usesMediaSelectors(b); }
bool RuleColorExpression(const BrushDef::BrushDefinition& b) { return b.uses_color_expression() && !ColourUnexpressed(b); }
bool RuleColorVariability(const BrushDef::BrushDefinition& b) { return b.dab_type != 34 && RuleColorExpression(b); }
bool RuleRandom(const BrushDef::BrushDefinition& b) { return b.uses_jitter(); }

// The name becomes part of the panel's guid, "Size" giving "BDPanel|Size", so renaming an entry
// changes the key the palette is asked for.
BDPanel_Data Entry(BDPanelId id, const char* name, BDPanelRule rule) {
    return {id, std::string("BDPanel|") + name, rule};
}

// The plug-in method whose grain enables the paper selector.
constexpr unsigned char kGrainPluginIdentifier[] = "\x17XQZ WQK Add Grain Brush";

// Three independent reasons enable the selector: a grain-using method, one of the dab types 26 to
// 30, or impasto with drawing type 3. For methods from 100 up, the first reason holds only for the
// one named plug-in.
bool PaperSelectorOn(const BrushDef::BrushDefinition& b) {
    const bool plugin = b.pen_type >= 100;
    // The identifier starts with its length. That byte is 23 here, so 24 bytes are compared: the
    // length and the text, without the literal's closing zero.
    const bool grainPlugin = std::memcmp(b.identifier, kGrainPluginIdentifier, size_t(kGrainPluginIdentifier[0]) + 1) == 0;
    if (b.uses_grain() && NotHose(b) && !PanelValueIn(b.pen_type, {10, 17, 18, 32}) && (!plugin || grainPlugin))
        return true;
    if (PanelValueIn(b.dab_type, {26, 27, 28, 29, 30})) return true;
    return (b.is_impasto_depth_only() || b.is_impasto_color_and_depth()) && NotHose(b) && b.z_drawing_type == 3;
}

} // namespace

// Built once, on the first call, so the returned reference stays valid. General's rule is
// RuleNever, so an id that falls back to it never asks for a panel.
const std::vector<BDPanel_Data>& bdp_table() {
    // Stored in this order; the first entry (General) stands in for an id
    // the table lacks.
    static const std::vector<BDPanel_Data> table = {
        Entry(kBDPGeneral, "General", RuleNever),
        Entry(kBDPStrokeAttributes, "StrokeAttributes", RuleStrokeAttributes),
        Entry(kBDPOpacity, "Opacity", RuleOpacity),
        Entry(kBDPGrain, "Grain", RuleGrain),
        Entry(kBDPDabPreview, "DabPreview", RuleAlways),
        Entry(kBDPStrokePreview, "StrokePreview", RuleAlways),
        Entry(kBDPDabProfile, "DabProfile", RuleDabProfile),
        Entry(kBDPSize, "Size", RuleAlways),
        Entry(kBDPFeature, "Feature", RuleFeature),
        Entry(kBDPSpacing, "Spacing", RuleAlways),
        Entry(kBDPDamping, "Damping", RuleNever),
        Entry(kBDPAngle, "Angle", RuleAngle),
        Entry(kBDPBristle, "Bristle", RuleBristle),
        Entry(kBDPComputedCircular, "ComputedCircular", RuleComputedCircular),
        Entry(kBDPWell, "Well", RuleWell),
        Entry(kBDPRake, "Rake", RuleRake),
        Entry(kBDPMulti, "Multi", RuleMulti),
        Entry(kBDPMouse, "Mouse", RuleNever),
        Entry(kBDPCloning, "Cloning", RuleNever),
        Entry(kBDPImpasto, "Impasto", RuleImpasto),
        Entry(kBDPImageHose, "ImageHose", RuleImageHose),
        Entry(kBDPAirbrush, "Airbrush", RuleAirbrush),
        Entry(kBDPWater, "Water", RuleWater),
        Entry(kBDPLiquidInk, "Liquid Ink", RuleLiquidInk),
        Entry(kBDPDigitalWatercolor, "DigitalWatercolor", RuleDigitalWatercolor),
        Entry(kBDPArtistsOils, "ArtistsOils", RuleArtistsOils),
        Entry(kBDPLBMWatercolor, "LBMWatercolor", RuleLBMWatercolor),
        Entry(kBDPLBMLiquidOil, "LBMLiquidOil", RuleLBMLiquidOil),
        Entry(kBDPRandom, "Random", RuleRandom),
        Entry(kBDPRealBristle, "RealBristle", RuleRealBristle),
        Entry(kBDPHardMedia, "HardMedia", RuleHardMedia),
        Entry(kBDPColorVariability, "Color Variability", RuleColorVariability),
        Entry(kBDPColorExpression, "Color Expression", RuleColorExpression),
        Entry(kBDPBrushCalibration, "BrushCalibration", RuleNever),
        Entry(kBDPMediaSelectors, "MediaSelectors", RuleMediaSelectors),
        Entry(kBDPParticlesGeneral, "ParticlesGeneral", RuleParticlesGeneral),
        Entry(kBDPParticlesThinLines, "ParticlesThinLines", RuleParticlesThinLines),
        Entry(kBDPParticlesFlow, "ParticlesFlow", RuleParticlesFlow),
        Entry(kBDPParticlesGravity, "ParticlesGravity", RuleParticlesGravity),
        Entry(kBDPParticlesSpring, "ParticlesSpring", RuleParticlesSpring),
        Entry(kBDPDynamicStamp, "DynamicStamp", RuleDynamicStamp),
    };
    return table;
}

BDPanelRule BDPanel_Data::handler(BDPanelId id) {
    for (const BDPanel_Data& d : bdp_table())
        if (d.panelId == id) return d.panelHandler;
    return bdp_table().front().panelHandler;
}

std::string BDPanel_Data::guid(BDPanelId id) {
    for (const BDPanel_Data& d : bdp_table())
        if (d.panelId == id) return d.panelGuid;
    return bdp_table().front().panelGuid;
}

// The values are matched to the switches by position, in the order of kMediaSelectorSources. A
// source added there needs its value at the same place in this array.
void BDPanel_Data::updateMediaSelectors(const BrushDef::BrushDefinition& b) {
    const bool values[] = {
        b.use_flowmap_as_source != 0 && b.pen_type != 28 && b.pen_type != 29 &&
            (RuleLBMWatercolor(b) || RuleLBMLiquidOil(b)),
        PanelValueIn(b.dab_type, {15, 16, 18}) && (b.brush_source == 1 || b.brush_source == 2),
        b.stroke_type == 3,
        PaperSelectorOn(b),
        PanelValueIn(b.dab_type, {16, 18}) && PanelValueIn(b.brush_source, {3, 4, 5}),
    };
    auto& switches = BrushDynamicProperties::getInstance()->selectors;
    // setValue tells the listeners only of a change.
    for (size_t i = 0; i < switches.size(); ++i) switches[i]->setValue(values[i], nullptr);
}

// The switches are set first and then read back, so the answer always belongs to `b` and not to
// the brush tested before.
bool BDPanel_Data::usesMediaSelectors(const BrushDef::BrushDefinition& b) {
    updateMediaSelectors(b);
    const auto& switches = BrushDynamicProperties::getInstance()->selectors;
    return std::any_of(switches.begin(), switches.end(), [](const auto& s) { return s->getValue(); });
}

// A change handler bound to one member of the object.
class BrushDynamicProperties::Listener final : public DataBinding::IDataListener {
public:
    // The member pointer lets one class serve both the click and the close button.
    Listener(BrushDynamicProperties& owner, void (BrushDynamicProperties::*member)()) : owner(owner), member(member) {}
    void onSourceChanged(const DataBinding::IDataSource*) override { (owner.*member)(); }

private:
    // A plain reference is enough because the owner holds its listeners and so outlives them.
    BrushDynamicProperties& owner;
    void (BrushDynamicProperties::*member)();
};

// The instance is shared without locking, which is why access is confined to the main thread.
BrushDynamicProperties* BrushDynamicProperties::getInstance() {
    ORVELLA_ASSERT_MAIN_THREAD();
    static BrushDynamicProperties instance;
    return &instance;
}

BrushDynamicProperties::BrushDynamicProperties()
    : bdpClickBinding(std::make_unique<Listener>(*this, &BrushDynamicProperties::onBDPClick)),
      bdpCloseButtonBinding(std::make_unique<Listener>(*this, &BrushDynamicProperties::onBDPCloseButtonClick)) {
    // Creation order fixes each switch's index, which updateMediaSelectors relies on. All start
    // off.
    for (const char* name : kMediaSelectorSources)
        selectors.push_back(std::make_unique<DataBinding::DataSource<bool>>(name, false, false));
    // From here on, a change of bdpVisible leads to onBDPClick.
    bdpVisible.registerForChangeNotifications(bdpClickBinding.get(), false);
}

// The listeners leave every source that lists them as they go.
BrushDynamicProperties::~BrushDynamicProperties() = default;

// The first panel on show stands for the whole palette. With no panel listed, no source found or a
// source that is not a bool, the palette counts as closed.
bool BrushDynamicProperties::paletteOpen() {
    if (currentBDPanelGuids.empty()) return false;
    const auto* open = dynamic_cast<const DataBinding::TypedDataSource<bool>*>(
        BrushPanelPalette::get().findPanelPaletteSource(currentBDPanelGuids.front()));
    return open != nullptr && open->getValue();
}

// Brings bdpVisible in line with the real palette and writes it only when the two differ.
void BrushDynamicProperties::followPalette() {
    const bool open = paletteOpen();
    if (bdpVisible.getValue() != open) bdpVisible.setValue(open, bdpClickBinding.get());
}

bool BrushDynamicProperties::getBDPVisible() { return paletteOpen(); }

// Entries follow the order of the ids, not that of the table. The guid lists built from them
// inherit this order, so it decides which panel is first and stands for the palette.
void BrushDynamicProperties::initBDPGuidsAndHandlers() {
    bdpGuidsAndHandlers.clear();
    for (int id = 0; id < kBDPanelCount; ++id)
        bdpGuidsAndHandlers.emplace_back(BDPanel_Data::guid(BDPanelId(id)), BDPanel_Data::handler(BDPanelId(id)));
}

// Passes every panel through one show and one hide, ending with all of them hidden. The flag keeps
// updateBDP from repeating this until initialize clears it.
void BrushDynamicProperties::initBDPanels() {
    initBDPGuidsAndHandlers();
    std::vector<std::string> all;
    for (const auto& [guid, rule] : bdpGuidsAndHandlers) all.push_back(guid);
    IBrushPanelPalette& palette = BrushPanelPalette::get();
    palette.showHidePanels(all, true, false, false, false);
    palette.showHidePanels(all, false, false, false, false);
    bdPanelsInitialized = true;
}

// Runs every rule against the chosen brush, which also refreshes the media selector switches
// through their rule.
void BrushDynamicProperties::getNewBDPanelGuids() {
    newBDPanelGuids.clear();
    const BrushDef::BrushDefinition& brush = Brush::ChosenBrush::get().definition();
    for (const auto& [guid, rule] : bdpGuidsAndHandlers)
        if (rule(brush)) newBDPanelGuids.push_back(guid);
}

// Asks the palette which panels are visible instead of relying on the list kept by earlier
// updates.
void BrushDynamicProperties::getCurrentBDPanelGuids() {
    currentBDPanelGuids.clear();
    for (const auto& [guid, rule] : bdpGuidsAndHandlers)
        if (BrushPanelPalette::get().isPanelVisible(guid)) currentBDPanelGuids.push_back(guid);
}

namespace {
// Every guid of `from` that `other` does not hold, in the order of `from`.
void GuidsMissingFrom(const std::vector<std::string>& from, const std::vector<std::string>& other,
                      std::vector<std::string>& out) {
    // The output vectors are members reused by each update, so old entries must go first.
    out.clear();
    for (const std::string& g : from)
        if (std::find(other.begin(), other.end(), g) == other.end()) out.push_back(g);
}
} // namespace

// With Size and Grain on show and Size and Opacity wanted, this yields Grain to hide and the next
// method yields Opacity to show; Size is left alone.
void BrushDynamicProperties::getHideBDPanels() { GuidsMissingFrom(currentBDPanelGuids, newBDPanelGuids, hideBDPanels); }
void BrushDynamicProperties::getShowBDPanels() { GuidsMissingFrom(newBDPanelGuids, currentBDPanelGuids, showBDPanels); }

void BrushDynamicProperties::getHideShowBDPanels() {
    getHideBDPanels();
    getShowBDPanels();
}

// Expects newBDPanelGuids to be freshly filled and currentBDPanelGuids to still describe the old
// layout; the caller copies the new list over only afterwards.
void BrushDynamicProperties::updateBDPanels() {
    getHideShowBDPanels();
    IBrushPanelPalette& palette = BrushPanelPalette::get();
    palette.showHidePanels(showBDPanels, true, false, false, true);
    palette.showHidePanels(hideBDPanels, false, false, true, true);
    // Opening the palette needs a panel to address it by, so nothing is asked when no panel was
    // added.
    if (bdpVisible.getValue() && !showBDPanels.empty()) palette.setPanelPaletteVisible(showBDPanels.front(), true);
}

// `force` lets an update start from an empty list. Without it, a brush change while no panels are
// listed does nothing, so panels do not appear uninvited.
void BrushDynamicProperties::updateBDP(bool force) {
    if (BrushPanelTools::get().currentToolSubstitutesBrush()) return;
    if (currentBDPanelGuids.empty() && !force) return;
    if (!initialized) return;
    if (!bdPanelsInitialized) initBDPanels();
    getNewBDPanelGuids();
    // The comparison depends on order, which works because both lists come from the same
    // id-ordered entries.
    if (newBDPanelGuids == currentBDPanelGuids) return;
    if (bdpVisible.getValue()) {
        updateBDPanels();
        currentBDPanelGuids = newBDPanelGuids;
    } else {
        // While closed, the outdated panels are hidden and forgotten instead of replaced. The
        // empty list makes the next click take the forced update, which builds the layout for the
        // brush of that moment.
        BrushPanelPalette::get().showHidePanels(currentBDPanelGuids, false, false, true, true);
        currentBDPanelGuids.clear();
    }
}

// Only flips the value; the click listener registered in the constructor does the actual work.
void BrushDynamicProperties::toggleBDPVisibility() { bdpVisible.setValue(!bdpVisible.getValue(), nullptr); }

// With panels already listed, only the palette is opened or closed. An empty list means there is
// no panel to address it by, so a full update has to supply one.
void BrushDynamicProperties::toggleBDPanels() {
    if (currentBDPanelGuids.empty())
        updateBDP(true);
    else
        BrushPanelPalette::get().setPanelPaletteVisible(currentBDPanelGuids.front(), bdpVisible.getValue());
}

void BrushDynamicProperties::onBDPClick() {
    toggleBDPanels();
    // Rebinding comes after the toggle, because an update may have changed which panel is first
    // and therefore whose source to watch.
    bindToBDPCloseButton();
}

void BrushDynamicProperties::bindToBDPCloseButton() {
    if (currentBDPanelGuids.empty()) return;
    DataBinding::IDataSource* source = BrushPanelPalette::get().findPanelPaletteSource(currentBDPanelGuids.front());
    // The cast also yields null for a null source, so this one test covers both a missing source
    // and one of another type.
    if (dynamic_cast<DataBinding::TypedDataSource<bool>*>(source) == nullptr) return;
    // Never listening twice, nor to the palette source of an earlier layout.
    if (DataBinding::IDataSource* before = bdpCloseButtonBinding->getDataSource())
        before->unregisterForChangeNotifications(bdpCloseButtonBinding.get());
    source->unregisterForChangeNotifications(bdpCloseButtonBinding.get());
    source->registerForChangeNotifications(bdpCloseButtonBinding.get(), false);
}

void BrushDynamicProperties::onBDPCloseButtonClick() {
    // Without this guard, an empty list would read as a closed palette and switch bdpVisible off.
    if (currentBDPanelGuids.empty()) return;
    followPalette();
}

// Can be called again to rebuild the panels: clearing bdPanelsInitialized makes the next update
// set them all up anew.
void BrushDynamicProperties::initialize() {
    initialized = true;
    bdPanelsInitialized = false;
    if (!currentBDPanelGuids.empty()) {
        // Must come before the list is cleared, since the palette's state is looked up through its
        // first entry.
        followPalette();
        currentBDPanelGuids.clear();
    }
    // The list is empty by now, so the update goes ahead only when the panels are meant to be
    // visible.
    updateBDP(bdpVisible.getValue());
    bindToBDPCloseButton();
}

} // namespace Zantiq::Orvella::BrushParams
