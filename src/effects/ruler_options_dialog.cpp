// The Ruler Options dialog and its effect.
#include "effects/ruler_options_dialog.h"

#include <array>

#include "document/edit_area.h"
#include "document/pointer_entry.h"
#include "picture/canvas.h"
#include "platform/core/main_thread.h"
#include "platform/services/user_experience_facets.h"
#include "platform/prefvalues/qzv_pref_holder.h"

namespace Zantiq::Orvella::Effects {

namespace {

constexpr std::array<const wchar_t*, 5> kUnitNames{L"u_pixels", L"u_inches", L"u_cm", L"u_points", L"u_picas"};

bool UnitInRange(const IEffectArguments* args) {
    const RulerOptionsArguments* a = RulerOptionsArguments::of(args);
    return a != nullptr && a->units <= u_picas;
}

// The effect's work: the current document's ruler unit code is the unit plus
// one; its edit area redraws the rulers.
void SetRulerUnits(RulerUnits units) {
    Document::CCursor::set_cursor(-1);
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || c->ruler == nullptr) return;
    c->ruler->unit = int16_t(units + 1);
    Document::EditArea* area = Document::EditArea::GetCurrent();
    if (area != nullptr && area->GetCanvas() == c) area->invalidateOverlay(true);
}

// The unit of a list index; an index past the units (no selection) is
// refused by the effect.
RulerUnits UnitOfIndex(unsigned long index) { return RulerUnits(uint8_t(index & 0xFF)); }

} // namespace

std::wstring ruler_units_text(RulerUnits units) {
    return units <= u_picas ? kUnitNames[units] : kUnitNames[u_pixels];
}

RulerUnits ruler_units_from_text(const std::wstring& text) {
    for (size_t i = 0; i < kUnitNames.size(); ++i)
        if (text == kUnitNames[i]) return RulerUnits(i);
    return u_pixels;
}

bool RulerOptionsEffect::acceptsArguments(const IEffectArguments* args) { return UnitInRange(args); }

bool RulerOptionsEffect::execute(IEffectArguments* args, Rect*, bool, bool, bool) {
    if (!UnitInRange(args)) return false;
    SetRulerUnits(RulerOptionsArguments::of(args)->units);
    return true;
}

bool RulerOptionsEffect::record(IEffectArguments* args) { return UnitInRange(args); }

RulerOptionsDialog::RulerOptionsDialog()
    : rememberedSource(kRememberedName, u_inches, true),
      unitsList(kListName, rememberedSource.getValue(), false),
      unitsHandler(std::string(), this, &RulerOptionsDialog::onRulerUnitsChanged) {}

RulerOptionsDialog::~RulerOptionsDialog() {
    disconnect();
    rememberedSource.finalize();
}

void RulerOptionsDialog::disconnect() { unitsList.PropertyChanged()->unregisterForEvent(&unitsHandler, true); }

bool RulerOptionsDialog::initialize() {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (Picture::canvas::GetCanvasMainBuffer() == nullptr) return false;
    if (!setupEffect()) return false;
    previewListener.bind(&preview, this, &EffectsDialog::onPreviewChanged, false);
    return true;
}

// The unit is no change of pixels: the effect runs straight, without a run
// of the effects manager (which would copy the layer and refuse a group).
bool RulerOptionsDialog::setupEffect() {
    unitsList.PropertyChanged()->registerForEvent(&unitsHandler);
    params.units = UnitOfIndex(unitsList.getSelectedIndex());
    return EffectsManager::getInstance()->findEffect(kRulerOptionsName) != nullptr;
}

void RulerOptionsDialog::apply() {
    if (Effect* effect = EffectsManager::getInstance()->findEffect(kRulerOptionsName))
        (void)effect->execute(&params, nullptr, false, false, false);
}

void RulerOptionsDialog::executeEffect() {
    if (dialog != nullptr && !dialog->isReady()) return;
    if (!preview.getValue() || !executeEnabled) return;
    apply();
}

void RulerOptionsDialog::onRulerUnitsChanged(const DataBinding::IEventSender*,
                                             const DataBinding::IEventArguments* arguments) {
    const auto* changed = dynamic_cast<const DataBinding::PropertyChangedEventArgs*>(arguments);
    if (changed == nullptr || changed->propertyName() != DataBinding::ListProperty::kSelection) return;
    // A selection that went (the list emptied) chose no unit: the rulers
    // stay as they are rather than turning to pixels.
    if (unitsList.getSelectedIndex() > u_picas) return;
    params.units = unitsList.getSelectedKey();
    executeEffect();
}

void RulerOptionsDialog::onOK() {
    // A list without a chosen unit (its file missing or empty) chose
    // nothing: the remembered unit, the rulers and the document stay as they
    // were, instead of pixels being remembered.
    const unsigned long index = unitsList.getSelectedIndex();
    if (index > u_picas) {
        disconnect();
        return;
    }
    const RulerUnits chosen = UnitOfIndex(index);
    rememberedSource.setValue(chosen, nullptr);
    params.units = chosen;
    if (!preview.getValue()) apply();
    if (Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer()) c->changes = true;
    disconnect();
}

void RulerOptionsDialog::onCancel() {
    params.units = rememberedSource.getValue();
    apply();
    disconnect();
}

} // namespace Zantiq::Orvella::Effects

namespace QzvPref::Detail {

using Zantiq::Orvella::Effects::RulerUnits;

std::wstring ConversionPolicy<RulerUnits>::ToString(const ObjectHolder& holder) const {
    return Zantiq::Orvella::Effects::ruler_units_text(holder.Get<RulerUnits>());
}

ObjectHolder ConversionPolicy<RulerUnits>::FromString(const std::wstring& text) const {
    return ObjectHolder(Zantiq::Orvella::Effects::ruler_units_from_text(text));
}

IConversionPolicy* ConversionPolicy<RulerUnits>::Clone() const { return new ConversionPolicy<RulerUnits>(); }

} // namespace QzvPref::Detail
