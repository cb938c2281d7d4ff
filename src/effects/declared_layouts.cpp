// The dialogs of declared effects laid out from their declarations, and the
// ends of their sliders that layout files take from them.
#include "effects/declared_layouts.h"

#include <cmath>

#include "commands/dialog_layout_source.h"
#include "effects/dialog_slider_ends.h"
#include "effects/effects.h"
#include "effects/effects_services.h"

namespace Zantiq::Orvella::Effects {

namespace {

// A layout name is plain ASCII: each wide character as it is.
std::string narrowed(const wchar_t* text) {
    std::string out;
    for (const wchar_t* c = text; *c != 0; ++c) out.push_back(char(*c));
    return out;
}

// `text` as an attribute value.
std::string attribute(const std::string& text) {
    // Characters are replaced one at a time, so the ampersands that the escapes add are not
    // escaped again. An apostrophe passes unchanged, because the layout writes its attributes
    // between double quotes.
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

// A slider's end in its steps.
std::string steps(double value, int scale) { return std::to_string(std::lround(value * scale)); }

// Besides asking the declaration whether its dialog is made here, this guards the three texts that
// the layout builds strings from. A null one would be undefined behaviour there.
bool laidOut(const DeclaredEffect& effect) {
    return effect.layout.made && effect.menu.layout != nullptr && effect.menu.dialogClass != nullptr &&
           effect.menu.command != nullptr;
}

class DeclaredLayouts final : public Commands::IDialogLayoutSource {
public:
    std::string dialogLayout(const std::string& name) const override { return declared_dialog_layout(name); }
    // A declared slider's ends, else those of a dialog's slider family row.
    std::optional<Commands::SliderEnds> sliderEnds(const std::string& source) const override {
        // The declaration is asked first, so it wins over a slider family row that names the same
        // source.
        if (std::optional<Commands::SliderEnds> ends = declared_slider_ends(source)) return ends;
        return dialog_slider_ends(source);
    }
};

} // namespace

std::string declared_dialog_layout(const DeclaredEffect& effect) {
    if (!laidOut(effect)) return {};
    const std::string path = narrowed(effect.menu.layout);
    // Only the part after the last slash names the dialog: "EffectsManager/FX Posterize Dialog"
    // gives "FX Posterize Dialog". Without a slash, rfind gives npos, which plus one wraps to 0,
    // and the whole path is kept.
    const std::string name = path.substr(path.rfind('/') + 1);
    const std::string category = effect.menu.dialogClass;
    // These keys must be spelled as DeclaredEffect::enterTexts enters them, dialog class, bar,
    // then the control's key, or the texts entered there are not the ones the layout asks for.
    const auto key = [&](const char* k) { return attribute(category + "|" + k); };
    std::string xml = "<dialog name=\"" + attribute(name) + "\" title=\"" + attribute(effect.menu.command) +
                      "\" unattended=\"cancel\">\n";
    // Two passes over the same list put the sliders above the check boxes, whatever order the
    // declaration mixes them in.
    for (const DeclaredControl& c : effect.dialog) {
        if (c.kind != DeclaredControlKind::kSlider) continue;
        const DeclaredControlLook& look = c.look;
        const std::string source = attribute(c.source);
        xml += "\t<label text=\"" + key(look.key) + "\" />\n";
        // The piece starts by closing the quote of the source attribute and leaves the quote of
        // max open for the text appended after it. With least 0.5, most 2 and scale 100 it gives
        // min 50 and max 200.
        const std::string ends = "\" min=\"" + steps(look.least, look.scale) + "\" max=\"" + steps(look.most, look.scale);
        // A slider in degrees writes no scale and its text field shows no decimals, so
        // look.decimals is not used for it, though its ends are still multiplied by look.scale.
        if (look.degrees) {
            xml += "\t<slider text=\"" + key(look.key) + "\" source=\"" + source + ends + "\" degrees=\"true\" />\n";
            xml += "\t<textfield source=\"" + source + "\" degrees=\"true\" decimals=\"0\" />\n";
            continue;
        }
        xml += "\t<slider text=\"" + key(look.key) + "\" source=\"" + source + ends + "\" scale=\"" +
               std::to_string(look.scale) + "\" />\n";
        xml += "\t<textfield source=\"" + source + "\" decimals=\"" + std::to_string(look.decimals) + "\" />\n";
    }
    for (const DeclaredControl& c : effect.dialog)
        if (c.kind == DeclaredControlKind::kCheckBox)
            xml += "\t<checkbox text=\"" + key(c.look.key) + "\" source=\"" + attribute(c.source) + "\" />\n";
    // The check box must share its source with the dialog's own switch, which DeclaredEffectDialog
    // also takes from layout.preview when its base is SwitchedPreviewDialog.
    xml += "\t<checkbox text=\"" + key("Preview") + "\" source=\"" + attribute(effect.layout.preview) + "\" />\n";
    xml += "\t<button text=\"" + key("Reset") + "\" event=\"onResetEffect\" />\n";
    xml += "</dialog>\n";
    return xml;
}

std::string declared_dialog_layout(const std::string& name) {
    // The whole layout path is compared, not the short name written into the text. The first call
    // of declared_effects() also adds the menu items and enters the texts that the layout's keys
    // refer to.
    for (const DeclaredEffect* d : declared_effects())
        if (laidOut(*d) && narrowed(d->menu.layout) == name) return declared_dialog_layout(*d);
    return {};
}

std::optional<Commands::SliderEnds> declared_slider_ends(const std::string& source) {
    // No test of laidOut here: an effect whose dialog comes from a layout file still supplies the
    // ends of its sliders. Where two declarations share a source, the first with ends answers.
    for (const DeclaredEffect* d : declared_effects())
        for (const DeclaredControl& c : d->dialog)
            if (c.kind == DeclaredControlKind::kSlider && c.look.hasEnds() && source == c.source)
                return Commands::SliderEnds{c.look.least, c.look.most, c.look.scale,
                                            c.look.decimals};
    return std::nullopt;
}

// The framework is given the address of an object that services.parts holds, so the framework does
// not own it.
void install_declared_layouts(EffectsServices& services) {
    (void)Commands::DialogLayoutSource::set(&services.parts.held<DeclaredLayouts>());
}
// Its start-up: the dialogs laid out from their declarations.
extern const EffectStartUpRow kDeclaredLayoutsStartUp{
    "declared-layouts", {}, &install_declared_layouts};

} // namespace Zantiq::Orvella::Effects
