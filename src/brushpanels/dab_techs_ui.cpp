// The dab and stroke types panel's lists, their selectability rules, how a
// choice reaches the current variant and how choosing a variant shows it.
#include "brushpanels/dab_techs_ui.h"

#include "brushpanels/chained_panels.h"

#include "brush/engine/engine_context.h"
#include "brushdef/brush_definition.h"
#include "brushdef/brush_definition_neighbours.h"
#include "brushlib/brush_methods.h"
#include "brushlib/brush_pictures.h"
#include "brushpanels/alpha_wells_ui.h"
#include "brushpanels/particles_ui.h"
#include "brushpanels/stroke_attributes.h"
#include "brushparams/brush_definition_sources.h"
#include "brushparams/brush_interface_reset.h"
#include "brushparams/brush_parameters.h"
#include "brushparams/brush_setting_panels.h"
#include "commands/palette_dispatch.h"
#include "databinding/binding_services.h"
#include "platform/core/main_thread.h"

#include "brush/engine/chosen_brush.h"
#include <algorithm>
#include <initializer_list>

namespace Zantiq::Orvella::BrushPanels {

namespace {

using DataBinding::IEventArguments;
using DataBinding::IEventSender;
using DataBinding::IListDataSource;
using DataBinding::NoSelection;
using ShortList = DataBinding::ListDataSource<short>;

// The highest index each list accepts. The dab type, stroke type, source and method handlers
// compare a selection with these before casting it to int16_t, so the cast cannot change the
// value.
constexpr unsigned long kLastDabType = 52, kLastStrokeType = 3, kLastSource = 5, kLastCategory = 8;
// These number different lists: kRendered is a dab type, the two categories are method indexes and
// kPatternOpacity is a paint source. kWetCategory and kPatternOpacity are both 5 but are not
// interchangeable.
constexpr unsigned long kRendered = 18, kWetCategory = 5, kPluginCategory = 8, kPatternOpacity = 5;

// The sub-method lists, by category.
constexpr const char* kSubMethodListNames[BrushDabTechsUI::kSubMethodListCount] = {
    "brush-buildup-methods", "brush-cover-methods",      "brush-eraser-methods",
    "brush-drip-methods",    "brush-cloning-methods",    "brush-wet-methods",
    "brush-digitalwet-methods", "brush-marker-methods", "brush-plugin-methods",
};

bool OneOf(long value, std::initializer_list<long> values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// The dab type values that name no dab type.
bool UnusedDabType(unsigned long t) { return OneOf(long(t), {5, 7, 12, 17, 19, 25, 31, 35, 39, 43, 47, 51}); }

// Both ends of each range are included. EnableDisableBrushControls tests similar ranges of its own
// that stop at 29, so dab 30 counts here but not there.
bool WatercolourDab(int32_t dab) { return (dab >= 26 && dab <= 30) || (dab >= 44 && dab <= 46); }

// Looks the chosen brush up at every call, so a rule that runs after a setter sees the changed
// variant.
const BrushDef::BrushDefinition& Variant() { return Brush::ChosenBrush::get().definition(); }

// The cast through long turns a negative category into a huge index: -1 becomes the largest
// unsigned long, which matches no category and makes listOfCategory fall back to list 0.
unsigned long Category() { return static_cast<unsigned long>(static_cast<long>(BrushLib::get_methods_category())); }

// The index of a stored value, or no selection when no item has it.
unsigned long IndexOf(long value, unsigned long count) {
    // The sign is tested before the cast, since a negative value would otherwise turn into a large
    // index. With 9 items, 8 gives 8, while 9 and -1 both give NoSelection.
    return value >= 0 && static_cast<unsigned long>(value) < count ? static_cast<unsigned long>(value) : NoSelection;
}

// Stores a list's selected index without announcing "selection": only its
// value listeners hear it, and only when it changes.
void ShowIndex(ShortList& list, long value) { list.setValue(IndexOf(value, list.count()), nullptr); }

// The selected index a "selection" announcement of a short-keyed list
// carries; false for every other notification or sender.
bool SelectionOf(const IEventSender* sender, const IEventArguments* arguments, unsigned long& selected) {
    // A null sender or null arguments also end in false here, because dynamic_cast of a null
    // pointer gives null. `selected` is then left as the caller set it.
    const auto* list = dynamic_cast<const ShortList*>(sender);
    const auto* changed = dynamic_cast<const DataBinding::PropertyChangedEventArgs*>(arguments);
    if (list == nullptr || changed == nullptr || changed->propertyName() != DataBinding::ListProperty::kSelection)
        return false;
    // The index is read from the list, not from the event, and may be NoSelection even though the
    // result is true. Callers must check it before using it as an index.
    selected = list->getSelectedIndex();
    return true;
}

void ApplyRule(IListDataSource& list, const BrushDabTechsUI& panel, bool (BrushDabTechsUI::*rule)(unsigned long) const) {
    // The rule is asked by index for every entry and its answer overwrites the entry's earlier
    // flag, so nothing has to be reset first. The selection is not touched here.
    const unsigned long count = list.count();
    for (unsigned long i = 0; i < count; ++i) list.setIsEnabledAtIndex(i, (panel.*rule)(i));
}

// A bool source of another panel, found by name (null while it does not exist).
DataBinding::TypedDataSource<bool>* BoolSource(const char* name) {
    // A source filed under the name but holding another type also comes back as null, so callers
    // need just the one null test.
    return dynamic_cast<DataBinding::TypedDataSource<bool>*>(
        DataBinding::BindingServices()->findDataSource(name, false));
}

// A source that does not exist yet is passed over without being remembered; it gets its value the
// next time EnableDisableBrushControls runs.
void ShowBool(DataBinding::TypedDataSource<bool>* source, bool value) {
    if (source != nullptr) source->setValue(value, nullptr);
}

void UpdateBrushContext() { Registered<Commands::IPaletteNeighbours>::get().UpdateBrushContextUI(); }

} // namespace


BrushDabTechsUI& BrushDabTechsUI::instance() {
    static BrushDabTechsUI panel;
    return panel;
}

// m_subMethods starts without a list of its own: LinkAndMark later points it at one of the nine
// category lists. Until then onSubMethodChanged ignores what it hears.
BrushDabTechsUI::BrushDabTechsUI()
    : m_previewModes("brush-preview-mode", 0, false),
      m_previewModeHandler(std::string(), this, &BrushDabTechsUI::onPreviewModeChanged),
      m_dabTypes("brush-dab-types", 0, false),
      m_dabTypeHandler(std::string(), this, &BrushDabTechsUI::onDabTypeChanged),
      m_strokeTypes("brush-stroke-types", 0, false),
      m_strokeTypeHandler(std::string(), this, &BrushDabTechsUI::onStrokeTypeChanged),
      m_methods("brush-methods", 0, false),
      m_methodHandler(std::string(), this, &BrushDabTechsUI::onMethodChanged),
      m_sources("brush-sources", 0, false),
      m_sourceHandler(std::string(), this, &BrushDabTechsUI::onSourceChanged),
      m_subMethods("brush-submethods", 0, false),
      m_subMethodHandler(std::string(), this, &BrushDabTechsUI::onSubMethodChanged),
      m_useDynamicDab("BrushDS-UseDynamicDab", false, false) {
    // The position in the name table is the method category, so the table's order must match the
    // category numbers: entry 5 is the wet list and entry 8 the plug-in list.
    for (int i = 0; i < kSubMethodListCount; ++i)
        m_subMethodLists[size_t(i)] = std::make_unique<ShortList>(kSubMethodListNames[i], 0, false);
    m_subMethodsLinked = false;
    // The handlers are registered after every list has been made, so none of them can run while an
    // entry of m_subMethodLists is still null.
    m_previewModes.PropertyChanged()->registerForEvent(&m_previewModeHandler);
    m_dabTypes.PropertyChanged()->registerForEvent(&m_dabTypeHandler);
    m_strokeTypes.PropertyChanged()->registerForEvent(&m_strokeTypeHandler);
    m_methods.PropertyChanged()->registerForEvent(&m_methodHandler);
    m_sources.PropertyChanged()->registerForEvent(&m_sourceHandler);
    m_subMethods.PropertyChanged()->registerForEvent(&m_subMethodHandler);
}

BrushDabTechsUI::~BrushDabTechsUI() {
    // The handlers leave first: the lists going away announce changes that
    // must not reach the variant.
    for (DataBinding::EventHandler<BrushDabTechsUI>* handler :
         {&m_previewModeHandler, &m_dabTypeHandler, &m_strokeTypeHandler, &m_methodHandler, &m_sourceHandler,
          &m_subMethodHandler})
        handler->clear();
}

// ---- selectability ----

bool BrushDabTechsUI::IsDabTypeEnabled(unsigned long t) const {
    // Values without a dab type are refused first, because the last branch below would otherwise
    // enable them for stroke type 0.
    if (t > kLastDabType || UnusedDabType(t)) return false;
    const BrushDef::BrushDefinition& b = Variant();
    const unsigned long category = Category();
    bool enabled = false;
    // Types 0 to 4 and 6 go with any stroke type; the others need stroke type 0. Type 18 is also
    // refused while category 5 and source 5 are both set, a combination that IsSourceTypeEnabled
    // and IsMethodEnabled rule out from their own sides.
    if (t <= 4 || t == 6) enabled = true;
    else if (t == kRendered) enabled = b.stroke_type == 0 && !(category == kWetCategory && b.brush_source == kPatternOpacity);
    else enabled = b.stroke_type == 0;
    // The plug-in category can only narrow the result. Type 6 passes above but is refused here,
    // and type 48 stays enabled only if the stroke type is 0.
    if (enabled && category == kPluginCategory) enabled = t <= 4 || OneOf(long(t), {48, 49, 50, 52});
    return enabled;
}

// Entry 0 can be chosen for every variant, so the list keeps a valid choice even when the variant
// uses no stroke type.
bool BrushDabTechsUI::IsStrokeTypeEnabled(unsigned long i) const {
    if (i == 0) return true;
    return i <= kLastStrokeType && Variant().uses_stroke_type();
}

// Dab 15 takes sources 0 and 1, dab 16 takes 0 to 4, and dab 18 takes 0 to 5, with 5 refused in
// the wet category. For other dabs no source can be chosen.
bool BrushDabTechsUI::IsSourceTypeEnabled(unsigned long i) const {
    const int32_t dab = Variant().dab_type;
    if (i <= 1) return dab == 15 || dab == 16 || dab == 18;
    if (i <= 4) return dab == 16 || dab == 18;
    if (i == kPatternOpacity) return dab == 18 && Category() != kWetCategory;
    return false;
}

// Also answers for a missing selection: unless the dab is a watercolour one the result is true, so
// RepairSelection leaves an empty list selection alone.
bool BrushDabTechsUI::IsMethodEnabled(unsigned long i) const {
    const BrushDef::BrushDefinition& b = Variant();
    if (b.dab_type == 18) return !(i == kWetCategory && b.brush_source == kPatternOpacity);
    // A watercolour dab leaves one category, so the repair in EnableDisableMethods moves any other
    // selection to 5.
    if (WatercolourDab(b.dab_type)) return i == kWetCategory;
    return true;
}

bool BrushDabTechsUI::IsSubMethodEnabled(unsigned long i) const {
    if (WatercolourDab(Variant().dab_type)) return i == 0 || i == 1 || i == 3 || i == 4;
    return true;
}

void BrushDabTechsUI::EnableDisableDabTypes() { ApplyRule(m_dabTypes, *this, &BrushDabTechsUI::IsDabTypeEnabled); }
void BrushDabTechsUI::EnableDisableStrokeTypes() {
    ApplyRule(m_strokeTypes, *this, &BrushDabTechsUI::IsStrokeTypeEnabled);
}
void BrushDabTechsUI::EnableDisableSourceTypes() {
    ApplyRule(m_sources, *this, &BrushDabTechsUI::IsSourceTypeEnabled);
}

// This can change the variant and not just the display: when the repair picks another entry,
// onMethodChanged runs inside this call and sets the brush method.
void BrushDabTechsUI::EnableDisableMethods() {
    ApplyRule(m_methods, *this, &BrushDabTechsUI::IsMethodEnabled);
    RepairSelection(m_methods, &BrushDabTechsUI::IsMethodEnabled);
}

// Works on the list m_subMethods currently refers to, so the category's list has to be linked
// before this is called. A repair here runs onSubMethodChanged, which stores the sub-method.
void BrushDabTechsUI::EnableDisableSubMethods() {
    ApplyRule(m_subMethods, *this, &BrushDabTechsUI::IsSubMethodEnabled);
    RepairSelection(m_subMethods, &BrushDabTechsUI::IsSubMethodEnabled);
}

void BrushDabTechsUI::RepairSelection(IListDataSource& list, bool (BrushDabTechsUI::*rule)(unsigned long) const) {
    // Tests the rule itself and not the enabled flags. For dab 26 with method 2 selected, entries
    // 0 to 4 fail and 5 is selected. If no entry passes, the selection stays as it was.
    if ((this->*rule)(list.getSelectedIndex())) return;
    const unsigned long count = list.count();
    for (unsigned long i = 0; i < count; ++i)
        if ((this->*rule)(i)) {
            // Announces "selection": the list's handler runs before this returns.
            list.setSelectedIndex(i);
            return;
        }
}

void BrushDabTechsUI::EnableDisableBrushControls() {
    const BrushDef::BrushDefinition& b = Variant();
    const int32_t dab = b.dab_type;
    const int16_t method = b.pen_type;
    // Dab type 1 alone turns this on. The null second argument follows the way ShowIndex stores
    // values, so this is display and not a choice.
    m_useDynamicDab.setValue(dab == 1, nullptr);
    ParticlesUI::instance().EnableDisableUI();
    dynamic_stamp_ui().EnableDisableUI();
    AlphaWellsUI::instance().EnableDisableUI();
    // For dab 26, latticeDab is true and plainDab false, so method 27 sets LBM-IsWet, while method
    // 30 sets neither source. For dab 2, method 30 sets LBM-IsWetOil. The method ranges do not
    // overlap, so the two are never both true.
    const bool plainDab = (dab >= 0 && dab <= 5) || OneOf(dab, {48, 49, 50, 52});
    const bool latticeDab = plainDab || (dab >= 26 && dab <= 29) || (dab >= 44 && dab <= 46);
    ShowBool(BoolSource("LBM-IsWet"), latticeDab && method >= 25 && method <= 29);
    ShowBool(BoolSource("LBM-IsWetOil"), plainDab && method == 30);
    const bool featureDab = OneOf(dab, {8, 9, 10, 11, 20, 21, 22, 23, 26, 27, 28, 29, 32, 33});
    // Needs both a dab from the list above and the snap setting, so this has to run again when
    // either changes.
    brush_definition_sources().usesFeatureScaling.setValue(
        featureDab && brush_tool_snap_feature_to_size().getValue(), nullptr);
    // A variant that cannot use stroke attributes has their use switched off as well as the
    // control disabled. One that can keeps its present setting, since nothing switches it back on
    // here.
    const bool strokeAttributes = b.uses_stroke_attributes();
    BrushDynamicSettingsPalette::instance().EnableUseStrokeAttributes(strokeAttributes);
    if (!strokeAttributes) BrushDynamicSettingsPalette::SetUseStrokeAttributes(false);
}

// ---- the sub-method link ----

ShortList& BrushDabTechsUI::listOfCategory(unsigned long category) {
    // Any index above 8, including one made from a negative category, shows list 0, so the array
    // is never read past its end.
    return *m_subMethodLists[category <= kLastCategory ? category : 0];
}

void BrushDabTechsUI::setSubMethodLink(unsigned long category) { LinkAndMark(category); }

void BrushDabTechsUI::FillPluginMethods() {
    ShortList& list = *m_subMethodLists[kPluginCategory];
    const auto names = Registered<BrushDef::IPluginBrushes>::get().plugin_method_names();
    if (list.count() == names.size()) return;
    while (list.count() > 0) list.remove_at(list.count() - 1);
    // The plug-in's number becomes the item's key, while the handlers and setters of this panel
    // work with the item's position in the list.
    for (const auto& [number, name] : names) list.addBack(number, name);
}

void BrushDabTechsUI::LinkAndMark(unsigned long category) {
    // The plug-in list is filled before it is linked, so that the controls find its entries as
    // soon as the link announces it.
    if (category == kPluginCategory) FillPluginMethods();
    ShortList& list = listOfCategory(category);
    // Relinking the list already shown is skipped, which spares the controls an announcement when
    // the category has not changed.
    if (m_subMethods.getReferencedList() != &list) {
        // The relink's own "selection" tells the controls what they show now;
        // it is no choice, so it must not apply the list's old selection.
        m_relinking = true;
        m_subMethods.link(&list);
        m_relinking = false;
    }
    // From here on onSubMethodChanged accepts selections as choices.
    m_subMethodsLinked = true;
}

// ---- showing the variant ----

void BrushDabTechsUI::Update() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // The values are copied before any list is touched, so the lists start from one state of the
    // variant even though the repairs further down can change it.
    const BrushDef::BrushDefinition& b = Variant();
    const int32_t dab = b.dab_type;
    const int16_t stroke = b.stroke_type, source = b.brush_source;
    const int16_t category = BrushLib::get_methods_category();
    const int16_t subMethod = BrushLib::get_methods_subcategory();
    // A value out of its list's range (a damaged brush file) shows as no
    // selection: nothing ever reads an item the list does not have.
    ShowIndex(m_previewModes, 0);
    ShowIndex(m_dabTypes, dab);
    ShowIndex(m_strokeTypes, stroke);
    ShowIndex(m_methods, category);
    // The link comes before the sub-method is shown, because the next line checks the index
    // against the count of the list now linked.
    LinkAndMark(static_cast<unsigned long>(static_cast<long>(category)));
    m_subMethods.setValue(IndexOf(subMethod, m_subMethods.count()));
    ShowIndex(m_sources, source);
    EnableDisableDabTypes();
    EnableDisableStrokeTypes();
    // The two repairs may change the method, and source entry 5 depends on the category, so the
    // sources are evaluated after them. The dab types need no second pass here: onMethodChanged
    // evaluates them again itself.
    EnableDisableMethods();
    EnableDisableSubMethods();
    EnableDisableSourceTypes();
    EnableDisableBrushControls();
}

// ---- the handlers ----
// A "selection" that carries no selection, or an index no value of the list's
// table has, reaches no setter: the list shows the variant's value again.

void BrushDabTechsUI::onPreviewModeChanged(const IEventSender* sender, const IEventArguments* arguments) {
    unsigned long selected = 0;
    // The chosen index only decides whether the call is made; it is not handed on.
    if (!SelectionOf(sender, arguments, selected) || selected == NoSelection) return;
    BrushLib::UpdateCurrentBrushVariantPreview(true);
}

void BrushDabTechsUI::onDabTypeChanged(const IEventSender* sender, const IEventArguments* arguments) {
    unsigned long selected = 0;
    if (!SelectionOf(sender, arguments, selected)) return;
    ORVELLA_ASSERT_MAIN_THREAD();
    if (selected > kLastDabType || UnusedDabType(selected)) {
        ShowIndex(m_dabTypes, Variant().dab_type);
        return;
    }
    set_dab_type(int16_t(selected));
    // A dab that could not be built was put back: the list shows it.
    ShowIndex(m_dabTypes, Variant().dab_type);
    // The dab types are not evaluated again here, as their rule reads the stroke type, category
    // and source but not the dab type. If the method repair changes the category, onMethodChanged
    // does it.
    UpdateBrushContext();
    EnableDisableStrokeTypes();
    EnableDisableMethods();
    EnableDisableSubMethods();
    EnableDisableSourceTypes();
    EnableDisableBrushControls();
    // Comes last so that the preview is made from the variant after the repairs.
    BrushLib::UpdateCurrentBrushVariantPreview(false);
}

void BrushDabTechsUI::onStrokeTypeChanged(const IEventSender* sender, const IEventArguments* arguments) {
    unsigned long selected = 0;
    if (!SelectionOf(sender, arguments, selected)) return;
    ORVELLA_ASSERT_MAIN_THREAD();
    if (selected > kLastStrokeType) {
        ShowIndex(m_strokeTypes, Variant().stroke_type);
        return;
    }
    set_stroke_type(int16_t(selected));
    UpdateBrushContext();
    // The stroke type decides whether dab types beyond 0 to 4 and 6 can be chosen: going from 0 to
    // 1 disables type 48, for example.
    EnableDisableDabTypes();
    EnableDisableBrushControls();
    EnableDisableMethods();
    EnableDisableSubMethods();
    BrushLib::UpdateCurrentBrushVariantPreview(false);
}

void BrushDabTechsUI::onSourceChanged(const IEventSender* sender, const IEventArguments* arguments) {
    unsigned long selected = 0;
    if (!SelectionOf(sender, arguments, selected)) return;
    ORVELLA_ASSERT_MAIN_THREAD();
    if (selected > kLastSource) {
        ShowIndex(m_sources, Variant().brush_source);
        return;
    }
    set_brush_source(int16_t(selected));
    UpdateBrushContext();
    EnableDisableBrushControls();
    EnableDisableMethods();
    EnableDisableSubMethods();
    // Follows the method repair because dab type 18 depends on the category and the source
    // together.
    EnableDisableDabTypes();
    BrushLib::UpdateCurrentBrushVariantPreview(false);
}

void BrushDabTechsUI::onMethodChanged(const IEventSender* sender, const IEventArguments* arguments) {
    unsigned long selected = 0;
    if (!SelectionOf(sender, arguments, selected)) return;
    ORVELLA_ASSERT_MAIN_THREAD();
    if (selected > kLastCategory) {
        ShowIndex(m_methods, BrushLib::get_methods_category());
        return;
    }
    // Lives until the handler returns, so it also covers onSubMethodChanged when the repair below
    // triggers it.
    const BrushParams::TrackingDisabledScope tracking;
    BrushLib::set_brush_method(int16_t(selected));
    BrushLib::methods_respond_proc_2();
    UpdateBrushContext();
    LinkAndMark(selected);
    // The new category starts at its first sub-method: its list shows that,
    // not the entry it had when it was last shown.
    m_subMethods.setValue(IndexOf(BrushLib::get_methods_subcategory(), m_subMethods.count()));
    // For a watercolour dab the first sub-method, 0, passes. A missing selection does not, and is
    // replaced by the first entry that passes.
    RepairSelection(m_subMethods, &BrushDabTechsUI::IsSubMethodEnabled);
    EnableDisableBrushControls();
    EnableDisableDabTypes();
}

void BrushDabTechsUI::onSubMethodChanged(const IEventSender* sender, const IEventArguments* arguments) {
    unsigned long selected = 0;
    if (!SelectionOf(sender, arguments, selected)) return;
    // Drops announcements that are not choices: those from before the first link, those from
    // LinkAndMark's own relink, and an emptied selection.
    if (!m_subMethodsLinked || m_relinking || selected == NoSelection) return;
    ORVELLA_ASSERT_MAIN_THREAD();
    int16_t method = 0;
    // The 0x7fff limit protects the cast to int16_t, where 40000 would become -25536. `method`
    // only receives the lookup's output; what counts is whether the pair of category and index has
    // a method at all.
    if (selected >= m_subMethods.count() || selected > 0x7fff ||
        !BrushLib::method_indexes_to_type(BrushLib::get_methods_category(), int16_t(selected), method)) {
        m_subMethods.setValue(IndexOf(BrushLib::get_methods_subcategory(), m_subMethods.count()));
        return;
    }
    BrushLib::set_brush_submethod(int16_t(selected));
    BrushLib::methods_respond_proc();
    // The list rules read the dab, stroke type, source and category but not the sub-method, so
    // only the dependent controls, which test the method itself, are refreshed.
    EnableDisableBrushControls();
    BrushLib::UpdateCurrentBrushVariantPreview(false);
}

// ---- the panel's side of the brush panels ----

namespace {

class DabTechsPanels : public ChainedBrushPanels {
public:
    void update_panels() override {
        BrushDabTechsUI::instance().Update();
        // Passes the update on; without this call the panels linked earlier would no longer be
        // refreshed.
        ChainedBrushPanels::update_panels();
    }
};

DabTechsPanels& dab_techs_panels() {
    static DabTechsPanels panels;
    return panels;
}

} // namespace

void AttachDabTechsPanel() {
    (void)BrushDabTechsUI::instance();
    // The panel is made before the link, so its named lists exist by the time the chain first
    // calls update_panels.
    dab_techs_panels().link();
}

// Only the link is removed. The panel is a function-local static and keeps its lists until the
// program ends.
void DetachDabTechsPanel() { dab_techs_panels().unlink(); }

} // namespace Zantiq::Orvella::BrushPanels
