// The Equalize dialog: the black point, white point and gamma
// ("equalize-black", "-white", "-gamma"; 0, 1 and 0.5 at every opening and
// after Reset) previewed live on the document, the histogram of the affected
// area with draggable markers ("equalize-diagram"), Auto Set
// ("onEqualizeAutoSetClick") placing the markers from the histogram's ends,
// and, when a selection limits the effect ("equalize-ignore-selection-
// enabled"), the switch "equalize-ignore-selection" that shows and sets the
// markers from the whole picture's histogram instead.
#pragma once

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/effects_dialog.h"
#include "effects/tonal/equalize_diagram.h"
#include "effects/tonal/equalize_effect.h"
#include "effects/float_slider_family.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kEqualizeLayout = L"EffectsManager/FX Equalize";
inline constexpr const char* kEqualizeBlackName = "equalize-black";
inline constexpr const char* kEqualizeWhiteName = "equalize-white";
inline constexpr const char* kEqualizeGammaName = "equalize-gamma";
inline constexpr const char* kEqualizeDiagramName = "equalize-diagram";
inline constexpr const char* kEqualizeIgnoreEnabledName = "equalize-ignore-selection-enabled";
inline constexpr const char* kEqualizeIgnoreName = "equalize-ignore-selection";
inline constexpr const char* kEqualizeAutoSetName = "onEqualizeAutoSetClick";

// The sliders: sources, fields, defaults, kept ranges and what each shows.
extern const FloatSliderFamily<EqualizeArgs, 3>::Rows kEqualizeSliders;

class EqualizeDialog : public ArgumentsDialog<EqualizeArgs> {
public:
    EqualizeDialog();
    ~EqualizeDialog() override;

    // Begins an "Equalize" run (undo code 50), previews the defaults and
    // counts the histograms of the area and, when they differ, of the whole
    // picture.
    bool setupEffect() override;
    void onAutoSetClicked(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    void onIgnoreSelectionChanged(const DataBinding::IDataSource* source);

    // The table the control shows and Auto Set reads: the whole picture's
    // while the selection is ignored, the area's otherwise.
    const EqualizeDiagram::Frequencies& currentTable() const;
    const EqualizeDiagram& diagram() const { return histogram; }

private:
    DataBinding::DataSource<bool> ignoreEnabled;
    DataBinding::ReflectBinding<EqualizeDialog> ignoreListener;
    DataBinding::DataSource<bool> ignoreSelection;
    // The black point, white point and gamma: a change goes into its field,
    // then one preview; the diagram's markers move the first two.
    FloatSliderFamily<EqualizeArgs, 3> sliders;
    DataBinding::EventHandler<EqualizeDialog> autoSetHandler;
    EqualizeDiagram histogram;
    EqualizeDiagram::Frequencies areaTable{};
    EqualizeDiagram::Frequencies wholeTable{};
};

} // namespace Zantiq::Orvella::Effects
