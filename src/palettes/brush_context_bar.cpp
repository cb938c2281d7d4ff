// The brush context refresh.
#include "palettes/brush_context_bar.h"

#include <map>
#include <memory>

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brushdef/brush_definition.h"
#include "brushlib/brush_methods.h"
#include "brushlib/brush_pictures.h"
#include "brushparams/property_panels.h"
#include "palettes/brush_hints.h"
#include "tools/brush_substitution.h"
#include "tools/tool_selector.h"

namespace Zantiq::Orvella::Palettes {

namespace {

// Goes in front of the bare layout name, and PlaceBrushBarSection adds ".xml" after it: "jitter"
// becomes "PropertyBars/Brushes/jitter.xml".
constexpr const char* kBrushBarFolder = "PropertyBars/Brushes/";

// Dab types whose grain section stays empty (the particle dabs).
bool BrushBarNoGrainDab(int32_t d) {
    // The gaps at 39, 43 and 47 are deliberate: these are the same four triples that
    // resolveBrushUI turns into particle layouts, so a change to one list belongs in the other
    // too.
    return (d >= 36 && d <= 38) || (d >= 40 && d <= 42) || (d >= 44 && d <= 46) || (d >= 48 && d <= 50);
}

// Settles method category 5 for dab types 0, 2, 3 and 4, where the pen type picks the layout; a
// pen type outside 25 to 30 falls back to "jitter".
std::string BrushWetRule(int16_t pen) {
    if (pen == 30) return "real_oil";
    if (pen >= 25 && pen <= 29) return "real_watercolor";
    return "jitter";
}

// The sections, by name, each a text source the bar's slot shows.
std::map<std::string, std::unique_ptr<DataBinding::DataSource<std::string>>>& BrushBarSectionSources() {
    static std::map<std::string, std::unique_ptr<DataBinding::DataSource<std::string>>> sections;
    return sections;
}

void PlaceBrushBarSection(const std::string& section, const std::string& layout) {
    auto& sections = BrushBarSectionSources();
    // Indexing inserts a null pointer for a new section name, which is how the next line
    // recognises a first placement. Later placements set a new value on the same source instead of
    // replacing it.
    auto& source = sections[section];
    if (!source) source = std::make_unique<DataBinding::DataSource<std::string>>(section, std::string(), false);
    source->setValue(std::string(kBrushBarFolder) + layout + ".xml", nullptr);
}

} // namespace

DataBinding::DataSource<bool>& BrushPopupDivider() {
    static DataBinding::DataSource<bool> dynamicBrushPopupShowDivider("dynamicbrushpopup-show-divider", true, false);
    return dynamicBrushPopupShowDivider;
}

std::string BrushBarSectionLayout(const std::string& section) {
    const auto& sections = BrushBarSectionSources();
    // Looks up with find because indexing would insert a null source, which getValue would then be
    // called through. The name is the full one, such as "cs_brush_grain".
    const auto found = sections.find(section);
    return found == sections.end() ? std::string() : found->second->getValue();
}

BrushContext CurrentBrushContext() {
    BrushContext c;
    c.tool = Tools::g_Tool().number();
    c.brush = &Brush::ChosenBrush::get().definition();
    Tools::BrushSubstitution* substitution = Tools::BrushSubstitution::instance();
    c.substituted = substitution->hasSubstitution();
    c.inEffect = substitution->getCurrentBrush();
    // Without a substitute the chosen brush is in effect. ChooseBrushBarSections dereferences this
    // pointer unchecked, so it must not stay null.
    if (c.inEffect == nullptr) c.inEffect = c.brush;
    c.methodsCategory = BrushLib::get_methods_category();
    return c;
}

// The category matters just for dab types 0, 2, 3 and 4, and type 18 looks at the brush source
// instead. For example, dab type 0 in category 5 with pen type 27 gives "real_watercolor".
std::string resolveBrushUI(const BrushDef::BrushDefinition& b, int16_t category) {
    const int32_t d = b.dab_type;
    switch (d) {
    case 0:
    case 3:
    case 4:
        if (category == 0 || category == 1) return "resat_bleed_jitter";
        if (category == 2 || category == 3 || category == 4 || category == 8) return "jitter";
        if (category == 5) return BrushWetRule(b.pen_type);
        if (category == 6) return "digital_wet_category";
        return "empty";
    case 1: return "computed_circular";
    case 2:
        // Unlike types 0, 3 and 4, type 2 gets plain "jitter" in categories 0 and 1 as well.
        if ((category >= 0 && category <= 4) || category == 8) return "jitter";
        if (category == 5) return BrushWetRule(b.pen_type);
        if (category == 6) return "digital_wet_category";
        return "empty";
    case 8:
    case 9:
    case 10:
    case 11:
    case 52: return "resat_bleed_feature";
    case 13:
    case 24:
    case 30: return "airbrush";
    case 14:
    case 15:
    case 16: return "resat_bleed";
    case 18: return b.brush_source == 0 || b.brush_source == 5 ? "resat_bleed" : "empty";
    case 32:
    case 33: return "blend_camel_flat";
    case 34: return "digital_oil";
    default: break;
    }
    if (d >= 20 && d <= 23) return "liquid_ink";
    if (d >= 26 && d <= 29) return "feature";
    static const char* const kMotions[] = {"orbit", "flow", "spring"};
    // The range check keeps the index within the three motions. In the next family, type 41 gives
    // 41 - 40 = 1, hence "liquid_ink_particle_flow".
    if (d >= 36 && d <= 38) return std::string("particle_") + kMotions[d - 36];
    if (d >= 40 && d <= 42) return std::string("liquid_ink_particle_") + kMotions[d - 40];
    if (d >= 44 && d <= 46) return std::string("watercolor_particle_") + kMotions[d - 44];
    if (d >= 48 && d <= 50) return std::string("thick_particle_") + kMotions[d - 48];
    return "empty";
}

// Both brush pointers must be set. Grain and stroke follow the brush in effect, while the dynamic
// section follows the chosen brush even during a substitution.
BrushBarSections ChooseBrushBarSections(const BrushContext& c) {
    BrushBarSections s;
    s.toolWord = "brush";
    const BrushDef::BrushDefinition& inEffect = *c.inEffect;
    s.grain = "empty";
    if (inEffect.uses_grain() && !BrushBarNoGrainDab(inEffect.dab_type))
        s.grain = c.substituted ? "subst_grain" : "grain";
    // Any other tool number, including -1 for none, keeps the word "brush".
    switch (c.tool) {
    case 21: s.toolWord = "dodge"; break;
    case 22: s.toolWord = "burn"; break;
    case 26: s.toolWord = "cloner"; break;
    case 27: s.toolWord = "rubber_stamp"; break;
    case 28: s.toolWord = "eraser"; break;
    default: break;
    }
    s.dynamic = resolveBrushUI(*c.brush, c.methodsCategory);
    s.divider = s.dynamic != "empty";
    s.stroke = "empty";
    if (inEffect.use_stroke_attributes != 0 && inEffect.dab_type == 1) {
        s.stroke = "stroke_attributes";
        // Needed when a substitute of dab type 1 is in effect while the chosen brush's dynamic
        // layout is "empty".
        s.divider = true;
    }
    s.controls = "dynamic_controls";
    return s;
}

void UpdateBrushContextUI() {
    if (BrushLib::IsDoingStrokePreview()) return;
    // The property bar: the divider starts off and each section that shows
    // something turns it on again.
    DataBinding::DataSource<bool>& divider = BrushPopupDivider();
    divider.setValue(false, nullptr);
    const BrushBarSections s = ChooseBrushBarSections(CurrentBrushContext());
    // Tool 22 gives "cs_burn", so this refresh places "cs_burn_grain" and its siblings; sections
    // of other tools keep the layouts they last had.
    const std::string prefix = "cs_" + s.toolWord;
    // Grain leaves the divider alone; just the dynamic and stroke sections below can turn it on.
    PlaceBrushBarSection(prefix + "_grain", s.grain);
    if (s.dynamic != "empty") divider.setValue(true, nullptr);
    PlaceBrushBarSection(prefix + "_dynamic", s.dynamic);
    if (s.stroke != "empty") divider.setValue(true, nullptr);
    PlaceBrushBarSection(prefix + "_stroke_attributes", s.stroke);
    PlaceBrushBarSection(prefix + "_dynamic_controls", s.controls);
    BrushParams::BrushDynamicProperties::getInstance()->updateBDP(false);
    Palettes::UpdateBrushHints();
}

} // namespace Zantiq::Orvella::Palettes
