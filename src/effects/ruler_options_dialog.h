// The Ruler Options dialog: the unit the current document's rulers are marked
// in (pixels, inches, centimetres, points or picas). A new choice shows on the
// rulers at once; OK keeps it and remembers it for the next opening (and the
// next run of the program), Cancel puts the remembered unit on the rulers.
// The choice is no script step.
#pragma once

#include <cstdint>
#include <string>

#include "databinding/data_source.h"
#include "databinding/events.h"
#include "databinding/list_data_source.h"
#include "effects/effect_declaration.h"
#include "effects/effects_dialog.h"
#include "effects/effects_manager.h"
#include "platform/binding/data_binding_events.h"
#include "platform/prefvalues/qzv_pref_policy.h"

namespace Zantiq::Orvella::Effects {

// A ruler unit, in the order of the dialog's list; the document keeps it as
// its ruler unit code, one more than the value.
enum RulerUnits : uint8_t { u_pixels = 0, u_inches = 1, u_cm = 2, u_points = 3, u_picas = 4 };

} // namespace Zantiq::Orvella::Effects

// The unit's text form for the stored value and the list file.
namespace QzvPref::Detail {

template <>
class ConversionPolicy<Zantiq::Orvella::Effects::RulerUnits> : public IConversionPolicy {
public:
    std::wstring ToString(const ObjectHolder& holder) const override;
    ObjectHolder FromString(const std::wstring& text) const override;
    IConversionPolicy* Clone() const override;
};

} // namespace QzvPref::Detail

namespace Zantiq::Orvella::Effects {

// "u_pixels", "u_inches", "u_cm", "u_points" or "u_picas"; any other value is
// written as "u_pixels".
std::wstring ruler_units_text(RulerUnits units);
// Exactly one of the five names gives its unit; any other text is pixels.
RulerUnits ruler_units_from_text(const std::wstring& text);

inline constexpr const wchar_t* kRulerOptionsLayout = L"EffectsManager/Fx Ruler Options Dialog";
inline constexpr const char* kRulerOptionsName = "RulerOptions";

struct RulerOptionsArguments : TypedEffectArguments<RulerOptionsArguments> {
    RulerUnits units = u_inches;
};

// Sets the current document's ruler unit and redraws its rulers; no pixel
// changes. A unit above picas is refused and changes nothing.
class RulerOptionsEffect : public Effect {
public:
    bool execute(IEffectArguments* args, Rect*, bool, bool, bool) override;
    // Checks the unit; writes nothing into a script.
    bool record(IEffectArguments* args) override;
    bool acceptsArguments(const IEffectArguments* args) override;
};

// Its declaration (ruler_options_declaration.cpp): the effect's
// registration, its menu item and command row and its dialog entry; no line.
template <> const EffectDeclaration<RulerOptionsArguments>& declaration<RulerOptionsArguments>();
extern template class EffectDeclaration<RulerOptionsArguments>;

class RulerOptionsDialog : public ArgumentsDialog<RulerOptionsArguments> {
public:
    // The unit remembered from the last OK (inches before any).
    static constexpr const char* kRememberedName = "current-select-rulerunit";
    // The list the unit control shows, and the name of its list file.
    static constexpr const char* kListName = "ruler-options-rulerunits";

    RulerOptionsDialog();
    ~RulerOptionsDialog() override;

    // Needs a document only: the rulers are the document's, whatever layer
    // is current.
    bool initialize() override;
    // Listens to the list and takes its selected unit.
    bool setupEffect() override;
    // The list's unit becomes the remembered one and stays on the rulers;
    // the document counts as changed (it keeps its unit). With no unit
    // chosen (an empty list) nothing changes.
    void onOK() override;
    // The remembered unit back on the rulers.
    void onCancel() override;
    // Shows the unit on the rulers while the preview is on.
    void executeEffect() override;

    void onRulerUnitsChanged(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);

    RulerUnits remembered() const { return rememberedSource.getValue(); }

private:
    void apply();
    void disconnect();

    DataBinding::DataSource<RulerUnits> rememberedSource;
    DataBinding::ListDataSource<RulerUnits> unitsList;
    DataBinding::EventHandler<RulerOptionsDialog> unitsHandler;
};

} // namespace Zantiq::Orvella::Effects
